#include "platform/system.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/error_text.h"
#include "platform/file.h"
#include "platform/windows/wide.h"

namespace ulvenark::platform {

const char* osName() { return "windows"; }

bool isTerminal(int fd) {
  // The console mode, not the file type: the NUL device is a character
  // device too, but no console.
  DWORD mode;
  HANDLE stream = handleOf(fd);
  return stream != INVALID_HANDLE_VALUE && GetConsoleMode(stream, &mode) != 0;
}

int terminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE stream = handleOf(fd);
  if (stream == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(stream, &info) == 0) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

std::string configFolder() {
  DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (size <= 1) return "";
  std::wstring folder(size, L'\0');
  folder.resize(GetEnvironmentVariableW(L"APPDATA", folder.data(), size));
  return narrow(folder);
}

void setEnvironment(const char* name, const std::string& value) {
  _putenv_s(name, value.c_str());  // the runtime's copy and the process's own
}

// A crash is reported by the system's error reporting, which keeps no dump
// of the process unless an administrator set it to.
void disableCoreDumps() {}

namespace {

// What the consoles on standard output and error were set to before the run.
struct ConsoleOutput {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
};
ConsoleOutput gConsoles[2];
UINT gOutputCodePage = 0;

// Puts the consoles back as they were before the run.
void restoreConsoles() {
  for (const ConsoleOutput& console : gConsoles) {
    if (console.handle != INVALID_HANDLE_VALUE) SetConsoleMode(console.handle, console.mode);
  }
  if (gOutputCodePage != 0) SetConsoleOutputCP(gOutputCodePage);
}

// Ctrl-C and Ctrl-Break end the process without running destructors.
BOOL WINAPI restoreConsolesOnInterrupt(DWORD) {
  restoreConsoles();
  return FALSE;  // the next handler, by default the one that ends the process
}

}  // namespace

StandardStreams::StandardStreams() {
  // Bytes pass unchanged: no carriage returns added before line feeds, and
  // none taken away from input.
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
  // A console shows the program's UTF-8 and its colour sequences, until the
  // run ends, however it ends.
  SetConsoleCtrlHandler(restoreConsolesOnInterrupt, TRUE);
  for (int fd = 1; fd <= 2; ++fd) {
    ConsoleOutput& console = gConsoles[fd - 1];
    HANDLE stream = handleOf(fd);
    if (stream == INVALID_HANDLE_VALUE || !GetConsoleMode(stream, &console.mode)) continue;
    console.handle = stream;
    SetConsoleMode(stream, console.mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    if (gOutputCodePage == 0) gOutputCodePage = GetConsoleOutputCP();
  }
  if (gOutputCodePage != 0) SetConsoleOutputCP(CP_UTF8);
}

StandardStreams::~StandardStreams() {
  restoreConsoles();
  SetConsoleCtrlHandler(restoreConsolesOnInterrupt, FALSE);
}

namespace {

Error systemError(const std::string& what, int code) {
  return Error(what + ": " + systemErrorText(code));
}

// The folder above `path`, or the empty text at the top.
std::string parentOf(const std::string& path) {
  std::size_t end = path.find_last_not_of("\\/");
  if (end == std::string::npos) return "";
  std::size_t separator = path.find_last_of("\\/", end);
  if (separator == std::string::npos) return "";
  std::size_t parentEnd = path.find_last_not_of("\\/", separator);
  return parentEnd == std::string::npos ? path.substr(0, separator + 1) : path.substr(0, parentEnd + 1);
}

bool makeFolder(const std::string& folder) { return _wmkdir(widen(folder).c_str()) == 0; }

// A name for the new file beside `path` that no other run picks.
std::string temporaryBeside(const std::string& path) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char random[6] = {};
  secureRandom(random, sizeof random);
  std::string name = path + ".";
  for (unsigned char b : random) {
    name += kHex[b >> 4];
    name += kHex[b & 0xF];
  }
  return name;
}

}  // namespace

// Windows keeps no owner, group and other bits: folders get the access of the
// folder they are made in (AppData is the user's own), and the file is made
// read-write for its owner, which is all the runtime's permission bits say.
std::optional<Error> makePrivateFolders(const std::string& folder) {
  if (folder.empty() || makeFolder(folder) || errno == EEXIST) return std::nullopt;
  if (errno != ENOENT) return systemError("mkdir " + folder, errno);
  std::string parent = parentOf(folder);
  if (!parent.empty() && parent != folder) {
    if (std::optional<Error> failed = makePrivateFolders(parent)) return failed;
  }
  if (makeFolder(folder) || errno == EEXIST) return std::nullopt;
  return systemError("mkdir " + folder, errno);
}

// The folder lies in the user's own profile, which other users cannot write.
std::optional<Error> keepFolderPrivate(const std::string&) { return std::nullopt; }
std::optional<std::string> foreignFileReason(int, const std::string&) { return std::nullopt; }

namespace {

// The file that `path` leads to through any symbolic links, in its long form
// ("\\?\C:\..."); `path` itself when nothing is there yet. Every path is
// resolved, not only reparse points: a link that the file system does not
// show as one (a Unix link seen through Wine) leads elsewhere all the same.
std::wstring linkTarget(const std::string& path) {
  std::wstring wide = widen(path);
  HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return wide;
  std::wstring target(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), 0);
  if (length >= target.size()) {  // the size it needs, its end included
    target.resize(length);
    length = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), 0);
  }
  CloseHandle(file);
  if (length == 0 || length >= target.size()) return wide;
  target.resize(length);
  return target;
}

}  // namespace

std::optional<Error> replacePrivateFile(const std::string& path, std::string_view contents) {
  // A link (into a folder of dotfiles, say) stays a link: the file it leads to
  // is the one replaced, by a new file beside it so the move stays within one
  // volume.
  std::wstring target = linkTarget(path);
  std::string temporary = temporaryBeside(narrow(target));
  std::wstring wideTemporary = widen(temporary);
  int fd = _wopen(wideTemporary.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
  if (fd < 0) return systemError("open " + path, errno);
  bool done = writeAll(fd, contents) && _commit(fd) == 0;
  int reason = errno;
  if (_close(fd) != 0 && done) {
    done = false;
    reason = errno;
  }
  if (done && MoveFileExW(wideTemporary.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  if (done) reason = errnoFor(GetLastError());
  _wunlink(wideTemporary.c_str());
  return systemError("open " + path, reason);
}

namespace {

// What the console handler needs to show typed input again.
HANDLE gHiddenInput = INVALID_HANDLE_VALUE;
DWORD gShownMode = 0;

BOOL WINAPI showInputOnInterrupt(DWORD) {
  SetConsoleMode(gHiddenInput, gShownMode);
  return FALSE;  // the next handler, by default the one that ends the process
}

}  // namespace

HiddenInput::HiddenInput(int fd) {
  HANDLE input = handleOf(fd);
  if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &gShownMode)) return;
  gHiddenInput = input;
  SetConsoleCtrlHandler(showInputOnInterrupt, TRUE);
  active_ = SetConsoleMode(input, gShownMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
  if (!active_) SetConsoleCtrlHandler(showInputOnInterrupt, FALSE);
}

HiddenInput::~HiddenInput() {
  if (!active_) return;
  SetConsoleMode(gHiddenInput, gShownMode);
  SetConsoleCtrlHandler(showInputOnInterrupt, FALSE);
}

}  // namespace ulvenark::platform
