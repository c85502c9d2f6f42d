/*
 * Sets the elements that a window selects in an array to one value, by handing view, value and
 * window to the shared fill.
 */
#include "fill.hpp"
#include "gantro/gantro_memset.hpp"

namespace gantro {

#define GANTRO_MEMSET_DEF_(tag, kind, T, N)                                                      \
  void tag##_gantro_memset_d_##kind##N##d(array_view<T, N> array_out, const T& val, const window<N>& w) { \
    detail::fill(array_out, val, w);                                                             \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MEMSET_DEF_)

}  // namespace gantro
