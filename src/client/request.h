#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/document.h"
#include "client/http_client.h"
#include "util/expected.h"

namespace ulvenark {

// Query parameters: each key with its values, sent in key order.
using Query = std::map<std::string, std::vector<std::string>, std::less<>>;

// The exchange with the service's JSON interface at <baseAddress>/api/v1.
// Every failure becomes one Error whose message reaches the user unchanged.
// A base address that no request can be formed on is found here, once, and
// every exchange then fails with what is wrong with it.
class Api {
 public:
  Api(HttpClient& http, std::string baseAddress);

  // One exchange. `path` starts with "/" and is used as given; an empty
  // contentType sends no Content-Type header; `body` may be null.
  Expected<DecodedAnswer> send(std::string_view method, std::string_view path,
                               std::string_view contentType, BodySource* body);
  // A GET, with the query form-encoded after "?" when it has any key.
  Expected<DecodedAnswer> get(std::string_view path, const Query& query = {});
  // A POST of one object as compact JSON with HTML characters escaped.
  Expected<DecodedAnswer> post(std::string_view path, const Value& object);

  const std::string& baseAddress() const { return base_; }
  HttpClient& http() { return http_; }

 private:
  HttpClient& http_;
  std::string base_;
  std::optional<Error> baseProblem_;
};

// Form encoding (application/x-www-form-urlencoded) of a query.
std::string encodeQuery(const Query& query);

}  // namespace ulvenark
