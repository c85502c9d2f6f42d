/*
 * Reports an owned array as mapped exactly when it is allocated, whatever map or unmap calls came
 * before.
 */
#include "gantro/gantro_mapping.hpp"

namespace gantro {

#define GANTRO_MAPPING_MAPPED_DEF_(tag, kind, T, N)                                   \
  logical4 tag##_gantro_mapping_mapped_##kind##N##d(const owned_array<T, N>& array) { \
    return array.allocated();                                                         \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MAPPING_MAPPED_DEF_)

}  // namespace gantro
