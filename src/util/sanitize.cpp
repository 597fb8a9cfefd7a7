/*
 * Builds a sanitised string from the sink-based rule.
 */
#include "util/sanitize.h"

namespace ulvenark {

std::string sanitize(std::string_view text) {
  // Runs twice, so each pass must start from the whole `text`.
  return madeAtSize([text](auto& sink) { sanitizeInto(text, sink); });
}

}  // namespace ulvenark
