#include "client/upload.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/error_text.h"
#include "platform/file.h"
#include "util/base_name.h"
#include "util/sanitize.h"

namespace ulvenark {

namespace {

// "<operation> <path>: <the system's reason>", the way the system's own tools
// word a failed file operation; the path is sanitised like every text shown.
Error systemError(std::string_view operation, std::string_view path) {
  int reason = errno;  // before anything else can change it
  return Error(std::string(operation) + " " + sanitize(path) + ": " +
               platform::systemErrorText(reason));
}

// Closes the descriptor on every way out of upload().
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) platform::closeFile(fd);
  }
};

// 60 lower-case hexadecimal characters from 30 bytes of the system's secure
// random source.
Expected<std::string> newBoundary() {
  unsigned char bytes[30];
  if (!platform::secureRandom(bytes, sizeof bytes)) {
    return Error("no secure random numbers: " + platform::systemErrorText(errno));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string boundary;
  for (unsigned char b : bytes) {
    boundary += kHex[b >> 4];
    boundary += kHex[b & 0xF];
  }
  return boundary;
}

// The file name as a quoted-string value: backslash and double quote escaped,
// and CR and LF written as browsers do, so a crafted name cannot add header
// lines to the part.
std::string quotedName(std::string_view name) {
  std::string out;
  for (char c : name) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

FormBody::FormBody(int fd, std::string path, std::string_view boundary, std::string_view fileName)
    : fd_(fd),
      path_(std::move(path)),
      closing_("\r\n--" + std::string(boundary) + "--\r\n"),
      pending_("--" + std::string(boundary) +
               "\r\n"
               "Content-Disposition: form-data; name=\"file\"; filename=\"" +
               quotedName(fileName) +
               "\"\r\n"
               "Content-Type: application/octet-stream\r\n"
               "\r\n") {}

Expected<std::size_t> FormBody::read(char* buf, std::size_t cap) {
  if (pending_.empty() && !fileDone_) {
    std::ptrdiff_t got = platform::readSome(fd_, buf, cap);
    if (got < 0) return systemError("read", path_);
    if (got > 0) return static_cast<std::size_t>(got);
    fileDone_ = true;
    pending_ = closing_;
  }
  std::size_t n = std::min(cap, pending_.size());
  std::copy_n(pending_.data(), n, buf);
  pending_.erase(0, n);
  return n;
}

Expected<DecodedAnswer> upload(Api& api, const std::string& path) {
  // Not blocking, so that a named pipe with no writer cannot hold us up before
  // it is found not to be a file; reading a regular file does not block anyway.
  OpenFile file{platform::openForReading(path, /*noWait=*/true)};
  if (file.fd < 0) return systemError("open", path);
  std::optional<platform::FileStatus> details = platform::fileStatus(file.fd);
  if (!details) return systemError("stat", path);
  if (!details->regular) return Error("not a file");
  if (details->size > kMaxUploadBytes) {
    return Error("larger than 99 MB");
  }

  Expected<std::string> boundary = newBoundary();
  if (!boundary) return boundary.error();
  std::string name = baseName(path);
  FormBody body(file.fd, path, boundary.value(), name);
  Expected<DecodedAnswer> answer =
      api.send("POST", "/file", "multipart/form-data; boundary=" + boundary.value(), &body);
  if (!answer) return answer;
  return withMember(std::move(answer).value(), "file", name);
}

}  // namespace ulvenark
