/*
 * Percent-encodes text byte by byte, with one predicate deciding which bytes stay; "%" is not
 * kept, so "%2F" becomes "%252F".
 */
#include "client/path_segment.h"

namespace ulvenark {

namespace {

bool keptInSegment(unsigned char c) {
  constexpr std::string_view kKeptMarks = "-_.~$&+:=@";
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kKeptMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string escapePathSegment(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, since a negative char would make the shift below give an index outside kHex.
    auto c = static_cast<unsigned char>(ch);
    if (keptInSegment(c)) {
      out += ch;
    } else {
      out += '%';
      // High half first: "/" is 0x2F, giving "2" then "F".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace ulvenark
