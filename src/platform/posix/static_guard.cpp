// Linked into the static program only, whose link sends every call of these
// glibc entries here (`--wrap`, see CMakeLists.txt): in a static program they
// would load shared objects at run time (dlopen, and NSS modules for names,
// services and users), which it must never do. Names come from c-ares, the
// rest is not needed; a call that slips in says which entry and aborts
// instead of loading quietly.
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void refuse(std::string_view entry) {
  // Nothing allocated on the way out: three writes and abort.
  constexpr std::string_view kHead = "ulvenark: the static program called ";
  constexpr std::string_view kTail = ", which could load a shared object\n";
  for (std::string_view piece : {kHead, entry, kTail}) {
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, piece.data(), piece.size());
  }
  std::abort();
}

}  // namespace

// The arguments, whatever they are, are ignored.
#define ULVENARK_REFUSE(entry) \
  extern "C" [[noreturn]] void __wrap_##entry() { refuse(#entry); }

ULVENARK_REFUSE(dlopen)
ULVENARK_REFUSE(dlmopen)
ULVENARK_REFUSE(getaddrinfo)
ULVENARK_REFUSE(gethostbyname)
ULVENARK_REFUSE(gethostbyname_r)
ULVENARK_REFUSE(gethostbyaddr)
ULVENARK_REFUSE(getservbyname)
ULVENARK_REFUSE(getservbyname_r)
ULVENARK_REFUSE(getservbyport)
ULVENARK_REFUSE(getservbyport_r)
ULVENARK_REFUSE(getpwnam)
ULVENARK_REFUSE(getpwnam_r)
ULVENARK_REFUSE(getpwuid)
ULVENARK_REFUSE(getpwuid_r)
