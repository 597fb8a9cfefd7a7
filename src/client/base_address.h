#pragma once
#include <optional>
#include <string_view>

#include "util/error.h"

namespace ulvenark {

// What makes the base address unfit for any request, told before one is
// tried: a scheme other than http or https (or none), or an address that does
// not parse. The text names ULVENARK_URL, where a base address other than the
// built-in one comes from, and its value made safe for the terminal:
//   ULVENARK_URL "127.0.0.1:8787" needs http:// or https://
//   ULVENARK_URL "http://" is not a valid address: No host part in the URL
std::optional<Error> baseAddressProblem(std::string_view baseAddress);

}  // namespace ulvenark
