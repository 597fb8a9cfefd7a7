#pragma once
#include <span>
#include <string>

#include "json/document.h"
#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// The account's plan and quota, which also proves that the key in use works.
Expected<DecodedAnswer> getAccount(Api& api);

// Takes the key from the first argument, or asks for it and reads one line of
// standard input; checks its form and then, with the service, the key itself;
// saves it in the key file and says so. Every failure dies; nothing is saved
// unless the service accepted the key. The key itself is never written out.
void login(Output& io, Api& api, std::span<const std::string> args);

// "<plan> plan, <remaining> of <daily_limit> scans left today, <credits>
// credits"; always 0.
int showAccount(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
