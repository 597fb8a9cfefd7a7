#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "present/output.h"

namespace ulvenark {

// The text of one progress line, "<label>, N s" for an already sanitised
// label. When `columns` is known (not 0) and the line would take more than
// columns - 1 of them, the label is cut at its end and "…" follows its last
// kept character: a wrapped line could not be erased in place. Columns are
// counted as terminals count them, East Asian wide characters as two.
std::string progressLine(std::string_view label, long long seconds, int columns);

// The progress line on standard error while slow work runs: "<label>, N s",
// rewritten once a second and erased when the work ends. Shown only when
// standard error is a terminal and neither JSON nor quiet output was asked for.
// The line is erased when stop() is called or the object goes, whichever
// comes first, so every way out of the work clears it.
class Progress {
 public:
  Progress(Output& io, std::string_view label);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Ends the indicator; returns once its line has been erased. Safe to call
  // more than once.
  void stop();

 private:
  struct Task;
  std::unique_ptr<Task> task_;  // null when nothing is shown
};

}  // namespace ulvenark
