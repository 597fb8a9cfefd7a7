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
constexpr JsonStyle kBodyStyle{.indent = false, .escapeHtml = true};

// The level as a whole number; 0 unless it is a number written as an integer
// that fits in 64 bits (so 2.0 and 2e0 are 0).
std::int64_t levelOf(const Value& level) {
  if (!level.isNumber()) return 0;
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

// The first `limit` code points of sanitised text, with an ellipsis when more
// followed.
std::string cutToCodePoints(std::string_view text, std::size_t limit) {
  std::size_t bytes = 0;
  for (std::size_t n = 0; n < limit && bytes < text.size(); ++n) {
    bytes += firstCodePoint(text.substr(bytes)).size;
  }
  if (bytes == text.size()) return std::string(text);
  return std::string(text.substr(0, bytes)) + "\u2026";
}

void showFinding(Output& io, const Value& finding) {
  std::string label = str(finding["probably_harmless"]).empty() ? str(finding["severity"])
                                                                : std::string("harmless");
  std::string padded = padRight(label, 9);
  if (std::string_view code = severityColor(label); !code.empty()) {
    padded = styled(code, padded, io.colorOn());
  }
  io.out().write("  " + padded + " " + str(finding["title"]) + "\n");

  if (finding["lines"].items().empty()) return;
  Value line = finding["lines"][0];  // only the first line is shown
  std::string place = styled("2", str(line["log"]) + ":" + shown(line["line"]), io.colorOn());
  io.out().write("            " + place + " " + cutToCodePoints(str(line["text"]), kLineTextShown) +
                 "\n");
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
  std::string text = "\nWhat to do\n";
  std::size_t number = 0;
  for (const Value& step : all) {
    text += "  " + std::to_string(++number) + ". " + str(step["action"]) + "\n";
  }
  io.out().write(text);
}

}  // namespace

LogsBody::LogsBody() : size_(kBodyEnd.size()) { append(std::string(kBodyStart)); }

void LogsBody::add(std::string_view name, std::string_view text) {
  std::string head = pieces_.size() > 1 ? "," : "";
  head += R"({"name":)";
  head += toJsonString(name, kBodyStyle);
  head += R"(,"text":)";
  append(std::move(head));
  append(toJsonString(text, kBodyStyle));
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

int showLogs(Output& io, const DecodedAnswer& answer) {
  int tone = levelTone(levelOf(answer["level"]));
  int status = tone == 0 ? 0 : 1;
  if (io.json()) return status;  // the lines would be thrown away unseen
  head(io, tone, str(answer["verdict"]),
       styled("2", shown(answer["score"]) + " of 100", io.colorOn()));
  if (std::string headline = str(answer["headline"]); !headline.empty()) {
    io.out().write(styled("1", headline, io.colorOn()) + "\n");
  }
  wrap(io, answer["summary"], "");
  if (io.quiet()) return status;
  showFindings(io, answer["findings"]);
  showSteps(io, answer["next_steps"]);
  return status;
}

}  // namespace ulvenark
