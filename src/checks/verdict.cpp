#include "checks/verdict.h"

#include <string>
#include <vector>

#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

int verdictTone(std::string_view verdict) {
  if (verdict == "high" || verdict == "critical" || verdict == "malicious") return 1;
  if (verdict == "medium" || verdict == "suspicious") return 2;
  return 0;
}

void sources(Output& io, const Value& list) {
  std::vector<std::string> listed;
  std::vector<std::string> silent;
  // items() is empty for anything but an array, and a member of a non-object
  // reads as absent, so odd elements add nothing.
  for (const Value& source : list.items()) {
    const Value& answered = source["answered"];
    if (answered.isBool() && !answered.isTrue()) {
      silent.push_back(str(source["source"]));
    } else if (source["listed"].isTrue()) {
      listed.push_back(str(source["source"]) + " (" + str(source["detail"]) + ")");
    }
  }
  field(io, "Listed by", listed.empty() ? "no source" : join(listed, "; "));
  field(io, "Did not answer", join(silent, ", "));
}

}  // namespace ulvenark
