#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/key_order.h"
#include "json/scanner.h"

namespace ulvenark {


// One JSON text, checked, held as its bytes together with its SkipIndex.
// Offsets point at the first byte of a value or key.
class Document {
 public:
  Document(std::string bytes, SkipIndex index);

  std::string_view bytes() const { return bytes_; }
  // One past the last byte of the value that starts at `at`.
  std::size_t endOf(std::size_t at) const;
  // The same, with `hint` kept between calls that look up values in the
  // order of the text (see endOfValue).
  std::size_t endOf(std::size_t at, std::size_t& hint) const;
  // Where the value of the member whose key is at `key` starts.
  std::size_t memberValue(std::size_t key) const;
  // The key at `key` as written, between its quotes, and where its value
  // starts, the key's end found once.
  struct MemberPlace {
    std::string_view rawKey;
    std::size_t value;
  };
  MemberPlace memberPlace(std::size_t key) const;
  // The keys of the object at `at` in key order; `hint` as for endOf.
  KeyOrder sortedKeys(std::size_t at, std::size_t hint = 0) const;

  // The bytes of the document that `doc` holds, taken over when nothing else
  // holds it: `doc` is then emptied and the document with its index let go.
  // Nothing when it is shared.
  static std::optional<std::string> takeBytes(std::shared_ptr<const Document>& doc);

 private:
  std::string bytes_;
  SkipIndex index_;
};

// One past the last byte of the value at `at` in checked text, jumping over
// the values that `index` lists.
std::size_t endOfValue(std::string_view text, std::size_t at, const SkipIndex& index = {});
// The same, where `hint` is a place in the index to search onwards from (0
// for the whole index); it is left at the place of `at`, so that values looked
// up in the order of the text are each found a step or two further on rather
// than by a search of the whole index.
std::size_t endOfValue(std::string_view text, std::size_t at, const SkipIndex& index, std::size_t& hint);

class Value;
struct Member;
template <class Item>
class InTextOrder;
// The elements of an array and the members of an object.
using Elements = InTextOrder<Value>;
using Members = InTextOrder<Member>;

// One value of a JSON document: a small handle that shares the document.
// A JSON null and a missing member read the same: absent. Numbers keep the
// exact text they were received as. Looking up a member or element never
// fails: a missing one, or a lookup in a value of another kind, gives absent.
class Value {
 public:
  enum class Kind { Absent, String, Number, Bool, Array, Object };
  // What values are built from (for requests and tests).
  using Array = std::vector<Value>;
  using Object = std::map<std::string, Value, std::less<>>;

  Value() = default;  // absent
  // The value at `at` of `doc`; absent when that is a literal null.
  Value(std::shared_ptr<const Document> doc, std::size_t at);

  // New values, each in a small document of its own. A string's bytes are kept
  // as they are, valid UTF-8 or not.
  static Value string(std::string_view text);
  static Value boolean(bool b);
  static Value array(const Array& items);
  static Value object(const Object& members);

  Kind kind() const;
  bool isAbsent() const { return doc_ == nullptr; }
  bool isString() const { return kind() == Kind::String; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isObject() const { return kind() == Kind::Object; }
  // True only for the JSON boolean true.
  bool isTrue() const { return firstByte() == 't'; }
  // The text of a string, unescaped, or the received text of a number; empty
  // otherwise.
  std::string text() const;
  // The value's JSON text as it stands in the document; "null" when absent.
  std::string_view raw() const;

  Value operator[](std::string_view key) const;  // the last member of that name
  // Elements are reached by stepping over those before them (items()), so
  // there is no index to loop over; deleted, or `value[0]` would be read as a
  // key made from a null pointer.
  Value operator[](std::size_t) const = delete;
  // The first element of an array; absent when it is empty or not an array.
  Value front() const;
  // Elements of an array and members of an object in the order of the text,
  // read as they are stepped over; empty for other kinds.
  Elements items() const;
  Members members() const;

  // Where the value lies in its document (for code that reads the bytes).
  const Document* document() const { return doc_.get(); }
  const std::shared_ptr<const Document>& shared() const { return doc_; }
  std::size_t offset() const { return at_; }

 private:
  char firstByte() const { return doc_ ? doc_->bytes()[at_] : '\0'; }
  friend Value withMember(Value object, std::string_view key, std::string_view text);

  std::shared_ptr<const Document> doc_;
  std::size_t at_ = 0;
};

// A member of an object: its key as written (between the quotes, still
// escaped) and its value.
struct Member {
  std::string_view rawKey;
  Value value;
};

// Steps through the elements of an array (Item: Value) or the members of an
// object (Item: Member, duplicates included) in the order of the text,
// reading each as it is stepped over. Forward only: counting them reads them
// all.
template <class Item>
class InTextOrder {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Item;

    iterator() = default;
    // `at`: where the element, or the member's key, starts.
    iterator(std::shared_ptr<const Document> doc, std::size_t at) : doc_(std::move(doc)), at_(at) {}
    Item operator*() const;
    iterator& operator++();
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    std::shared_ptr<const Document> doc_;
    std::size_t at_ = SIZE_MAX;  // SIZE_MAX: past the end
    std::size_t hint_ = 0;       // for endOf, as items come in the order of the text
  };

  InTextOrder() = default;
  InTextOrder(std::shared_ptr<const Document> doc, std::size_t first) : doc_(std::move(doc)), first_(first) {}
  iterator begin() const { return iterator(doc_, first_); }
  iterator end() const { return iterator(); }
  bool empty() const { return first_ == SIZE_MAX; }

 private:
  std::shared_ptr<const Document> doc_;
  std::size_t first_ = SIZE_MAX;
};

// The member of `object` whose key's opening quote is at `key`.
Member memberAt(const Value& object, std::size_t key);

// One decoded answer of the service: an object, or absent for a body of null.
using DecodedAnswer = Value;

// How the bytes of a document are checked: up to the end of the first value
// (leading white space allowed, whatever follows not examined), indexed, each
// lone surrogate escape mended into \ufffd.
inline constexpr Scanner::Options kDocumentScan{
    .until = Scanner::Until::FirstValue, .buildIndex = true, .mend = true};

// The first value of `bytes`, which a scanner of kDocumentScan has found Done,
// as a document; null gives the absent value.
Value documentOf(std::string bytes, Scanner& scanner);

// `object` with one more member, the string `text` under `key`, which takes
// the place of any member of that name. An absent or other value is kept as
// it is. When nothing else holds the object's document, its bytes become the
// new document's, so that a long answer is never held twice.
Value withMember(Value object, std::string_view key, std::string_view text);

}  // namespace ulvenark
