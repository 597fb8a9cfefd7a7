#include "present/dump.h"

#include "present/json_out.h"

namespace ulvenark {

void dump(Output& io, const Value& answer) {
  std::string doc = toJson(answer, {.indent = io.stdoutIsTerminal(), .escapeHtml = false});
  doc += '\n';
  io.stdOut().write(doc);
}

}  // namespace ulvenark
