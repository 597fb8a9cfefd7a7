#pragma once
#include <functional>
#include <optional>
#include <string_view>

#include "bridge/relay.h"
#include "present/output.h"
#include "util/error.h"

namespace ulvenark {

// Carries one message to the service and queues its answers; gives the error
// to report for it, or nothing. `relay` bound to the client and base address.
using Relay = std::function<std::optional<Error>(std::string_view message, AnswerQueue& answers)>;

// The MCP mode: reads JSON-RPC messages, one a line, from the descriptor
// `input` until it ends, relays up to eight at once, and writes each answer as
// one line to `output`; a failed request gets a JSON-RPC error answer. Returns
// once every answer has been written. An exception in the writer or a relay
// ends the bridge at once, relays under way too, and comes out of it.
void bridge(int input, Writer& output, const Relay& relay);

}  // namespace ulvenark
