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

// "<rule> (<severity>), ..." for the rule objects among the first kMaxRules
// elements; other elements take their place but add nothing.
std::string ruleList(const Value& rules) {
  std::string out;
  std::size_t seen = 0;
  for (const Value& rule : rules.items()) {
    if (seen++ == kMaxRules) break;
    if (!rule.isObject()) continue;
    if (!out.empty()) out += ", ";
    out += str(rule["rule"]) + " (" + str(rule["severity"]) + ")";
  }
  return out;
}

}  // namespace

Expected<DecodedAnswer> scanFile(Output& io, Api& api, const std::string& path) {
  Progress progress(io, "Scanning " + baseName(path));
  Expected<DecodedAnswer> answer = upload(api, path);
  progress.stop();
  return answer;
}

int showFile(Output& io, const DecodedAnswer& answer) {
  std::string verdict = str(answer["verdict"]);
  int tone = verdictTone(verdict);
  if (io.json()) return tone > 0 ? 1 : 0;  // the lines would be thrown away unseen
  std::string score =
      styled("2", "threat " + shown(answer["threat_score"]) + " of 100", io.colorOn());
  head(io, tone, verdict, str(answer["file"]) + "  " + score);
  wrap(io, str(answer["summary"]), "  ");
  field(io, "Type", str(answer["file_type"]));
  field(io, "Family", str(answer["family"]));
  field(io, "SHA-256", str(answer["hashes"]["sha256"]));
  field(io, "Rules", ruleList(answer["rules"]));
  field(io, "Report", str(answer["report"]));
  return tone > 0 ? 1 : 0;
}

}  // namespace ulvenark
