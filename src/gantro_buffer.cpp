// The device scratch-buffer pool: C heap memory in the host-only
// configuration.
#include "gantro/gantro_buffer.hpp"

#include "pool_core.hpp"

namespace gantro {

GANTRO_DEFINE_POOL(gantro_buffer_t, "[gantro_buffer]")

}  // namespace gantro
