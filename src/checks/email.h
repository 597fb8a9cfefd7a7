#pragma once
#include <string>

#include "json/document.h"
#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// Asks the service whether a mail address or domain belongs to a disposable
// mail service.
Expected<DecodedAnswer> checkEmail(Api& api, const std::string& addressOrDomain);

// 1 when the answer says disposable (the boolean true), else 0.
int emailStatus(const DecodedAnswer& answer);

// The verdict line.
void showEmail(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
