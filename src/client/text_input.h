#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ulvenark {

// The most bytes of input that are decoded (3 MiB less 4 KiB). Logs grow at
// the end, so a longer input keeps its last bytes.
inline constexpr std::size_t kInputLimit = 3'141'632;

// What was read of an input, and what the user is to be told about it.
struct InputText {
  std::string text;
  // Empty, or the line for standard error saying that only the tail was read.
  std::string notice;
};

// The text of a log file, or of standard input for "-", as valid UTF-8.
// A longer input keeps only its last kInputLimit bytes from the first whole
// line on (a regular file is not read before them), with a notice naming the
// path. That tail is UTF-16 when it starts with a byte-order mark itself,
// and otherwise when the file begins with one, in that mark's byte order.
// Dies with "open <path>: <system text>" or "read <path>: <system text>"
// when the input cannot be opened or read.
InputText readText(const std::string& path);

// Bytes as valid UTF-8 text: UTF-16 (without its mark) when they start with
// the byte-order mark FF FE or FE FF, otherwise UTF-8 with every run of
// invalid bytes replaced by one "?".
std::string decode(std::string_view bytes);

}  // namespace ulvenark
