#pragma once
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "present/output.h"

namespace ulvenark {

// What a view wrote to its results writer, and the status it gave.
struct Rendered {
  std::string out;
  int status;
};

// Runs a view over a string writer, and takes its status; a view writes
// nothing to standard error.
template <class Show>
Rendered render(int (*status)(const DecodedAnswer&), Show show, const Value& answer,
                bool colour = false, bool quiet = false) {
  StringWriter out, err;
  Output io({.stdOut = out, .stdErr = err}, colour, {.quiet = quiet});
  show(io, answer);
  EXPECT_EQ(err.text(), "");
  return {out.text(), status(answer)};
}

}  // namespace ulvenark
