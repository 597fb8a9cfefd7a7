#include "checks/verdict.h"

#include <utility>

#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

int verdictTone(std::string_view verdict) {
  if (verdict == "high" || verdict == "critical" || verdict == "malicious") return 1;
  if (verdict == "medium" || verdict == "suspicious") return 2;
  return 0;
}

int verdictTone(const Value& verdict) {
  constexpr std::size_t kLongestWord = 10;  // "suspicious"
  return shownSize(verdict) > kLongestWord ? 0 : verdictTone(str(verdict));
}

void sources(Output& io, const Value& list) {
  if (io.quiet()) return;
  // items() is empty for anything but an array, and a member of a non-object
  // reads as absent, so odd elements add nothing. The lines are written from
  // the answer: a first pass finds what each holds.
  auto silent = [](const Value& source) {
    const Value& answered = source["answered"];
    return answered.isBool() && !answered.isTrue();
  };
  bool anyListed = false;
  std::size_t silentCount = 0;
  std::size_t silentSize = 0;
  for (const Value& source : list.items()) {
    if (silent(source)) {
      silentSize += shownSize(source["source"]) + (silentCount++ > 0 ? 2 : 0);
    } else if (source["listed"].isTrue()) {
      anyListed = true;
    }
  }
  Line listed(io);
  listed.label("Listed by");
  if (!anyListed) listed.text("no source");
  bool first = true;
  for (const Value& source : list.items()) {
    if (silent(source) || !source["listed"].isTrue()) continue;
    if (!std::exchange(first, false)) listed.text("; ");
    listed.shown(source["source"]).text(" (").shown(source["detail"]).text(")");
  }
  listed.end();
  if (silentSize == 0) return;
  Line unanswered(io);
  unanswered.label("Did not answer");
  first = true;
  for (const Value& source : list.items()) {
    if (!silent(source)) continue;
    if (!std::exchange(first, false)) unanswered.text(", ");
    unanswered.shown(source["source"]);
  }
  unanswered.end();
}

}  // namespace ulvenark
