/*
 * Narrows one view of the path step by step and copies only what is left of it at the end.
 */
#include "util/base_name.h"

namespace ulvenark {

namespace {
bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

std::string baseName(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && isSeparator(path.back())) path.remove_suffix(1);
  // Trailing separators are gone by now, so "C:\" is "C:" here, becomes empty and gives "\".
  if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') path.remove_prefix(2);
  std::size_t last = path.find_last_of("/\\");
  if (last != std::string_view::npos) path.remove_prefix(last + 1);
  return path.empty() ? std::string("\\") : std::string(path);
}

}  // namespace ulvenark
