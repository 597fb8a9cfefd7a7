#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ulvenark {

// Deeper nesting than this counts as not JSON, unless a scanner is told otherwise.
inline constexpr std::size_t kMaxDepth = 10000;

// Where one value lies in a text: its first byte and one past its last.
struct Span {
  std::uint32_t start;
  std::uint32_t end;
};

// Values that take long to step over: every value whose own bytes (those not
// inside a listed value within it) number at least kIndexedBytes, in order of
// their first byte. Stepping over any other value reads fewer bytes than that,
// so the list holds at most one entry per kIndexedBytes of text and no walk
// over a document reads a byte more than a few times, however deep it nests.
using SkipIndex = std::vector<Span>;
inline constexpr std::size_t kIndexedBytes = 64;

// Checks JSON text as it arrives, in one pass that can pause at any byte and
// go on when more has come: numbers of any size and exponent, lone surrogate
// escapes and a depth of up to its maxDepth are all valid. Builds the SkipIndex
// on request, and can mend each lone surrogate escape in place into \ufffd (the
// same length), so that every string of a mended text decodes to UTF-8. Without
// the index it holds one bit per open level.
class Scanner {
 public:
  enum class Until {
    FirstValue,  // done where the first value ends; what follows is not read
    End,         // one value and nothing but white space up to the end
  };
  struct Options {
    Until until = Until::End;
    bool buildIndex = false;  // the text must stay below 4 GiB
    bool mend = false;
    std::size_t maxDepth = kMaxDepth;
  };
  enum class Result { NeedMore, Done, Invalid };

  explicit Scanner(Options options) : options_(options) {}

  // Goes on over `bytes`, all the text so far, of which the earlier calls saw
  // a prefix. The bytes are written only when mending.
  Result scan(char* bytes, std::size_t size);
  Result scan(std::string_view text);  // never mends
  // The text is complete: decides what is still open (a number at the end).
  Result finish(char* bytes, std::size_t size);
  Result finish(std::string_view text);

  // Where the (first) value starts, once done.
  std::size_t valueStart() const { return valueStart_; }
  SkipIndex takeIndex();

 private:
  enum class State : std::uint8_t {
    Value,           // white space, then a value
    ValueOrClose,    // after "[": a value or "]"
    KeyOrClose,      // after "{": a key or "}"
    Key,             // after "," in an object
    Colon,           // after a key
    AfterValue,      // "," or the closing bracket; at the top the value is done
    String,
    Escape,
    Unicode,         // \u and some of its four digits
    Literal,         // true, false, null
    Minus,           // number states, named after what was read last
    Zero,
    Integer,
    Point,
    Fraction,
    Exponent,
    ExponentSign,
    ExponentDigits,
    Trailing,        // the value is done; only white space may follow
    Done,
    Invalid,
  };
  // An open value, kept for the index.
  struct Open {
    std::size_t start;
    std::size_t covered;  // bytes inside listed values within it
  };

  Result step(char* bytes, std::size_t size);
  void betweenTokens(char c);
  void inString(char* bytes, std::size_t size);
  void inEscape(char* bytes, char c);
  void inUnicodeEscape(char* bytes, char c);
  void inLiteral(char c);
  void afterDigit(const char* bytes, std::size_t size);
  void beforeDigit(char c);
  Result unmended(std::string_view text, Result (Scanner::*pass)(char*, std::size_t));
  void closeContainer();
  Result result() const;
  bool startValue(char c);
  void endValue();
  void endScalar(std::size_t start, std::size_t end);
  void endString(char* bytes);
  void unicodeDone(char* bytes);
  void loneSurrogate(char* bytes, std::size_t at);
  void note(std::size_t start, std::size_t end, std::size_t covered);

  Options options_;
  State state_ = State::Value;
  std::size_t pos_ = 0;
  std::vector<bool> objects_;  // each open level: an object (or a list)
  std::vector<Open> open_;     // each open level, when building the index
  std::size_t tokenStart_ = 0;
  bool stringIsKey_ = false;
  std::size_t escapeStart_ = 0;
  unsigned unit_ = 0;
  int digits_ = 0;
  std::size_t pendingHigh_ = SIZE_MAX;  // a high surrogate escape awaiting its low half
  std::string_view literal_;
  std::size_t valueStart_ = 0;
  SkipIndex index_;
};

}  // namespace ulvenark
