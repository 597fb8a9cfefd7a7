#pragma once
#include <cstddef>
#include <string_view>

#include "json/document.h"

namespace ulvenark {

// What a walk through a value reports, in the order of the text, except that
// the members of each object come in the order of sortedKeys.
class Visitor {
 public:
  virtual ~Visitor() = default;
  // A string, number, true, false or null: the bytes from `at` to `end`.
  virtual void scalar(const Document& doc, std::size_t at, std::size_t end) = 0;
  virtual void open(bool object, bool empty) = 0;
  // Before each element or member; `depth` is its own (1 inside the outermost).
  virtual void item(bool first, std::size_t depth) = 0;
  // The key of the member that comes next, between its quotes, still escaped.
  virtual void key(std::string_view rawKey) = 0;
  // `depth` is that of the container itself.
  virtual void close(bool object, bool empty, std::size_t depth) = 0;
};

// Walks the value at `at` without recursion, so nesting costs no stack.
void walk(const Document& doc, std::size_t at, Visitor& visitor);

}  // namespace ulvenark
