// The pinned host scratch-buffer pool: ordinary C heap memory in the
// host-only configuration.
#include "gantro/gantro_pinned.hpp"

#include "pool_core.hpp"

namespace gantro {

GANTRO_DEFINE_POOL(gantro_pinned_t, "[gantro_pinned]")

}  // namespace gantro
