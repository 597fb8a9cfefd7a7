#include "present/text.h"

#include <utf8proc.h>

#include "present/display.h"
#include "util/unicode_space.h"

namespace ulvenark {

std::string styled(std::string_view code, std::string_view text, bool colorOn) {
  if (!colorOn) return std::string(text);
  std::string out = "\x1b[";
  out += code;
  out += 'm';
  out += text;
  out += "\x1b[0m";
  return out;
}

std::string_view toneCode(int tone) {
  switch (tone) {
    case 0:
      return "1;32";
    case 1:
      return "1;31";
    default:
      return "1;33";
  }
}

std::string padRight(std::string_view text, std::size_t width) {
  std::size_t length = 0;
  for (std::string_view rest = text; !rest.empty(); ++length) {
    rest.remove_prefix(firstCodePoint(rest).size);
  }
  std::string out(text);
  if (length < width) out.append(width - length, ' ');
  return out;
}

std::string upperCase(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  while (!word.empty()) {
    CodePoint cp = firstCodePoint(word);
    word.remove_prefix(cp.size);
    // utf8proc maps U+00DF to U+1E9E, but the simple upper-case mapping of
    // Unicode leaves "ß" as it is.
    char32_t upper = cp.value == U'\u00DF'
                         ? cp.value
                         : static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp.value)));
    appendUtf8(out, upper);
  }
  return out;
}

void head(Output& io, int tone, std::string_view word, std::string_view text) {
  std::string line = styled(toneCode(tone), upperCase(word), io.colorOn());
  line += "  ";
  line += text;
  line += '\n';
  io.out().write(line);
}

void field(Output& io, std::string_view label, std::string_view value) {
  if (value.empty() || io.quiet()) return;
  std::string line = "  ";
  line += styled("2", padRight(label, 16), io.colorOn());
  line += ' ';
  line += value;
  line += '\n';
  io.out().write(line);
}

void wrap(Output& io, std::string_view text, std::string_view indent) {
  if (text.empty() || io.quiet()) return;
  constexpr std::size_t kBreakAt = 99;  // bytes a line may not reach
  std::string paragraph;
  std::string line(indent);
  auto addWord = [&](std::string_view word) {
    if (line.size() + word.size() >= kBreakAt && line.size() > indent.size()) {
      paragraph += line;
      paragraph += '\n';
      line = indent;
    }
    line += word;
    line += ' ';
  };

  std::size_t wordStart = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    CodePoint cp = firstCodePoint(text.substr(pos));
    if (isWhiteSpace(cp.value)) {
      if (pos > wordStart) addWord(text.substr(wordStart, pos - wordStart));
      wordStart = pos + cp.size;
    }
    pos += cp.size;
  }
  if (pos > wordStart) addWord(text.substr(wordStart));

  line.erase(line.find_last_not_of(' ') + 1);
  paragraph += line;
  paragraph += '\n';
  io.out().write(paragraph);
}

}  // namespace ulvenark
