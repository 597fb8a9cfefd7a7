#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace ulvenark::platform {

void adviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Linux, where transparent large pages are often given only on request.
  constexpr std::uintptr_t kPage = 4096;
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  auto start = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t from = (start + kPage - 1) & ~(kPage - 1);
  std::uintptr_t to = (start + size) & ~(kPage - 1);
  if (to <= from || to - from < kLargePage) return;
  // Only advice: a system that refuses it is no worse off.
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace ulvenark::platform
