#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "json/document.h"
#include "json/strings.h"
#include "json/walk.h"
#include "util/sanitize.h"

namespace ulvenark {

// The text form of a value: "<nil>" for absent, strings as they are, numbers as
// received, true/false, "[a b]" for arrays, "map[k:v ...]" for objects with
// keys in byte order. Not sanitised.
std::string displayForm(const Value& value);

// The display form sanitised for a terminal (see sanitize); the empty text
// for an absent value.
std::string str(const Value& value);

// The display form of the value at `at`, handed to a sink (as sanitizeInto's)
// a piece at a time as it is read: the form's own bytes, numbers and the
// stretches of strings and keys between escapes as they stand, each escape as
// its code point. No valid UTF-8 sequence runs across a piece's end (the form
// around strings is ASCII, an escape gives whole code points), so sanitising
// the pieces is sanitising the form.
template <class Sink>
class DisplayFormWalk final : public Visitor {
 public:
  explicit DisplayFormWalk(Sink& sink) : sink_(sink) {}

  void scalar(const Document& doc, std::size_t at, std::size_t end) override {
    switch (doc.bytes()[at]) {
      case 'n':
        sink_.append("<nil>");
        return;
      case '"':
        unescapeInto(doc.bytes().substr(at + 1, end - at - 2));
        return;
      default:
        sink_.append(doc.bytes().substr(at, end - at));  // numbers as received, true, false
    }
  }
  void open(bool object, bool) override { sink_.append(object ? "map[" : "["); }
  void item(bool first, std::size_t) override {
    if (!first) sink_.append(" ");
  }
  void key(std::string_view rawKey) override {
    unescapeInto(rawKey);
    sink_.append(":");
  }
  void close(bool, bool, std::size_t) override { sink_.append("]"); }

 private:
  void unescapeInto(std::string_view raw) {
    Unescaper in(raw);
    while (true) {
      sink_.append(in.plainRun());
      if (in.atEnd()) return;
      sink_.codePoint(in.escaped());
    }
  }

  Sink& sink_;
};

// str() of a value into `sink`, never made whole; nothing for an absent value.
template <class Sink>
void shownInto(const Value& value, Sink& sink) {
  if (value.isAbsent()) return;
  Sanitizing<Sink> sanitizing{sink};
  DisplayFormWalk<Sanitizing<Sink>> form(sanitizing);
  walk(*value.document(), value.offset(), form);
}

}  // namespace ulvenark
