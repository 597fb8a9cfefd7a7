#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace ulvenark::e2e {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ulvenark-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& contents) const {
  std::filesystem::path file = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
  return file.string();
}

bool windowsProgram() {
  const char* program = std::getenv("ULVENARK_E2E_PROGRAM");
  return program != nullptr && std::string_view(program).ends_with(".exe");
}

bool emulatedProgram() {
  const char* emulator = std::getenv("ULVENARK_E2E_EMULATOR");
  return !windowsProgram() && emulator != nullptr && *emulator != '\0';
}

namespace {

// The account running the tests, which Wine names its user folder after.
struct Account {
  std::string name, home;
};

const Account& thisUser() {
  static const Account account = [] {
    const passwd* user = getpwuid(getuid());
    return user != nullptr ? Account{user->pw_name, user->pw_dir} : Account{"root", "/root"};
  }();
  return account;
}

}  // namespace

std::string programSystem() { return windowsProgram() ? "windows" : "linux"; }

std::string programKeyFile(const std::string& home) {
  if (!windowsProgram()) return home + "/.config/ulvenark/key";
  return std::string("C:\\users\\") + thisUser().name + "\\AppData\\Roaming\\ulvenark\\key";
}

std::string folderReadError() { return std::strerror(windowsProgram() ? EINVAL : EISDIR); }

namespace {

// What starts the program under test: the native build's program, the
// Windows build under the Wine found on this process's PATH (see execvpe), or
// another cross build under the emulator that ULVENARK_E2E_EMULATOR names.
std::vector<std::string> programCommand() {
  const char* program = std::getenv("ULVENARK_E2E_PROGRAM");
  if (program == nullptr) return {ULVENARK_BINARY};
  if (windowsProgram()) return {"wine", program};
  if (emulatedProgram()) return {std::getenv("ULVENARK_E2E_EMULATOR"), program};
  return {program};
}

// The Wine prefix the tests are given, or else the one beside the Windows
// program (the build's own), whatever HOME the program gets.
std::string winePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && *prefix != '\0') return prefix;
  return (std::filesystem::path(std::getenv("ULVENARK_E2E_PROGRAM")).parent_path() / "wine-prefix")
      .string();
}

// Under Wine the program finds its key folder under AppData, which Wine sets
// to the same folder of its prefix in every run. The run's own key folder
// (in its XDG_CONFIG_HOME) is copied there before the run and back after it,
// so that each test keeps a key folder of its own; such tests run one at a
// time. Links are copied as links.
std::string wineKeyFolder() {
  return winePrefix() + "/drive_c/users/" + thisUser().name + "/AppData/Roaming/ulvenark";
}

void replaceFolder(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::remove_all(to, ignored);
  if (!fs::is_directory(from)) return;
  fs::create_directories(fs::path(to).parent_path(), ignored);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ignored);
}

// What a program wrote, from what Wine's console drew of it.
std::string withoutConsoleDrawing(std::string drawn) {
  for (std::string_view added : {"\x1b[?25l", "\x1b[?25h", "\r"}) {
    for (std::size_t at; (at = drawn.find(added)) != std::string::npos;) drawn.erase(at, added.size());
  }
  return drawn;
}

// The two ends of one of the child's output streams.
struct Channel {
  int parentEnd = -1;
  int childEnd = -1;
};

