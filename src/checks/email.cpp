/*
 * Sends the text as the `q` parameter of a GET and turns the answer's `disposable` member into a
 * verdict line and a status.
 */
#include "checks/email.h"

#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

Expected<DecodedAnswer> checkEmail(Api& api, const std::string& addressOrDomain) {
  return api.get("/email", {{"q", {addressOrDomain}}});
}

int showEmail(Output& io, const DecodedAnswer& answer) {
  bool disposable = answer["disposable"].isTrue();
  // JSON output skips the line but gives the same status.
  if (io.json()) return disposable ? 1 : 0;  // the lines would be thrown away unseen
  Line line(io);
  head(line, disposable ? 1 : 0, disposable ? "disposable" : "not disposable");
  line.shown(answer["domain"]).end();
  return disposable ? 1 : 0;
}

}  // namespace ulvenark
