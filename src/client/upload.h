#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "json/document.h"
#include "client/http_client.h"
#include "client/request.h"
#include "util/expected.h"

namespace ulvenark {

// The largest file the service takes: 99 MiB.
inline constexpr std::uint64_t kMaxUploadBytes = 99 * 1'048'576;

// Sends one local file to the service's file analysis (POST /file) as form
// data and gives the answer, whose "file" member names the file by its base
// name. The file is read while it is sent, so memory use does not grow with
// its size. Errors, before anything is sent: "open <path>: <reason>",
// "stat <path>: <reason>", "not a file", "larger than 99 MB".
Expected<DecodedAnswer> upload(Api& api, const std::string& path);

// The form body around one open file: the part's opening with its file name,
// the file's bytes as they are read, and the closing line. The descriptor
// stays the caller's. `path` names the file in a read error.
class FormBody final : public BodySource {
 public:
  FormBody(int fd, std::string path, std::string_view boundary, std::string_view fileName);
  Expected<std::size_t> read(char* buf, std::size_t cap) override;

 private:
  int fd_;
  std::string path_;
  std::string closing_;
  std::string pending_;  // what is left of the opening or the closing
  bool fileDone_ = false;
};

}  // namespace ulvenark
