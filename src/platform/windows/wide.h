#pragma once
#include <windows.h>
#include <io.h>

#include <string>
#include <string_view>

// Windows speaks UTF-16; the program speaks UTF-8. Invalid input becomes
// U+FFFD either way.
namespace ulvenark::platform {

inline std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

inline std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// The C runtime's errno for a Windows error code, for the few that a file
// operation meets; EIO for the rest.
int errnoFor(DWORD error);

// The Windows handle behind a descriptor of the C runtime; none for a
// negative one, which the runtime would report as a bad argument.
inline HANDLE handleOf(int fd) {
  return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace ulvenark::platform
