#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulvenark {

// One value of a service answer. Immutable once built; copies share their
// children. A JSON null and a missing member read the same: absent. Numbers keep
// the exact text they were received as. Looking up a member or element never
// fails: a missing one, or a lookup in a value of another kind, gives absent.
class Value {
 public:
  enum class Kind { Absent, String, Number, Bool, Array, Object };
  using Array = std::vector<Value>;
  // std::less<> on std::string orders by bytes (unsigned), which is the order
  // keys are shown and written in.
  using Object = std::map<std::string, Value, std::less<>>;

  Value() = default;  // absent
  static Value string(std::string text);
  static Value number(std::string text);  // the number's text exactly as received
  static Value boolean(bool b);
  static Value array(Array items);
  static Value object(Object members);

  Kind kind() const { return kind_; }
  bool isAbsent() const { return kind_ == Kind::Absent; }
  bool isString() const { return kind_ == Kind::String; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }
  // True only for the JSON boolean true.
  bool isTrue() const { return kind_ == Kind::Bool && flag_; }
  // The text of a string, or the received text of a number; empty otherwise.
  const std::string& text() const { return text_; }
  // Elements of an array, members of an object; empty for other kinds.
  const Array& items() const;
  const Object& members() const;

  const Value& operator[](std::string_view key) const;
  const Value& operator[](std::size_t index) const;

 private:
  Kind kind_ = Kind::Absent;
  bool flag_ = false;
  std::string text_;
  std::shared_ptr<const Array> array_;
  std::shared_ptr<const Object> object_;
};

// One decoded answer of the service: an object, or absent for a body of null.
using DecodedAnswer = Value;

// Decodes one JSON value from the start of `bytes` (leading white space
// allowed); whatever follows it is not examined. Null decodes to an absent
// Value. Gives nothing when the bytes do not start with one complete JSON value,
// nest deeper than kMaxDepth, or hold a number beyond the range of a double.
inline constexpr int kMaxDepth = 10000;
std::optional<Value> decodeJson(std::string_view bytes);

}  // namespace ulvenark
