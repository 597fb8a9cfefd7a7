#pragma once
// JSON texts made into documents the way answers are, and members' keys
// spelled out, for tests and fuzz targets.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json/document.h"
#include "json/scanner.h"
#include "json/strings.h"

namespace ulvenark {

// The first JSON value of `text` as a document, checked as an answer is
// (leading white space allowed, whatever follows not examined, a lone
// surrogate escape read as \ufffd); null gives the absent value. Nothing when
// the text does not start with one complete value or nests deeper than
// kMaxDepth.
inline std::optional<Value> decodeJson(std::string_view text) {
  std::string bytes(text);
  Scanner scanner(kDocumentScan);
  if (scanner.finish(bytes.data(), bytes.size()) != Scanner::Result::Done) return std::nullopt;
  return documentOf(std::move(bytes), scanner);
}

// A member's key, unescaped.
inline std::string unescapedKey(const Member& member) {
  std::string out;
  appendUnescaped(out, member.rawKey);
  return out;
}

}  // namespace ulvenark
