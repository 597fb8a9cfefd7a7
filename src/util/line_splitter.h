#pragma once
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "util/capped_append.h"

namespace ulvenark {

// Cuts bytes that arrive piece by piece into lines. A line keeps its line
// feed. Bytes after the last line feed wait for the next piece, so a line of
// any length up to the limit comes out whole.
class LineSplitter {
 public:
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  // A line as handed out: its bytes, which may also be taken as a string of
  // one's own. A line gathered from several pieces is then moved out rather
  // than copied, so a long line is held once.
  class Line {
   public:
    std::string_view bytes() const { return bytes_; }
    operator std::string_view() const { return bytes_; }  // for callers that only look

    // `part`, a view inside bytes(), as a string of its own.
    std::string take(std::string_view part) {
      if (gathered_ == nullptr) return std::string(part);
      std::size_t from = static_cast<std::size_t>(part.data() - gathered_->data());
      gathered_->resize(from + part.size());
      gathered_->erase(0, from);
      return std::exchange(*gathered_, std::string());
    }

   private:
    friend class LineSplitter;
    Line(std::string_view bytes, std::string* gathered) : bytes_(bytes), gathered_(gathered) {}
    std::string_view bytes_;
    std::string* gathered_;  // the splitter's buffer when the line lies there
  };

  // A line longer than `maxLineBytes` (its line feed not counted) ends the
  // splitting; none of it is handed out.
  explicit LineSplitter(std::size_t maxLineBytes = kNoLimit) : maxLine_(maxLineBytes) {}

  // Calls `onLine` with a Line for each line that `bytes` completes, in
  // order. False once a line has gone past the limit: from then on nothing
  // more is handed out.
  template <class OnLine>
  bool feed(std::string_view bytes, OnLine&& onLine) {
    if (overflowed_) return false;
    for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
      std::string_view line = bytes.substr(0, end + 1);
      bytes.remove_prefix(end + 1);
      if (!fits(end)) return false;
      if (pending_.empty()) {
        onLine(Line(line, nullptr));  // the common case needs no copy
        continue;
      }
      hold(line);
      onLine(Line(pending_, &pending_));
      pending_.clear();
    }
    if (!fits(bytes.size())) return false;
    hold(bytes);
    return true;
  }

  // At the end of the bytes: calls `onLine` with the last line when it has no
  // line feed.
  template <class OnLine>
  void finish(OnLine&& onLine) {
    if (pending_.empty()) return;
    onLine(Line(pending_, &pending_));
    pending_.clear();
  }

 private:
  // Whether the line held so far, with `more` bytes of it besides its line
  // feed, stays within the limit. Past it, what was held is let go at once.
  bool fits(std::size_t more) {
    if (more <= maxLine_ - pending_.size()) return true;
    overflowed_ = true;
    pending_ = std::string();
    return false;
  }

  void hold(std::string_view bytes) {
    if (bytes.empty()) return;
    appendCapped(pending_, bytes, maxLine_ == kNoLimit ? kNoLimit : maxLine_ + 1);
  }

  std::size_t maxLine_;
  std::string pending_;
  bool overflowed_ = false;
};

}  // namespace ulvenark
