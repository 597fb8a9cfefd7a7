#include "util/sanitize.h"

#include <utf8proc.h>

namespace ulvenark {

Sanitized sanitized(char32_t cp) {
  if (cp == U'\n' || cp == U'\t') return Sanitized::Space;
  utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF) return Sanitized::Removed;
  return Sanitized::Kept;
}

std::string sanitize(std::string_view text) {
  return madeAtSize([text](auto& sink) { sanitizeInto(text, sink); });
}

}  // namespace ulvenark
