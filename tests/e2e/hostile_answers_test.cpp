// Answers built to attack the terminal or the program: members of the wrong
// type, escape sequences, bidi overrides, invalid UTF-8 and huge values, shown
// by every view. Nothing may crash, nothing but text and line feeds may reach
// the terminal, and the exit status stays the one each view gives.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>

#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

const std::string kKey = "ulv_" + std::string(64, 'k');

// A JSON value that the answers below put in every place a view reads.
struct Poison {
  const char* name;
  std::string json;
  int arrayLength;  // of every array in the answer
  bool huge;        // about size, not type: not also put in place of every member
};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string array(const std::string& element, int length) {
  std::string out = "[";
  for (int i = 0; i < length; ++i) out += (i == 0 ? "" : ",") + element;
  return out + "]";
}

const std::string kEscapes =
    R"("\u001b[31mred\u001b[0m \u001b]8;;https://x.example\u0007link\u001b]8;;\u0007)"
    R"( \u009b2J \b\r\u007f\u0000 C1 raw:)" "\xc2\x9b" R"(")";

const Poison kPoisons[] = {
    {"escape sequences", kEscapes, 2, false},
    {"bidi overrides",
     R"("\u202egnp.exe \u2066x\u2069 \u200f\ufeff raw:)" "\xe2\x80\xae" R"(")", 2, false},
    {"invalid UTF-8",
     "\"\xff\xfe \xc0\xaf \xed\xa0\x80 \xe2\x80 \xf4\x90\x80\x80 \\ud800 \\udc00x\"", 2, false},
    {"1 MB string", "\"" + repeated(R"(x\u001b[1m\u202e)", 125'000) + "\"", 1, true},
    {"10,000-element arrays", kEscapes, 10'000, true},
    {"object", R"({"k\u001b":"\u202e","n":[1,{"z":"\u009b"}]})", 2, false},
    {"array", R"(["\u001b[2J",{"a":"\u202e"},[null,true,-0.0]])", 2, false},
    {"number", "-12.50e+3", 2, false},
    {"false", "false", 2, false},
};

// One view: the request that leads to it, the answer with the poison at every
// place the view reads, and the view's exit status for such an answer.
struct View {
  const char* name;  // of the test
  std::vector<std::string> args;  // "LOG" stands for the path of a small log file
  std::string route;  // "METHOD /path"
  int httpStatus;
  // The members read at the top level; the poison in place of each of them is
  // the answer whose every member has the wrong type.
  std::vector<std::string> members;
  std::function<std::string(const std::string& v, int n)> answer;
  int status;
};

void PrintTo(const View& view, std::ostream* os) { *os << view.name; }

std::string sourcesOf(const std::string& v, int n) {
  return array(R"({"source":)" + v + R"(,"listed":true,"detail":)" + v + R"(},{"source":)" + v +
                   R"(,"answered":false})",
               n);
}

const View kViews[] = {
      {"lookup", {"lookup", "x"}, "GET /api/v1/lookup", 200,
       {"verdict", "indicator", "owner", "sources"},
       [](const std::string& v, int n) {
         return R"({"verdict":)" + v + R"(,"indicator":)" + v + R"(,"owner":)" + v +
                R"(,"sources":)" + sourcesOf(v, n) + "}";
       },
       0},
      {"url", {"url", "x"}, "POST /api/v1/url", 200,
       {"status", "id", "verdict", "url", "safety_score", "summary", "threat_sources", "final_url",
        "domain", "report"},
       [](const std::string& v, int n) {
         return R"({"status":)" + v + R"(,"id":)" + v + R"(,"verdict":)" + v + R"(,"url":)" + v +
                R"(,"safety_score":)" + v + R"(,"summary":)" + v + R"(,"threat_sources":)" +
                sourcesOf(v, n) + R"(,"final_url":)" + v + R"(,"domain":{"age_days":)" + v +
                R"(},"report":)" + v + "}";
       },
       1},
      {"file", {"file", "LOG"}, "POST /api/v1/file", 200,
       {"verdict", "threat_score", "summary", "file_type", "family", "hashes", "rules", "report"},
       [](const std::string& v, int n) {
         return R"({"verdict":)" + v + R"(,"threat_score":)" + v + R"(,"summary":)" + v +
                R"(,"file_type":)" + v + R"(,"family":)" + v + R"(,"hashes":{"sha256":)" + v +
                R"(},"rules":)" + array(R"({"rule":)" + v + R"(,"severity":)" + v + "}", n) +
                R"(,"report":)" + v + "}";
       },
       0},
      {"email", {"email", "x"}, "GET /api/v1/email", 200, {"disposable", "domain"},
       [](const std::string& v, int) {
         return R"({"disposable":)" + v + R"(,"domain":)" + v + "}";
       },
       0},
      {"email_refused", {"email", "x"}, "GET /api/v1/email", 400,
       {"error", "keys", "code"},
       [](const std::string& v, int n) {
         return R"({"error":)" + v + R"(,"keys":)" + array(v, n) + R"(,"code":)" + v + "}";
       },
       2},
      {"logs", {"logs", "LOG"}, "POST /api/v1/logs/analyze", 200,
       {"level", "verdict", "score", "headline", "summary", "findings", "next_steps"},
       [](const std::string& v, int n) {
         std::string line = R"({"text":)" + v + R"(,"log":)" + v + R"(,"line":)" + v + "}";
         return R"({"level":)" + v + R"(,"verdict":)" + v + R"(,"score":)" + v +
                R"(,"headline":)" + v + R"(,"summary":)" + v + R"(,"findings":)" +
                array(R"({"severity":)" + v + R"(,"title":)" + v + R"(,"lines":[)" + line +
                          R"(]},{"probably_harmless":)" + v + R"(,"title":)" + v + "}",
                      n) +
                R"(,"next_steps":)" + array(R"({"action":)" + v + "}", n) + "}";
       },
       0},
      {"parse", {"parse", "LOG"}, "POST /api/v1/logs/parse", 200,
       {"format", "lines", "columns", "records"},
       [](const std::string& v, int n) {
         return R"({"format":)" + v + R"(,"lines":)" + v + R"(,"columns":["c",)" + v +
                R"(],"records":)" + array(R"({"line":)" + v + R"(,"fields":{"c":)" + v + "}}", n) +
                "}";
       },
       0},
      {"parse_csv", {"parse", "--csv", "LOG"}, "POST /api/v1/logs/parse", 200,
       {"columns", "records"},
       [](const std::string& v, int n) {
         return R"({"columns":["c",)" + v + R"(],"records":)" +
                array(R"({"line":)" + v + R"(,"fields":{"c":)" + v + "}}", n) + "}";
       },
       0},
      {"threat_level", {"threat-level"}, "GET /api/v1/threat-level", 200,
       {"level", "name", "pressure", "most_attacked"},
       [](const std::string& v, int n) {
         return R"({"level":)" + v + R"(,"name":)" + v + R"(,"pressure":)" + v +
                R"(,"most_attacked":)" +
                array(R"({"name":)" + v + R"(,"hits":)" + v + "}", n) + "}";
       },
       0},
      {"vorta", {"vorta"}, "GET /api/v1/vorta", 200, {"scopes"},
       [](const std::string& v, int) {
         std::string scope = R"({"level":)" + v + R"(,"name":)" + v + R"(,"score":)" + v + "}";
         return R"({"scopes":{"spain":)" + scope + R"(,"eu":)" + scope + R"(,"world":)" + scope +
                "}}";
       },
       0},
      {"vorta_refused", {"vorta"}, "GET /api/v1/vorta", 429,
       {"error", "keys", "code"},
       [](const std::string& v, int n) {
         return R"({"error":)" + v + R"(,"keys":)" + array(v, n) + R"(,"code":)" + v + "}";
       },
       2},
      {"account", {"account"}, "GET /api/v1/account", 200,
       {"plan", "remaining", "daily_limit", "credits"},
       [](const std::string& v, int) {
         return R"({"plan":)" + v + R"(,"remaining":)" + v + R"(,"daily_limit":)" + v +
                R"(,"credits":)" + v + "}";
       },
       0},
      {"login", {"login", kKey}, "GET /api/v1/account", 200, {"plan", "remaining"},
       [](const std::string& v, int) { return R"({"plan":)" + v + R"(,"remaining":)" + v + "}"; },
       0},
};

// Where `text` holds something no answer may put on a terminal: a byte that is
// not UTF-8, a control character other than the line feed, or a format
// character such as U+202E; empty when there is none.
std::string unsafePart(const std::string& text) {
  auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    utf8proc_int32_t cp = 0;
    auto left = static_cast<utf8proc_ssize_t>(text.size() - at);
    utf8proc_ssize_t size = utf8proc_iterate(bytes + at, left, &cp);
    if (size <= 0) return "a byte that is not UTF-8 at " + std::to_string(at);
    utf8proc_category_t category = utf8proc_category(cp);
    if (cp != '\n' && (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF)) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      return name + std::string(" at ") + std::to_string(at);
    }
    at += static_cast<std::size_t>(size);
  }
  return "";
}

class HostileAnswersTest : public ServiceTest, public ::testing::WithParamInterface<View> {};

TEST_P(HostileAnswersTest, ShowsOnlySafeTextAndKeepsItsStatus) {
  const View& view = GetParam();
  TempDir dir;
  std::vector<std::string> args = view.args;
  std::ranges::replace(args, std::string("LOG"), dir.write("app.log", "GET / 200\n"));
  std::size_t space = view.route.find(' ');
  for (const Poison& poison : kPoisons) {
    std::vector<std::string> answers = {view.answer(poison.json, poison.arrayLength)};
    if (!poison.huge) {
      std::string flat;
      for (const std::string& member : view.members) {
        flat += (flat.empty() ? "{\"" : ",\"") + member + "\":" + poison.json;
      }
      answers.push_back(flat + "}");
    }
    for (const std::string& answer : answers) {
      bool flat = answer != answers[0];
      SCOPED_TRACE(std::string(poison.name) + (flat ? ", in place of every member" : ""));
      service.setReply(view.route.substr(0, space), view.route.substr(space + 1),
                       {.status = view.httpStatus, .body = answer});
      Result r = ulvenark(args);
      EXPECT_EQ(r.status, view.status) << r.err.substr(0, 200);
      EXPECT_EQ(r.err.empty(), view.status != 2);  // only a refusal is told on standard error
      EXPECT_EQ(unsafePart(r.out), "");
      EXPECT_EQ(unsafePart(r.err), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryView, HostileAnswersTest, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<View>& info) {
                           return std::string(info.param.name);
                         });

using AnswerTextTest = ServiceTest;

// Text cut in the middle of a UTF-16 pair must not make the whole answer
// unreadable: each lone half shows as one replacement character.
TEST_F(AnswerTextTest, UnpairedSurrogateEscapesShowAsReplacementCharacters) {
  const std::string domain = R"(a\ud800b\udc00c\ud83d\ude00\\ud800\ud800\ud800\udc00)";
  service.setReply("GET", "/api/v1/email", {.body = R"({"domain":")" + domain + R"("})"});
  Result r = ulvenark({"email", "x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "NOT DISPOSABLE  a\ufffdb\ufffdc\U0001F600\\ud800\ufffd\U00010000\n");
  EXPECT_EQ(r.err, "");
}

using LargeAnswerTest = ServiceTest;

using namespace std::chrono_literals;

std::string emailAnswer(std::size_t domainSize) {
  return R"({"domain":")" + std::string(domainSize, 'd') + R"("})";
}

// Standard output left non-blocking by the parent, and a reader slower than
// the program: every byte still arrives, the last line feed included, and
// in the bridge each answer stays one whole line.
TEST_F(LargeAnswerTest, ReachASlowReaderOnANonBlockingPipe) {
  SKIP_FOR_WINDOWS("a Windows program is given no non-blocking pipes");
  const std::string email = emailAnswer(6'000'000);
  const std::string mcp =
      R"({"id":1,"jsonrpc":"2.0","result":{"t":")" + std::string(3'000'000, 't') + R"("}})";
  service.setReply("GET", "/api/v1/email", {.body = email});
  service.setReply("POST", "/mcp", {.body = mcp});
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdinText;
    std::string out;
  } cases[] = {
      {"JSON of one answer", {"--json", "email", "a.example"}, "", email + "\n"},
      {"two bridge answers",
       {"mcp"},
       R"({"jsonrpc":"2.0","id":1,"method":"tools/call"})" "\n"
       R"({"jsonrpc":"2.0","id":2,"method":"tools/call"})" "\n",
       mcp + "\n" + mcp + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Invocation how;
    how.stdinText = c.stdinText;
    how.stdoutNonBlocking = true;
    how.readPause = 2ms;
    Result r = ulvenark(c.args, how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), c.out.size());
    EXPECT_TRUE(r.out == c.out);  // not printed: megabytes
    EXPECT_EQ(r.err, "");
  }
}

// Memory that runs out while a huge answer is handled ends the run like any
// fatal error: one line and status 2, not an abort, whose core file would
// hold the key.
TEST_F(LargeAnswerTest, MemoryRunningOutEndsWithOneLine) {
  SKIP_FOR_WINDOWS("Wine itself needs more address space than the limit leaves");
  SKIP_WHEN_EMULATED("qemu itself needs more address space than the limit leaves");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves";
#endif
  service.setReply("GET", "/api/v1/email", {.body = emailAnswer(60'000'000)});
  // The answer alone needs more than either limit leaves (an answer is held
  // at about its own size, so a larger limit lets it through).
  for (std::size_t megabytes : {30, 50}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MiB");
    Invocation how;
    how.env["ULVENARK_API_KEY"] = kKey;
    how.memoryLimit = megabytes << 20;
    Result r = ulvenark({"--json", "email", "a.example"}, how);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "out of memory\n");
  }
}

}  // namespace
}  // namespace ulvenark::e2e
