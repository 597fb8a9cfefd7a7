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

// Runs a view over a string writer; a view writes nothing to standard error.
template <class View>
Rendered render(View view, const Value& answer, bool colour = false, bool quiet = false) {
  StringWriter out, err;
  Output io({.stdOut = out, .stdErr = err}, colour, {.quiet = quiet});
  int status = view(io, answer);
  EXPECT_EQ(err.text(), "");
  return {out.text(), status};
}

}  // namespace ulvenark
