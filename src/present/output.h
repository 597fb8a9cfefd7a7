#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ulvenark {

// Where text goes. Each write() is one unbuffered write of whole lines, and a
// failing write is ignored.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual void write(std::string_view text) = 0;
};

// Writes straight to a file descriptor, retrying short writes.
class FdWriter final : public Writer {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  void write(std::string_view text) override;

 private:
  int fd_;
};

// Collects everything written: the stand-in for a stream in tests.
class StringWriter final : public Writer {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Collects small writes into blocks of up to 4 KiB for its target: a table of
// many short rows goes out in few writes. A write of 4 KiB or more goes
// straight through after what was collected. The rest goes out at flush(),
// which the user calls when done: a target may fail (out of memory), and a
// destructor must not.
class BufferedWriter final : public Writer {
 public:
  explicit BufferedWriter(Writer& target) : target_(target) {}
  ~BufferedWriter() override = default;  // writes nothing: see flush()

  void write(std::string_view text) override;
  void flush();

 private:
  static constexpr std::size_t kSize = 4096;
  Writer& target_;
  std::string buffer_;
};

// How results are to be shown, fixed for the whole run.
struct OutputModes {
  bool quiet = false;  // --quiet: only the verdict lines
  bool json = false;   // --json: the answers as JSON instead of the views
};

// The program's streams and how to write on them, passed to every command and
// view. Colour, quiet and JSON mode are fixed for the whole run when it is
// made.
class Output {
 public:
  struct Streams {
    Writer& stdOut;
    Writer& stdErr;
    bool stdoutIsTerminal = false;
    bool stderrIsTerminal = false;
    // The width of standard error's terminal in columns, read anew at each
    // call; 0 when unknown. Null: always unknown.
    int (*stderrColumns)() = nullptr;
  };
  Output(Streams streams, bool colorOn, OutputModes modes = {})
      : s_(streams), colorOn_(colorOn), modes_(modes) {}

  Writer& out() { return s_.stdOut; }
  Writer& err() { return s_.stdErr; }
  bool stdoutIsTerminal() const { return s_.stdoutIsTerminal; }
  bool stderrIsTerminal() const { return s_.stderrIsTerminal; }
  int stderrColumns() const { return s_.stderrColumns ? s_.stderrColumns() : 0; }

  bool colorOn() const { return colorOn_; }
  bool quiet() const { return modes_.quiet; }
  bool json() const { return modes_.json; }

 private:
  Streams s_;
  bool colorOn_;
  OutputModes modes_;
};

}  // namespace ulvenark
