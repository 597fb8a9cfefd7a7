#include "platform/system.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/error_text.h"
#include "platform/file.h"

namespace ulvenark::platform {

const char* osName() {
#if defined(__APPLE__)
  return "darwin";
#else
  return "linux";
#endif
}

bool isTerminal(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

int terminalColumns(int fd) {
  struct winsize size {};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void disableCoreDumps() {
#if defined(__linux__)
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);  // also keeps other processes of the user from reading its memory
#endif
  struct rlimit none {};
  setrlimit(RLIMIT_CORE, &none);
}

StandardStreams::StandardStreams() {
  // A reader that closes the pipe early must not end the run or change its status.
  std::signal(SIGPIPE, SIG_IGN);
}

StandardStreams::~StandardStreams() = default;

namespace {
std::string_view envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string_view() : std::string_view(v);
}
}  // namespace

std::string configFolder() {
#if defined(__APPLE__)
  std::string_view home = envOrEmpty("HOME");
  return home.empty() ? std::string() : std::string(home) + "/Library/Application Support";
#else
  std::string_view xdg = envOrEmpty("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg.front() == '/') return std::string(xdg);
  std::string_view home = envOrEmpty("HOME");
  return home.empty() ? std::string() : std::string(home) + "/.config";
#endif
}

void setEnvironment(const char* name, const std::string& value) {
  setenv(name, value.c_str(), 1);
}

namespace {

Error systemError(const std::string& what, int code) {
  return Error(what + ": " + systemErrorText(code));
}

// The folder that holds `path`: "/a/b" gives "/a", "/a" gives "/", "a" gives
// "". (Not std::filesystem, whose library brings the C++ locales and streams
// into the program, and their thousands of relocations into every start.)
std::string parentFolder(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  std::size_t end = path.find_last_not_of('/', slash);
  return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

// The user's, or the administrator's, whom every user trusts anyway.
bool trustedOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

bool othersMayWrite(const std::string& folder) {
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The folder that holds the file `path` leads to; nothing when that cannot be
// told.
std::optional<std::string> resolvedFolder(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return parentFolder(resolved.get());
}

}  // namespace

std::optional<Error> makePrivateFolders(const std::string& folder) {
  if (folder.empty() || mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return std::nullopt;
  if (errno != ENOENT) return systemError("mkdir " + folder, errno);
  std::string parent = parentFolder(folder);
  if (parent != folder) {
    if (std::optional<Error> failed = makePrivateFolders(parent)) return failed;
  }
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return std::nullopt;
  return systemError("mkdir " + folder, errno);
}

std::optional<Error> keepFolderPrivate(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return systemError("open " + folder, errno);
  struct stat st {};
  std::optional<Error> failed;
  if (fstat(fd, &st) != 0) {
    failed = systemError("stat " + folder, errno);
  } else if (st.st_uid != geteuid()) {
    failed = Error(folder + " belongs to another user; the key was not saved");
  } else if ((st.st_mode & 077) != 0) {
    // A refusal (a file system without such bits) is left to the writes.
    fchmod(fd, st.st_mode & 07700);
  }
  close(fd);
  return failed;
}

std::optional<std::string> foreignFileReason(int fd, const std::string& path) {
  constexpr const char* kForeign = "it belongs to another user";
  constexpr const char* kOpenFolder = "its folder may be written by others";
  struct stat st {};
  bool link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (link && !trustedOwner(st.st_uid)) return kForeign;
  if (fstat(fd, &st) == 0 && !trustedOwner(st.st_uid)) return kForeign;
  if (othersMayWrite(parentFolder(path))) return kOpenFolder;
  if (link) {
    // What was read is the file the link leads to, which whoever may write
    // its folder can swap. A link that no longer resolves was changed since
    // it was opened.
    std::optional<std::string> folder = resolvedFolder(path);
    if (!folder || othersMayWrite(*folder)) return kOpenFolder;
  }
  return std::nullopt;
}

namespace {

// What an ending signal does first, while one is caught.
void (*volatile gOnEndingSignal)() = nullptr;
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
struct sigaction gPreviousActions[std::size(kEndingSignals)];

extern "C" void cleanUpAndEnd(int signal) {
  gOnEndingSignal();
  // The handler was reset to the default action on entry (SA_RESETHAND): the
  // raised signal ends the process as soon as this handler returns.
  raise(signal);
}

// Until restoreSignalActions(), an interrupt, quit, hang-up or termination
// signal runs `cleanUp` (which must be async-signal-safe) and then ends the
// process as it would have. One at a time.
void catchEndingSignals(void (*cleanUp)()) {
  gOnEndingSignal = cleanUp;
  struct sigaction action {};
  action.sa_handler = cleanUpAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &gPreviousActions[i]);
    // A signal the caller chose to ignore stays ignored.
    if (gPreviousActions[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &action, nullptr);
  }
}

void restoreSignalActions() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &gPreviousActions[i], nullptr);
  }
}

// The file that `path` leads to through any symbolic links of the user's (or
// the administrator's), which need not exist yet; a link of another user's is
// where it stops. Nothing, with errno set, when a link cannot be read or the
// links go round in a loop.
std::optional<std::string> followLinks(std::string path) {
  constexpr int kMaxLinks = 40;  // as many as the system follows when opening
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || !trustedOwner(st.st_uid)) {
      return path;
    }
    char buffer[PATH_MAX];  // what a link holds is shorter than that on Linux
    ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0) return std::nullopt;
    std::string target(buffer, static_cast<std::size_t>(length));
    // A relative link is relative to the folder that holds it.
    if (!target.starts_with('/')) {
      std::string folder = parentFolder(path);
      if (!folder.empty()) target = folder + (folder.back() == '/' ? "" : "/") + target;
    }
    path = std::move(target);
  }
  errno = ELOOP;
  return std::nullopt;
}

