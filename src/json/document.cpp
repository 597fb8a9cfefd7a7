#include "json/document.h"

#include <algorithm>
#include <type_traits>

#include "json/space.h"
#include "json/strings.h"

namespace ulvenark {

namespace {

// The first element of the array or first key of the object whose opening
// bracket is at `at`; SIZE_MAX when it is empty.
std::size_t firstInside(std::string_view text, std::size_t at) {
  std::size_t inside = skipSpace(text, at + 1);
  return text[inside] == ']' || text[inside] == '}' ? SIZE_MAX : inside;
}

// After a value ending at `end` inside a container: the start of the next
// element or key, or SIZE_MAX at the closing bracket.
std::size_t nextInside(std::string_view text, std::size_t end) {
  std::size_t at = skipSpace(text, end);
  if (text[at] != ',') return SIZE_MAX;
  return skipSpace(text, at + 1);
}

// Made as a Document that may change, though only ever handed out as const:
// see takeBytes.
std::shared_ptr<const Document> makeDocument(std::string bytes, Scanner& scanner) {
  return std::make_shared<Document>(std::move(bytes), scanner.takeIndex());
}

// A text the builders made, valid by construction.
Value built(std::string bytes) {
  Scanner scanner(kDocumentScan);
  scanner.finish(bytes.data(), bytes.size());
  return documentOf(std::move(bytes), scanner);
}

// Where the checked number at `at` ends, by its grammar: a number first in a
// text may be followed by anything, digits included ("0" then "3").
std::size_t endOfNumber(std::string_view text, std::size_t at) {
  auto digits = [&](std::size_t i) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i;
  };
  std::size_t i = at + (text[at] == '-' ? 1 : 0);
  i = text[i] == '0' ? i + 1 : digits(i);
  if (i < text.size() && text[i] == '.') i = digits(i + 1);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (text[i] == '+' || text[i] == '-') ++i;
    i = digits(i);
  }
  return i;
}

// The place in `index` of the first value listed at or after `offset`,
// searched from `from` onwards when every entry before `from` starts before
// `offset`: by steps that double, then halving, so that a place near `from`
// is found in a few steps whatever the size of the index.
std::size_t firstListedFrom(const SkipIndex& index, std::size_t offset, std::size_t from) {
  std::size_t size = index.size();
  std::size_t low = from <= size && (from == 0 || index[from - 1].start < offset) ? from : 0;
  std::size_t step = 1;
  std::size_t probe = low;
  while ((probe = low + step - 1) < size && index[probe].start < offset) {
    low = probe + 1;
    step *= 2;
  }
  auto byStart = [](const Span& span, std::size_t at) { return span.start < at; };
  auto first = index.begin() + static_cast<std::ptrdiff_t>(low);
  auto last = index.begin() + static_cast<std::ptrdiff_t>(std::min(probe + 1, size));
  return static_cast<std::size_t>(std::lower_bound(first, last, offset, byStart) - index.begin());
}

}  // namespace

template <class Item>
Item InTextOrder<Item>::iterator::operator*() const {
  if constexpr (std::is_same_v<Item, Member>) {
    Document::MemberPlace place = doc_->memberPlace(at_);
    return Member{place.rawKey, Value(doc_, place.value)};
  } else {
    return Value(doc_, at_);
  }
}

template <class Item>
typename InTextOrder<Item>::iterator& InTextOrder<Item>::iterator::operator++() {
  std::size_t value = std::is_same_v<Item, Member> ? doc_->memberValue(at_) : at_;
  at_ = nextInside(doc_->bytes(), doc_->endOf(value, hint_));
  return *this;
}

template class InTextOrder<Value>;
template class InTextOrder<Member>;

std::size_t Document::endOf(std::size_t at) const { return endOfValue(bytes_, at, index_); }

std::size_t Document::endOf(std::size_t at, std::size_t& hint) const {
  return endOfValue(bytes_, at, index_, hint);
}

std::size_t endOfValue(std::string_view text, std::size_t at, const SkipIndex& index) {
  std::size_t hint = 0;
  return endOfValue(text, at, index, hint);
}

std::size_t endOfValue(std::string_view text, std::size_t at, const SkipIndex& index, std::size_t& hint) {
  switch (text[at]) {
    case '"':
      return endOfString(text, at);
    case 't':
    case 'n':
      return at + 4;
    case 'f':
      return at + 5;
    case '[':
    case '{':
      break;
    default:
      return endOfNumber(text, at);
  }
  hint = firstListedFrom(index, at, hint);
  if (hint < index.size() && index[hint].start == at) return index[hint].end;
  // A value with few bytes of its own: read through it, jumping over the
  // listed values inside.
  std::size_t listed = hint;
  std::size_t depth = 0;
  std::size_t i = at;
  while (true) {
    if (listed < index.size() && index[listed].start == i) {
      i = index[listed].end;
      listed = firstListedFrom(index, i, listed);
      continue;
    }
    switch (text[i]) {
      case '"':
        i = endOfString(text, i);
        continue;
      case '[':
      case '{':
        ++depth;
        break;
      case ']':
      case '}':
        if (--depth == 0) return i + 1;
        break;
      default:
        break;
    }
    ++i;
  }
}

std::size_t Document::memberValue(std::size_t key) const {
  std::string_view text = bytes_;
  std::size_t colon = skipSpace(text, endOfString(text, key));
  return skipSpace(text, colon + 1);
}

Document::MemberPlace Document::memberPlace(std::size_t key) const {
  std::string_view text = bytes_;
  std::size_t end = endOfString(text, key);
  return {text.substr(key + 1, end - key - 2), skipSpace(text, skipSpace(text, end) + 1)};
}

