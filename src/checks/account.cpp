/*
 * Fetches the account's answer with one GET and prints it as a single line; the decoded answer is
 * all the two steps share.
 */
#include "checks/account.h"

#include "present/text.h"

namespace ulvenark {

Expected<DecodedAnswer> getAccount(Api& api) { return api.get("/account"); }

void showAccount(Output& io, const DecodedAnswer& answer) {
  Line line(io);
  line.shown(answer["plan"]).text(" plan, ").shownOrNil(answer["remaining"]).text(" of ");
  line.shownOrNil(answer["daily_limit"]).text(" scans left today, ").shownOrNil(answer["credits"]);
  line.text(" credits").end();
}

}  // namespace ulvenark
