/*
 * Checks the multipart form wrapped around an uploaded file, byte for byte. TempFile supplies an
 * open descriptor, readAll drains the body through a buffer of a chosen size, and form() builds
 * the expected bytes. The boundary is fixed, so the expected text is known beforehand.
 */
#include "client/upload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/file.h"
#include "test_os.h"

namespace ulvenark {
namespace {

const std::string kBoundary(60, 'b');

// A temporary file holding `contents`, open for reading; removed at the end.
class TempFile {
 public:
  explicit TempFile(std::string_view contents)
      : folder_(test::makeTempFolder("ulvenark-upload-")), path_(folder_ + "/file") {
    // The temporary stream closes at the end of this statement, so the contents are written out
    // before the file is opened for reading.
    std::ofstream(path_, std::ios::binary) << contents;
    fd_ = platform::openForReading(path_);
    EXPECT_GE(fd_, 0);
  }
  ~TempFile() {
    // Closed before the removal, because Windows can refuse to delete a file that is still open.
    platform::closeFile(fd_);
    std::filesystem::remove_all(folder_);
  }
  int fd() const { return fd_; }

 private:
  // path_ is built from folder_, so folder_ has to stay declared first.
  std::string folder_, path_;
  int fd_;
};

// Everything the body gives, read `cap` bytes at a time; stops at an error.
Expected<std::string> readAll(BodySource& body, std::size_t cap) {
  std::string out;
  std::vector<char> buf(cap);
  for (;;) {
    Expected<std::size_t> n = body.read(buf.data(), cap);
    if (!n) return n.error();
    // Zero bytes mean the end of the body, so cap must be above zero.
    if (n.value() == 0) return out;
    EXPECT_LE(n.value(), cap);
    out.append(buf.data(), n.value());
  }
}

// The name is inserted as it stands, so callers pass it already escaped.
std::string form(std::string_view quotedName, std::string_view content) {
  return "--" + kBoundary + "\r\n" +
         "Content-Disposition: form-data; name=\"file\"; filename=\"" + std::string(quotedName) +
         "\"\r\n" + "Content-Type: application/octet-stream\r\n\r\n" + std::string(content) +
         "\r\n--" + kBoundary + "--\r\n";
}

TEST(FormBody, FileBytesBetweenOpeningAndClosingWhateverTheReadSize) {
  // Bytes that look like the form's own closing line, and a NUL.
  const std::string content = "a\r\n--" + kBoundary + "--\r\n" + std::string("\0z", 2);
  // One byte at a time splits every line of the form between reads, while 65536 has room for the
  // whole form.
  for (std::size_t cap : {1, 7, 65536}) {
    TempFile file(content);
    FormBody body(file.fd(), "x.bin", kBoundary, "x.bin");
    Expected<std::string> sent = readAll(body, cap);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent.value(), form("x.bin", content)) << cap;
  }
}

// Backslashes and quotes gain a backslash; CR and LF become %0D and %0A, which keeps the header on
// one line. Tabs and percent signs pass unchanged.
TEST(FormBody, FileNameEscapes) {
  struct Case {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"plain name.bin", "plain name.bin"},
      {"a\\b", "a\\\\b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\rb\nc\r\n", "a%0Db%0Ac%0D%0A"},
      {"\\\"", "\\\\\\\""},
      {"ü\t%0A", "ü\t%0A"},
  };
  for (const Case& c : cases) {
    TempFile file("");
    FormBody body(file.fd(), "f", kBoundary, c.name);
    EXPECT_EQ(readAll(body, 4096).value(), form(c.quoted, ""));
  }
}

TEST(FormBody, ReadErrorNamesThePath) {
  const std::string path = test::makeTempFolder("ulvenark-upload-");
  // A folder can be opened here but not read, which makes the failure come from read(). The
  // message names the path given to FormBody, not the file name "tmp".
  int folder = platform::openForReading(path);
  ASSERT_GE(folder, 0);
  FormBody body(folder, path, kBoundary, "tmp");
  Expected<std::string> sent = readAll(body, 4096);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message(), "read " + path + ": " + test::folderReadError());
  platform::closeFile(folder);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace ulvenark
