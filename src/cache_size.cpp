// The size of the last-level cache, read once.
#include "cache_size.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gantro::detail {
namespace {

// The first line of a small text file, without its newline; false when the
// file cannot be read.
bool read_line(const char* path, char* line, int size) noexcept {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  const bool ok = std::fgets(line, size, f) != nullptr;
  std::fclose(f);
  if (ok) line[std::strcspn(line, "\n")] = '\0';
  return ok;
}

// The largest data or unified cache of the kernel's report for cpu0, with
// the highest level; 0 when there is none.
std::size_t kernel_report() noexcept {
  std::size_t best = 0;
  int best_level = 0;
  for (int index = 0; index < 16; ++index) {
    char path[96], level[32], type[32], size[32];
    auto field = [&](const char* name, char* out) {
      std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/%s", index, name);
      return read_line(path, out, sizeof level);
    };
    if (!field("level", level) || !field("type", type) || !field("size", size)) break;
    if (std::strcmp(type, "Data") != 0 && std::strcmp(type, "Unified") != 0) continue;
    // The size reads as "32768K" (or "32M").
    unsigned long long n = 0;
    char unit = '\0';
    if (std::sscanf(size, "%llu%c", &n, &unit) < 1) continue;
    const std::size_t bytes = static_cast<std::size_t>(n) << (unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : 0);
    const int l = std::atoi(level);
    if (l > best_level || (l == best_level && bytes > best)) best = bytes, best_level = l;
  }
  return best;
}

std::size_t library_report() noexcept {
  long n = 0;
#if defined(_SC_LEVEL3_CACHE_SIZE)
  n = sysconf(_SC_LEVEL3_CACHE_SIZE);
#endif
#if defined(_SC_LEVEL2_CACHE_SIZE)
  if (n <= 0) n = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

std::size_t last_level_cache_bytes() noexcept {
  static const std::size_t bytes = [] {
    const std::size_t k = kernel_report();
    return k > 0 ? k : library_report();
  }();
  return bytes;
}

}  // namespace gantro::detail
