#include "checks/email.h"

#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

Expected<DecodedAnswer> checkEmail(Api& api, const std::string& addressOrDomain) {
  return api.get("/email", {{"q", {addressOrDomain}}});
}

int showEmail(Output& io, const DecodedAnswer& answer) {
  if (answer["disposable"].isTrue()) {
    head(io, 1, "disposable", str(answer["domain"]));
    return 1;
  }
  head(io, 0, "not disposable", str(answer["domain"]));
  return 0;
}

}  // namespace ulvenark
