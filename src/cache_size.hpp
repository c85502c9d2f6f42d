// The size of the last-level cache, as the system reports it.
#pragma once

#include <cstddef>

namespace gantro::detail {

// Bytes of the largest data cache that the first processor's cores fill
// into, read once: the kernel's report (Linux's /sys/devices/system/cpu/cpu0/
// cache), else the C library's (sysconf); 0 when neither reports one. The
// kernel's report is taken first because it describes the caches that the
// processor's cache topology gives this core, while the C library's comes
// from an older processor query that a virtual machine may answer with the
// whole host's cache (here 384 MiB for a core whose last-level cache is
// 32 MiB).
std::size_t last_level_cache_bytes() noexcept;

}  // namespace gantro::detail
