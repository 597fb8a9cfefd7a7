#pragma once
#include <string>
#include <string_view>

namespace ulvenark {

// Cuts bytes that arrive piece by piece into lines. A line keeps its line
// feed. Bytes after the last line feed wait for the next piece, so a line of
// any length comes out whole.
class LineSplitter {
 public:
  // Calls `onLine` for each line that `bytes` completes, in order.
  template <class OnLine>
  void feed(std::string_view bytes, OnLine&& onLine) {
    for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
      std::string_view line = bytes.substr(0, end + 1);
      bytes.remove_prefix(end + 1);
      if (pending_.empty()) {
        onLine(line);  // the common case needs no copy
        continue;
      }
      pending_.append(line);
      onLine(std::string_view(pending_));
      pending_.clear();
    }
    pending_.append(bytes);
  }

  // At the end of the bytes: calls `onLine` with the last line when it has no
  // line feed.
  template <class OnLine>
  void finish(OnLine&& onLine) {
    if (pending_.empty()) return;
    onLine(std::string_view(pending_));
    pending_.clear();
  }

 private:
  std::string pending_;
};

}  // namespace ulvenark
