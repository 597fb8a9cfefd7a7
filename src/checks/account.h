#pragma once
#include "json/document.h"
#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// The account's plan and quota, which also proves that the key in use works.
Expected<DecodedAnswer> getAccount(Api& api);

// "<plan> plan, <remaining> of <daily_limit> scans left today, <credits>
// credits". It judges nothing: the command's status is 0.
void showAccount(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
