#include "present/display.h"

#include <utf8proc.h>

#include "json/strings.h"
#include "json/walk.h"

namespace ulvenark {

namespace {

// The display form, built without recursion.
class DisplayForm final : public Visitor {
 public:
  explicit DisplayForm(std::string& out) : out_(out) {}

  void scalar(const Document& doc, std::size_t at, std::size_t end) override {
    switch (doc.bytes()[at]) {
      case 'n':
        out_ += "<nil>";
        return;
      case '"':
        appendUnescaped(out_, doc.bytes().substr(at + 1, end - at - 2));
        return;
      default:
        out_ += doc.bytes().substr(at, end - at);  // numbers as received, true, false
    }
  }
  void open(bool object, bool) override { out_ += object ? "map[" : "["; }
  void item(bool first, std::size_t) override {
    if (!first) out_ += ' ';
  }
  void key(std::string_view rawKey) override {
    appendUnescaped(out_, rawKey);
    out_ += ':';
  }
  void close(bool, bool, std::size_t) override { out_ += ']'; }

 private:
  std::string& out_;
};

}  // namespace

std::string displayForm(const Value& value) {
  if (value.isAbsent()) return "<nil>";
  std::string out;
  DisplayForm form(out);
  walk(*value.document(), value.offset(), form);
  return out;
}

std::string sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    CodePoint cp = firstCodePoint(text);
    text.remove_prefix(cp.size);
    if (cp.value == U'\n' || cp.value == U'\t') {
      out += ' ';
      continue;
    }
    utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(cp.value));
    if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF) continue;
    appendUtf8(out, cp.value);
  }
  return out;
}

std::string str(const Value& value) { return value.isAbsent() ? std::string() : shown(value); }

std::string shown(const Value& value) { return sanitize(displayForm(value)); }

}  // namespace ulvenark
