#include "cli/runners.h"

#include <algorithm>

#include "present/display.h"
#include "present/dump.h"
#include "util/fatal.h"

namespace ulvenark {

namespace {

// The view's lines, or in JSON mode the answer as JSON; the view's status.
int present(const Settings& settings, Output& io, const DecodedAnswer& answer, const View& view) {
  if (settings.jsonOut) {
    dump(io, answer);
  } else {
    view.render(io, answer);
  }
  return view.status != nullptr ? view.status(answer) : 0;
}

}  // namespace

bool stopsTheRun(const Error& error) {
  const Error* api = error.findApi();
  return api != nullptr && (api->code() == "bad_key" || api->code() == "limit");
}

int each(const Settings& settings, Output& io, std::span<const std::string> arguments,
         const FetchStep& fetch, const View& view) {
  int worst = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    Expected<DecodedAnswer> result = fetch(arguments[i]);
    if (!result) {
      io.err().write(str(arguments[i]) + ": " + result.error().message() + "\n");
      if (stopsTheRun(result.error())) return 2;
      worst = 2;
      continue;
    }
    // The blank line goes by position, not by how many results came before.
    if (i > 0 && !settings.jsonOut && !settings.quiet) io.out().write("\n");
    worst = std::max(worst, present(settings, io, result.value(), view));
  }
  return worst;
}

int single(const Settings& settings, Output& io, const Expected<DecodedAnswer>& result,
           const View& view) {
  if (!result) die(result.error().message());
  return present(settings, io, result.value(), view);
}

}  // namespace ulvenark
