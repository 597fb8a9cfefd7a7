#include "json/key_order.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decode_json.h"
#include "json/document.h"

namespace ulvenark {
namespace {

// A key as it stands in the JSON text, and its text as the writer writes it.
struct Key {
  std::string raw;
  std::string text;
};

using MemberList = std::vector<std::pair<std::string, std::string>>;  // key's text, value

// An object of the keys in `keys`, in that order, each with its place as its
// value after `spaces` spaces: spaces make the members larger, and the list of
// keys of an object of small members is kept in another form.
std::string objectOf(const std::vector<Key>& keys, std::size_t spaces = 0) {
  std::string json = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    json += (i ? ",\"" : "\"") + keys[i].raw + "\":" + std::string(spaces, ' ') + std::to_string(i);
  }
  return json + "}";
}

// What an ordered map of the keys' texts holds, filled in the order of the
// text: the later of keys with the same text counts.
MemberList byOrderedMap(const std::vector<Key>& keys) {
  std::map<std::string, std::string> members;
  for (std::size_t i = 0; i < keys.size(); ++i) members.insert_or_assign(keys[i].text, std::to_string(i));
  return MemberList(members.begin(), members.end());
}

// The members of `json` as sortedKeys puts them, keys given by their text
// (checked against `keys`, found by the member's value, its place).
MemberList byKeyOrder(const std::string& json, const std::vector<Key>& keys) {
  std::optional<Value> v = decodeJson(json);
  if (!v) return {{"not JSON", ""}};
  const Document& doc = *v->document();
  KeyOrder order = doc.sortedKeys(v->offset());
  MemberList members;
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::string value = Value(v->shared(), doc.memberValue(order[i])).text();
    std::string_view text = order.text(i);  // as the writer spells it out
    members.emplace_back((text == keys[std::stoul(value)].text ? "" : "text() gave ") + std::string(text), value);
  }
  return members;
}

std::vector<Key> repeated(const Key& key, std::size_t times) { return std::vector<Key>(times, key); }

std::vector<Key> plain(const std::vector<std::string>& texts) {
  std::vector<Key> keys;
  for (const std::string& text : texts) keys.push_back({text, text});
  return keys;
}

