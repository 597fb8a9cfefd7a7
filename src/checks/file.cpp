#include "checks/file.h"

#include <algorithm>

#include "checks/verdict.h"
#include "client/upload.h"
#include "present/display.h"
#include "present/progress.h"
#include "present/text.h"
#include "util/base_name.h"

namespace ulvenark {

namespace {

// Only this many rules of an answer are named.
constexpr std::size_t kMaxRules = 6;

// The "Rules" line, "<rule> (<severity>), ..." for the rule objects among the
// first kMaxRules elements; other elements take their place but add nothing.
// No line when there is no rule object.
void ruleList(Output& io, const Value& rules) {
  if (io.quiet()) return;
  Line line(io);
  std::size_t seen = 0;
  bool first = true;
  for (const Value& rule : rules.items()) {
    if (seen++ == kMaxRules) break;
    if (!rule.isObject()) continue;
    if (first) {
      line.label("Rules");
      first = false;
    } else {
      line.text(", ");
    }
    line.shown(rule["rule"]).text(" (").shown(rule["severity"]).text(")");
  }
  if (!first) line.end();
}

}  // namespace

Expected<DecodedAnswer> scanFile(Output& io, Api& api, const std::string& path) {
  Progress progress(io, "Scanning " + baseName(path));
  Expected<DecodedAnswer> answer = upload(api, path);
  progress.stop();
  return answer;
}

int fileStatus(const DecodedAnswer& answer) { return verdictTone(answer["verdict"]) > 0 ? 1 : 0; }

void showFile(Output& io, const DecodedAnswer& answer) {
  int tone = verdictTone(answer["verdict"]);
  Line line(io);
  head(line, tone, answer["verdict"]).shown(answer["file"]).text("  ").style("2").text("threat ");
  line.shownOrNil(answer["threat_score"]).text(" of 100").plain().end();
  wrap(io, answer["summary"], "  ");
  field(io, "Type", answer["file_type"]);
  field(io, "Family", answer["family"]);
  field(io, "SHA-256", answer["hashes"]["sha256"]);
  ruleList(io, answer["rules"]);
  field(io, "Report", answer["report"]);
}

}  // namespace ulvenark
