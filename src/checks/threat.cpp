#include "checks/threat.h"

#include <algorithm>

#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

namespace {

constexpr std::size_t kTargetsShown = 5;

// "Level <level>" in the level's style. Only a value whose display form is
// one byte has a style of its own, and none whose raw text is longer than
// kStyledRaw is (one escape is the most a byte takes), so a long value is
// never copied.
Line& levelText(Line& line, const Value& level) {
  constexpr std::size_t kStyledRaw = 16;
  std::string_view style = levelStyle(level.raw().size() <= kStyledRaw ? displayForm(level) : "");
  return line.style(style).text("Level ").shownOrNil(level).plain();
}

}  // namespace

Expected<DecodedAnswer> fetchThreatLevel(Api& api) { return api.get("/threat-level"); }

Expected<DecodedAnswer> fetchRisk(Api& api, std::span<const std::string> args) {
  if (args.empty()) return api.get("/vorta");
  return api.get("/vorta", {{"scope", {args.front()}}});
}

std::string_view levelStyle(std::string_view level) {
  if (level == "1" || level == "2") return "1;31";
  if (level == "3") return "1;33";
  return "1";
}

void showThreat(Output& io, const DecodedAnswer& answer) {
  // Not a verdict line: neither upper-cased nor silenced by quiet.
  Line level(io);
  levelText(level, answer["level"]).text("  ").shown(answer["name"]).end();
  if (io.quiet()) return;
  Line(io).label("Attack pressure").shownOrNil(answer["pressure"]).text(" of 100").end();
  std::size_t shownSoFar = 0;
  for (const Value& target : answer["most_attacked"].items()) {
    if (shownSoFar == kTargetsShown) break;
    Line line(io);
    line.label(shownSoFar++ == 0 ? "Most attacked" : "").shown(target["name"]).text(" (");
    line.shownOrNil(target["hits"]).text(" attempts)").end();
  }
}

void showRisk(Output& io, const DecodedAnswer& answer) {
  Value scopes = answer["scopes"];
  for (std::string_view name : {"spain", "eu", "world"}) {
    Value scope = scopes[name];
    if (!scope.isObject()) continue;
    Line line(io);
    levelText(line.text(padRight(name, 6) + " "), scope["level"]).text("  ").shown(scope["name"]);
    line.text(", ").shownOrNil(scope["score"]).text(" of 100").end();
  }
}

}  // namespace ulvenark
