/*
 * Checks JSON text as a state machine that can stop after any byte and go on once more text has
 * come. Every call passes the whole text so far, since pos_ and the other saved positions are
 * offsets from its first byte. step hands the next byte or run to the handler of the current
 * state, and finish settles what only the end of the text can tell. Along the way large values are
 * entered in the index and lone surrogate escapes are overwritten in place.
 */
#include "json/scanner.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "json/space.h"

namespace ulvenark {

namespace {

// Held in pendingHigh_ while no high surrogate escape waits for its low half.
constexpr std::size_t kNone = SIZE_MAX;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Scanner::Result Scanner::scan(char* bytes, std::size_t size) { return step(bytes, size); }

Scanner::Result Scanner::scan(std::string_view text) {
  return unmended(text, &Scanner::scan);
}

Scanner::Result Scanner::unmended(std::string_view text, Result (Scanner::*pass)(char*, std::size_t)) {
  // Without mending nothing is written, so read-only text is fine.
  bool mend = options_.mend;
  // Mending never changes the verdict, as a lone surrogate is accepted either way. The option is
  // put back afterwards, so that a later pass over a writable buffer still mends.
  options_.mend = false;
  Result r = (this->*pass)(const_cast<char*>(text.data()), text.size());
  options_.mend = mend;
  return r;
}

// A number has no closing byte of its own, so "12" leaves scan asking for more, and only here is
// it ended at `size`. Inside an open container that would not help: "[12" still lacks its bracket
// and becomes Invalid, as does a number cut off after its minus sign, point or exponent letter.
Scanner::Result Scanner::finish(char* bytes, std::size_t size) {
  if (step(bytes, size) != Result::NeedMore) return result();
  bool numberComplete = state_ == State::Zero || state_ == State::Integer ||
                        state_ == State::Fraction || state_ == State::ExponentDigits;
  if (numberComplete && objects_.empty()) endScalar(tokenStart_, size);
  state_ = state_ == State::Trailing || state_ == State::Done ? State::Done : State::Invalid;
  return result();
}

Scanner::Result Scanner::finish(std::string_view text) {
  return unmended(text, &Scanner::finish);
}

SkipIndex Scanner::takeIndex() {
  // Entries are added where values end, so an outer value follows those inside it.
  // Reversed first: a long run of values in order with the outer ones after it
  // would have each step of the sort split off only those few, and the sort
  // fall back to its slowest way; reversed, the run is one the sort handles
  // at its best.
  auto byStart = [](const Span& a, const Span& b) { return a.start < b.start; };
  std::reverse(index_.begin(), index_.end());
  // No two values start at the same byte, so the order is fully settled although std::sort is not
  // stable.
  std::sort(index_.begin(), index_.end(), byStart);
  return std::move(index_);
}

Scanner::Result Scanner::result() const {
  switch (state_) {
    case State::Done: return Result::Done;
    case State::Invalid: return Result::Invalid;
    default: return Result::NeedMore;
  }
}

Scanner::Result Scanner::step(char* bytes, std::size_t size) {
  // Each turn moves pos_ on or changes the state, so the loop ends. Done leaves pos_ just past the
  // value.
  while (pos_ < size && state_ != State::Done && state_ != State::Invalid) {
    char c = bytes[pos_];
    switch (state_) {
      case State::Value:
      case State::ValueOrClose:
      case State::KeyOrClose:
      case State::Key:
      case State::Colon:
      case State::AfterValue:
      case State::Trailing:
        if (isJsonSpace(c)) {
          ++pos_;
        } else {
          betweenTokens(c);
        }
        break;
      case State::String:
        inString(bytes, size);
        break;
      case State::Escape:
        inEscape(bytes, c);
        break;
      case State::Unicode:
        inUnicodeEscape(bytes, c);
        break;
      case State::Literal:
        inLiteral(c);
        break;
      case State::Zero:
      case State::Integer:
      case State::Fraction:
      case State::ExponentDigits:
        afterDigit(bytes, size);
        break;
      case State::Minus:
      case State::Point:
      case State::Exponent:
      case State::ExponentSign:
        beforeDigit(c);
        break;
      case State::Done:
      case State::Invalid:
        break;
    }
  }
  return result();
}

// What may stand between tokens, where the next byte `c` is no white space.
void Scanner::betweenTokens(char c) {
  switch (state_) {
    case State::ValueOrClose:
      if (c == ']') return closeContainer();
      [[fallthrough]];
    case State::Value:
      if (!startValue(c)) state_ = State::Invalid;
      return;
    case State::KeyOrClose:
      if (c == '}') return closeContainer();
      [[fallthrough]];
    case State::Key:
      if (c != '"') break;
      tokenStart_ = pos_++;
      stringIsKey_ = true;
      state_ = State::String;
      return;
    case State::Colon:
      if (c != ':') break;
      ++pos_;
      state_ = State::Value;
      return;
    case State::AfterValue: {
      // There is an open container here, because endValue enters AfterValue only when objects_ is
      // not empty.
      bool object = objects_.back();
      if (c == ',') {
        ++pos_;
        // Not the OrClose states: after a comma another item must come, so [1,] and {"a":1,} are
        // Invalid while [] and {} pass.
        state_ = object ? State::Key : State::Value;
        return;
      }
      if (c == (object ? '}' : ']')) return closeContainer();
      break;
    }
    default:
      break;  // after the value, only white space
  }
  state_ = State::Invalid;
}

void Scanner::inString(char* bytes, std::size_t size) {
  // A high surrogate escape is a pair only when another escape follows at once; any other byte
  // shows it to be alone. With a backslash the decision waits for inEscape or unicodeDone, which
  // may be in a later call.
  if (pendingHigh_ != kNone && bytes[pos_] != '\\') {
    loneSurrogate(bytes, pendingHigh_);
    pendingHigh_ = kNone;
  }
  // The bulk of most texts: plain string bytes.
  char c = 0;
  while (pos_ < size) {
    c = bytes[pos_];
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) break;
    ++pos_;
  }
  if (pos_ == size) return;
  if (c == '"') {
    ++pos_;
    endString(bytes);
  } else if (c == '\\') {
    escapeStart_ = pos_++;
    state_ = State::Escape;
  } else {
    state_ = State::Invalid;  // a raw control character
  }
}

// The test against '\0' is needed because strchr also finds the zero that ends its list, which
// would let a zero byte pass as an escape.
void Scanner::inEscape(char* bytes, char c) {
  if (c == 'u') {
    ++pos_;
    unit_ = 0;
    digits_ = 0;
    state_ = State::Unicode;
  } else if (std::strchr("\"\\/bfnrt", c) != nullptr && c != '\0') {
    ++pos_;
    if (pendingHigh_ != kNone) {
      loneSurrogate(bytes, pendingHigh_);
      pendingHigh_ = kNone;
    }
    state_ = State::String;
  } else {
    state_ = State::Invalid;
  }
}

void Scanner::inUnicodeEscape(char* bytes, char c) {
  int digit = hexDigit(c);
  if (digit < 0) {
    state_ = State::Invalid;
    return;
  }
  ++pos_;
  unit_ = unit_ * 16 + static_cast<unsigned>(digit);
  if (++digits_ == 4) {
    unicodeDone(bytes);
    state_ = State::String;
  }
}

void Scanner::inLiteral(char c) {
  // digits_ counts the bytes matched so far, from 1 since startValue took the first. Literals are
  // never noted; their few bytes simply count as uncovered in the container around them.
  if (c != literal_[static_cast<std::size_t>(digits_)]) {
    state_ = State::Invalid;
    return;
  }
  ++pos_;
  if (static_cast<std::size_t>(++digits_) == literal_.size()) endValue();
}

// A number after a digit: more digits, a fraction or exponent where one may
// come, or the end of the number.
void Scanner::afterDigit(const char* bytes, std::size_t size) {
  if (state_ != State::Zero) {
    while (pos_ < size && isDigit(bytes[pos_])) ++pos_;
    // More digits may come with the next piece, so the number stays open. A leading zero takes no
    // further digits: in [01] the number ends after 0, and the 1 is then refused in AfterValue.
    if (pos_ == size) return;
  }
  char c = bytes[pos_];
  if (c == '.' && (state_ == State::Zero || state_ == State::Integer)) {
    ++pos_;
    state_ = State::Point;
  } else if ((c == 'e' || c == 'E') && state_ != State::ExponentDigits) {
    ++pos_;
    state_ = State::Exponent;
  } else {
    endScalar(tokenStart_, pos_);  // the byte after a number is read anew
  }
}

// A number where a digit must come: after the minus sign, the point, the
// exponent's letter (or its sign there).
void Scanner::beforeDigit(char c) {
  if (state_ == State::Exponent && (c == '+' || c == '-')) {
    ++pos_;
    state_ = State::ExponentSign;
    return;
  }
  if (!isDigit(c)) {
    state_ = State::Invalid;
    return;
  }
  ++pos_;
  switch (state_) {
    case State::Minus: state_ = c == '0' ? State::Zero : State::Integer; break;
    case State::Point: state_ = State::Fraction; break;
    default: state_ = State::ExponentDigits; break;
  }
}

void Scanner::closeContainer() {
  // Both stacks are popped before note and endValue run, so that these see the container outside
  // this one. pos_ is already past the bracket, which makes the span include it.
  objects_.pop_back();
  ++pos_;
  if (options_.buildIndex) {
    Open done = open_.back();
    open_.pop_back();
    note(done.start, pos_, done.covered);
  }
  endValue();
}

bool Scanner::startValue(char c) {
  // Only the outermost value sets this; nested ones find objects_ filled.
  if (objects_.empty()) valueStart_ = pos_;
  switch (c) {
    case '{':
    case '[':
      if (objects_.size() == options_.maxDepth) return false;
      objects_.push_back(c == '{');
      // open_ grows and shrinks in step with objects_, but only while an index is built.
      if (options_.buildIndex) open_.push_back(Open{pos_, 0});
      ++pos_;
      state_ = c == '{' ? State::KeyOrClose : State::ValueOrClose;
      return true;
    case '"':
      tokenStart_ = pos_++;
      stringIsKey_ = false;
      state_ = State::String;
      return true;
    case 't':
    case 'f':
    case 'n':
      literal_ = c == 't' ? "true" : c == 'f' ? "false" : "null";
      tokenStart_ = pos_++;
      digits_ = 1;
      state_ = State::Literal;
      return true;
    case '-':
      tokenStart_ = pos_++;
      state_ = State::Minus;
      return true;
    default:
      if (!isDigit(c)) return false;
      tokenStart_ = pos_++;
      state_ = c == '0' ? State::Zero : State::Integer;
      return true;
  }
}

void Scanner::endValue() {
  if (!objects_.empty()) {
    state_ = State::AfterValue;
    return;
  }
  state_ = options_.until == Until::FirstValue ? State::Done : State::Trailing;
}

void Scanner::endScalar(std::size_t start, std::size_t end) {
  note(start, end, 0);
  endValue();
}

void Scanner::endString(char* bytes) {
  if (pendingHigh_ != kNone) {
    loneSurrogate(bytes, pendingHigh_);
    pendingHigh_ = kNone;
  }
  if (!stringIsKey_) {
    endScalar(tokenStart_, pos_);
    return;
  }
  // Keys are noted like values, so a long one can be listed as well.
  note(tokenStart_, pos_, 0);
  state_ = State::Colon;
}

void Scanner::unicodeDone(char* bytes) {
  bool high = unit_ >= 0xD800 && unit_ <= 0xDBFF;
  bool low = unit_ >= 0xDC00 && unit_ <= 0xDFFF;
  if (pendingHigh_ != kNone) {
    std::size_t highAt = pendingHigh_;
    pendingHigh_ = kNone;
    if (low) return;  // a whole pair
    loneSurrogate(bytes, highAt);
  }
  if (high) {
    pendingHigh_ = escapeStart_;
  } else if (low) {
    loneSurrogate(bytes, escapeStart_);
  }
}

void Scanner::loneSurrogate(char* bytes, std::size_t at) {
  // The replacement is six bytes, just like the escape it overwrites, so no offset already taken
  // shifts.
  if (options_.mend) std::memcpy(bytes + at, "\\ufffd", 6);
}

// Lists a value only if enough of it lies outside the listed values within it, so that stepping
// through an unlisted one stays short. Were kIndexedBytes 64, an array of 200 bytes around a
// listed string of 150 would have 50 left and go unlisted, yet hand the 150 on to its parent; with
// 100 left it would be listed and hand on its whole span.
void Scanner::note(std::size_t start, std::size_t end, std::size_t covered) {
  if (!options_.buildIndex) return;
  std::size_t span = end - start;
  bool listed = span - covered >= kIndexedBytes;
  if (listed) index_.push_back(Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
  if (!open_.empty()) open_.back().covered += listed ? span : covered;
}

}  // namespace ulvenark
