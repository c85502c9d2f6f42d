#include "gantro/gantro_mapping.hpp"

namespace gantro {

// Reads neither the array nor the pairs.
#define GANTRO_MAPPING_MAP_DEF_(tag, kind, T, N) \
  void tag##_gantro_mapping_map_##kind##N##d(const owned_array<T, N>&, const map_window<N>&) {}
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MAPPING_MAP_DEF_)

}  // namespace gantro
