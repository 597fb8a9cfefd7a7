#include "client/base_address.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "util/sanitize.h"

namespace ulvenark {

namespace {

// `lower` must be lower-case letters: setting bit 0x20 turns 'H' (0x48) into 'h' (0x68) and leaves
// 'h' as it is.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] | 0x20) != lower[i]) return false;
  }
  return true;
}

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

std::optional<Error> baseAddressProblem(std::string_view baseAddress) {
  std::string named = "ULVENARK_URL \"" + sanitize(baseAddress) + "\" ";
  std::size_t schemeEnd = baseAddress.find("://");
  std::string_view scheme = baseAddress.substr(0, schemeEnd);
  // Without "://" `scheme` is the whole text, so a bare "http" would pass but for the npos test.
  if (schemeEnd == std::string_view::npos ||
      !(equalsIgnoringCase(scheme, "http") || equalsIgnoringCase(scheme, "https"))) {
    return Error(named + "needs http:// or https://");
  }
  std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  if (!url) return Error(curl_url_strerror(CURLUE_OUT_OF_MEMORY));
  CURLUcode parsed = curl_url_set(url.get(), CURLUPART_URL, std::string(baseAddress).c_str(),
                                  CURLU_PATH_AS_IS);
  if (parsed != CURLUE_OK) return Error(named + "is not a valid address: " + curl_url_strerror(parsed));
  return std::nullopt;
}

}  // namespace ulvenark
