/*
 * Answers whether an array has storage, judging a pointer array by its base address and an owned
 * array by its own allocated state.
 */
#include "gantro/gantro_malloc.hpp"

namespace gantro {

// Freeing through the free routine nulls base, so this then returns false.
#define GANTRO_MALLOC_ALLOCATED_DEF_(tag, kind, T, N)                                          \
  logical4 tag##_gantro_malloc_allocated_##kind##N##d##_p(const pointer_array<T, N>& dev_ptr) { \
    return dev_ptr.base != nullptr;                                                             \
  }                                                                                             \
  logical4 tag##_gantro_malloc_allocated_##kind##N##d(const owned_array<T, N>& array) {         \
    return array.allocated();                                                                   \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MALLOC_ALLOCATED_DEF_)

}  // namespace gantro
