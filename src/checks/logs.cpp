#include "checks/logs.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "client/text_input.h"
#include "json/writer.h"
#include "present/display.h"
#include "present/progress.h"
#include "present/text.h"
#include "util/base_name.h"

namespace ulvenark {

namespace {

constexpr std::size_t kFindingsShown = 15;
constexpr std::size_t kLineTextShown = 160;  // code points
constexpr std::string_view kBodyStart = R"({"logs":[)";
constexpr std::string_view kBodyEnd = "]}";
constexpr JsonStyle kBodyStyle{.indent = false, .escapes = JsonEscapes::Html};
constexpr std::size_t kBodySlice = 1 << 16;  // bytes of log text escaped at a time

// The level as a whole number; 0 unless it is a number written as an integer
// that fits in 64 bits (so 2.0 and 2e0 are 0).
std::int64_t levelOf(const Value& level) {
  constexpr std::size_t kLongest = 20;  // "-9223372036854775808"
  if (!level.isNumber() || level.raw().size() > kLongest) return 0;
  std::string text = level.text();
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

int levelTone(std::int64_t level) {
  switch (level) {
    case 1:
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return 0;
  }
}

// The colour of a finding's label; empty for labels that stay plain.
std::string_view severityColor(std::string_view label) {
  if (label == "critical") return "1;31";
  if (label == "high") return "31";
  if (label == "medium") return "33";
  return "";
}

// The first `limit` code points of str() of the value, with an ellipsis when
// more followed; the rest is read, never held.
std::string cutShown(const Value& value, std::size_t limit) {
  std::string out;
  std::size_t count = 0;
  bool more = false;
  eachShownPiece(value, [&](std::string_view piece) {
    while (!piece.empty() && !more) {
      if (count == limit) {
        more = true;
        break;
      }
      std::size_t size = firstCodePoint(piece).size;
      out += piece.substr(0, size);
      piece.remove_prefix(size);
      ++count;
    }
  });
  if (more) out += "\u2026";
  return out;
}

// The label of a finding, padded to 9 code points and coloured by severity.
// A label of 36 bytes or more is 9 code points or more, neither padded nor
// coloured, and is written as it is read.
void findingLabel(Line& out, const Value& finding) {
  constexpr std::size_t kLabelWidth = 9;
  const Value& severity = finding["severity"];
  if (shownSize(finding["probably_harmless"]) == 0 && shownSize(severity) >= 4 * kLabelWidth) {
    out.shown(severity);
    return;
  }
  std::string label = shownSize(finding["probably_harmless"]) == 0 ? str(severity) : "harmless";
  std::string_view code = severityColor(label);
  if (!code.empty()) out.style(code);
  out.text(padRight(label, kLabelWidth));
  if (!code.empty()) out.plain();
}

void showFinding(Output& io, const Value& finding) {
  Line title(io);
  findingLabel(title.text("  "), finding);
  title.text(" ").shown(finding["title"]).end();

  if (finding["lines"].items().empty()) return;
  Value line = finding["lines"].front();  // only the first line is shown
  Line place(io);
  place.text("            ").style("2").shown(line["log"]).text(":").shownOrNil(line["line"]).plain();
  place.text(" ").text(cutShown(line["text"], kLineTextShown)).end();
}

void showFindings(Output& io, const Value& findings) {
  Elements all = findings.items();
  if (all.empty()) return;
  io.out().write("\nFindings\n");
  std::size_t count = 0;
  for (const Value& finding : all) {
    if (count++ < kFindingsShown) showFinding(io, finding);
  }
  if (count > kFindingsShown) {
    io.out().write("  and " + std::to_string(count - kFindingsShown) + " more, see --json\n");
  }
}

void showSteps(Output& io, const Value& steps) {
  Elements all = steps.items();
  if (all.empty()) return;
  Line text(io);
  text.text("\nWhat to do\n");
  std::size_t number = 0;
  for (const Value& step : all) {
    text.text("  " + std::to_string(++number) + ". ").shown(step["action"]).text("\n");
  }
  text.end("");
}

// `text` as a JSON string, escaped as the JSON writer escapes it, and made at
// its size, so that a log is not held twice while its text grows: escaped a
// slice at a time, each ending where a code point ends, counted first.
std::string quoted(std::string_view text) {
  auto eachSlice = [text](auto&& use) {
    for (std::string_view rest = text; !rest.empty();) {
      std::size_t cut = std::min(kBodySlice, rest.size());
      while (cut > 0 && cut < rest.size() && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
      if (cut == 0) cut = std::min(kBodySlice, rest.size());
      std::string escaped = toJsonString(rest.substr(0, cut), kBodyStyle);
      use(std::string_view(escaped).substr(1, escaped.size() - 2));  // without its quotes
      rest.remove_prefix(cut);
    }
  };
  std::size_t size = 2;
  eachSlice([&size](std::string_view escaped) { size += escaped.size(); });
  std::string out;
  out.reserve(size);
  out += '"';
  eachSlice([&out](std::string_view escaped) { out += escaped; });
  out += '"';
  return out;
}

}  // namespace

LogsBody::LogsBody() : size_(kBodyEnd.size()) { append(std::string(kBodyStart)); }

void LogsBody::add(std::string_view name, std::string_view text) {
  std::string head = pieces_.size() > 1 ? "," : "";
  head += R"({"name":)";
  head += quoted(name);
  head += R"(,"text":)";
  append(std::move(head));
  append(quoted(text));
  append("}");
}

void LogsBody::append(std::string piece) {
  size_ += piece.size();
  pieces_.push_back(std::move(piece));
}

Expected<std::size_t> LogsBody::read(char* buf, std::size_t cap) {
  std::size_t done = 0;
  while (done < cap && piece_ <= pieces_.size()) {
    std::string_view piece = piece_ < pieces_.size() ? std::string_view(pieces_[piece_]) : kBodyEnd;
    std::size_t n = std::min(cap - done, piece.size() - offset_);
    std::memcpy(buf + done, piece.data() + offset_, n);
    done += n;
    offset_ += n;
    if (offset_ == piece.size()) {
      ++piece_;
      offset_ = 0;
    }
  }
  return done;
}

Expected<DecodedAnswer> analyzeLogs(Api& api, Output& io, std::span<const std::string> paths) {
  // Each log goes into the body as it is read, and its text is let go.
  LogsBody body;
  for (const std::string& path : paths) {
    InputText input = readText(path);
    if (!input.notice.empty()) io.err().write(input.notice);
    body.add(path == "-" ? "stdin" : baseName(path), input.text);
  }
  Progress progress(io, "Reading the logs");
  Expected<DecodedAnswer> answer = api.send("POST", "/logs/analyze", "application/json", &body);
  progress.stop();
  return answer;
}

int logsStatus(const DecodedAnswer& answer) {
  return levelTone(levelOf(answer["level"])) == 0 ? 0 : 1;
}

void showLogs(Output& io, const DecodedAnswer& answer) {
  int tone = levelTone(levelOf(answer["level"]));
  Line line(io);
  head(line, tone, answer["verdict"]).style("2").shownOrNil(answer["score"]).text(" of 100").plain().end();
  if (Value headline = answer["headline"]; shownSize(headline) != 0) {
    bool bold = io.colorOn();
    Line(io).text(bold ? "\x1b[1m" : "").shown(headline).text(bold ? "\x1b[0m" : "").end();
  }
  wrap(io, answer["summary"], "");
  if (io.quiet()) return;
  showFindings(io, answer["findings"]);
  showSteps(io, answer["next_steps"]);
}

}  // namespace ulvenark
