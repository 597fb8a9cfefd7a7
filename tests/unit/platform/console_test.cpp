// Consoles are Windows' own: the test gives itself one, a pseudo console,
// and interrupts itself there.
#if defined(_WIN32)
#define NTDDI_VERSION 0x0A000006  // pseudo consoles
#define _WIN32_WINNT 0x0A00
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"

namespace ulvenark {
namespace {

// A pseudo console that this process is attached to, kept open by a child
// that ignores Ctrl-C; standard error writes to it while the object lives.
class OwnConsole {
 public:
  OwnConsole() {
    CreatePipe(&inputRead_, &inputWrite_, nullptr, 0);
    CreatePipe(&outputRead_, &outputWrite_, nullptr, 0);
    if (FAILED(CreatePseudoConsole({80, 25}, inputRead_, outputWrite_, 0, &console_))) return;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
    InitializeProcThreadAttributeList(list, 1, 0, &size);
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console_, sizeof console_,
                              nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = list;
    std::wstring command = L"cmd.exe /k";  // waits for input that never comes
    // A process group of its own: Ctrl-C is off for it.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                        &startup.StartupInfo, &child_)) {
      return;
    }
    FreeConsole();
    // The child attaches to the console as it starts.
    for (int tries = 0; tries < 500 && !attached_; ++tries) {
      attached_ = AttachConsole(child_.dwProcessId) != 0;
      if (!attached_) Sleep(10);
    }
    if (!attached_) return;
    output_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
    savedError_ = _dup(2);
    _dup2(_open_osfhandle(reinterpret_cast<intptr_t>(output_), 0), 2);
  }

  ~OwnConsole() {
    if (savedError_ >= 0) _dup2(savedError_, 2);
    if (attached_) FreeConsole();
    if (child_.hProcess != nullptr) {
      TerminateProcess(child_.hProcess, 0);
      CloseHandle(child_.hProcess);
      CloseHandle(child_.hThread);
    }
    if (console_ != nullptr) ClosePseudoConsole(console_);
    for (HANDLE pipe : {inputRead_, inputWrite_, outputRead_, outputWrite_}) CloseHandle(pipe);
  }

  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;

  bool ready() const { return savedError_ >= 0; }
  HANDLE output() const { return output_; }

 private:
  HANDLE inputRead_ = nullptr, inputWrite_ = nullptr, outputRead_ = nullptr, outputWrite_ = nullptr;
  HPCON console_ = nullptr;
  std::string attributes_;
  PROCESS_INFORMATION child_{};
  bool attached_ = false;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  int savedError_ = -1;
};

// What the console was like when the handler after the program's ran.
struct SeenOnInterrupt {
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE seen = nullptr;  // an event, set once it has looked
  UINT codePage = 0;
  DWORD mode = 0;
} gSeen;

BOOL WINAPI lookAtConsole(DWORD) {
  gSeen.codePage = GetConsoleOutputCP();
  GetConsoleMode(gSeen.output, &gSeen.mode);
  SetEvent(gSeen.seen);
  return TRUE;  // handled: the test process goes on
}

TEST(StandardStreams, CtrlCPutsTheConsoleBackAsItWas) {
  OwnConsole console;
  ASSERT_TRUE(console.ready());
  DWORD modeBefore = 0;
  ASSERT_TRUE(GetConsoleMode(console.output(), &modeBefore));
  UINT codePageBefore = GetConsoleOutputCP();
  ASSERT_NE(codePageBefore, static_cast<UINT>(CP_UTF8));
  ASSERT_EQ(modeBefore & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);

  gSeen.output = console.output();
  gSeen.seen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Handlers run last registered first: this one after the program's.
  SetConsoleCtrlHandler(lookAtConsole, TRUE);
  {
    platform::StandardStreams streams;
    DWORD modeDuring = 0;
    GetConsoleMode(console.output(), &modeDuring);
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    EXPECT_NE(modeDuring & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);

    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    ASSERT_EQ(WaitForSingleObject(gSeen.seen, 10000), WAIT_OBJECT_0);
  }
  SetConsoleCtrlHandler(lookAtConsole, FALSE);
  CloseHandle(gSeen.seen);
  EXPECT_EQ(gSeen.codePage, codePageBefore);
  EXPECT_EQ(gSeen.mode, modeBefore);
}

}  // namespace
}  // namespace ulvenark
#endif
