/*
 * Queries one address or domain, then derives the exit status and the verdict line from the same
 * test of the answer, so the two cannot disagree.
 */
#include "checks/email.h"

#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

Expected<DecodedAnswer> checkEmail(Api& api, const std::string& addressOrDomain) {
  return api.get("/email", {{"q", {addressOrDomain}}});
}

namespace {

// Only the boolean true counts.
bool disposable(const DecodedAnswer& answer) { return answer["disposable"].isTrue(); }

}  // namespace

// An answer without the field gives 0, just like an explicit false.
int emailStatus(const DecodedAnswer& answer) { return disposable(answer) ? 1 : 0; }

void showEmail(Output& io, const DecodedAnswer& answer) {
  bool found = disposable(answer);
  Line line(io);
  head(line, found ? 1 : 0, found ? "disposable" : "not disposable");
  line.shown(answer["domain"]).end();
}

}  // namespace ulvenark
