/*
 * Unmapping leaves the array untouched and reports success by storing 0 through ierr; a null ierr
 * skips the status.
 */
#include "gantro/gantro_mapping.hpp"

namespace gantro {

#define GANTRO_MAPPING_UNMAP_DEF_(tag, kind, T, N)                                              \
  void tag##_gantro_mapping_unmap_##kind##N##d(const owned_array<T, N>&, std::int32_t* ierr) { \
    if (ierr != nullptr) *ierr = 0;                                                             \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MAPPING_UNMAP_DEF_)

}  // namespace gantro
