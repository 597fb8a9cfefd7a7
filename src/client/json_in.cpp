#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "client/answer.h"

namespace ulvenark {

namespace {

// The reader's own allocator gives a null pointer when memory runs out, and the
// reader then writes through it; this one throws std::bad_alloc instead, so
// that the run ends as it does whenever memory runs out.
class ThrowingAllocator {
 public:
  static const bool kNeedFree = true;
  void* Malloc(std::size_t size) { return size == 0 ? nullptr : orThrow(std::malloc(size)); }
  void* Realloc(void* block, std::size_t, std::size_t size) {
    if (size != 0) return orThrow(std::realloc(block, size));
    std::free(block);
    return nullptr;
  }
  static void Free(void* block) { std::free(block); }

 private:
  static void* orThrow(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
};

// Builds a Value from the reader's events. Open containers live on an explicit
// stack, so nesting costs heap, not call frames, and is capped at kMaxDepth.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
 public:
  using Size = rapidjson::SizeType;

  bool Null() { return add(Value()); }
  bool Bool(bool b) { return add(Value::boolean(b)); }
  // The reader's text is valid only during the call, so each of these copies it.
  bool RawNumber(const char* text, Size length, bool) {
    return add(Value::number(std::string(text, length)));
  }
  bool String(const char* text, Size length, bool) {
    return add(Value::string(std::string(text, length)));
  }
  bool Key(const char* text, Size length, bool) {
    open_.back().key.assign(text, length);
    return true;
  }
  bool StartObject() { return open(true); }
  bool StartArray() { return open(false); }
  bool EndObject(Size) { return close(); }
  bool EndArray(Size) { return close(); }

  Value& result() { return result_; }

 private:
  struct Container {
    bool isObject;
    Value::Array items;
    Value::Object members;
    std::string key;  // of the member whose value comes next
  };

  bool open(bool isObject) {
    // Returning false stops the reader: deeper input counts as not JSON.
    if (open_.size() == static_cast<std::size_t>(kMaxDepth)) return false;
    open_.push_back(Container{isObject, {}, {}, {}});
    return true;
  }

  bool close() {
    Container done = std::move(open_.back());
    open_.pop_back();
    return add(done.isObject ? Value::object(std::move(done.members))
                             : Value::array(std::move(done.items)));
  }

  bool add(Value value) {
    if (open_.empty()) {
      result_ = std::move(value);
      return true;
    }
    Container& top = open_.back();
    if (top.isObject) {
      top.members.insert_or_assign(std::move(top.key), std::move(value));  // later duplicate wins
    } else {
      top.items.push_back(std::move(value));
    }
    return true;
  }

  std::vector<Container> open_;
  Value result_;
};

// The code unit of the escape \uXXXX at `at`, or nothing when none starts there.
std::optional<unsigned> escapedUnit(std::string_view bytes, std::size_t at) {
  if (bytes.size() < at + 6 || bytes.compare(at, 2, "\\u") != 0) return std::nullopt;
  unsigned unit = 0;
  const char* end = bytes.data() + at + 6;
  auto [stop, failure] = std::from_chars(bytes.data() + at + 2, end, unit, 16);
  if (failure != std::errc() || stop != end) return std::nullopt;
  return unit;
}

bool isHighSurrogate(std::optional<unsigned> unit) {
  return unit && *unit >= 0xD800 && *unit <= 0xDBFF;
}
bool isLowSurrogate(std::optional<unsigned> unit) {
  return unit && *unit >= 0xDC00 && *unit <= 0xDFFF;
}

// The reader refuses an escaped high surrogate that no low one follows, which
// would make a whole answer unreadable for one broken character (text cut in
// the middle of a UTF-16 pair), and passes a lone low one on as bytes that are
// not UTF-8. Each unpaired half becomes \ufffd instead: the same length, so
// offsets into the bytes stay true. Nothing when there is none.
std::optional<std::string> withoutUnpairedSurrogates(std::string_view bytes) {
  std::optional<std::string> mended;
  // Valid JSON has backslashes only inside strings, each starting an escape.
  for (std::size_t at = bytes.find('\\'); at != bytes.npos; at = bytes.find('\\', at)) {
    std::optional<unsigned> unit = escapedUnit(bytes, at);
    if (!unit) {
      at += 2;  // an escape such as \" or \\, or a malformed one the reader refuses
    } else if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(bytes, at + 6))) {
      at += 12;
    } else {
      if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
        if (!mended) mended.emplace(bytes);
        mended->replace(at, 6, "\\ufffd");
      }
      at += 6;
    }
  }
  return mended;
}

}  // namespace

std::optional<Value> decodeJson(std::string_view bytes) {
  std::optional<std::string> mended = withoutUnpairedSurrogates(bytes);
  if (mended) bytes = *mended;
  // A MemoryStream, not a StringStream: the bytes need no terminating NUL and
  // are never read past their end. The iterative reader keeps its own call depth
  // constant, whatever the nesting.
  constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;
  rapidjson::MemoryStream stream(bytes.data(), bytes.size());
  Builder builder;
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator> reader;
  if (reader.Parse<kFlags>(stream, builder).IsError()) return std::nullopt;
  return std::move(builder.result());
}

}  // namespace ulvenark
