#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ulvenark {

// The keys of one object in key order: ascending byte order of their text as
// the JSON writer writes it (unescaped, every byte that is not valid UTF-8 read
// as U+FFFD), each text once: where keys have the same text, the later member
// counts. Sorting costs about n log n in the bytes of the keys whatever they
// hold, as each comparison reads no further than the shorter of its two keys;
// a key that is not its own text (escapes, bytes that are not UTF-8) is read
// through as it is compared, never spelled out. The list holds at most about
// one byte per byte of the object.
class KeyOrder {
 public:
  // For the keys of an object of checked `text` (an answer or a document the
  // program built, under 2 GiB), with room for `count` of them; the object
  // takes `bytes` of the text.
  KeyOrder(std::string_view text, std::size_t count, std::size_t bytes);
  KeyOrder() = default;

  // The key whose opening quote is at `key`; keys are added in the order of
  // the text.
  void add(std::size_t key);
  // Puts the keys added into key order and drops the earlier of keys with
  // the same text.
  void sort();

  std::size_t size() const { return wide_ ? entries_.size() : places_.size(); }
  bool empty() const { return size() == 0; }
  // Where the opening quote of the key at `i` in key order is.
  std::size_t operator[](std::size_t i) const { return placeOf(whereAt(i)); }
  // The text of the key at `i` in key order, valid until the next call.
  std::string_view text(std::size_t i) const;

 private:
  // Where a key is: the offset of its opening quote, with bit 31 set when its
  // bytes are not its text.
  using Where = std::uint32_t;
  // A key while sorting a sparse object, where there is room. An object of
  // members smaller than that keeps only where each key is.
  struct Entry {
    std::uint32_t first;  // its first four bytes, big-endian, zero past the key's end
    Where where;
  };
  static_assert(sizeof(Entry) == 8, "an entry costs what one 64-bit word would");

  Where whereAt(std::size_t i) const { return wide_ ? entries_[i].where : places_[i]; }
  std::size_t placeOf(Where where) const;
  int compare(Where a, Where b) const;
  bool before(Where a, Where b) const;
  // Byte `depth` of the key's text, 0 past its end.
  unsigned byteAt(Where where, unsigned depth) const;

  std::string_view text_;
  bool wide_ = false;
  std::vector<Entry> entries_;  // when wide_
  std::vector<Where> places_;   // otherwise
  mutable std::string spelled_;  // the last key text() spelled out
};

}  // namespace ulvenark
