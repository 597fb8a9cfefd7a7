// Linked as the static program is (ulvenark_loads_nothing), calls the glibc
// entry its argument names; static_guard_test.sh checks that the call aborts
// with the guard's line instead of returning.
#include <dlfcn.h>
#include <netdb.h>
#include <pwd.h>

#include <cstdio>
#include <string_view>

// Exit status 2 means a wrong argument count or an unknown name; 0 means the chosen call came
// back. The two stay apart so that a mistyped entry is not taken for a call that returned.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string_view entry = argv[1];
  // Storage for the _r entries, which put strings in the caller's buffer and set a pointer to the
  // record found.
  char buffer[1024];
  hostent host{};
  servent service{};
  passwd user{};
  hostent* hostFound = nullptr;
  servent* serviceFound = nullptr;
  passwd* userFound = nullptr;
  int error = 0;
  // Results go unread: a lookup that fails but comes back counts as returned, just like one that
  // succeeds.
  if (entry == "dlopen") dlopen("libc.so.6", RTLD_NOW);
  else if (entry == "dlmopen") dlmopen(LM_ID_NEWLM, "libc.so.6", RTLD_NOW);
  else if (entry == "getaddrinfo") {
    addrinfo* found = nullptr;
    getaddrinfo("localhost", "80", nullptr, &found);
  } else if (entry == "gethostbyname") gethostbyname("localhost");
  else if (entry == "gethostbyname_r")
    gethostbyname_r("localhost", &host, buffer, sizeof buffer, &hostFound, &error);
  else if (entry == "gethostbyaddr") gethostbyaddr("\x7f\0\0\x01", 4, AF_INET);
  else if (entry == "getservbyname") getservbyname("http", "tcp");
  else if (entry == "getservbyname_r")
    getservbyname_r("http", "tcp", &service, buffer, sizeof buffer, &serviceFound);
  else if (entry == "getservbyport") getservbyport(80, "tcp");
  else if (entry == "getservbyport_r")
    getservbyport_r(80, "tcp", &service, buffer, sizeof buffer, &serviceFound);
  else if (entry == "getpwnam") getpwnam("root");
  else if (entry == "getpwnam_r") getpwnam_r("root", &user, buffer, sizeof buffer, &userFound);
  else if (entry == "getpwuid") getpwuid(0);
  else if (entry == "getpwuid_r") getpwuid_r(0, &user, buffer, sizeof buffer, &userFound);
  else return 2;
  // Reached only when a recognised entry has returned, since an abort ends the process inside the
  // call.
  std::puts("returned");
  return 0;
}
