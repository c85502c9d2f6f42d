// Fills: store one value into every element of an index window of an array.
// gantro_memset_d fills a device array, gantro_memset_h a host array; in the
// host-only configuration the two do the same. The default window is the
// whole of array_out.
#pragma once

#include "gantro/arrays.hpp"
#include "gantro/families.hpp"
#include "gantro/window.hpp"

namespace gantro {

#define GANTRO_MEMSET_DECL_(tag, kind, T, N)                                                        \
  void tag##_gantro_memset_d_##kind##N##d(array_view<T, N> array_out, const T& val,                  \
                                          const window<N>& w = {});                                  \
  void tag##_gantro_memset_h_##kind##N##d(array_view<T, N> array_out, const T& val,                  \
                                          const window<N>& w = {});                                  \
  inline void gantro_memset_d(array_view<T, N> array_out, const T& val, const window<N>& w = {}) { \
    tag##_gantro_memset_d_##kind##N##d(array_out, val, w);                                           \
  }                                                                                                  \
  inline void gantro_memset_h(array_view<T, N> array_out, const T& val, const window<N>& w = {}) { \
    tag##_gantro_memset_h_##kind##N##d(array_out, val, w);                                           \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MEMSET_DECL_)
#undef GANTRO_MEMSET_DECL_

}  // namespace gantro
