// Device arrays: allocation of a pointer array with a status, the association
// and allocation queries, and the release. Device memory is the C heap in the
// host-only configuration; device numbers are accepted and not read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "gantro/arrays.hpp"
#include "gantro/families.hpp"

namespace gantro {

// Status of an allocation that failed.
inline constexpr std::int32_t gantro_alloc_failed = 5014;

// Extents (and lower bounds) of an allocation: one value at rank 1, N values
// otherwise.
template <int N>
using extents_arg = std::conditional_t<N == 1, std::int64_t, std::array<std::int64_t, N>>;

#define GANTRO_MALLOC_DECL_(tag, kind, T, N)                                                               \
  void tag##_gantro_malloc_alloc_##kind##N##d(pointer_array<T, N>& dev_ptr, const extents_arg<N>& dimensions, \
                                              std::int32_t& ierr, std::optional<std::int32_t> device_id = {},  \
                                              const std::optional<extents_arg<N>>& lbounds = {});              \
  logical4 tag##_gantro_malloc_allocated_##kind##N##d##_p(const pointer_array<T, N>& dev_ptr);                 \
  logical4 tag##_gantro_malloc_allocated_##kind##N##d(const owned_array<T, N>& array);                         \
  void tag##_gantro_malloc_free_##kind##N##d(pointer_array<T, N>& dev_ptr,                                     \
                                             std::optional<std::int32_t> device_id = {});                      \
  inline void gantro_malloc_alloc(pointer_array<T, N>& dev_ptr, const extents_arg<N>& dimensions,             \
                                  std::int32_t& ierr, std::optional<std::int32_t> device_id = {},              \
                                  const std::optional<extents_arg<N>>& lbounds = {}) {                         \
    tag##_gantro_malloc_alloc_##kind##N##d(dev_ptr, dimensions, ierr, device_id, lbounds);                     \
  }                                                                                                            \
  inline logical4 gantro_malloc_allocated_p(const pointer_array<T, N>& dev_ptr) {                              \
    return tag##_gantro_malloc_allocated_##kind##N##d##_p(dev_ptr);                                            \
  }                                                                                                            \
  inline logical4 gantro_malloc_allocated(const owned_array<T, N>& array) {                                    \
    return tag##_gantro_malloc_allocated_##kind##N##d(array);                                                  \
  }                                                                                                            \
  inline void gantro_malloc_free(pointer_array<T, N>& dev_ptr, std::optional<std::int32_t> device_id = {}) {  \
    tag##_gantro_malloc_free_##kind##N##d(dev_ptr, device_id);                                                 \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MALLOC_DECL_)
#undef GANTRO_MALLOC_DECL_

}  // namespace gantro
