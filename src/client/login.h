#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "json/document.h"
#include "util/expected.h"

namespace ulvenark {

// A key pasted on a line of any length, taken as it is read: only what can
// still be a key is kept, so memory stays small while the outcome is the one
// the whole line would give.
class PastedKey {
 public:
  // The next piece of the line.
  void add(std::string_view piece);
  // What to check as the key (white space around it aside).
  const std::string& candidate() const { return held_; }

 private:
  void compact();

  std::string held_;
  bool noKey_ = false;  // held_ is already more than a key can be
};

// A key that the service accepted, saved in the key file.
struct SavedKey {
  std::string path;       // of the key file
  DecodedAnswer account;  // the service's answer to the key
};

// Checks the form of a key the user gave (white space around it aside), then
// with the service the key itself: `askService` runs once the key is the one
// every later request of this run carries. Saves it in the key file. Every
// failure dies; nothing is saved unless the service accepted the key.
SavedKey saveCheckedKey(std::string_view candidate,
                        const std::function<Expected<DecodedAnswer>()>& askService);

}  // namespace ulvenark
