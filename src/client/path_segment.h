#pragma once
#include <string>
#include <string_view>

namespace ulvenark {

// `text` escaped to stand as one segment of a URL path: letters, digits and
// "-_.~$&+:=@" stay; every other byte, "/" included, becomes %XX.
std::string escapePathSegment(std::string_view text);

}  // namespace ulvenark
