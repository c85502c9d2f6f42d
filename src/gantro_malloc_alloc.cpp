/*
 * Defines the allocation entries per element type and rank, which hand the pointer array, extents,
 * status and optional lower bounds to one shared allocator.
 */
#include "device_alloc.hpp"
#include "gantro/gantro_malloc.hpp"

namespace gantro {

// The unnamed optional integer is accepted but has no effect.
#define GANTRO_MALLOC_ALLOC_DEF_(tag, kind, T, N)                                                               \
  void tag##_gantro_malloc_alloc_##kind##N##d(pointer_array<T, N>& dev_ptr, const extents_arg<N>& dimensions, \
                                              std::int32_t& ierr, std::optional<std::int32_t>,                 \
                                              const std::optional<extents_arg<N>>& lbounds) {                  \
    detail::device_alloc(dev_ptr, dimensions, ierr, lbounds);                                                  \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MALLOC_ALLOC_DEF_)

}  // namespace gantro
