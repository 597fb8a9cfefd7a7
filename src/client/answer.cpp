/*
 * Builds the values of a service answer and looks up their children, handing out references to
 * stored data or to shared empty constants.
 */
#include "client/answer.h"

#include <utility>

namespace ulvenark {

namespace {
// Lookups return references, so a missing child needs an object that outlives the call. This also
// lets lookups be chained through absent values.
const Value kAbsent;
const Value::Array kNoItems;
const Value::Object kNoMembers;
}  // namespace

Value Value::string(std::string text) {
  Value v;
  v.kind_ = Kind::String;
  v.text_ = std::move(text);
  return v;
}

Value Value::number(std::string text) {
  Value v;
  v.kind_ = Kind::Number;
  v.text_ = std::move(text);
  return v;
}

Value Value::boolean(bool b) {
  Value v;
  v.kind_ = Kind::Bool;
  v.flag_ = b;
  return v;
}

Value Value::array(Array items) {
  Value v;
  v.kind_ = Kind::Array;
  // Copying a Value copies this pointer, not the elements, and const keeps one copy from changing
  // what another sees.
  v.array_ = std::make_shared<const Array>(std::move(items));
  return v;
}

Value Value::object(Object members) {
  Value v;
  v.kind_ = Kind::Object;
  v.object_ = std::make_shared<const Object>(std::move(members));
  return v;
}

const Value::Array& Value::items() const { return array_ ? *array_ : kNoItems; }

const Value::Object& Value::members() const { return object_ ? *object_ : kNoMembers; }

const Value& Value::operator[](std::string_view key) const {
  const Object& m = members();
  auto it = m.find(key);
  return it == m.end() ? kAbsent : it->second;
}

const Value& Value::operator[](std::size_t index) const {
  const Array& a = items();
  // With two elements, index 2 already gives absent.
  return index < a.size() ? a[index] : kAbsent;
}

}  // namespace ulvenark
