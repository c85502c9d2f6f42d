// The sizes of the core's own cache and of the last-level cache, read once.
#include "cache_size.hpp"

#include <unistd.h>

#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace gantro::detail {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// The largest data or unified cache of level `want` (0: of the highest level)
// in the processor's deterministic cache parameters: leaf 4 on Intel,
// 0x8000001D on AMD (the same layout; the other vendor's leaf reads as no
// cache at all). Each subleaf describes one cache: type in EAX bits 0-4
// (0: no more caches, 1 data, 2 instruction, 3 unified), level in bits 5-7;
// ways, partitions and line size less one in EBX bits 22-31, 12-21 and 0-11;
// sets less one in ECX. 0 when the processor describes none.
std::size_t processor_report(unsigned want) noexcept {
  std::size_t best = 0;
  unsigned best_level = 0;
  for (const unsigned leaf : {4u, 0x8000001Du}) {
    if (__get_cpuid_max(leaf & 0x80000000u, nullptr) < leaf) continue;
    for (unsigned index = 0; index < 16; ++index) {
      unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
      __cpuid_count(leaf, index, eax, ebx, ecx, edx);
      const unsigned type = eax & 0x1fu, level = (eax >> 5) & 0x7u;
      if (type == 0) break;
      if (type == 2 || (want != 0 && level != want)) continue;
      const std::size_t bytes = std::size_t{(ebx >> 22) + 1} * (((ebx >> 12) & 0x3ffu) + 1) * ((ebx & 0xfffu) + 1) *
                                (std::size_t{ecx} + 1);
      if (level > best_level || (level == best_level && bytes > best)) best = bytes, best_level = level;
    }
    if (best > 0) break;
  }
  return best;
}
#else
std::size_t processor_report(unsigned) noexcept { return 0; }
#endif

// The C library's figure for level `want` (0: level 3, else level 2).
std::size_t library_report(unsigned want) noexcept {
  long n = 0;
#if defined(_SC_LEVEL3_CACHE_SIZE)
  if (want == 0) n = sysconf(_SC_LEVEL3_CACHE_SIZE);
#endif
#if defined(_SC_LEVEL2_CACHE_SIZE)
  if (n <= 0) n = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t report(unsigned want) noexcept {
  const std::size_t p = processor_report(want);
  return p > 0 ? p : library_report(want);
}

}  // namespace

std::size_t last_level_cache_bytes() noexcept {
  static const std::size_t bytes = report(0);
  return bytes;
}

std::size_t core_cache_bytes() noexcept {
  static const std::size_t bytes = report(2);
  return bytes;
}

}  // namespace gantro::detail
