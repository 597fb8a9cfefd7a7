/*
 * Exercises the two forms in which showParse writes records: a CSV table and a plain view of
 * name=value pairs. csvCell is first tested alone and then serves as the reference for long cells
 * in the table. Most answers are built from helpers; those that depend on how a key is spelled are
 * decoded from JSON text, since escapes and invalid bytes matter there. The last test swaps the
 * usual writer for one that records the size of each write.
 */
#include "checks/parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "json_values.h"
#include "present/display.h"

namespace ulvenark {
namespace {

Value s(std::string text) { return Value::string(std::move(text)); }
Value n(std::string text) { return number(std::move(text)); }

// A spreadsheet may run a cell that starts with one of these characters as a formula, and the
// apostrophe makes it text. It is added before quoting, so -a,b becomes "'-a,b" with the
// apostrophe inside the quotes. Just the first character counts: " =x" stays as it is.
TEST(CsvCell, ApostropheBeforeFormulaCharactersAndQuotingAfterIt) {
  struct Case {
    std::string text;
    std::string cell;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"-5", "'-5"},
      {"=SUM(A1)", "'=SUM(A1)"},
      {"+1", "'+1"},
      {"@x", "'@x"},
      {" =x", " =x"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"-a,b", "\"'-a,b\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "a\rb"},
  };
  for (const Case& c : cases) EXPECT_EQ(csvCell(c.text), c.cell) << c.text;
}

// Both parts are passed as values of any kind, so a record can have text for its line number or
// for its fields.
Value record(Value line, Value fields) {
  return Value::object({{"line", std::move(line)}, {"fields", std::move(fields)}});
}

// Columns "ip", the number 7, "agent\tname"; records covering the odd cases.
const Value kAnswer = Value::object({
    {"format", s("combined\x1b")},
    {"lines", n("4")},
    {"columns", Value::array({s("ip"), n("7"), s("agent\tname")})},
    {"records",
     Value::array({
         record(n("1"), Value::object({{"ip", s("-5")},
                                       {"7", s("seven")},
                                       {"agent\tname", s("a\tb, \"c\"")}})),
         record(n("2"), Value::object({{"ip", Value()}, {"7", s("")}})),
         s("not an object"),
         record(s("=1+1"), s("fields of the wrong kind")),
         record(s("3,4"), Value::object({{"ip", s("=cmd")}})),
     })},
});

std::string render(const Value& answer, bool csv, bool colour = false) {
  StringWriter out, err;
  // Quiet has no effect on either form.
  Output io({.stdOut = out, .stdErr = err}, colour, {.quiet = true});
  showParse(io, answer, csv);
  return out.text();
}

// Each record makes a row, even the one that is not an object, and missing fields become empty
// cells. The column given as the number 7 finds the field "7" by its text. The tab in
// "agent\tname" becomes a space in the header but still counts when the field is looked up. The
// line number is a cell like the others and gets its apostrophe too.
TEST(ShowParse, CsvTable) {
  EXPECT_EQ(render(kAnswer, true),
            "line,ip,7,agent name\n"
            "1,'-5,seven,\"a b, \"\"c\"\"\"\n"
            "2,,,\n"
            "<nil>,,,\n"
            "'=1+1,,,\n"
            "\"3,4\",'=cmd,,\n");
  // The comma after "line" is written even when there are no columns.
  EXPECT_EQ(render(Value::object({{"records", Value::array({record(n("5"), Value())})}}), true),
            "line,\n5,\n");
}

// Cells are written as csvCell writes the text, for long values that go out
// in pieces too.
TEST(ShowParse, CsvCellsOfLongValues) {
  const std::string longText = std::string(70'000, 'x') + "\"" + std::string(70'000, '\xff') + "\"";
  // The three texts need different treatment: the first an apostrophe and quotes, the second an
  // apostrophe alone, the third quotes alone.
  for (const std::string& text : {"=" + longText, "@" + std::string(100'000, 'y'), longText + ","}) {
    std::string raw = text;
    // The insertion moves the quote one place on, so the search resumes two places later; a
    // smaller step would find the same quote again without end.
    for (std::size_t at = 0; (at = raw.find('"', at)) != std::string::npos; at += 2) raw.insert(at, "\\");
    Value value = *decodeJson("\"" + raw + "\"");
    Value answer = Value::object({{"columns", Value::array({s("c")})},
                                  {"records", Value::array({record(value, Value::object({{"c", value}}))})}});
    std::string cell = csvCell(str(value));
    EXPECT_EQ(render(answer, true), "line,c\n" + cell + "," + cell + "\n") << text.substr(0, 10);
  }
}

// Columns of long names find their fields as short ones do: by the text the
// key stands for, escapes read and bytes that are not UTF-8 as U+FFFD.
TEST(ShowParse, LongColumnNamesFindTheirFields) {
  // The same text in two spellings: 30,001 bytes with escapes and 10,001 without. The columns use
  // the first and the record's keys the second.
  std::string escaped = "k";
  std::string plain = "k";
  for (int i = 0; i < 5000; ++i) {
    escaped += "\\u00e9";
    plain += "\u00e9";
  }
  // The first column ends in an escaped NUL and the byte 0xFF, its field in an escaped NUL and a
  // real U+FFFD. They match because the bad byte reads as U+FFFD, and the NUL is dropped when the
  // name is written.
  const std::string name = plain + "\xef\xbf\xbd";
  std::optional<Value> answer =
      decodeJson("{\"columns\":[\"" + escaped + "\\u0000\xff\",\"a\",\"" + escaped +
                 "x\"],\"records\":[{\"line\":1,\"fields\":{\"" + plain + "\\u0000\xef\xbf\xbd\":\"v1\",\"a\":\"v2\",\"" +
                 plain + "\":\"v3\"}}]}");
  // Stops the test here if decoding failed, since reading an empty optional is undefined.
  ASSERT_TRUE(answer);
  // The field that is the bare long name has no column, and the column with a final x has no
  // field, so v3 is not written: sharing a long beginning is not a match.
  EXPECT_EQ(render(*answer, true), "line," + name + ",a," + plain + "x\n1,v1,v2,\n");
  EXPECT_EQ(render(*answer, false, true),
            ", <nil> lines\n1  \x1b[2m" + name + "=\x1b[0mv1  \x1b[2ma=\x1b[0mv2\n");
}

// In record 2 the field ip is null and 7 is empty, so the line number and its two spaces are all
// that is left. Values get no apostrophe or quotes in this form, as in ip=-5. With colour, the dim
// part takes in the equals sign but not the value.
TEST(ShowParse, PlainViewLeavesOutEmptyPairs) {
  EXPECT_EQ(render(kAnswer, false),
            "combined, 4 lines\n"
            "1  ip=-5  7=seven  agent name=a b, \"c\"\n"
            "2  \n"
            "<nil>  \n"
            "=1+1  \n"
            "3,4  ip==cmd\n");
  EXPECT_EQ(render(kAnswer, false, true),
            "combined, 4 lines\n"
            "1  \x1b[2mip=\x1b[0m-5  \x1b[2m7=\x1b[0mseven  \x1b[2magent name=\x1b[0ma b, \"c\"\n"
            "2  \n"
            "<nil>  \n"
            "=1+1  \n"
            "3,4  \x1b[2mip=\x1b[0m=cmd\n");
  EXPECT_EQ(render(Value(), false), ", <nil> lines\n");
}

TEST(ShowParse, FieldsFindTheirColumnsWhateverTheirOrderSpellingOrRepeats) {
  // A repeated field counts as its later member; a repeated column is filled
  // twice; a key matches as its text, escapes read and bytes that are not
  // UTF-8 read as U+FFFD; an object column matches its display form.
  std::optional<Value> answer = decodeJson(
      "{\"columns\":[\"b\",\"a\",\"b\",{\"k\":1},\"\\u00e9\",\"\\ufffd\",\"x\",\"y\"],"
      "\"records\":[{\"line\":1,\"fields\":{\"zzz\":\"no column\",\"a\":\"1\",\"b\":\"old\",\"\\u0062\":\"new\","
      "\"map[k:1]\":\"obj\",\"\xc3\xa9\":\"e\",\"\xff\":\"mended\",\"x\":\"\",\"y\":null}}]}");
  ASSERT_TRUE(answer);
  EXPECT_EQ(render(*answer, true),
            "line,b,a,b,map[k:1],\xc3\xa9,\xef\xbf\xbd,x,y\n"
            "1,new,1,new,obj,e,mended,,\n");
  // The empty x and the null y have cells in the table but no pair here, while the repeated column
  // b is printed twice.
  EXPECT_EQ(render(*answer, false),
            ", <nil> lines\n"
            "1  b=new  a=1  b=new  map[k:1]=obj  \xc3\xa9=e  \xef\xbf\xbd=mended\n");
}

// Records the size of every write.
class WriteSizes final : public Writer {
 public:
  void write(std::string_view text) override {
    sizes.push_back(text.size());
    all += text;
  }
  std::vector<std::size_t> sizes;
  std::string all;
};

TEST(ShowParse, TableGoesOutInBlocksOfAtMost4KiB) {
  Value::Array records;
  std::string expected = "line,c\n";
  for (int i = 0; i < 2000; ++i) {
    records.push_back(record(n(std::to_string(i)), Value::object({{"c", s("value")}})));
    expected += std::to_string(i) + ",value\n";
  }
  WriteSizes out;
  StringWriter err;
  Output io({.stdOut = out, .stdErr = err}, false);
  Value answer =
      Value::object({{"columns", Value::array({s("c")})}, {"records", Value::array(records)}});
  showParse(io, answer, true);
  EXPECT_EQ(out.all, expected);
  // The table is 20,897 bytes long, so this allows 20,897 / 4,000 + 1 = 6 writes. Blocks of at
  // most 4,096 bytes need at least 6, so output sent row by row, or in half-filled blocks, fails.
  EXPECT_LE(out.sizes.size(), expected.size() / 4000 + 1);
  for (std::size_t size : out.sizes) EXPECT_LE(size, 4096u);
}

}  // namespace
}  // namespace ulvenark
