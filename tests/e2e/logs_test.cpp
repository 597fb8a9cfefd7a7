#include <gtest/gtest.h>

#include <cstdio>

#include "decode_json.h"
#include "json/document.h"
#include "client/text_input.h"
#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

using LogsTest = ServiceTest;

const std::string kAnalyze = "/api/v1/logs/analyze";
const std::string kParse = "/api/v1/logs/parse";

TEST_F(LogsTest, ReadsEveryPathThenSendsThemByName) {
  TempDir dir;
  std::string file = dir.write("var/log/app.log", "GET /a\n");
  // The reply cites a log by its short name, and the output joins it with the line number as
  // app.log:1.
  service.setReply("POST", kAnalyze,
                   {.body = R"({"level":3,"verdict":"medium","score":40,"headline":"H",)"
                            R"("findings":[{"severity":"medium","title":"T","lines":[)"
                            R"({"text":"GET /a","log":"app.log","line":1}]}]})"});
  Invocation how;
  how.stdinText = "from <stdin>\n";
  Result r = ulvenark({"logs", "-", file}, how);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "MEDIUM  40 of 100\n"
            "H\n"
            "\nFindings\n"
            "  medium    T\n"
            "            app.log:1 GET /a\n");
  EXPECT_EQ(r.err, "");
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, kAnalyze);
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  // The body is compared as text, so it fixes the order of the arguments, the cut of the path to
  // its last part, the name "stdin" for "-", and the escaping of angle brackets.
  EXPECT_EQ(requests[0].body,
            R"({"logs":[{"name":"stdin","text":"from \u003cstdin\u003e\n"},)"
            R"({"name":"app.log","text":"GET /a\n"}]})");
}

