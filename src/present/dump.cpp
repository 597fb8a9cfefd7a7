#include "present/dump.h"

#include "json/writer.h"

namespace ulvenark {

void dump(Output& io, const Value& answer) {
  // A small answer goes out in one write; a large one in pieces, never held whole.
  JsonWriter json({.indent = io.stdoutIsTerminal(), .escapes = JsonEscapes::Terminal},
                  [&io](std::string_view piece) { io.out().write(piece); });
  json.value(answer);
  json.raw("\n");
  json.flush();
}

}  // namespace ulvenark
