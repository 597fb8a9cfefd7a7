#include "json/scanner.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "json/space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kNone = SIZE_MAX;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Puts the index in the order of where values start, by a radix sort on the
// start: three passes over the list whatever its order, with one copy of it,
// where a comparison sort of millions of entries would take twenty.
void sortByStart(SkipIndex& index) {
  constexpr unsigned kDigitBits = 11;
  constexpr std::uint32_t kDigits = 1u << kDigitBits;
  SkipIndex sorted(index.size());
  for (unsigned shift = 0; shift < 32; shift += kDigitBits) {
    std::vector<std::size_t> place(kDigits, 0);
    for (const Span& span : index) ++place[(span.start >> shift) & (kDigits - 1)];
    std::size_t sum = 0;
    for (std::size_t& count : place) sum += std::exchange(count, sum);
    for (const Span& span : index) sorted[place[(span.start >> shift) & (kDigits - 1)]++] = span;
    index.swap(sorted);
  }
}

}  // namespace

Scanner::Result Scanner::scan(char* bytes, std::size_t size) { return step(bytes, size); }

Scanner::Result Scanner::scan(std::string_view text) {
  return unmended(text, &Scanner::scan);
}

Scanner::Result Scanner::unmended(std::string_view text, Result (Scanner::*pass)(char*, std::size_t)) {
  // Without mending nothing is written, so read-only text is fine.
  bool mend = options_.mend;
  options_.mend = false;
  Result r = (this->*pass)(const_cast<char*>(text.data()), text.size());
  options_.mend = mend;
  return r;
}

Scanner::Result Scanner::finish(char* bytes, std::size_t size) {
  if (step(bytes, size) != Result::NeedMore) return result();
  bool numberComplete = state_ == State::Zero || state_ == State::Integer ||
                        state_ == State::Fraction || state_ == State::ExponentDigits;
  if (numberComplete && open_.empty()) endScalar(tokenStart_, size);
  state_ = state_ == State::Trailing || state_ == State::Done ? State::Done : State::Invalid;
  return result();
}

Scanner::Result Scanner::finish(std::string_view text) {
  return unmended(text, &Scanner::finish);
}

SkipIndex Scanner::takeIndex() {
  // Entries are added where values end, so an outer value follows those inside it.
  auto byStart = [](const Span& a, const Span& b) { return a.start < b.start; };
  if (!std::is_sorted(index_.begin(), index_.end(), byStart)) sortByStart(index_);
  return std::move(index_);
}

Scanner::Result Scanner::result() const {
  switch (state_) {
    case State::Done: return Result::Done;
    case State::Invalid: return Result::Invalid;
    default: return Result::NeedMore;
  }
}

