#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ulvenark {

// The most of an answer body the program ever holds: 64 MiB.
inline constexpr std::size_t kMaxBodyBytes = 67'108'864;

// An answer body as it arrives, up to kMaxBodyBytes. Room for a declared
// length is made at once, with a page to spare, so that the answer can gain a
// short member in place (the upload adds the file's name); without one the
// room grows, but never past the cap.
class CappedBody {
 public:
  void expect(std::optional<std::uint64_t> length);
  // Keeps what fits; false once the cap is reached.
  bool append(std::string_view chunk);
  // All of the declared length has come.
  bool whole() const { return declared_ && bytes_.size() == *declared_; }

  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
  std::optional<std::uint64_t> declared_;
};

}  // namespace ulvenark
