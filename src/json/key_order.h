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
// hold: each comparison reads no further than the shorter of its two keys,
// and those are merge-sorted, where every comparison puts one key in place.
class KeyOrder {
 public:
  // For the keys of an object of checked `text` (an answer or a document the
  // program built, under 2 GiB), with room for `count` of them.
  KeyOrder(std::string_view text, std::size_t count);
  KeyOrder() = default;

  // The key whose opening quote is at `key`; keys are added in the order of
  // the text.
  void add(std::size_t key);
  // Puts the keys added into key order and drops the earlier of keys with
  // the same text.
  void sort();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Where the opening quote of the key at `i` in key order is.
  std::size_t operator[](std::size_t i) const { return placeOf(entries_[i]); }
  // The text of the key at `i` in key order.
  std::string_view text(std::size_t i) const;

 private:
  // A key while sorting: from the top, its first four bytes (big-endian, zero
  // past the key's end), then where it is. Keys whose bytes are their text are
  // read from `text_` (bit 31 clear: the offset of their opening quote); the
  // others, spelled out once in `spelled_` (bit 31 set: the offset there of
  // their record: the opening quote's offset, the text's size, the text).
  using Entry = std::uint64_t;
  struct KeyText;

  std::size_t placeOf(Entry entry) const;
  KeyText textOf(Entry entry) const;
  bool before(Entry a, Entry b) const;
  bool sameText(Entry a, Entry b) const;
  void radixSort(Entry* first, Entry* last, unsigned shift) const;

  std::string_view text_;
  std::vector<Entry> entries_;
  std::string spelled_;
  std::string scratch_;  // a key unescaped, before it is mended
};

}  // namespace ulvenark
