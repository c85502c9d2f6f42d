// The sizes of the core's own cache and of the last-level cache, as the
// processor reports them.
#pragma once

#include <cstddef>

namespace gantro::detail {

// Bytes of the largest cache of the highest level that this core's data
// goes through, read once: the processor's deterministic cache parameters
// (the query the operating system's own cache report is made from), else the
// C library's figure (sysconf); 0 when neither reports one. The processor's
// parameters come first because the C library may take its figure from an
// older query that describes the whole package: on an AMD EPYC guest it
// reports 384 MiB of L3 for a core whose L3 is 32 MiB.
std::size_t last_level_cache_bytes() noexcept;

// Bytes of the largest level-2 data or unified cache, the core's own on
// current processors, read once from the same sources; 0 when neither
// reports one.
std::size_t core_cache_bytes() noexcept;

}  // namespace gantro::detail
