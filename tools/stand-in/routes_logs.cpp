// The log routes: attack detection by a few plain patterns, and parsing of the
// common and combined access-log formats into fields.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "routes.h"

namespace ulvenark::standin {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void put(JsonWriter& w, std::string_view text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Calls `each(number, line)` for every line of a text, numbered from 1, without
// its line end.
template <class Each>
void forEachLine(std::string_view text, Each each) {
  for (int number = 1; !text.empty(); ++number) {
    std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    each(number, line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// ---- POST /api/v1/logs/analyze --------------------------------------------

// One kind of attack, found by any of its patterns in a lower-cased line. Its
// level is the answer's level when it is the most severe found; 0 marks a
// finding that is probably harmless.
struct Attack {
  std::string_view title;
  std::string_view severity;
  int level;
  std::vector<std::string_view> patterns;
  std::string_view action;
};

// Most severe first: the findings come in this order.
const Attack kAttacks[] = {
    {"SQL injection attempt",
     "critical",
     1,
     {"union select", "union%20select", "union+select", "' or '1'='1", "%27%20or%20", "' or 1=1"},
     "Check that every database query of the targeted pages uses bound parameters."},
    {"Path traversal attempt",
     "high",
     2,
     {"../", "..%2f", "%2e%2e/", "..\\"},
     "Make sure no request path can reach files outside the web root."},
    {"Cross-site scripting attempt",
     "medium",
     3,
     {"<script", "%3cscript", "javascript:"},
     "Escape user input in the pages these requests were aimed at."},
    {"Automated scanner",
     "low",
     0,
     {"sqlmap", "nikto", "nmap scripting engine"},
     "Consider rate-limiting the scanning addresses."},
};

constexpr std::size_t kLinesKept = 20;  // of each finding

// A line that shows an attack.
struct Hit {
  std::string log;
  int line;
  std::string text;
};

struct Finding {
  const Attack* attack;
  std::vector<Hit> hits;
};

struct Log {
  std::string name;
  std::string text;
};

// The service reads this many logs of a request; the rest are not looked at.
constexpr std::size_t kMostLogs = 12;

std::optional<std::vector<Log>> logsOf(const std::string& body) {
  rapidjson::Document document;
  document.Parse(body.c_str(), body.size());
  if (document.HasParseError() || !document.IsObject()) return std::nullopt;
  auto logs = document.FindMember("logs");
  if (logs == document.MemberEnd() || !logs->value.IsArray()) return std::nullopt;
  std::vector<Log> out;
  for (const auto& log : logs->value.GetArray()) {
    if (!log.IsObject() || !log.HasMember("text") || !log["text"].IsString()) return std::nullopt;
    std::string name =
        log.HasMember("name") && log["name"].IsString() ? log["name"].GetString() : "";
    if (out.size() < kMostLogs) {
      out.push_back({name, std::string(log["text"].GetString(), log["text"].GetStringLength())});
    }
  }
  return out;
}

void putFinding(JsonWriter& w, const Finding& finding) {
  w.StartObject();
  w.Key("severity");
  put(w, finding.attack->severity);
  // The client counts any value here, false included, as harmless.
  if (finding.attack->level == 0) {
    w.Key("probably_harmless");
    w.Bool(true);
  }
  w.Key("title");
  put(w, finding.attack->title);
  w.Key("lines");
  w.StartArray();
  for (const Hit& hit : finding.hits) {
    w.StartObject();
    w.Key("log");
    put(w, hit.log);
    w.Key("line");
    w.Int(hit.line);
    w.Key("text");
    put(w, hit.text);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

}  // namespace

Reply logsAnalyze(const ReceivedRequest& request) {
  std::optional<std::vector<Log>> logs = logsOf(request.body);
  if (!logs) return missingParameter("logs");

  std::vector<Finding> findings;
  for (const Attack& attack : kAttacks) findings.push_back({&attack, {}});
  int lines = 0;
  int attackLines = 0;
  for (const Log& log : *logs) {
    forEachLine(log.text, [&](int number, std::string_view line) {
      ++lines;
      std::string lower = lowerCase(line);
      bool attacked = false;
      for (Finding& finding : findings) {
        bool found = std::ranges::any_of(finding.attack->patterns, [&](std::string_view p) {
          return lower.find(p) != std::string::npos;
        });
        if (!found) continue;
        attacked = attacked || finding.attack->level != 0;
        if (finding.hits.size() < kLinesKept)
          finding.hits.push_back({log.name, number, std::string(line)});
      }
      if (attacked) ++attackLines;
    });
  }
  std::erase_if(findings, [](const Finding& f) { return f.hits.empty(); });

  // The most severe attack found decides the level; probably harmless ones do not count.
  auto first = std::ranges::find_if(findings, [](const Finding& f) { return f.attack->level != 0; });
  const Attack* worst = first == findings.end() ? nullptr : first->attack;
  const int level = worst ? worst->level : 0;
  static constexpr int kScores[] = {4, 92, 74, 45};  // by level

  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  w.Key("level");
  w.Int(level);
  w.Key("verdict");
  put(w, worst ? worst->severity : "clean");
  w.Key("score");
  w.Int(kScores[level]);
  w.Key("headline");
  put(w, worst ? std::string(worst->title) + "s in the logs" : "No attacks found");
  w.Key("summary");
  put(w, "Looked at " + std::to_string(lines) + " lines in " + std::to_string(logs->size()) +
             " logs; " + std::to_string(attackLines) + " of them show attacks.");
  w.Key("findings");
  w.StartArray();
  for (const Finding& finding : findings) putFinding(w, finding);
  w.EndArray();
  w.Key("next_steps");
  w.StartArray();
  for (const Finding& finding : findings) {
    if (finding.attack->level == 0) continue;
    w.StartObject();
    w.Key("action");
    put(w, finding.attack->action);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return json(200, buffer.GetString());
}

// ---- POST /api/v1/logs/parse ----------------------------------------------

namespace {

// Takes the next field of an access-log line and the space after it: a word,
// or with `open` a text enclosed in [ ] or " " (a quote inside escaped by "\").
std::optional<std::string_view> nextField(std::string_view& rest, char open = 0) {
  std::string_view field;
  std::size_t end = 0;
  if (open == 0) {
    end = std::min(rest.find(' '), rest.size());
    if (end == 0) return std::nullopt;
    field = rest.substr(0, end);
  } else {
    if (rest.empty() || rest.front() != open) return std::nullopt;
    const char close = open == '[' ? ']' : '"';
    std::size_t i = 1;
    while (i < rest.size() && rest[i] != close) i += rest[i] == '\\' ? 2 : 1;
    if (i >= rest.size()) return std::nullopt;
    field = rest.substr(1, i - 1);
    end = i + 1;
  }
  rest.remove_prefix(end);
  if (!rest.empty()) {
    if (rest.front() != ' ') return std::nullopt;
    rest.remove_prefix(1);
  }
  return field;
}

// host ident user [time] "request" status bytes, and in the combined format
// "referer" "user agent" after them. The request splits into method, path and
// protocol.
struct AccessLine {
  std::string_view host, user, time, method, path, protocol, status, bytes;
  std::optional<std::string_view> referer, agent;
};

bool allDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<AccessLine> accessLine(std::string_view rest) {
  auto host = nextField(rest), ident = nextField(rest), user = nextField(rest);
  auto time = nextField(rest, '['), request = nextField(rest, '"');
  auto status = nextField(rest), bytes = nextField(rest);
  if (!host || !ident || !user || !time || !request || !status || !bytes) return std::nullopt;
  if (status->size() != 3 || !allDigits(*status) || !(allDigits(*bytes) || *bytes == "-")) {
    return std::nullopt;
  }
  auto referer = nextField(rest, '"');
  auto agent = referer ? nextField(rest, '"') : std::nullopt;
  if (referer && !agent) return std::nullopt;
  // "METHOD path PROTOCOL"; an attack's path may hold spaces of its own.
  std::string_view method = request->substr(0, std::min(request->find(' '), request->size()));
  std::string_view path = request->substr(std::min(method.size() + 1, request->size()));
  std::string_view protocol;
  if (std::size_t last = path.rfind(' ');
      last != std::string_view::npos && path.substr(last + 1).starts_with("HTTP/")) {
    protocol = path.substr(last + 1);
    path = path.substr(0, last);
  }
  return AccessLine{.host = *host,
                    .user = *user,
                    .time = *time,
                    .method = method,
                    .path = path,
                    .protocol = protocol,
                    .status = *status,
                    .bytes = *bytes,
                    .referer = referer,
                    .agent = agent};
}

// "-" stands for a value the server did not have.
void putOrNull(JsonWriter& w, std::string_view text) {
  if (text == "-" || text.empty()) {
    w.Null();
  } else {
    put(w, text);
  }
}

void putRecord(JsonWriter& w, int number, const AccessLine& a, bool combined) {
  w.StartObject();
  w.Key("line");
  w.Int(number);
  w.Key("fields");
  w.StartObject();
  w.Key("ip");
  put(w, a.host);
  w.Key("user");
  putOrNull(w, a.user);
  w.Key("time");
  put(w, a.time);
  w.Key("method");
  putOrNull(w, a.method);
  w.Key("path");
  putOrNull(w, a.path);
  w.Key("protocol");
  putOrNull(w, a.protocol);
  w.Key("status");
  w.Int(std::stoi(std::string(a.status)));
  w.Key("bytes");
  if (a.bytes == "-") {
    w.Null();
  } else {
    w.RawValue(a.bytes.data(), a.bytes.size(), rapidjson::kNumberType);
  }
  if (combined) {
    w.Key("referer");
    putOrNull(w, a.referer.value_or(""));
    w.Key("user_agent");
    putOrNull(w, a.agent.value_or(""));
  }
  w.EndObject();
  w.EndObject();
}

}  // namespace

Reply logsParse(const ReceivedRequest& request) {
  rapidjson::Document document;
  document.Parse(request.body.c_str(), request.body.size());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("log") ||
      !document["log"].IsString()) {
    return missingParameter("log");
  }
  std::string_view text(document["log"].GetString(), document["log"].GetStringLength());

  std::vector<std::pair<int, AccessLine>> parsed;
  std::vector<std::pair<int, std::string_view>> other;
  forEachLine(text, [&](int number, std::string_view line) {
    if (line.empty()) return;
    if (std::optional<AccessLine> a = accessLine(line)) {
      parsed.emplace_back(number, *a);
    } else {
      other.emplace_back(number, line);
    }
  });
  // A log none of whose lines has the access-log form is kept as plain messages.
  const bool plain = parsed.empty();
  const bool combined = !plain && std::ranges::all_of(parsed, [](const auto& p) {
    return p.second.referer.has_value();
  });

  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  w.Key("format");
  put(w, plain ? "plain text" : combined ? "combined access log" : "common access log");
  w.Key("lines");
  w.Int(static_cast<int>(parsed.size() + other.size()));
  w.Key("columns");
  w.StartArray();
  std::vector<std::string_view> columns = {"ip",   "user",     "time",   "method",
                                           "path", "protocol", "status", "bytes"};
  if (combined) columns.insert(columns.end(), {"referer", "user_agent"});
  if (plain) columns = {"message"};
  for (std::string_view column : columns) put(w, column);
  w.EndArray();
  w.Key("records");
  w.StartArray();
  for (const auto& [number, a] : parsed) putRecord(w, number, a, combined);
  if (plain) {
    for (const auto& [number, line] : other) {
      w.StartObject();
      w.Key("line");
      w.Int(number);
      w.Key("fields");
      w.StartObject();
      w.Key("message");
      put(w, line);
      w.EndObject();
      w.EndObject();
    }
  }
  w.EndArray();
  w.EndObject();
  return json(200, buffer.GetString());
}

}  // namespace ulvenark::standin
