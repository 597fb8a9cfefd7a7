#include "bridge/message.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstddef>

#include "client/answer.h"
#include "present/json_out.h"

namespace ulvenark {

namespace {

// Follows the reader through one JSON text: checks the nesting depth and
// notes where the value of each top-level "id" member lies.
class Scanner : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Scanner> {
 public:
  using Size = rapidjson::SizeType;

  Scanner(std::string_view text, const rapidjson::MemoryStream& stream)
      : text_(text), stream_(stream) {}

  // Every scalar value, numbers included, ends here; the reader has just
  // passed it.
  bool Default() { return valueEnded(stream_.Tell()); }
  bool Key(const char* name, Size length, bool) {
    if (depth_ == 1 && named(name, length, "id")) {
      idStart_ = stream_.Tell();  // just past the name; ":" and the value follow
      inId_ = true;
    }
    if (depth_ == 1 && named(name, length, "error")) hasError_ = true;
    return true;
  }
  bool StartObject() {
    isObject_ = isObject_ || depth_ == 0;
    return open();
  }
  bool StartArray() { return open(); }
  // The iterative reader calls these before it consumes the closing bracket.
  bool EndObject(Size) { return close(); }
  bool EndArray(Size) { return close(); }

  std::string_view id() const { return id_; }
  bool isObject() const { return isObject_; }
  bool hasError() const { return hasError_; }

 private:
  // Member names match in any letter case, as the message id's does.
  static bool named(const char* name, Size length, std::string_view lower) {
    if (length != lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      if (name[i] != lower[i] && name[i] != lower[i] - ('a' - 'A')) return false;
    }
    return true;
  }

  bool open() {
    if (depth_ == kMaxDepth) return false;  // deeper input counts as not JSON
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return valueEnded(stream_.Tell() + 1);
  }
  bool valueEnded(std::size_t end) {
    if (inId_ && depth_ == 1) {
      std::string_view span = text_.substr(idStart_, end - idStart_);
      id_ = span.substr(span.find_first_not_of(" \t\r\n:"));
      inId_ = false;
    }
    return true;
  }

  std::string_view text_;
  const rapidjson::MemoryStream& stream_;
  int depth_ = 0;
  bool inId_ = false;
  std::size_t idStart_ = 0;
  std::string_view id_;
  bool isObject_ = false;
  bool hasError_ = false;
};

struct Scan {
  bool valid = false;
  std::string_view id;
  bool idlessError = false;  // an object with an "error" member and no id or a null one
};

Scan scan(std::string_view text) {
  // The iterative reader keeps its call depth constant, whatever the nesting.
  constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
  rapidjson::MemoryStream stream(text.data(), text.size());
  Scanner scanner(text, stream);
  rapidjson::Reader reader;
  bool ok = !reader.Parse<kFlags>(stream, scanner).IsError();
  // The reader takes a NUL byte for the end of the text: whatever follows one
  // would go unseen.
  if (!ok || stream.Tell() != text.size()) return {};
  std::string_view id = scanner.id();
  return {true, id, scanner.isObject() && scanner.hasError() && (id.empty() || id == "null")};
}

// The id as the error answer writes it: no white space outside strings, and
// inside them <, >, & and the line and paragraph separators escaped, as in
// every string the bridge writes.
std::string compactId(std::string_view json) {
  std::string out;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    std::string_view rest = json.substr(i);
    if (!inString && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) continue;
    if (inString && c == '\\') {
      out += rest.substr(0, 2);  // an escape is a backslash and one ASCII character
      ++i;
    } else if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (rest.starts_with("\u2028")) {
      out += "\\u2028";
      i += 2;
    } else if (rest.starts_with("\u2029")) {
      out += "\\u2029";
      i += 2;
    } else {
      if (c == '"') inString = !inString;
      out += c;
    }
  }
  return out;
}

}  // namespace

bool isJson(std::string_view bytes) { return scan(bytes).valid; }

std::string_view messageId(std::string_view message) { return scan(message).id; }

AnswerCheck checkAnswer(std::string_view body) {
  Scan found = scan(body);
  return {.json = found.valid, .idlessError = found.idlessError};
}

std::string errorAnswer(std::string_view id, std::string_view text) {
  // Members in ascending order, like every object the program writes.
  return R"({"error":{"code":-32000,"message":)" +
         toJson(Value::string(std::string(text)), {.indent = false, .escapeHtml = true}) +
         R"(},"id":)" + compactId(id) + R"(,"jsonrpc":"2.0"})";
}

}  // namespace ulvenark
