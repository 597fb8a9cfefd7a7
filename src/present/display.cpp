#include "present/display.h"

#include <utf8proc.h>

namespace ulvenark {

namespace {

void appendDisplayForm(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Absent:
      out += "<nil>";
      break;
    case Value::Kind::String:
    case Value::Kind::Number:
      out += value.text();
      break;
    case Value::Kind::Bool:
      out += value.isTrue() ? "true" : "false";
      break;
    case Value::Kind::Array: {
      out += '[';
      const char* separator = "";
      for (const Value& item : value.items()) {
        out += separator;
        appendDisplayForm(out, item);
        separator = " ";
      }
      out += ']';
      break;
    }
    case Value::Kind::Object: {
      out += "map[";
      const char* separator = "";
      for (const auto& [key, member] : value.members()) {
        out += separator;
        out += key;
        out += ':';
        appendDisplayForm(out, member);
        separator = " ";
      }
      out += ']';
      break;
    }
  }
}

}  // namespace

std::string displayForm(const Value& value) {
  std::string out;
  appendDisplayForm(out, value);
  return out;
}

CodePoint firstCodePoint(std::string_view text) {
  utf8proc_int32_t value = 0;
  utf8proc_ssize_t size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                           static_cast<utf8proc_ssize_t>(text.size()), &value);
  if (size <= 0) return {U'\uFFFD', 1};
  return {static_cast<char32_t>(value), static_cast<std::size_t>(size)};
}

void appendUtf8(std::string& out, char32_t codePoint) {
  utf8proc_uint8_t bytes[4];
  utf8proc_ssize_t size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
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
