// The file analysis: the real SHA-256 and size of the uploaded file, its type
// guessed from its first bytes, and the verdict of the test indicators that
// its content holds (the test marker among them), so demos and tests can show
// each.
#include <openssl/sha.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "build_config.h"
#include "routes.h"

namespace ulvenark::standin {

namespace {

// Hashes the whole buffer in one call and writes two digits per byte, high half first, so the
// result is always 64 lower-case characters: byte 0x0a becomes "0a". Empty input has a digest too
// and needs no special case.
std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0xF];
  }
  return hex;
}

// The views returned point at string literals, so they stay valid after the content is gone. No
// entry is a prefix of another, so their order does not affect the result.
std::string_view fileType(std::string_view bytes) {
  struct Magic {
    std::string_view start;
    std::string_view type;
  };
  // The ELF literal is split because a hex escape takes every hex digit that follows, and "E" is
  // one.
  static constexpr Magic kMagic[] = {
      {"MZ", "PE32 executable"},     {"\x7f" "ELF", "ELF executable"},
      {"%PDF-", "PDF document"},     {"PK\x03\x04", "Zip archive"},
      {"#!", "script"},
  };
  if (bytes.empty()) return "empty";
  for (const Magic& m : kMagic) {
    if (bytes.starts_with(m.start)) return m.type;
  }
  return "data";
}

}  // namespace

Reply analyzeFile(const ReceivedRequest& request) {
  auto part = std::ranges::find(request.form, "file", &FormPart::name);
  if (part == request.form.end()) return missingParameter("file");
  const std::string& content = part->content;
  std::string sha = sha256Hex(content);
  // Left without its closing brace: each case below adds its verdict members and then closes the
  // object, so a new case has to do both. The file name comes from the client and therefore goes
  // through `quote`.
  std::string answer = R"({"file":)" + quote(part->filename) +
                       R"(,"size":)" + std::to_string(content.size()) +
                       R"(,"file_type":)" + quote(fileType(content)) +
                       R"(,"hashes":{"sha256":")" + sha + R"("},"report":)" +
                       quote(std::string(build::kSiteAddress) + "/file/" + sha);
  // Judged by content alone; neither the guessed type nor the hash plays a part.
  switch (judge(content)) {
    case Verdict::malicious:
      answer += R"(,"verdict":"malicious","threat_score":97,"family":"TestMarker",)"
                R"("summary":"Carries the stand-in's test marker and an embedded payload.",)"
                R"("rules":[{"rule":"test_marker","severity":"critical"},)"
                R"({"rule":"embedded_payload","severity":"high"}]})";
      break;
    case Verdict::suspicious:
      answer += R"(,"verdict":"suspicious","threat_score":55,)"
                R"("summary":"Packed, and starts other programs.",)"
                R"("rules":[{"rule":"packed","severity":"medium"}]})";
      break;
    // No threat_score here, unlike the other verdicts.
    case Verdict::unknown:
      answer += R"(,"verdict":"unknown","summary":"The analysis did not finish.","rules":[]})";
      break;
    case Verdict::clean:
      answer += R"(,"verdict":"clean","threat_score":0,)"
                R"("summary":"No malicious traits found.","rules":[]})";
      break;
  }
  return json(200, std::move(answer));
}

}  // namespace ulvenark::standin
