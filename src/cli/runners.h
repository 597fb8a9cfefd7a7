#pragma once
#include <functional>
#include <span>
#include <string>

#include "cli/settings.h"
#include "json/document.h"
#include "present/output.h"
#include "util/expected.h"

namespace ulvenark {

// A fetch step: one argument in, one answer (or an error) out.
using FetchStep = std::function<Expected<DecodedAnswer>(const std::string& argument)>;
// A view of an answer: the exit status 0, 1 or 2 it gives, worked out from the
// answer alone, and its lines on io.out(). In JSON mode the runners write the
// answer as JSON instead of the lines, and the status counts all the same. A
// view with no status judges nothing and gives 0.
struct View {
  int (*status)(const DecodedAnswer& answer) = nullptr;
  std::function<void(Output& io, const DecodedAnswer& answer)> render;
};

// Runs the fetch step and the view for every argument in order and gives the
// worst status. An error prints "<argument>: <message>" on standard error and
// counts as 2; the service's codes "bad_key" and "limit" stop the run at once.
int each(const Settings& settings, Output& io, std::span<const std::string> arguments,
         const FetchStep& fetch, const View& view);

// True for an error that ends a run of `each` at once: the service's codes
// "bad_key" and "limit".
bool stopsTheRun(const Error& error);

// Shows the answer of a command's single request, or dies with its error.
int single(const Settings& settings, Output& io, const Expected<DecodedAnswer>& result,
           const View& view);

}  // namespace ulvenark