Scanner::Result Scanner::step(char* b, std::size_t size) {
  while (pos_ < size && state_ != State::Done && state_ != State::Invalid) {
    char c = b[pos_];
    switch (state_) {
      case State::Value:
      case State::ValueOrClose:
        if (isJsonSpace(c)) {
          ++pos_;
        } else if (c == ']' && state_ == State::ValueOrClose) {
          closeContainer();
        } else if (!startValue(c)) {
          state_ = State::Invalid;
        }
        break;
      case State::KeyOrClose:
      case State::Key:
        if (isJsonSpace(c)) {
          ++pos_;
        } else if (c == '"') {
          tokenStart_ = pos_++;
          stringIsKey_ = true;
          state_ = State::String;
        } else if (c == '}' && state_ == State::KeyOrClose) {
          closeContainer();
        } else {
          state_ = State::Invalid;
        }
        break;
      case State::Colon:
        if (isJsonSpace(c)) {
          ++pos_;
        } else if (c == ':') {
          ++pos_;
          state_ = State::Value;
        } else {
          state_ = State::Invalid;
        }
        break;
      case State::AfterValue: {
        if (isJsonSpace(c)) {
          ++pos_;
          break;
        }
        bool object = open_.back().object;
        if (c == ',') {
          ++pos_;
          state_ = object ? State::Key : State::Value;
        } else if (c == (object ? '}' : ']')) {
          closeContainer();
        } else {
          state_ = State::Invalid;
        }
        break;
      }
      case State::String:
        if (pendingHigh_ != kNone && c != '\\') {
          loneSurrogate(b, pendingHigh_);
          pendingHigh_ = kNone;
        }
        // The bulk of most texts: plain string bytes.
        while (pos_ < size) {
          c = b[pos_];
          if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) break;
          ++pos_;
        }
        if (pos_ == size) break;
        if (c == '"') {
          ++pos_;
          endString(b);
        } else if (c == '\\') {
          escapeStart_ = pos_++;
          state_ = State::Escape;
        } else {
          state_ = State::Invalid;  // a raw control character
        }
        break;
      case State::Escape:
        if (c == 'u') {
          ++pos_;
          unit_ = 0;
          digits_ = 0;
          state_ = State::Unicode;
        } else if (std::strchr("\"\\/bfnrt", c) != nullptr && c != '\0') {
          ++pos_;
          if (pendingHigh_ != kNone) {
            loneSurrogate(b, pendingHigh_);
            pendingHigh_ = kNone;
          }
          state_ = State::String;
        } else {
          state_ = State::Invalid;
        }
        break;
      case State::Unicode: {
        int digit = hexDigit(c);
        if (digit < 0) {
          state_ = State::Invalid;
          break;
        }
        ++pos_;
        unit_ = unit_ * 16 + static_cast<unsigned>(digit);
        if (++digits_ == 4) {
          unicodeDone(b);
          state_ = State::String;
        }
        break;
      }
      case State::Literal:
        if (c != literal_[static_cast<std::size_t>(digits_)]) {
          state_ = State::Invalid;
          break;
        }
        ++pos_;
        if (static_cast<std::size_t>(++digits_) == literal_.size()) endValue(pos_);
        break;
      case State::Minus:
        if (c == '0') {
          ++pos_;
          state_ = State::Zero;
        } else if (isDigit(c)) {
          ++pos_;
          state_ = State::Integer;
        } else {
          state_ = State::Invalid;
        }
        break;
      case State::Zero:
      case State::Integer:
      case State::Fraction:
      case State::ExponentDigits:
        if (state_ != State::Zero) {
          while (pos_ < size && isDigit(b[pos_])) ++pos_;
          if (pos_ == size) break;
          c = b[pos_];
        }
        if (c == '.' && (state_ == State::Zero || state_ == State::Integer)) {
          ++pos_;
          state_ = State::Point;
        } else if ((c == 'e' || c == 'E') && state_ != State::ExponentDigits) {
          ++pos_;
          state_ = State::Exponent;
        } else {
          endScalar(tokenStart_, pos_);  // the byte after a number is read anew
        }
        break;
      case State::Point:
        if (!isDigit(c)) {
          state_ = State::Invalid;
          break;
        }
        ++pos_;
        state_ = State::Fraction;
        break;
      case State::Exponent:
        if (c == '+' || c == '-') {
          ++pos_;
          state_ = State::ExponentSign;
          break;
        }
        [[fallthrough]];
      case State::ExponentSign:
        if (!isDigit(c)) {
          state_ = State::Invalid;
          break;
        }
        ++pos_;
        state_ = State::ExponentDigits;
        break;
      case State::Trailing:
        if (isJsonSpace(c)) {
          ++pos_;
        } else {
          state_ = State::Invalid;
        }
        break;
      case State::Done:
      case State::Invalid:
        break;
    }
  }
  return result();
}

void Scanner::closeContainer() {
  Open done = open_.back();
  open_.pop_back();
  ++pos_;
  note(done.start, pos_, done.covered);
  endValue(pos_);
}

bool Scanner::startValue(char c) {
  if (open_.empty()) valueStart_ = pos_;
  switch (c) {
    case '{':
    case '[':
      if (open_.size() == kMaxDepth) return false;
      open_.push_back(Open{c == '{', pos_, 0});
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

void Scanner::endValue(std::size_t end) {
  if (!open_.empty()) {
    state_ = State::AfterValue;
    return;
  }
  valueEnd_ = end;
  state_ = options_.until == Until::FirstValue ? State::Done : State::Trailing;
}

void Scanner::endScalar(std::size_t start, std::size_t end) {
  note(start, end, 0);
  endValue(end);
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
  if (options_.mend) std::memcpy(bytes + at, "\\ufffd", 6);
}

void Scanner::note(std::size_t start, std::size_t end, std::size_t covered) {
  if (!options_.buildIndex) return;
  std::size_t span = end - start;
  bool listed = span - covered >= kIndexedBytes;
  if (listed) index_.push_back(Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
  if (!open_.empty()) open_.back().covered += listed ? span : covered;
}

}  // namespace ulvenark
