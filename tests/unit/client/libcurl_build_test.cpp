// Every test build links the libcurl that ships (the static one of
// scripts/native-deps, or of scripts/windows-deps for Windows), so that the
// sanitizer builds check the send-once count, the CA folder and the error
// texts as they ship: HTTP and HTTPS only, no HTTP/2, no compression.
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::StartsWith;
using testing::UnorderedElementsAre;

TEST(LibcurlBuildTest, IsTheReleaseConfiguration) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  std::vector<std::string> protocols;
  for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol) {
    protocols.emplace_back(*protocol);
  }
  EXPECT_THAT(protocols, UnorderedElementsAre("http", "https"));
  EXPECT_EQ(info->features & (CURL_VERSION_HTTP2 | CURL_VERSION_LIBZ | CURL_VERSION_IDN |
                              CURL_VERSION_PSL | CURL_VERSION_BROTLI | CURL_VERSION_ZSTD),
            0);
  EXPECT_EQ(info->cainfo, nullptr);
#if defined(_WIN32)
  EXPECT_EQ(info->capath, nullptr);
  EXPECT_THAT(info->ssl_version, StartsWith("Schannel"));
#else
  // Certificates looked up in the hashed folder, names resolved by c-ares.
  ASSERT_NE(info->capath, nullptr);
  EXPECT_STREQ(info->capath, "/etc/ssl/certs");
  EXPECT_THAT(info->ssl_version, StartsWith("OpenSSL/"));
  EXPECT_NE(info->ares, nullptr);
#endif
}

}  // namespace
