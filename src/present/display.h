#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "json/display_form.h"
#include "json/document.h"
#include "util/sanitize.h"
#include "util/utf8.h"

namespace ulvenark {

// How answer values reach the terminal: str() and displayForm() of a value
// come from json/display_form.h, sanitising from util/sanitize.h.
inline std::string str(std::string_view text) { return sanitize(text); }

// str() of a value in pieces, each ending where a code point ends, so that a
// long value reaches the terminal without being held whole: the value is read
// from the answer as it is sanitised. Pieces are of about kShownPiece bytes (a
// run of printable ASCII may come whole).
inline constexpr std::size_t kShownPiece = 1 << 16;
void eachShownPiece(const Value& value, const std::function<void(std::string_view)>& piece);
// The length of str() of a value, counted without making it.
std::size_t shownSize(const Value& value);

// Whether str() of a value is `text`, found without making it when it is long.
bool shownIs(const Value& value, std::string_view text);
// Whether str() of two values is the same. Made only when their raw texts
// differ and str() of both is of one length.
bool sameShown(const Value& a, const Value& b);

// The display form, sanitised, with "<nil>" kept for an absent value: how
// values printed "as they are" reach the terminal.
std::string shown(const Value& value);

}  // namespace ulvenark
