#include <cstdlib>

#include "gantro/gantro_malloc.hpp"

namespace gantro {

// The bounds are left as they were; they mean nothing once the base is null.
#define GANTRO_MALLOC_FREE_DEF_(tag, kind, T, N)                                                   \
  void tag##_gantro_malloc_free_##kind##N##d(pointer_array<T, N>& dev_ptr, std::optional<std::int32_t>) { \
    std::free(dev_ptr.base);                                                                       \
    dev_ptr.base = nullptr;                                                                        \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MALLOC_FREE_DEF_)

}  // namespace gantro
