#include "present/text.h"

#include <algorithm>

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

namespace {

std::string fieldLabel(Output& io, std::string_view label) {
  return "  " + styled("2", padRight(label, 16), io.colorOn()) + " ";
}

// Breaks a paragraph given in pieces, each ending where a code point ends,
// into lines: see wrap. Holds a line and a word of up to 99 bytes; a longer
// word stands on a line of its own and goes out as it comes.
class Wrapper {
 public:
  Wrapper(Output& io, std::string_view indent) : paragraph_(io), indent_(indent), line_(indent) {}

  void feed(std::string_view text) {
    std::size_t wordStart = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
      CodePoint cp = firstCodePoint(text.substr(pos));
      if (isWhiteSpace(cp.value)) {
        addToWord(text.substr(wordStart, pos - wordStart));
        endWord();
        wordStart = pos + cp.size;
      }
      pos += cp.size;
    }
    addToWord(text.substr(wordStart));
  }

  void finish() {
    endWord();
    // Only the last line is trimmed; what went out early of it ends in a
    // word, never in a space.
    line_.erase(line_.find_last_not_of(' ') + 1);
    paragraph_.text(line_);
    paragraph_.end();
  }

 private:
  static constexpr std::size_t kBreakAt = 99;  // bytes a line may not reach

  std::size_t lineSize() const { return sent_ + line_.size(); }

  // The current line goes out, and a new one starts as the indent.
  void breakLine() {
    line_ += '\n';
    paragraph_.text(line_);
    line_ = indent_;
    sent_ = 0;
  }

  void addToWord(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!placed_) {
      word_ += bytes;
      if (word_.size() < kBreakAt) return;
      // Long enough to decide: it would reach 99 bytes on any line but the
      // indent alone, and stays on its own line.
      if (lineSize() > indent_.size()) breakLine();
      line_ += word_;
      word_.clear();
      placed_ = true;
    } else {
      line_ += bytes;
    }
    if (line_.size() >= kShownPiece) {
      sent_ += line_.size();
      paragraph_.text(line_);
      line_.clear();
    }
  }

  void endWord() {
    if (placed_) {
      line_ += ' ';
      placed_ = false;
      return;
    }
    if (word_.empty()) return;
    if (lineSize() + word_.size() >= kBreakAt && lineSize() > indent_.size()) breakLine();
    line_ += word_;
    line_ += ' ';
    word_.clear();
  }

  Line paragraph_;  // the lines done, gathered
  std::string indent_;
  std::string line_;       // the current line, but for its first sent_ bytes
  std::size_t sent_ = 0;   // bytes of the current line already written
  std::string word_;       // the word being read, until it is placed
  bool placed_ = false;    // the word being read is on the line already
};

}  // namespace

Line& Line::text(std::string_view text) {
  if (text.size() >= kShownPiece) {
    flush();
    out_.write(text);
    return *this;
  }
  text_ += text;
  if (text_.size() >= kShownPiece) flush();
  return *this;
}

Line& Line::shown(const Value& value) {
  eachShownPiece(value, [this](std::string_view piece) { text(piece); });
  return *this;
}

Line& Line::shownOrNil(const Value& value) {
  return value.isAbsent() ? text("<nil>") : shown(value);
}

Line& Line::upper(const Value& value, bool underscoresAsSpaces) {
  eachShownPiece(value, [this, underscoresAsSpaces](std::string_view piece) {
    // A long run of ASCII may come whole: it is upper-cased a slice at a time.
    while (!piece.empty()) {
      std::size_t size = std::min(piece.size(), kShownPiece);
      while (size < piece.size() && (static_cast<unsigned char>(piece[size]) & 0xC0) == 0x80) --size;
      std::string slice = upperCase(piece.substr(0, size));
      if (underscoresAsSpaces) std::ranges::replace(slice, '_', ' ');
      text(slice);
      piece.remove_prefix(size);
    }
  });
  return *this;
}

Line& Line::style(std::string_view code) {
  if (!io_.colorOn()) return *this;
  return text("\x1b[").text(code).text("m");
}

Line& Line::plain() { return io_.colorOn() ? text("\x1b[0m") : *this; }

Line& Line::label(std::string_view label) { return text(fieldLabel(io_, label)); }

void Line::end(std::string_view ending) {
  text_ += ending;
  flush();
}

void Line::flush() {
  if (!text_.empty()) out_.write(text_);
  text_.clear();
}

void head(Output& io, int tone, std::string_view word, std::string_view text) {
  Line(io).text(styled(toneCode(tone), upperCase(word), io.colorOn())).text("  ").text(text).end();
}

Line& head(Line& line, int tone, std::string_view word) {
  return line.style(toneCode(tone)).text(upperCase(word)).plain().text("  ");
}

Line& head(Line& line, int tone, const Value& word, bool underscoresAsSpaces) {
  return line.style(toneCode(tone)).upper(word, underscoresAsSpaces).plain().text("  ");
}

void field(Output& io, std::string_view label, std::string_view value) {
  if (value.empty() || io.quiet()) return;
  Line(io).text(fieldLabel(io, label)).text(value).end();
}

void field(Output& io, std::string_view label, const Value& value) {
  if (io.quiet() || shownSize(value) == 0) return;
  Line(io).text(fieldLabel(io, label)).shown(value).end();
}

void wrap(Output& io, std::string_view text, std::string_view indent) {
  if (text.empty() || io.quiet()) return;
  Wrapper paragraph(io, indent);
  paragraph.feed(text);
  paragraph.finish();
}

void wrap(Output& io, const Value& value, std::string_view indent) {
  if (io.quiet() || shownSize(value) == 0) return;
  Wrapper paragraph(io, indent);
  eachShownPiece(value, [&paragraph](std::string_view piece) { paragraph.feed(piece); });
  paragraph.finish();
}

}  // namespace ulvenark
