// POST /mcp: the service's MCP endpoint, answering like a stateless MCP server
// over Streamable HTTP. A request whose params carry _meta.progressToken gets
// an event stream (a tools/call one with a progress notification before its
// result); every other request gets a JSON body; notifications get 202.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "routes.h"

namespace ulvenark::standin {

namespace {

using Json = rapidjson::Value;

// Newest first: `initialize` falls back on the first entry.
constexpr std::string_view kProtocolVersions[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

// Writes a value back as compact JSON, which keeps its type when an id or token is echoed: 7 stays
// a number and "7" stays a string.
std::string text(const Json& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

// Gives null for a missing member and also when `object` is not an object, so callers can look
// inside params of any type. A member whose value is JSON null still gives a pointer. The pointer
// is into the parsed document and must not outlive it.
const Json* member(const Json& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

// Returns a bare member without outer braces, as the result builders do; the caller wraps it
// together with the id.
std::string rpcError(int code, std::string_view message) {
  return R"("error":{"code":)" + std::to_string(code) + R"(,"message":)" + quote(message) + "}";
}

std::string initialize(const Json* params) {
  // The client's version when it is one of ours, else our newest.
  std::string_view version = kProtocolVersions[0];
  // The view taken from the request points into its document, which is still alive when `quote`
  // copies the text below.
  if (const Json* asked = params ? member(*params, "protocolVersion") : nullptr;
      asked && asked->IsString() &&
      std::ranges::find(kProtocolVersions, asked->GetString()) != std::end(kProtocolVersions)) {
    version = asked->GetString();
  }
  return R"("result":{"protocolVersion":)" + quote(version) +
         R"(,"capabilities":{"tools":{"listChanged":false}},)"
         R"("serverInfo":{"name":"ulvenark-stand-in","version":"1.1.0"}})";
}

std::string listTools() {
  return R"("result":{"tools":[{"name":"lookup",)"
         R"("description":"What threat lists know about an IP address, domain, link or hash",)"
         R"("inputSchema":{"type":"object","properties":{"indicator":{"type":"string"}},)"
         R"("required":["indicator"]}}]})";
}

// A bad tool name or argument becomes a JSON-RPC error, while an indicator with an unknown verdict
// is still an ordinary result with isError false.
std::string callTool(const Json* params) {
  const Json* name = params ? member(*params, "name") : nullptr;
  if (!name || !name->IsString() || std::string_view(name->GetString()) != "lookup") {
    return rpcError(-32602, "Unknown tool");
  }
  // `params` cannot be null here, since a name was found in it.
  const Json* arguments = member(*params, "arguments");
  const Json* indicator = arguments ? member(*arguments, "indicator") : nullptr;
  if (!indicator || !indicator->IsString()) return rpcError(-32602, "indicator is required");
  std::string verdict =
      lookupText(std::string_view(indicator->GetString(), indicator->GetStringLength()));
  return R"("result":{"content":[{"type":"text","text":)" + quote(verdict) +
         R"(}],"isError":false})";
}

// The "result" or "error" member of the answer to a request.
std::string outcome(std::string_view method, const Json* params) {
  if (method == "initialize") return initialize(params);
  if (method == "ping") return R"("result":{})";
  if (method == "tools/list") return listTools();
  if (method == "tools/call") return callTool(params);
  return rpcError(-32601, "Method not found");
}

// The blank line ends the event. One data line is enough because the JSON passed in has its line
// breaks escaped.
std::string event(const std::string& message) { return "event: message\ndata: " + message + "\n\n"; }

}  // namespace

// Only a body that does not parse or lacks a string method gets status 400. Errors from `outcome`,
// such as an unknown method, travel as a normal answer, in a 200 body or in the stream.
Reply mcp(const ReceivedRequest& request) {
  rapidjson::Document message;
  if (message.Parse(request.body.data(), request.body.size()).HasParseError()) {
    return json(400, R"({"jsonrpc":"2.0","id":null,)" + rpcError(-32700, "Parse error") + "}");
  }
  const Json* method = member(message, "method");
  if (!method || !method->IsString()) {
    return json(400, R"({"jsonrpc":"2.0","id":null,)" + rpcError(-32600, "Invalid Request") + "}");
  }
  const Json* id = member(message, "id");
  // Decided before `outcome` runs, so a message without an id never calls a tool, whatever its
  // method. An id of null counts as present and is answered.
  if (!id) return Reply{.status = 202, .contentType = ""};  // a notification

  const Json* params = member(message, "params");
  // A ping with id 7 gives {"jsonrpc":"2.0","id":7,"result":{}}.
  std::string answer = R"({"jsonrpc":"2.0","id":)" + text(*id) + "," +
                       outcome(method->GetString(), params) + "}";
  const Json* meta = params ? member(*params, "_meta") : nullptr;
  const Json* token = meta ? member(*meta, "progressToken") : nullptr;
  // The token's presence alone selects the stream; its type is not checked.
  if (!token) return json(200, answer);

  Reply stream{.contentType = "text/event-stream"};
  // The answer is already complete at this point, so the progress of 1 out of 2 is a fixed figure.
  // It has to be pushed before the answer to arrive first.
  if (std::string_view(method->GetString()) == "tools/call") {
    stream.chunks.push_back({.bytes = event(
                                 R"({"jsonrpc":"2.0","method":"notifications/progress",)"
                                 R"("params":{"progressToken":)" +
                                 text(*token) + R"(,"progress":1,"total":2}})")});
  }
  stream.chunks.push_back({.bytes = event(answer)});
  return stream;
}

// Runs in place of `mcp` when the key is turned down, so it parses the body itself to find the id.
Reply mcpRefusal(const ReceivedRequest& request, bool refused) {
  rapidjson::Document message;
  message.Parse(request.body.data(), request.body.size());
  // A body that does not parse, or has no id, is answered with id null, so even a notification
  // gets a JSON body here.
  const Json* id = message.HasParseError() ? nullptr : member(message, "id");
  std::string error = refused ? rpcError(-32001, "That key is not valid.")
                              : rpcError(-32002, "No scans left today.");
  return json(refused ? 401 : 429,
              R"({"jsonrpc":"2.0","id":)" + (id ? text(*id) : "null") + "," + error + "}");
}

}  // namespace ulvenark::standin
