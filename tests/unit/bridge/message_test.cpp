/*
 * Runs raw message text through checkAnswer, messageId and errorAnswer and compares what comes
 * back with literal expectations, one table per test. The three functions are called with text
 * alone and no set-up, so rows do not depend on each other or on their order. What links them is
 * the id: messageId takes it from a message as raw bytes, and errorAnswer accepts such raw JSON
 * and puts it into an error object.
 */
#include "bridge/message.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvenark {
namespace {

using namespace std::string_literals;

// Gives depth opening brackets and as many closing ones, so nested(2) is "[[]]" and the innermost
// array is empty.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Nesting of 10,000 levels still counts as JSON and 10,001 does not, so the limit itself is
// allowed. The rows with a NUL need the s suffix: without it the string would end at the NUL, and
// the first of them would hold just {"a":1}, which is a valid value.
TEST(McpMessageTest, IsJsonAcceptsExactlyOneValue) {
  struct Case {
    std::string bytes;
    bool json;
  } cases[] = {
      {R"({"a":[1,2.5e3,"x",true,null]})", true},
      {" \r\n\t\"text\" \n", true},
      {"0", true},
      {"", false},
      {" \n", false},
      {R"({"a":1} {"b":2})", false},
      {R"({"a":1}x)", false},
      {"{\"a\":1}\0"s, false},
      {"{\"a\":1}\0{"s, false},
      {"\"a\0b\""s, false},
      {R"({"a":1,})", false},
      {"<html></html>", false},
      {R"({"a":)", false},
      {nested(10'000), true},
      {nested(10'001), false},
  };
  for (const Case& c : cases) {
    // The nested rows are 20,000 bytes and more, so a failure prints the first 40 only.
    EXPECT_EQ(checkAnswer(c.bytes).json, c.json) << c.bytes.substr(0, 40);
  }
}

// Member names match in any mix of capitals, but "errors" is not "error". The last of repeated
// members counts: with id null and then id 2 the object has an id. The text "null" is an id too,
// while an error that is itself null is still an error. A body that is not JSON gives false for
// both results.
TEST(McpMessageTest, AnIdlessErrorIsAnObjectWithAnErrorAndANullOrMissingId) {
  struct Case {
    std::string body;
    bool json;
    bool idlessError;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"x"}})", true, true},
      {R"({"error":{"code":-32700}})", true, true},
      {R"({"error":"x", "ID" : null})", true, true},
      {R"({"Error":null})", true, true},
      {R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603}})", true, false},
      {R"({"error":"x","id":"null"})", true, false},
      {R"({"id":null,"error":1,"id":2})", true, false},
      {R"({"id":null,"result":{"error":1}})", true, false},
      {R"([{"error":1}])", true, false},
      {R"({"errors":1})", true, false},
      {R"("error")", true, false},
      {R"({"error":1,"id":null)", false, false},
  };
  for (const Case& c : cases) {
    AnswerCheck check = checkAnswer(c.body);
    EXPECT_EQ(check.json, c.json) << c.body;
    EXPECT_EQ(check.idlessError, c.idlessError) << c.body;
  }
}

TEST(McpMessageTest, MessageIdIsTheRawTopLevelMember) {
  struct Case {
    std::string message;
    std::string id;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", "7"},
      {R"({"id" :  12.50 , "method":"x"})", "12.50"},
      {R"({"id":"abc"})", R"("abc")"},
      {R"({"id":"a\"b\u00e9"})", R"("a\"b\u00e9")"},
      {R"({"ID":1})", "1"},
      {R"({"iD":1,"Id":2})", "2"},
      {R"({"id":1,"id":2})", "2"},
      {R"({"id":null})", "null"},
      {R"({"id": { "a" : [1, 2] } ,"x":0})", R"({ "a" : [1, 2] })"},
      {R"({"id":[ ]})", "[ ]"},
      {R"({"i\u0064":3})", "3"},
      {R"({"params":{"id":5}})", ""},
      {R"({"method":"notifications/initialized"})", ""},
      {R"([{"id":1}])", ""},
      {R"({"id":1} trailing)", ""},
      {R"({"id":1)", ""},
      {"not json", ""},
      {R"({"idx":1,"i":2})", ""},
      {R"({"a":)" + nested(10'001) + R"(,"id":9})", "9"},
      {R"({"id":4,"a":)" + nested(200'000) + "}", "4"},
      {R"({"id":4,"a":[[{"b":[]]]})", ""},
      {R"({"id":4,"a":)" + nested(200'000) + "]}", ""},
      {R"({"id":4,"a":)" + std::string(200'000, '[') + "}", ""},
      {R"({"id":4,"a":)" + std::string(20'000, '[') + std::string(19'999, ']') + "}}", ""},
  };
  // Depth does not stop messageId as it stops checkAnswer, but brackets must still pair up by
  // kind. In the last row 20,001 brackets open and 20,001 close, so a bare count would pass it;
  // the first closing brace meets an open square bracket, and no id is given.
  for (const Case& c : cases) {
    EXPECT_EQ(messageId(c.message), c.id) << c.message.substr(0, 40);
  }
}

TEST(McpMessageTest, ErrorAnswerIsCompactWithEscapes) {
  struct Case {
    std::string id;
    std::string text;
    std::string answer;
  } cases[] = {
      {"7", "could not reach Ulvenark",
       R"({"error":{"code":-32000,"message":"could not reach Ulvenark"},"id":7,"jsonrpc":"2.0"})"},
      {R"("abc")", "the server answered 502",
       R"({"error":{"code":-32000,"message":"the server answered 502"},"id":"abc","jsonrpc":"2.0"})"},
      {"{ \"a b\" :\n[ 1 , \"<&>\" ] }", "x",
       R"({"error":{"code":-32000,"message":"x"},"id":{"a b":[1,"\u003c\u0026\u003e"]},"jsonrpc":"2.0"})"},
      {R"("q\"<\\")", "invalid value in header \"x-api-key\"",
       R"({"error":{"code":-32000,"message":"invalid value in header \"x-api-key\""},"id":"q\"\u003c\\","jsonrpc":"2.0"})"},
      {"\"\u2028\u2029é\"", "a<b>&\u2028\n",
       R"({"error":{"code":-32000,"message":"a\u003cb\u003e\u0026\u2028\n"},"id":"\u2028\u2029é","jsonrpc":"2.0"})"},
      // Escapes stand for what they stood for, a lone surrogate included.
      {R"("\ud800")", "x", R"({"error":{"code":-32000,"message":"x"},"id":"\ud800","jsonrpc":"2.0"})"},
      {R"( [ "a\udc00\ud83d\ude00\u003C\/" , { "b" : "\\" } ] )", "x",
       R"({"error":{"code":-32000,"message":"x"},"id":["a\udc00\ud83d\ude00\u003C\/",{"b":"\\"}],"jsonrpc":"2.0"})"},
      {"\"a\xff\\u00e9<\"", "x",
       R"({"error":{"code":-32000,"message":"x"},"id":"a\ufffd\u00e9\u003c","jsonrpc":"2.0"})"},
      // Characters that only a terminal would act on go raw to the JSON reader.
      {"\"\x7f\xc2\x85\xe2\x80\x8e\"", "a\x7f\xc2\x85\xe2\x80\x8e",
       "{\"error\":{\"code\":-32000,\"message\":\"a\x7f\xc2\x85\xe2\x80\x8e\"},"
       "\"id\":\"\x7f\xc2\x85\xe2\x80\x8e\",\"jsonrpc\":\"2.0\"}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorAnswer(c.id, c.text), c.answer);
  }
}

}  // namespace
}  // namespace ulvenark
