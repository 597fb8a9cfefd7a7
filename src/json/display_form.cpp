#include "json/display_form.h"

namespace ulvenark {

std::string displayForm(const Value& value) {
  if (value.isAbsent()) return "<nil>";
  std::string out;
  StringAppender appender{out};
  DisplayFormWalk<StringAppender> form(appender);
  walk(*value.document(), value.offset(), form);
  return out;
}

std::string str(const Value& value) {
  return madeAtSize([&value](auto& sink) { shownInto(value, sink); });
}

}  // namespace ulvenark