Channel makeChannel(bool terminal, unsigned short columns) {
  Channel c;
  if (terminal) {
    struct termios raw {};
    cfmakeraw(&raw);  // bytes pass unchanged: no "\n" to "\r\n"
    struct winsize size {};
    size.ws_col = columns;
    size.ws_row = columns == 0 ? 0 : 24;
    if (openpty(&c.parentEnd, &c.childEnd, nullptr, &raw, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
  } else {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    c.parentEnd = fds[0];
    c.childEnd = fds[1];
  }
  fcntl(c.parentEnd, F_SETFD, FD_CLOEXEC);
  return c;
}

// Standard input: a pipe, or a pseudo-terminal in its usual line mode (echo
// on, "\x03" interrupts).
struct Input {
  int parentEnd = -1;
  int childEnd = -1;
  bool terminal = false;
};

Input makeInput(bool terminal) {
  Input in;
  in.terminal = terminal;
  if (terminal) {
    if (openpty(&in.parentEnd, &in.childEnd, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    fcntl(in.childEnd, F_SETFD, FD_CLOEXEC);
  } else {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    in.parentEnd = fds[1];
    in.childEnd = fds[0];
  }
  fcntl(in.parentEnd, F_SETFD, FD_CLOEXEC);
  fcntl(in.parentEnd, F_SETFL, O_NONBLOCK);
  return in;
}

std::vector<std::string> environmentFor(const Invocation& how, const std::string& home) {
  std::map<std::string, std::string> vars = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/.config"},
  };
  for (const auto& [name, value] : how.env) vars[name] = value;
  for (const std::string& name : how.unset) vars.erase(name);
  if (windowsProgram()) {
    // Wine's own settings, such as its prefix, go through; by default it
    // prints no diagnostics and a crash ends the program instead of starting
    // the debugger.
    vars["WINEPREFIX"] = winePrefix();
    // Wine reads the arguments in the locale's encoding.
    vars.insert({"LANG", "C.UTF-8"});
    vars.insert({"WINEDEBUG", "-all"});
    vars.insert({"WINEDLLOVERRIDES", "winedbg.exe=d"});
    for (char** variable = environ; *variable != nullptr; ++variable) {
      std::string_view entry = *variable;
      std::size_t equals = entry.find('=');
      if (entry.starts_with("WINE") && equals != std::string_view::npos) {
        vars[std::string(entry.substr(0, equals))] = entry.substr(equals + 1);
      }
    }
  }
  std::vector<std::string> env;
  for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
  return env;
}

// Reads what is there; false once the stream has ended. A pseudo-terminal
// reports EIO when the last writer has closed it.
bool drain(int fd, std::string& into) {
  char buf[65536];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && errno == EINTR;
}

// The program's command line and environment.
struct Command {
  std::vector<std::string> argv;
  std::vector<std::string> env;
};

Command commandFor(const Invocation& how, const std::string& home) {
  Command command{how.runUnder, environmentFor(how, home)};
  std::vector<std::string> program = programCommand();
  command.argv.insert(command.argv.end(), program.begin(), program.end());
  command.argv.insert(command.argv.end(), how.args.begin(), how.args.end());
  return command;
}

// Under Wine: puts the run's own key folder (in its XDG_CONFIG_HOME) where
// the program looks, and gives that folder, to take it back after the run.
std::string lendKeyFolderToWine(const Invocation& how, const std::string& home) {
  auto config = how.env.find("XDG_CONFIG_HOME");
  std::string keyFolder = (config != how.env.end() ? config->second : home + "/.config") + "/ulvenark";
  replaceFolder(keyFolder, wineKeyFolder());
  return keyFolder;
}

// The program's three standard streams, with this side's ends.
struct Streams {
  Input in;
  Channel out;
  Channel err;
  int stdinFile = -1;  // opened in place of `in` for the program
};

Streams openStreams(const Invocation& how) {
  Streams s{makeInput(how.stdinTerminal), makeChannel(how.stdoutTerminal, how.terminalColumns),
            makeChannel(how.stderrTerminal, how.terminalColumns)};
  // Only the program's ends: the flag belongs to the open file, not the pipe.
  if (how.stdoutNonBlocking) fcntl(s.out.childEnd, F_SETFL, O_NONBLOCK);
  if (how.stdinNonBlocking) fcntl(s.in.childEnd, F_SETFL, O_NONBLOCK);
  if (!how.stdinFile.empty()) {
    s.stdinFile = open(how.stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (s.stdinFile < 0) throw std::runtime_error("cannot open " + how.stdinFile);
  }
  return s;
}

// What execvpe takes: the texts, then a null pointer.
std::vector<char*> nullEnded(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the started copy: takes the program's ends of the streams (and an input
// terminal as its controlling one) and the memory limit, then becomes the
// program.
[[noreturn]] void becomeProgram(char** argv, char** env, const Streams& s, std::size_t memoryLimit) {
  if (s.in.terminal) setsid();  // a session of its own, to take the terminal as its own
  dup2(s.stdinFile >= 0 ? s.stdinFile : s.in.childEnd, 0);
  if (s.in.terminal) ioctl(0, TIOCSCTTY, 0);
  dup2(s.out.childEnd, 1);
  dup2(s.err.childEnd, 2);
  if (memoryLimit != 0) {
    rlimit memory = {memoryLimit, memoryLimit};
    rlimit noCore = {0, 0};
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CORE, &noCore);
  }
  // A name without a slash is looked up on the PATH of the tests, not the
  // program's clean one.
  execvpe(argv[0], argv, env);
  _exit(127);
}

// Starts the program and closes the ends that are its alone.
pid_t spawn(Command& command, Streams& s, std::size_t memoryLimit) {
  // Made before the copy starts, which must not allocate.
  std::vector<char*> argv = nullEnded(command.argv), env = nullEnded(command.env);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) becomeProgram(argv.data(), env.data(), s, memoryLimit);
  // A terminal stays open on this side, so that its settings can still be read
  // once the program has ended.
  if (!s.in.terminal) close(s.in.childEnd);
  if (s.stdinFile >= 0) close(s.stdinFile);
  close(s.out.childEnd);
  close(s.err.childEnd);
  return pid;
}

// Standard input's parts in order, each held back until standard output shows
// its `after` text, written as the pipe or terminal takes them.
class Feeder {
 public:
  Feeder(const Invocation& how, Input& in) : in_(in), pending_(how.stdinText) {
    parts_.push_back({how.stdinAfter, how.stdinText});
    parts_.insert(parts_.end(), how.stdinLater.begin(), how.stdinLater.end());
    if (pending_.empty()) nextPart();
  }
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;

  bool feeding() const { return feeding_; }
  bool inFirstPart() const { return part_ == 0; }
  // Whether the part due may go now, given what standard output has shown.
  bool due(const std::string& shown) const { return shown.find(parts_[part_].after) != std::string::npos; }

  // Writes what the input takes now.
  void write() {
    ssize_t n = ::write(in_.parentEnd, pending_.data(), pending_.size());
    if (n > 0) pending_.remove_prefix(static_cast<size_t>(n));
    if (n < 0 && errno != EINTR && errno != EAGAIN) {
      finish();
    } else if (pending_.empty()) {
      nextPart();
    }
  }

 private:
  void finish() {
    feeding_ = false;
    if (!in_.terminal) {  // closing a terminal would hang it up
      close(in_.parentEnd);
      in_.parentEnd = -1;
    }
  }
  // Past the end of a part: the next one that has bytes, or the end.
  void nextPart() {
    while (pending_.empty() && ++part_ < parts_.size()) pending_ = parts_[part_].text;
    if (pending_.empty()) finish();
  }

  Input& in_;
  std::vector<Invocation::LaterInput> parts_;
  std::size_t part_ = 0;
  std::string_view pending_;
  bool feeding_ = true;
};

using Clock = std::chrono::steady_clock;

// poll's time-out in milliseconds for waking at `wakeAt`: none without it.
int pollTimeout(std::optional<Clock::time_point> wakeAt) {
  if (!wakeAt) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*wakeAt - Clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Whether Wine's console has started to read the input terminal: it takes the
// terminal out of its line mode then. What is typed before is read in line
// mode, where Enter's carriage return becomes a line feed, and the line never
// ends for the console.
bool consoleReads(const Input& in) {
  struct termios settings {};
  return tcgetattr(in.childEnd, &settings) == 0 && (settings.c_lflag & ICANON) == 0;
}

// Feeds standard input while reading both outputs (and the input terminal's
// echo) until both outputs end, so that neither side can block the other; the
// program is killed at the time limit. Gives whether the echo is still open.
bool collect(pid_t pid, Streams& s, const Invocation& how, Result& result) {
  signal(SIGPIPE, SIG_IGN);
  Feeder feeder(how, s.in);
  const Clock::time_point started = Clock::now();
  const bool limited = how.timeLimit.count() > 0;
  const Clock::time_point deadline = started + how.timeLimit;
  bool killed = false;
  bool outOpen = true, errOpen = true, echoOpen = s.in.terminal;
  bool awaitConsole = s.in.terminal && windowsProgram();
  while (outOpen || errOpen) {
    if (awaitConsole) awaitConsole = !consoleReads(s.in);
    bool paused = (feeder.inFirstPart() && Clock::now() - started < how.stdinPause) || awaitConsole;
    bool feedNow = feeder.feeding() && !paused && feeder.due(result.out);
    pollfd fds[4] = {{outOpen ? s.out.parentEnd : -1, POLLIN, 0},
                     {errOpen ? s.err.parentEnd : -1, POLLIN, 0},
                     {feedNow ? s.in.parentEnd : -1, POLLOUT, 0},
                     {echoOpen ? s.in.parentEnd : -1, POLLIN, 0}};
    // Woken for the time limit, and for the end of the pause.
    std::optional<Clock::time_point> wakeAt;
    if (limited && !killed) wakeAt = deadline;
    if (feeder.feeding() && paused) {
      Clock::time_point resume = awaitConsole ? Clock::now() + std::chrono::milliseconds(10)
                                              : started + how.stdinPause;
      wakeAt = std::min(wakeAt.value_or(Clock::time_point::max()), resume);
    }
    int ready = poll(fds, 4, pollTimeout(wakeAt));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (limited && !killed && Clock::now() >= deadline) {
        kill(pid, SIGKILL);  // out of time: the streams close as the program goes
        killed = true;
      }
      continue;
    }
    if (fds[0].revents != 0) {
      std::this_thread::sleep_for(how.readPause);
      outOpen = drain(s.out.parentEnd, result.out);
    }
    if (fds[1].revents != 0) errOpen = drain(s.err.parentEnd, result.err);
    if (fds[2].revents != 0) feeder.write();
    if (fds[3].revents != 0) echoOpen = drain(s.in.parentEnd, result.echoed);
  }
  close(s.out.parentEnd);
  close(s.err.parentEnd);
  return echoOpen;
}

// Waits for the program's end: its exit status (or 128 + the signal) and its
// peak memory.
void awaitEnd(pid_t pid, Result& result) {
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peakKib = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What an input terminal still shows of the typed input, and whether it
// echoes again now that the program has ended; then it is closed.
void readTerminalAtEnd(Input& in, bool echoOpen, Result& result) {
  // The echo of the last input may still be on its way through the terminal.
  pollfd echo = {in.parentEnd, POLLIN, 0};
  while (echoOpen && poll(&echo, 1, 50) > 0) echoOpen = drain(in.parentEnd, result.echoed);
  struct termios settings {};
  result.echoesAtEnd = tcgetattr(in.childEnd, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
  close(in.childEnd);
}

}  // namespace

Result run(const Invocation& how) {
  TempDir ownHome;
  std::string home = how.home.empty() ? ownHome.path() : how.home;
  Command command = commandFor(how, home);
  std::string keyFolder = windowsProgram() ? lendKeyFolderToWine(how, home) : "";
  Streams streams = openStreams(how);
  pid_t pid = spawn(command, streams, how.memoryLimit);
  Result result;
  bool echoOpen = collect(pid, streams, how, result);
  awaitEnd(pid, result);
  if (windowsProgram()) {
    replaceFolder(wineKeyFolder(), keyFolder);
    if (how.stdoutTerminal) result.out = withoutConsoleDrawing(result.out);
  }
  if (streams.in.terminal) readTerminalAtEnd(streams.in, echoOpen, result);
  if (streams.in.parentEnd >= 0) close(streams.in.parentEnd);
  return result;
}

}  // namespace ulvenark::e2e
