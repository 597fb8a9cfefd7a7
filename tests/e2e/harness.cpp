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

}  // namespace

Result run(const Invocation& how) {
  TempDir ownHome;
  std::string home = how.home.empty() ? ownHome.path() : how.home;

  std::vector<std::string> argv = how.runUnder;
  std::vector<std::string> program = programCommand();
  argv.insert(argv.end(), program.begin(), program.end());
  argv.insert(argv.end(), how.args.begin(), how.args.end());
  std::vector<std::string> env = environmentFor(how, home);
  std::string keyFolder;  // the run's own, under Wine
  if (windowsProgram()) {
    auto config = how.env.find("XDG_CONFIG_HOME");
    keyFolder = (config != how.env.end() ? config->second : home + "/.config") + "/ulvenark";
    replaceFolder(keyFolder, wineKeyFolder());
  }
  std::vector<char*> argvPtrs, envPtrs;
  for (std::string& a : argv) argvPtrs.push_back(a.data());
  argvPtrs.push_back(nullptr);
  for (std::string& e : env) envPtrs.push_back(e.data());
  envPtrs.push_back(nullptr);

  Input in = makeInput(how.stdinTerminal);
  Channel out = makeChannel(how.stdoutTerminal, how.terminalColumns);
  Channel err = makeChannel(how.stderrTerminal, how.terminalColumns);
  // Only the program's ends: the flag belongs to the open file, not the pipe.
  if (how.stdoutNonBlocking) fcntl(out.childEnd, F_SETFL, O_NONBLOCK);
  if (how.stdinNonBlocking) fcntl(in.childEnd, F_SETFL, O_NONBLOCK);
  int stdinFile = -1;
  if (!how.stdinFile.empty()) {
    stdinFile = open(how.stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (stdinFile < 0) throw std::runtime_error("cannot open " + how.stdinFile);
  }

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (in.terminal) setsid();  // a session of its own, to take the terminal as its own
    dup2(stdinFile >= 0 ? stdinFile : in.childEnd, 0);
    if (in.terminal) ioctl(0, TIOCSCTTY, 0);
    dup2(out.childEnd, 1);
    dup2(err.childEnd, 2);
    if (how.memoryLimit != 0) {
      rlimit memory = {how.memoryLimit, how.memoryLimit};
      rlimit noCore = {0, 0};
      setrlimit(RLIMIT_AS, &memory);
      setrlimit(RLIMIT_CORE, &noCore);
    }
    // A name without a slash is looked up on the PATH of the tests, not the
    // program's clean one.
    execvpe(argvPtrs[0], argvPtrs.data(), envPtrs.data());
    _exit(127);
  }
  // A terminal stays open on this side, so that its settings can still be read
  // once the program has ended.
  if (!in.terminal) close(in.childEnd);
  if (stdinFile >= 0) close(stdinFile);
  close(out.childEnd);
  close(err.childEnd);

  // Feed standard input while reading both outputs (and the input terminal's
  // echo), so that neither side can block the other.
  signal(SIGPIPE, SIG_IGN);
  Result result;
  // The parts of standard input in order, each with what it waits for.
  std::vector<Invocation::LaterInput> parts = {{how.stdinAfter, how.stdinText}};
  parts.insert(parts.end(), how.stdinLater.begin(), how.stdinLater.end());
  std::size_t part = 0;
  std::string_view pending = how.stdinText;
  bool feeding = true;
  auto finishInput = [&] {
    feeding = false;
    if (!in.terminal) {  // closing a terminal would hang it up
      close(in.parentEnd);
      in.parentEnd = -1;
    }
  };
  // Past the end of a part: the next one that has bytes, or the end.
  auto nextPart = [&] {
    while (pending.empty() && ++part < parts.size()) pending = parts[part].text;
    if (pending.empty()) finishInput();
  };
  if (pending.empty()) nextPart();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  const bool limited = how.timeLimit.count() > 0;
  const Clock::time_point deadline = started + how.timeLimit;
  bool killed = false;
  bool outOpen = true, errOpen = true, echoOpen = in.terminal;
  // Wine's console takes a terminal out of its line mode once it starts to
  // read it; what is typed before is read in line mode, where Enter's
  // carriage return becomes a line feed, and the line never ends for it.
  auto consoleReading = [&] {
    struct termios settings {};
    return tcgetattr(in.childEnd, &settings) == 0 && (settings.c_lflag & ICANON) == 0;
  };
  bool awaitConsole = in.terminal && windowsProgram();
  while (outOpen || errOpen) {
    if (awaitConsole) awaitConsole = !consoleReading();
    bool paused = (part == 0 && Clock::now() - started < how.stdinPause) || awaitConsole;
    bool feedNow = feeding && !paused && result.out.find(parts[part].after) != std::string::npos;
    pollfd fds[4] = {{outOpen ? out.parentEnd : -1, POLLIN, 0},
                     {errOpen ? err.parentEnd : -1, POLLIN, 0},
                     {feedNow ? in.parentEnd : -1, POLLOUT, 0},
                     {echoOpen ? in.parentEnd : -1, POLLIN, 0}};
    // Woken for the time limit, and for the end of the pause.
    std::optional<Clock::time_point> wakeAt;
    if (limited && !killed) wakeAt = deadline;
    if (feeding && paused) {
      Clock::time_point resume = awaitConsole ? Clock::now() + std::chrono::milliseconds(10)
                                              : started + how.stdinPause;
      wakeAt = std::min(wakeAt.value_or(Clock::time_point::max()), resume);
    }
    int wait = -1;
    if (wakeAt) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*wakeAt - Clock::now());
      wait = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    int ready = poll(fds, 4, wait);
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
      outOpen = drain(out.parentEnd, result.out);
    }
    if (fds[1].revents != 0) errOpen = drain(err.parentEnd, result.err);
    if (fds[2].revents != 0) {
      ssize_t n = write(in.parentEnd, pending.data(), pending.size());
      if (n > 0) pending.remove_prefix(static_cast<size_t>(n));
      if (n < 0 && errno != EINTR && errno != EAGAIN) {
        finishInput();
      } else if (pending.empty()) {
        nextPart();
      }
    }
    if (fds[3].revents != 0) echoOpen = drain(in.parentEnd, result.echoed);
  }
  close(out.parentEnd);
  close(err.parentEnd);

  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peakKib = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (windowsProgram()) {
    replaceFolder(wineKeyFolder(), keyFolder);
    if (how.stdoutTerminal) result.out = withoutConsoleDrawing(result.out);
  }
  if (in.terminal) {
    // The echo of the last input may still be on its way through the terminal.
    pollfd echo = {in.parentEnd, POLLIN, 0};
    while (echoOpen && poll(&echo, 1, 50) > 0) echoOpen = drain(in.parentEnd, result.echoed);
    struct termios settings {};
    result.echoesAtEnd = tcgetattr(in.childEnd, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    close(in.childEnd);
  }
  if (in.parentEnd >= 0) close(in.parentEnd);
  return result;
}

}  // namespace ulvenark::e2e
