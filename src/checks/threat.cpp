#include "checks/threat.h"

#include <algorithm>

#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

namespace {

constexpr std::size_t kTargetsShown = 5;

std::string levelText(Output& io, const Value& level) {
  return styled(levelStyle(displayForm(level)), "Level " + shown(level), io.colorOn());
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

int showThreat(Output& io, const DecodedAnswer& answer) {
  if (io.json()) return 0;  // the lines would be thrown away unseen
  // Not a verdict line: neither upper-cased nor silenced by quiet.
  Line(io).text(levelText(io, answer["level"]) + "  ").shown(answer["name"]).end();
  field(io, "Attack pressure", shown(answer["pressure"]) + " of 100");
  std::size_t shownSoFar = 0;
  for (const Value& target : answer["most_attacked"].items()) {
    if (shownSoFar == kTargetsShown) break;
    field(io, shownSoFar++ == 0 ? "Most attacked" : "",
          str(target["name"]) + " (" + shown(target["hits"]) + " attempts)");
  }
  return 0;
}

int showRisk(Output& io, const DecodedAnswer& answer) {
  if (io.json()) return 0;
  Value scopes = answer["scopes"];
  for (std::string_view name : {"spain", "eu", "world"}) {
    Value scope = scopes[name];
    if (!scope.isObject()) continue;
    io.out().write(padRight(name, 6) + " " + levelText(io, scope["level"]) + "  " +
                   str(scope["name"]) + ", " + shown(scope["score"]) + " of 100\n");
  }
  return 0;
}

}  // namespace ulvenark
