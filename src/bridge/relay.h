#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/bounded_queue.h"
#include "client/capped_body.h"
#include "client/http_client.h"
#include "util/error.h"

namespace ulvenark {

// Answers on their way to standard output: whole answer bodies and the
// payloads of event-stream "data: " lines.
using AnswerQueue = BoundedQueue<std::string>;

// Posts one JSON-RPC message, byte for byte, to the service's MCP endpoint at
// <baseAddress>/mcp and queues what the service answers: a body that is one
// JSON value whole, whatever its status; each "data: " line of an event stream
// the moment it arrives; nothing for status 202. An event line longer than
// `maxLineBytes` (its line end not counted) cuts the stream. Gives the error
// to report for the message, or nothing when the exchange went through. Once
// `answers` is closed the exchange ends within about a second, and nothing is
// reported.
std::optional<Error> relay(HttpClient& http, const std::string& baseAddress,
                           std::string_view message, AnswerQueue& answers,
                           std::size_t maxLineBytes = kMaxBodyBytes);

}  // namespace ulvenark