Document::Document(std::string bytes, SkipIndex index)
    : bytes_(std::move(bytes)), index_(std::move(index)) {}

std::optional<std::string> Document::takeBytes(std::shared_ptr<const Document>& doc) {
  if (doc.use_count() != 1) return std::nullopt;
  // Every document is made as one that may change (makeDocument), and no one
  // else can see this one.
  std::string bytes = std::move(const_cast<Document&>(*doc).bytes_);
  doc.reset();
  return bytes;
}

KeyOrder Document::sortedKeys(std::size_t at, std::size_t hint) const {
  std::string_view text = bytes_;
  // Counted first, so that the list is made once at its size: growing it
  // would hold the old list and the new one at once.
  std::size_t end = at;  // the end of the last member's value
  auto eachKey = [&](auto&& use) {
    std::size_t stepHint = hint;
    for (std::size_t key = firstInside(text, at); key != SIZE_MAX;
         key = nextInside(text, end = endOf(memberValue(key), stepHint))) {
      use(key);
    }
  };
  // The keys of a small object are kept as they are counted, which saves
  // reading its members twice.
  constexpr std::size_t kSmall = 16;
  std::size_t first[kSmall];
  std::size_t count = 0;
  eachKey([&](std::size_t key) {
    if (count < kSmall) first[count] = key;
    ++count;
  });
  KeyOrder keys(text, count, end - at);
  if (count <= kSmall) {
    for (std::size_t i = 0; i < count; ++i) keys.add(first[i]);
  } else {
    eachKey([&](std::size_t key) { keys.add(key); });
  }
  keys.sort();
  return keys;
}

Value::Value(std::shared_ptr<const Document> doc, std::size_t at) : doc_(std::move(doc)), at_(at) {
  // A literal null reads as absent, however the value was reached.
  if (doc_ && doc_->bytes()[at_] == 'n') doc_.reset();
}

Value::Kind Value::kind() const {
  switch (firstByte()) {
    case '\0': return Kind::Absent;
    case '"': return Kind::String;
    case 't':
    case 'f': return Kind::Bool;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default: return Kind::Number;
  }
}

std::string Value::text() const {
  switch (kind()) {
    case Kind::String: {
      std::string out;
      std::string_view quoted = raw();
      appendUnescaped(out, quoted.substr(1, quoted.size() - 2));
      return out;
    }
    case Kind::Number:
      return std::string(raw());
    default:
      return std::string();
  }
}

std::string_view Value::raw() const {
  if (!doc_) return "null";
  return doc_->bytes().substr(at_, doc_->endOf(at_) - at_);
}

Value Value::operator[](std::string_view key) const {
  // One pass over the members, in the order of the text: cheaper than putting
  // a large object's keys in order for the few members a view reads.
  if (firstByte() != '{') return Value();
  std::string_view text = doc_->bytes();
  std::size_t found = SIZE_MAX;
  std::size_t hint = 0;
  for (std::size_t at = firstInside(text, at_); at != SIZE_MAX;) {
    std::size_t keyEnd = endOfString(text, at);
    std::size_t value = skipSpace(text, skipSpace(text, keyEnd) + 1);
    if (rawEquals(text.substr(at + 1, keyEnd - at - 2), key)) found = value;
    at = nextInside(text, doc_->endOf(value, hint));
  }
  return found == SIZE_MAX ? Value() : Value(doc_, found);
}

Value Value::front() const {
  Elements elements = items();
  return elements.empty() ? Value() : *elements.begin();
}

Elements Value::items() const {
  if (firstByte() != '[') return Elements();
  return Elements(doc_, firstInside(doc_->bytes(), at_));
}

Members Value::members() const {
  if (firstByte() != '{') return Members();
  return Members(doc_, firstInside(doc_->bytes(), at_));
}


Member memberAt(const Value& object, std::size_t key) {
  return *Members::iterator(object.shared(), key);
}

Value Value::string(std::string_view text) {
  std::string bytes;
  appendQuoted(bytes, text);
  return built(std::move(bytes));
}

Value Value::boolean(bool b) { return built(b ? "true" : "false"); }

Value Value::array(const Array& items) {
  std::string bytes = "[";
  for (const Value& item : items) {
    if (bytes.size() > 1) bytes += ',';
    bytes += item.raw();
  }
  return built(bytes + "]");
}

Value Value::object(const Object& members) {
  std::string bytes = "{";
  for (const auto& [key, value] : members) {
    if (bytes.size() > 1) bytes += ',';
    appendQuoted(bytes, key);
    bytes += ':';
    bytes += value.raw();
  }
  return built(bytes + "}");
}

Value documentOf(std::string bytes, Scanner& scanner) {
  std::size_t start = scanner.valueStart();
  std::shared_ptr<const Document> doc = makeDocument(std::move(bytes), scanner);
  return Value(doc, start);
}

Value withMember(Value object, std::string_view key, std::string_view text) {
  if (!object.isObject()) return object;
  std::string member = object.members().empty() ? "" : ",";
  appendQuoted(member, key);
  member += ':';
  appendQuoted(member, text);
  member += '}';
  std::size_t start = object.at_;
  std::size_t close = object.doc_->endOf(start) - 1;  // the closing brace
  std::string bytes;
  if (std::optional<std::string> own = Document::takeBytes(object.doc_)) {
    // The object alone stays, its closing brace replaced by the member: an
    // answer read with a little room to spare grows in place.
    bytes = std::move(*own);
    bytes.erase(close);
    bytes.erase(0, start);
  } else {
    bytes.reserve(close - start + member.size());
    bytes.append(object.doc_->bytes().substr(start, close - start));
  }
  bytes += member;
  return built(std::move(bytes));
}

}  // namespace ulvenark
