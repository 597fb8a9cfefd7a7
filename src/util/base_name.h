#pragma once
#include <string>
#include <string_view>

namespace ulvenark {

// The last element of a path, by the same rule on every system: both "\" and
// "/" separate, trailing separators are ignored and a drive prefix such as
// "C:" is dropped. A path of separators only gives "\"; the empty path ".".
std::string baseName(std::string_view path);

}  // namespace ulvenark
