#pragma once
#include <string>
#include <string_view>

#include "json/document.h"
#include "present/output.h"

namespace ulvenark {

// ESC "[" code "m" text ESC "[0m" when colour is on; the text alone otherwise.
std::string styled(std::string_view code, std::string_view text, bool colorOn);

// The colour code of a verdict tone: 0 green, 1 red, 2 yellow (all bold).
std::string_view toneCode(int tone);

// `text` padded on the right with spaces to `width` code points; never cut.
std::string padRight(std::string_view text, std::size_t width);

// The word upper-cased code point by code point with the simple mapping.
std::string upperCase(std::string_view word);

// One line (or a few) for the terminal, gathered from texts and answer values: written
// in one call when it is short, in pieces of about 64 KiB when it is long, so
// that a long value is never held whole.
class Line {
 public:
  explicit Line(Output& io) : io_(io), out_(io.out()) {}
  // Written to `out` rather than to io.out(), such as a buffer of many lines.
  Line(Output& io, Writer& out) : io_(io), out_(out) {}
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  Line& text(std::string_view text);
  // str() of an answer's value.
  Line& shown(const Value& value);
  // shown() of an answer's value: "<nil>" when it is absent.
  Line& shownOrNil(const Value& value);
  // str() of an answer's value upper-cased as upperCase does, with `_` as a
  // space when asked.
  Line& upper(const Value& value, bool underscoresAsSpaces);
  // What follows, up to plain(), in the style `code` when colour is on.
  Line& style(std::string_view code);
  Line& plain();
  // The start of a labelled detail line (see field); the value follows.
  Line& label(std::string_view label);
  // Ends the line with `ending` and writes what is left of it.
  void end(std::string_view ending = "\n");

 private:
  void flush();

  Output& io_;
  Writer& out_;
  std::string text_;
};

// The verdict line: the upper-cased word (coloured by tone), two spaces, the
// text. Written even when quiet.
void head(Output& io, int tone, std::string_view word, std::string_view text);
// The start of a verdict line, the word and the two spaces, for a text that
// the caller adds before it ends the line: the word given, or str() of an
// answer's value.
Line& head(Line& line, int tone, std::string_view word);
Line& head(Line& line, int tone, const Value& word, bool underscoresAsSpaces = false);

// A labelled detail line; nothing when the value is empty or quiet is set.
// A line reaches the terminal in one write unless it is very long.
void field(Output& io, std::string_view label, std::string_view value);
// The same with str() of an answer's value, which is never held whole.
void field(Output& io, std::string_view label, const Value& value);

// A paragraph broken before any word that would bring a line to 99 bytes;
// nothing when the text is empty or quiet is set. A paragraph reaches the
// terminal in one write unless it is very long.
void wrap(Output& io, std::string_view text, std::string_view indent);
// The same with str() of an answer's value, which is never held whole.
void wrap(Output& io, const Value& value, std::string_view indent);

}  // namespace ulvenark
