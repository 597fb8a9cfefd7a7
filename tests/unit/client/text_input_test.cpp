#include "client/text_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_os.h"
#include "util/fatal.h"

namespace ulvenark {
namespace {

using namespace std::string_literals;

constexpr std::size_t L = kInputLimit;
const std::string kNotice = " is larger than 3 MB, so only its last 3 MB are read.\n";

TEST(Decode, Utf16ByMarkAndUtf8WithOneQuestionMarkPerBadRun) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"\xFF\xFE" "A\0B\0"s, "AB"},
      {"\xFE\xFF\0A\0"s, "A"},  // the last odd byte is dropped
      {"\xFF\xFE", ""},
      {"\xFF\xFE\x3D\xD8\x00\xDE"s, "\U0001F600"},
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, "\U0001F600"},
      {"\xFF\xFE\x00\xDC"s, "\uFFFD"},             // lone low surrogate
      {"\xFF\xFE\x3D\xD8" "A\0"s, "\uFFFD" "A"},   // high surrogate without its partner
      {"\xFF\xFE\x3D\xD8", "\uFFFD"},              // high surrogate at the end
      {"\xFF\xFE\0\0\x0A\x01"s, "\0\u010A"s},      // NUL unit kept
      {"\xFF", "?"},
      {"a\xFF\xFE" "b", "a?b"},
      {"\xEF\xBB\xBFhi", "\xEF\xBB\xBFhi"},
      {"a\0b"s, "a\0b"s},
      {"\xC0\xAF|\xE0\x80\xAF", "?|?"},  // overlong forms
      {"x\xED\xA0\x80y", "x?y"},         // encoded surrogate
      {"\xF4\x90\x80\x80", "?"},         // above U+10FFFF
      {"ok\xE2\x82", "ok?"},             // cut sequence
      {"\x80\x80\xC3\xA9\x80", "?\u00E9?"},
      {"\xE2\x82\xE2\x82\xAC", "?\u20AC"},  // a cut sequence before a whole one
      {"\uFFFD\U0010FFFF", "\uFFFD\U0010FFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.text) << testing::PrintToString(c.bytes);
  }
}

class ReadText : public testing::Test {
 protected:
  ReadText() : dir_(test::makeTempFolder("ulvenark-text-")) {}
  ~ReadText() override { std::filesystem::remove_all(dir_); }

  std::string file(const std::string& contents) {
    std::string path = dir_ + "/log" + std::to_string(files_++);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  // The text read; its notice, if any, is kept with the earlier ones.
  std::string read(const std::string& path) {
    InputText input = readText(path);
    notices_ += input.notice;
    return std::move(input.text);
  }
  const std::string& notices() const { return notices_; }

  std::string dir_;

 private:
  int files_ = 0;
  std::string notices_;
};

TEST_F(ReadText, KeepsTheTailFromItsFirstWholeLine) {
  struct Case {
    std::string contents;
    std::string text;
    bool notice;
  } cases[] = {
      {"", "", false},
      {"top\n" + std::string(L - 4, 'x'), "top\n" + std::string(L - 4, 'x'), false},
      {"H" + "partial\nwhole\n"s + std::string(L - 14, 'y'), "whole\n" + std::string(L - 14, 'y'),
       true},
      // The line feed before the tail does not count: the whole tail is kept.
      {"\n" + std::string(L, 'z'), std::string(L, 'z'), true},
  };
  for (const Case& c : cases) {
    std::string path = file(c.contents);
    std::string before = notices();
    EXPECT_EQ(read(path), c.text);
    EXPECT_EQ(notices().substr(before.size()), c.notice ? path + kNotice : "");
  }
}

// The bytes of UTF-16 text in either byte order.
std::string utf16(std::u16string_view units, bool bigEndian) {
  std::string bytes;
  for (char16_t u : units) {
    char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST_F(ReadText, Utf16TailByItsOwnMarkElseByTheMarkOfTheFile) {
  const std::u16string filler(100, u'a');
  const std::u16string b(L / 2 - 3, u'b');
  const std::string expected = "\u03A9" + std::string(b.size(), 'b');
  const std::u16string A(L / 2 - 2, u'A');
  struct Case {
    std::string contents;
    std::string text;
  } cases[] = {
      // A tail that starts with a mark is UTF-16 in that mark's order, the
      // mark not part of the text, whatever the file starts with.
      {std::string(10, 'a') + "z\n\xFF\xFE" + utf16(A, false), std::string(A.size(), 'A')},
      {std::string(10, 'a') + "z\n\xFE\xFF" + utf16(u"\u03A9" + b, true), expected},
      {"\xFE\xFF" + utf16(filler + u"a\n\uFEFF\u03A9" + b, true), expected},
      // Otherwise the mark at the file's start says. U+010A holds the byte 0A
      // but is no line feed.
      {"\xFF\xFE" + utf16(filler + u"\u010A\n\u03A9" + b, false), expected},
      // An odd size puts the tail's start inside a unit; the last odd byte is dropped.
      {"\xFE\xFF" + utf16(filler + u"a\n\u03A9" + b, true) + "\x7F", expected},
      // Without a line feed the whole tail, from its first whole unit.
      {"\xFF\xFE" + utf16(filler + u"\u03A9\u03A9\u03A9" + b, false), "\u03A9\u03A9" + expected},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.contents.size(), L);
    EXPECT_EQ(read(file(c.contents)), c.text);
  }
}

TEST_F(ReadText, LargeFileIsReadFromItsTail) {
  const std::string path = dir_ + "/big.log";
  const std::uintmax_t size = std::uintmax_t{1} << 30;
  // Sparse apart from a line at the start and a few at the end.
  const std::string end = "cut\nnewest line\n";
  std::ofstream(path, std::ios::binary) << "oldest\n";
  std::filesystem::resize_file(path, size - end.size());
  std::ofstream(path, std::ios::binary | std::ios::app) << end;
  ASSERT_EQ(std::filesystem::file_size(path), size);
  EXPECT_EQ(read(path), "newest line\n");
  EXPECT_EQ(notices(), path + kNotice);
}

TEST_F(ReadText, InputThatCannotBeReadDiesWithTheSystemsText) {
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {dir_, "read " + dir_ + ": " + test::folderReadError()},
      {dir_ + "/missing.log", "open " + dir_ + "/missing.log: No such file or directory"},
      {dir_ + "/a\nb", "open " + dir_ + "/a b: No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      read(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
}

}  // namespace
}  // namespace ulvenark
