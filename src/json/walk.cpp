#include "json/walk.h"

#include <memory>
#include <vector>

#include "json/space.h"

namespace ulvenark {

namespace {

struct Frame {
  bool object = false;
  std::size_t next = 0;  // objects: index into their key list; arrays: offset of the next element
  std::size_t depth = 0;
  bool first = true;
  std::size_t hint = 0;  // for Document::endOf: arrays are read in the order of the text
};

constexpr std::size_t kLookAhead = 16;

}  // namespace

void walk(const Document& doc, std::size_t at, Visitor& visitor) {
  std::string_view text = doc.bytes();
  std::vector<Frame> open;
  // The key list of each open object, innermost last: apart from the frames,
  // which arrays, far more common than large objects, keep small.
  std::vector<KeyOrder> keyLists;
  // Reports the value at `at`; a container that is not empty is entered.
  // `end` is where the value ends, when already known; `hint` is the
  // container's own, to look up what lies inside from.
  auto enter = [&](std::size_t value, std::size_t end, std::size_t depth, std::size_t hint) {
    char c = text[value];
    if (c == '[') {
      std::size_t first = skipSpace(text, value + 1);
      bool empty = text[first] == ']';
      visitor.open(false, empty);
      if (empty) {
        visitor.close(false, true, depth);
      } else {
        open.push_back(Frame{false, first, depth, true, hint});
      }
    } else if (c == '{') {
      KeyOrder keys = doc.sortedKeys(value, hint);
      visitor.open(true, keys.empty());
      if (keys.empty()) {
        visitor.close(true, true, depth);
      } else {
        keyLists.push_back(std::move(keys));
        open.push_back(Frame{true, 0, depth, true, hint});
      }
    } else {
      visitor.scalar(doc, value, end == SIZE_MAX ? doc.endOf(value) : end);
    }
  };

  enter(at, SIZE_MAX, 0, 0);
  while (!open.empty()) {
    Frame& top = open.back();
    std::size_t depth = top.depth;
    std::size_t value = 0;
    std::size_t end = SIZE_MAX;
    if (top.object) {
      const KeyOrder& keys = keyLists.back();
      if (top.next == keys.size()) {
        visitor.close(true, false, depth);
        open.pop_back();
        keyLists.pop_back();
        continue;
      }
      // Members come in key order, far apart in a large object: fetching the
      // text of one a few steps ahead hides the wait for memory, a tenth of
      // the time of answer-members-json in bench/run.
      if (top.next + kLookAhead < keys.size()) __builtin_prefetch(text.data() + keys[top.next + kLookAhead]);
      std::size_t key = keys[top.next++];
      visitor.item(top.first, depth + 1);
      Document::MemberPlace place = doc.memberPlace(key);
      visitor.key(place.rawKey);
      value = place.value;
    } else {
      if (top.next == SIZE_MAX) {
        visitor.close(false, false, depth);
        open.pop_back();
        continue;
      }
      value = top.next;
      end = doc.endOf(value, top.hint);
      std::size_t after = skipSpace(text, end);
      top.next = text[after] == ',' ? skipSpace(text, after + 1) : SIZE_MAX;
      visitor.item(top.first, depth + 1);
    }
    top.first = false;
    enter(value, end, depth + 1, top.hint);  // may add a frame: `top` is not used after this
  }
}

}  // namespace ulvenark
