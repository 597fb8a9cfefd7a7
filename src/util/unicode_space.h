#pragma once
#include <string_view>

namespace ulvenark {

// The Unicode White_Space property: a fixed list of 25 code points.
bool isWhiteSpace(char32_t c);

// `text` without the white space (UTF-8 encoded) at both ends.
std::string_view trimSpace(std::string_view text);

}  // namespace ulvenark
