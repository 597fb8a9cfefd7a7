#pragma once
#include <string>
#include <string_view>

namespace ulvenark {

// The raw text of the "id" member of a JSON-RPC message, byte for byte as in
// the message (a string keeps its quotes). The name is matched in any letter
// case and the last such member counts. Empty when the message is not one
// valid JSON object or has no such member.
std::string_view messageId(std::string_view message);

// What the relay looks at in an answer body.
struct AnswerCheck {
  bool json = false;  // exactly one JSON value, with nothing but JSON white space around it
  // An object with an "error" member whose "id" is null or missing (names in
  // any letter case): an error that answers no request in particular.
  bool idlessError = false;
};
AnswerCheck checkAnswer(std::string_view body);

// The JSON-RPC error answer to the request `id` (raw JSON text) whose relay
// failed with `text`, as one line without its line feed.
std::string errorAnswer(std::string_view id, std::string_view text);

}  // namespace ulvenark
