// The size of the last-level cache, as the processor reports it.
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

}  // namespace gantro::detail
