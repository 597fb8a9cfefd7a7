#pragma once
#include <string>
#include <string_view>

// Text typed at a console, read as UTF-16 in pieces as it comes and handed
// on as UTF-8. Windows' reader of the console uses it; the conversion itself
// knows nothing of the system.
namespace ulvenark::platform {

class ConsoleText {
 public:
  // The UTF-8 of the next piece read. A high surrogate at its end waits for
  // the low one that the next piece starts with; an unpaired surrogate
  // becomes U+FFFD. A Ctrl-Z ends the text there, as the C runtime has it,
  // and so does an empty piece (the console's end); nothing after the end
  // counts.
  std::string next(std::u16string_view piece);
  bool ended() const { return ended_; }

 private:
  char16_t highSurrogate_ = 0;  // the first half of a pair, while the second is to come
  bool ended_ = false;
};

}  // namespace ulvenark::platform
