/*
 * Explicitly instantiates scratch_pool for device_pool, so its member definitions are emitted
 * here.
 */
#include "gantro/gantro_buffer.hpp"

#include "pool_core.hpp"

namespace gantro {

template class scratch_pool<device_pool>;

}  // namespace gantro