// The new key file while it is being written, for an ending signal to remove.
const char* volatile gNewFile = nullptr;

void removeNewFile() { unlink(gNewFile); }

// Makes a new file from `pattern` (as mkstemp does), which an ending signal
// removes until this goes: it holds the key until it is renamed.
class NewFile {
 public:
  explicit NewFile(std::string& pattern) {
    // Blocked meanwhile, so that no signal finds the file made but not yet known.
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    fd_ = mkstemp(pattern.data());
    int reason = errno;
    if (fd_ >= 0) {
      gNewFile = pattern.c_str();
      catchEndingSignals(removeNewFile);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = reason;
  }
  ~NewFile() {
    if (fd_ < 0) return;
    restoreSignalActions();
    gNewFile = nullptr;
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Its descriptor, -1 with errno set when it could not be made.
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Flushes the folder that holds `path` to disk, so that a rename in it
// survives a power cut. The file is in place already: a failure only leaves
// that less certain, and is not reported.
void syncFolderOf(const std::string& path) {
  std::string folder = parentFolder(path);
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<Error> replacePrivateFile(const std::string& path, std::string_view contents) {
  // A link (into a folder of dotfiles, say) stays a link: the file it leads to
  // is the one replaced, by a new file beside it so the rename stays within
  // one file system.
  std::optional<std::string> target = followLinks(path);
  if (!target) return systemError("open " + path, errno);
  std::string temporary = *target + ".XXXXXX";
  NewFile file(temporary);  // owner read and write only
  int fd = file.fd();
  if (fd < 0) return systemError("open " + path, errno);
  bool done = writeAll(fd, contents) && fsync(fd) == 0;
  int reason = errno;
  // Exactly 0600 even when the file-creation mask took more away; a refusal
  // leaves the file no looser.
  fchmod(fd, 0600);
  if (close(fd) != 0 && done) {
    done = false;
    reason = errno;
  }
  if (done && rename(temporary.c_str(), target->c_str()) == 0) {
    syncFolderOf(*target);
    return std::nullopt;
  }
  if (done) reason = errno;
  unlink(temporary.c_str());
  return systemError("open " + path, reason);
}

namespace {

// What showing typed input again needs.
int gHiddenFd = -1;
struct termios gShownSettings;

void showInput() { tcsetattr(gHiddenFd, TCSANOW, &gShownSettings); }

}  // namespace

HiddenInput::HiddenInput(int fd) {
  if (tcgetattr(fd, &gShownSettings) != 0) return;
  gHiddenFd = fd;
  struct termios hidden = gShownSettings;
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  catchEndingSignals(showInput);
  active_ = tcsetattr(fd, TCSANOW, &hidden) == 0;
  if (!active_) restoreSignalActions();
}

HiddenInput::~HiddenInput() {
  if (!active_) return;
  tcsetattr(gHiddenFd, TCSANOW, &gShownSettings);
  restoreSignalActions();
}

}  // namespace ulvenark::platform
