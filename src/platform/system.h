#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "util/error.h"

// Everything that differs between operating systems lives behind this header.
namespace ulvenark::platform {

// The lower-case name of the system the program is built for: "linux",
// "darwin" or "windows".
const char* osName();

// True when the descriptor is a terminal: on Windows a console (the NUL
// device is none), elsewhere a character device. False when that cannot be
// told.
bool isTerminal(int fd);

// The width in columns of the terminal on the descriptor, or 0 when it is no
// terminal or its width cannot be read.
int terminalColumns(int fd);

// The folder the system names for per-user settings, or the empty text.
std::string configFolder();

// What separates the elements of a path the system is given.
inline constexpr char kPathSeparator =
#if defined(_WIN32)
    '\\';
#else
    '/';
#endif

// Sets an environment variable of this process only (the calling shell keeps
// its own); a refusal is ignored.
void setEnvironment(const char* name, const std::string& value);

// Creates `folder` and every missing folder above it, each owner-only (0700,
// less what the file-creation mask removes). Existing folders are left as they
// are. On failure: "<folder>: <the system's reason>".
std::optional<Error> makePrivateFolders(const std::string& folder);

// Makes the existing `folder` the user's alone: group and other permission
// bits are removed (where the system refuses, they stay). On failure, when it
// belongs to another user: "<folder> belongs to another user; the key was not
// saved"; when it cannot be opened: "open <folder>: <the system's reason>".
// Nothing to do on Windows, where the folder lies in the user's own profile.
std::optional<Error> keepFolderPrivate(const std::string& folder);

// Why the file opened as `fd` from `path` may hold what another user put
// there: "it belongs to another user" (neither the user nor the system's
// administrator) or "its folder may be written by others" (group or other
// write bits); nothing when it is the user's own, and always nothing on
// Windows. When `path` is a symbolic link, the link is checked as a file and
// so are the file it leads to and that file's folder.
std::optional<std::string> foreignFileReason(int fd, const std::string& path);

// Replaces the file at `path` with `contents` in one step: they go to a new
// owner-only (0600) file beside it, are flushed to disk, and that file is
// renamed over `path`, the rename itself flushed too. A failure leaves `path`
// as it was and removes the new file, and so does an interrupt, quit, hang-up
// or termination signal that ends the process meanwhile (on systems that have
// them). When `path` is a symbolic link of the user's (or the
// administrator's), the file it leads to is the one replaced and the link
// stays; a link of another user's is itself replaced, never written through.
// On failure: "<path>: <the system's reason>".
std::optional<Error> replacePrivateFile(const std::string& path, std::string_view contents);

// Keeps the process from leaving a core file, which would hold the key: on
// Linux it is made undumpable and its core file limit set to 0. First thing
// in main().
void disableCoreDumps();

// Prepares the standard streams for the run and undoes what needs undoing
// when it goes. A reader that closes a pipe early ends neither the run nor
// changes its status; bytes pass unchanged; a console shows UTF-8 and the
// terminal's colour sequences. One, in main().
class StandardStreams {
 public:
  StandardStreams();
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;
};

// While it lives, what is typed at the terminal on `fd` is not shown. The
// terminal's settings come back when it goes, and also when an interrupt,
// quit, hang-up or termination signal ends the process meanwhile. Does nothing
// when `fd` is not a terminal. One at a time.
class HiddenInput {
 public:
  explicit HiddenInput(int fd);
  ~HiddenInput();
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;

  // True when echo was turned off, so that the line end typed is not shown.
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace ulvenark::platform
