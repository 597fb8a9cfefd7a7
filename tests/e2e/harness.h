#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Runs the built program as a user would: in a clean environment of its own,
// with given standard input, capturing standard output, standard error and the
// exit status; a pseudo-terminal stands in for a stream when asked.
namespace ulvenark::e2e {

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file below the folder and gives its full path.
  std::string write(const std::string& name, const std::string& contents) const;

 private:
  std::string path_;
};

struct Invocation {
  std::vector<std::string> args;
  // A program that runs the one under test (a tracer, say): its command line
  // goes before the program's.
  std::vector<std::string> runUnder;
  // Added to (or, with an empty value, set empty in) the clean environment,
  // which holds only PATH, HOME and XDG_CONFIG_HOME (both inside `home`).
  std::map<std::string, std::string> env;
  std::vector<std::string> unset;  // names removed from the clean environment
  std::string stdinText;           // standard input; closed after it (not on a terminal)
  // Holds back stdinText until standard output shows this text (a prompt).
  std::string stdinAfter;
  // And until this long after the start.
  std::chrono::milliseconds stdinPause{0};
  // More standard input after stdinText, each part held back until standard
  // output shows its `after` text.
  struct LaterInput {
    std::string after;
    std::string text;
  };
  std::vector<LaterInput> stdinLater;
  // Standard input a non-blocking pipe (as some parents leave it).
  bool stdinNonBlocking = false;
  // A pseudo-terminal for standard input, in its usual line mode with echo on,
  // and the program's controlling terminal, so "\x03" interrupts it. It stays
  // open: a program that reads to the end needs "\x04" in stdinText. Under
  // Wine it is the console's input, fed once the console reads it; Enter is
  // "\r" there.
  bool stdinTerminal = false;
  // A pseudo-terminal for standard output. Under Wine it is a console, which
  // hides the cursor while it draws and ends lines with CR LF: those are
  // taken out of `out` again, so that what the program wrote is compared.
  bool stdoutTerminal = false;
  bool stderrTerminal = false;     // and for standard error
  // The width in columns of those two pseudo-terminals; 0 leaves it unknown.
  unsigned short terminalColumns = 0;
  std::string home;                // HOME to use; a fresh temporary folder when empty
  // A file opened as standard input in place of stdinText.
  std::string stdinFile;
  // Standard output a non-blocking pipe (as some parents leave it), and how
  // long the reader pauses before each read of it, so that the pipe fills.
  bool stdoutNonBlocking = false;
  std::chrono::milliseconds readPause{0};
  // The most address space the program may take (RLIMIT_AS), when not 0. It
  // then leaves no core file either.
  std::size_t memoryLimit = 0;
  // The program is killed (status 128 + 9) when it has not ended by then,
  // so that a test of something that must not wait fails instead of hanging.
  std::chrono::milliseconds timeLimit{0};
};

struct Result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  // With stdinTerminal: what that terminal showed of the typed input (its
  // echo), and whether it echoes again once the program has ended.
  std::string echoed;
  bool echoesAtEnd = false;
  // The program's peak resident memory; it counts the test process's own
  // too, as the started copy held it before it became the program.
  long peakKib = 0;
};

Result run(const Invocation& how);

// True when the program under test is the Windows build, run under Wine:
// ULVENARK_E2E_PROGRAM names a program ending in ".exe". Otherwise the
// native build's program runs.
bool windowsProgram();
// True when the program under test is another cross build, run under the
// emulator that ULVENARK_E2E_EMULATOR names (qemu's user-mode emulation).
bool emulatedProgram();

// What differs with the program under test: the system named in its
// User-Agent, the key file as it names it for a run whose HOME is `home`, and
// its text for a folder read as a file.
std::string programSystem();
std::string programKeyFile(const std::string& home);
std::string folderReadError();

}  // namespace ulvenark::e2e

// Skips the rest of a test that does not apply to the Windows build under
// Wine, saying why: Wine's console redraws what a program writes, so bytes on
// a terminal cannot be compared; Windows has no Unix permission bits; Wine
// always sets AppData; its system texts differ.
#define SKIP_FOR_WINDOWS(why)                                   \
  do {                                                          \
    if (::ulvenark::e2e::windowsProgram()) GTEST_SKIP() << why; \
  } while (false)

// Skips the rest of a test that the emulator of a cross build cannot show,
// saying why (qemu reserves address space of its own, so a limit on it
// measures the emulator).
#define SKIP_WHEN_EMULATED(why)                                  \
  do {                                                           \
    if (::ulvenark::e2e::emulatedProgram()) GTEST_SKIP() << why; \
  } while (false)
