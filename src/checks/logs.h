#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/document.h"
#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// The body of the analysis request, {"logs":[{"name":...,"text":...},...]} as
// compact JSON with HTML characters escaped, built one log at a time and sent
// from its pieces: each log's text is held once, escaped, and never joined to
// the others.
class LogsBody final : public BodySource {
 public:
  LogsBody();
  void add(std::string_view name, std::string_view text);
  Expected<std::size_t> read(char* buf, std::size_t cap) override;
  std::optional<std::uint64_t> size() const override { return size_; }

 private:
  void append(std::string piece);

  std::vector<std::string> pieces_;
  std::uint64_t size_ = 0;
  std::size_t piece_ = 0;   // the piece being read
  std::size_t offset_ = 0;  // within it
};

// Reads every log ("-" is standard input, named "stdin"; a file is named by
// its base name), then sends them all to the service's attack detection.
Expected<DecodedAnswer> analyzeLogs(Api& api, Output& io, std::span<const std::string> paths);

// 1 when the level is 1, 2 or 3, else 0.
int logsStatus(const DecodedAnswer& answer);

// The verdict with its score, the headline, the summary, at most 15 findings
// with the first log line of each, and the steps to take.
void showLogs(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
