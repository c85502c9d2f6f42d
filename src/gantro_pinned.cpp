/*
 * Instantiates the scratch pool for pinned_pool explicitly, emitting its member definitions here.
 */
#include "gantro/gantro_pinned.hpp"

#include "pool_core.hpp"

namespace gantro {

template class scratch_pool<pinned_pool>;

}  // namespace gantro