TEST_F(LogsTest, UnreadablePathEndsTheRunBeforeAnythingIsSent) {
  TempDir dir;
  std::string file = dir.write("app.log", "GET /a\n");
  // In the first row a readable file comes before the missing one, so sending files one by one
  // would leave a request behind. A folder can be opened but not read, which is why its message
  // starts with "read" and not "open".
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"logs", file, dir.path() + "/gone.log"},
       "open " + dir.path() + "/gone.log: No such file or directory\n"},
      {{"logs", dir.path(), file}, "read " + dir.path() + ": " + folderReadError() + "\n"},
      {{"parse", dir.path()}, "read " + dir.path() + ": " + folderReadError() + "\n"},
  };
  for (const Case& c : cases) {
    Result r = ulvenark(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(LogsTest, ProgressLineWhileTheServiceWorks) {
  SKIP_FOR_WINDOWS("Wine's console redraws a line, without its carriage return");
  TempDir dir;
  std::string file = dir.write("app.log", "GET /a\n");
  Invocation terminal;
  terminal.stderrTerminal = true;
  // The carriage return goes back to the start of the line and ESC [K erases to its end. The same
  // pair comes again at the end, so no progress text remains on the screen. The reply arrives
  // within the first second, hence "0 s".
  EXPECT_EQ(ulvenark({"logs", file}, terminal).err, "\r\x1b[KReading the logs, 0 s\r\x1b[K");
  EXPECT_EQ(ulvenark({"parse", file}, terminal).err, "\r\x1b[KReading the log, 0 s\r\x1b[K");
}

// Numbered lines of 20 characters, cut to the size.
std::string numberedLines(std::size_t bytes) {
  // The 20 spare bytes let the last line be written whole, with its terminating NUL. For 50 bytes,
  // lines start at 0, 20 and 40; the last NUL lands at index 60 of 70, and the resize then cuts
  // the text to 50.
  std::string text(bytes + 20, '\0');
  for (std::size_t at = 0, i = 0; at < bytes; at += 20, ++i) {
    // Nineteen digits and a line feed make 20 characters; the size 21 adds the NUL, which the next
    // line overwrites.
    std::snprintf(text.data() + at, 21, "%019zu\n", i);
  }
  text.resize(bytes);
  return text;
}

// A cut in mid-line leaves a partial first line, which this drops. Text without a line feed comes
// back whole, since npos + 1 wraps to 0.
std::string afterFirstLineFeed(const std::string& text) { return text.substr(text.find('\n') + 1); }

TEST_F(LogsTest, LongStandardInputKeepsItsLastLines) {
  const std::string ascii = numberedLines(20'000'000);
  // This becomes 13,000,003 bytes below: two per character, the two of the mark and one stray
  // byte.
  const std::string units = numberedLines(6'500'000);
  // Little-endian behind its mark, and an odd size: the tail starts inside a unit.
  std::string utf16(2 + 2 * units.size() + 1, '\0');
  utf16.replace(0, 2, "\xFF\xFE");
  // Only the low byte is set; the high one is still zero from the fill, which is right for ASCII
  // digits.
  for (std::size_t i = 0; i < units.size(); ++i) utf16[2 + 2 * i] = units[i];
  utf16.back() = '\x7F';
  struct Case {
    std::string input;
    std::string text;
  } cases[] = {
      {ascii, afterFirstLineFeed(ascii.substr(ascii.size() - kInputLimit))},
      {utf16, afterFirstLineFeed(units.substr(units.size() - (kInputLimit / 2 - 1)))},
  };
  service.setReply("POST", kAnalyze, {.body = R"({"verdict":"clean"})"});
  for (const Case& c : cases) {
    service.clearRequests();
    Invocation how;
    how.stdinText = c.input;
    Result r = ulvenark({"logs", "-"}, how);
    EXPECT_EQ(r.status, 0);
    // The warning names the input as it was given, "-", while the request below calls it "stdin".
    EXPECT_EQ(r.err, "- is larger than 3 MB, so only its last 3 MB are read.\n");
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    std::optional<Value> body = decodeJson(requests[0].body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["logs"].front()["name"].text(), "stdin");
    EXPECT_TRUE((*body)["logs"].front()["text"].text() == c.text);  // 3 MB: no listing on failure
  }
}

TEST_F(LogsTest, AnalysisByTheStandIn) {
  TempDir dir;
  std::string file = dir.write(
      "access.log",
      "192.0.2.1 - - [10/Oct/2024:13:55:36 +0000] \"GET / HTTP/1.1\" 200 512\n"
      "192.0.2.9 - - [10/Oct/2024:13:55:40 +0000] \"GET /item?id=1 UNION SELECT pw HTTP/1.1\" "
      "200 9\n");
  // No reply is set, so the finding comes from the log itself: its second line holds the
  // injection, and lines are counted from 1.
  Result r = ulvenark({"logs", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "CRITICAL  92 of 100\n"
            "SQL injection attempts in the logs\n"
            "Looked at 2 lines in 1 logs; 1 of them show attacks.\n"
            "\nFindings\n"
            "  critical  SQL injection attempt\n"
            "            access.log:2 192.0.2.9 - - [10/Oct/2024:13:55:40 +0000] "
            "\"GET /item?id=1 UNION SELECT pw HTTP/1.1\" 200 9\n"
            "\nWhat to do\n"
            "  1. Check that every database query of the targeted pages uses bound parameters.\n");
}

TEST_F(LogsTest, ParseSendsTheFirstPathOnlyAndShowsFields) {
  TempDir dir;
  const std::string log =
      "203.0.113.5 - alice [10/Oct/2024:13:55:36 +0000] \"GET /a,b HTTP/1.1\" 200 512 \"-\" "
      "\"Mozilla/5.0\"\n"
      "203.0.113.6 - - [10/Oct/2024:13:56:01 +0000] \"POST /login HTTP/1.1\" 302 - "
      "\"https://ref.example/\" \"=cmd\"\n";
  std::string file = dir.write("access.log", log);
  // The second path does not exist; opening it would end the run with status 2.
  Result plain = ulvenark({"parse", file, dir.path() + "/never-read.log"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  // Fields logged as "-" are left out. The last one reads user_agent==cmd because the value itself
  // starts with an equals sign.
  EXPECT_EQ(plain.out,
            "combined access log, 2 lines\n"
            "1  ip=203.0.113.5  user=alice  time=10/Oct/2024:13:55:36 +0000  method=GET  "
            "path=/a,b  protocol=HTTP/1.1  status=200  bytes=512  user_agent=Mozilla/5.0\n"
            "2  ip=203.0.113.6  time=10/Oct/2024:13:56:01 +0000  method=POST  path=/login  "
            "protocol=HTTP/1.1  status=302  referer=https://ref.example/  user_agent==cmd\n");
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kParse);
  std::optional<Value> body = decodeJson(requests[0].body);
  ASSERT_TRUE(body);
  // A single member means that only the log text is sent, without the file's name.
  EXPECT_EQ(std::distance(body->members().begin(), body->members().end()), 1);
  EXPECT_EQ((*body)["log"].text(), log);

  Result csv = ulvenark({"parse", "--csv", file});
  EXPECT_EQ(csv.status, 0);
  // In CSV an absent field keeps its place as an empty cell, and the comma in the path forces
  // quotes. The value =cmd gets a leading apostrophe, so that a spreadsheet takes it as text and
  // not as a formula.
  EXPECT_EQ(csv.out,
            "line,ip,user,time,method,path,protocol,status,bytes,referer,user_agent\n"
            "1,203.0.113.5,alice,10/Oct/2024:13:55:36 +0000,GET,\"/a,b\",HTTP/1.1,200,512,,"
            "Mozilla/5.0\n"
            "2,203.0.113.6,,10/Oct/2024:13:56:01 +0000,POST,/login,HTTP/1.1,302,,"
            "https://ref.example/,'=cmd\n");
}

}  // namespace
}  // namespace ulvenark::e2e
