#pragma once
#include <string_view>

#include "decode_json.h"
#include "json/document.h"

namespace ulvenark {

// A number as an answer holds it, from its JSON text.
inline Value number(std::string_view text) { return *decodeJson(text); }

}  // namespace ulvenark
