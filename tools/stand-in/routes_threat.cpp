// The two overview answers: the threat level and the infrastructure risk.
#include <string>

#include "routes.h"

namespace ulvenark::standin {

// GET /api/v1/threat-level
Reply threatLevel(const ReceivedRequest&) {
  return json(200, R"({"level":3,"name":"Elevated","pressure":62,"most_attacked":[)"
                   R"({"name":"SSH","hits":18234},{"name":"RDP","hits":9120},)"
                   R"({"name":"SMB","hits":4410},{"name":"Telnet","hits":3002},)"
                   R"({"name":"HTTP admin panels","hits":2871},{"name":"SIP","hits":1200},)"
                   R"({"name":"Redis","hits":640}]})");
}

// GET /api/v1/vorta[?scope=spain|eu|world]. The scopes come in the service's
// own order, not the order a client shows them in.
Reply vorta(const ReceivedRequest& request) {
  std::optional<std::string> scope = queryValue(request, "scope");
  if (scope && *scope != "spain" && *scope != "eu" && *scope != "world") {
    return json(400, R"({"error":"Unknown scope; use spain, eu or world.","code":"bad_request"})");
  }
  return json(200, R"({"scope":)" + quote(scope.value_or("all")) + R"(,"scopes":{)"
                   R"("world":{"level":4,"name":"Guarded","score":31},)"
                   R"("eu":{"level":3,"name":"Elevated","score":48},)"
                   R"("spain":{"level":2,"name":"High","score":67}}})");
}

}  // namespace ulvenark::standin
