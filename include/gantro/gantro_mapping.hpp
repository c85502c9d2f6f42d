// Mapping of the caller's own arrays to the device. Device memory is host
// memory in the host-only configuration, so an allocated array is already a
// device array: map does nothing, the query answers whether the array is
// allocated, and unmap only reports success.
#pragma once

#include <cstdint>

#include "gantro/arrays.hpp"
#include "gantro/families.hpp"
#include "gantro/window.hpp"

namespace gantro {

#define GANTRO_MAPPING_DECL_(tag, kind, T, N)                                                          \
  void tag##_gantro_mapping_map_##kind##N##d(const owned_array<T, N>& array,                         \
                                             const map_window<N>& w = {});                           \
  logical4 tag##_gantro_mapping_mapped_##kind##N##d(const owned_array<T, N>& array);                 \
  void tag##_gantro_mapping_unmap_##kind##N##d(const owned_array<T, N>& array,                       \
                                               std::int32_t* ierr = nullptr);                        \
  inline void gantro_mapping_map(const owned_array<T, N>& array, const map_window<N>& w = {}) {     \
    tag##_gantro_mapping_map_##kind##N##d(array, w);                                                 \
  }                                                                                                  \
  inline logical4 gantro_mapping_mapped(const owned_array<T, N>& array) {                            \
    return tag##_gantro_mapping_mapped_##kind##N##d(array);                                          \
  }                                                                                                  \
  inline void gantro_mapping_unmap(const owned_array<T, N>& array, std::int32_t* ierr = nullptr) { \
    tag##_gantro_mapping_unmap_##kind##N##d(array, ierr);                                            \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MAPPING_DECL_)
#undef GANTRO_MAPPING_DECL_

}  // namespace gantro
