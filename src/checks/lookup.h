#pragma once
#include <string>

#include "json/document.h"
#include "client/request.h"
#include "present/output.h"
#include "util/clock.h"

namespace ulvenark {

// The lookups of one run. They share one count, which sets their pace: the
// first 55 go at once, and every later one first waits 1.1 s, so that a long
// list stays within the service's rate.
class Lookups {
 public:
  Lookups(Api& api, Clock& clock) : api_(api), clock_(clock) {}

  // Asks the service what threat lists know about an indicator, sent exactly
  // as given.
  Expected<DecodedAnswer> lookupOne(const std::string& indicator);

 private:
  Api& api_;
  Clock& clock_;
  long lookupCount_ = 0;
};

// 1 for a red or yellow verdict, 0 for a green one, and 2 when the verdict is
// "unknown".
int lookupStatus(const DecodedAnswer& answer);

// The verdict line, "Owner" and the source lines; for the verdict "unknown",
// a short explanation instead.
void showLookup(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