TEST(KeyOrder, MatchesAnOrderedMapOnKeysOfEveryAwkwardKind) {
  const std::string fffd = "\xef\xbf\xbd";
  const std::string longA(100'000, 'a');
  std::vector<std::string> sharingAStart;
  for (int i = 0; i < 300; ++i) sharingAStart.push_back(std::string(1000, 'k') + std::to_string(i % 7) + "-" + std::to_string(i));
  std::string shared;  // escapes, bytes that are and are not UTF-8
  std::string sharedText;
  for (int i = 0; i < 40; ++i) {
    shared += "a\\u00e9\xff\xc3\xa9\\\"";
    sharedText += "a\xc3\xa9" + fffd + "\xc3\xa9\"";
  }
  std::vector<std::string> many;
  for (int i = 0; i < 5000; ++i) {
    // First bytes below and above 0x80, keys shorter and longer than four bytes.
    int j = (i * 7919) % 5000;
    many.push_back((j % 2 ? "\xc3\xa9" : "") + std::to_string(j % 97) + (j % 3 ? "" : "\xe2\x82\xac"));
  }
  struct Case {
    const char* name;
    std::vector<Key> keys;
  } cases[] = {
      {"long equal keys", {{longA, longA}, {"b", "b"}, {longA, longA}, {longA + "\\u0061", longA + "a"}}},
      {"long keys sharing a start", plain(sharingAStart)},
      {"keys ending inside one another",
       {{"aaaa", "aaaa"}, {"aaa", "aaa"}, {"a\\u0000", std::string("a\0", 2)}, {"aa", "aa"}, {"", ""},
        {"a", "a"}, {"aaaaa", "aaaaa"}, {"a\\u0000\\u0000\\u0000\\u0000", std::string("a\0\0\0\0", 5)}}},
      {"escapes",
       {{"\\u0061", "a"}, {"a", "a"}, {"\\u00e9", "\xc3\xa9"}, {"\xc3\xa9", "\xc3\xa9"}, {"\\n", "\n"},
        {"\\\\", "\\"}, {"\\\"", "\""}, {"\\/", "/"}, {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"}, {"!", "!"}, {" ", " "}}},
      {"bytes that are not UTF-8",
       {{"\xff", fffd}, {fffd, fffd}, {"\\ud800", fffd}, {"\\ufffd", fffd}, {"\xe2\x82", fffd + fffd},
        {"\xc0\xaf", fffd + fffd}, {"\xed\xa0\x80", fffd + fffd + fffd}, {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\xef\xbf\xbc", "\xef\xbf\xbc"}, {"x\xff", "x" + fffd}, {"x\\ufffd", "x" + fffd}}},
      {"keys parting inside a piece after a long shared start",
       {{shared + "\xc3\xa9", sharedText + "\xc3\xa9"}, {shared + "\xc3x", sharedText + fffd + "x"},
        {shared + "\\u00e9", sharedText + "\xc3\xa9"}, {shared + "\\ud83d\\ude00", sharedText + "\xf0\x9f\x98\x80"},
        {shared + "\\ud83dx", sharedText + fffd + "x"}, {shared + "\\ud83d\\u0041", sharedText + fffd + "A"},
        {shared + "\xf0\x9f\x98", sharedText + fffd + fffd + fffd}, {shared + "\xf0\x9f\x98\x80", sharedText + "\xf0\x9f\x98\x80"},
        {shared + "\\ufffd", sharedText + fffd}, {shared + "\\ud83d\\ude01", sharedText + "\xf0\x9f\x98\x81"}, {shared + "\xef\xbf\xbe", sharedText + "\xef\xbf\xbe"},
        {shared + "\\n", sharedText + "\n"}, {shared + "\\\\", sharedText + "\\"}, {shared, sharedText}}},
      {"one key repeated", repeated({"k", "k"}, 1000)},
      {"one escaped key repeated", repeated({"\\u006b\\u00e9", "k\xc3\xa9"}, 1000)},
      {"many members", plain(many)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t spaces : {0, 12}) {
      EXPECT_EQ(byKeyOrder(objectOf(c.keys, spaces), c.keys), byOrderedMap(c.keys)) << spaces << " spaces";
    }
  }
}

TEST(KeyOrder, MatchesAnOrderedMapOnRandomKeys) {
  // Keys made of pieces of every kind, many sharing starts and repeating.
  const std::vector<Key> pieces = {
      {"a", "a"}, {"\\u0061", "a"}, {"\\u0000", std::string(1, '\0')}, {"\xff", "\xef\xbf\xbd"},
      {"\xef\xbf\xbd", "\xef\xbf\xbd"}, {"\\ufffd", "\xef\xbf\xbd"}, {"\xc3\xa9", "\xc3\xa9"},
      {std::string(40, 'x'), std::string(40, 'x')}, {"\\\"", "\""}, {"~", "~"}};
  for (std::size_t members : {50, 3000}) {
    std::vector<Key> keys;
    unsigned seed = 11;
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (std::size_t i = 0; i < members; ++i) {
      Key key;
      for (unsigned n = next() % 8; n > 0; --n) {
        const Key& piece = pieces[next() % pieces.size()];
        key.raw += piece.raw;
        key.text += piece.text;
      }
      keys.push_back(key);
    }
    SCOPED_TRACE(members);
    for (std::size_t spaces : {0, 12}) {
      EXPECT_EQ(byKeyOrder(objectOf(keys, spaces), keys), byOrderedMap(keys)) << spaces << " spaces";
    }
  }
}

}  // namespace
}  // namespace ulvenark
