// Host-to-device copies: windowed, asynchronous (staged) and pointer forms.
#include "copy.hpp"
#include "gantro/gantro_memcpy.hpp"

namespace gantro {

// The first two forms take the same window, but the async one goes through the staged copy and
// ignores async_id, so that number selects nothing. The pointer form has no window: it turns the
// descriptor into a view and passes the extents of array_in, not those of array_out, as the size
// of the copy. With 4 elements in and a destination of 6, the extent passed is 4, so the
// destination needs room for the whole input.
#define GANTRO_MEMCPY_H2D_DEF_(tag, kind, T, N)                                                      \
  void tag##_gantro_memcpy_h2d_##kind##N##d(array_view<T, N> array_out, array_view<const T, N> array_in, \
                                            const window<N>& w) {                                    \
    detail::copy_window(array_out, array_in, w);                                                     \
  }                                                                                                  \
  void tag##_gantro_memcpy_h2d_async_##kind##N##d(array_view<T, N> array_out,                        \
                                                  array_view<const T, N> array_in,                   \
                                                  std::int32_t /*async_id*/, const window<N>& w) {   \
    detail::copy_window_staged(array_out, array_in, w);                                              \
  }                                                                                                  \
  void tag##_gantro_memcpy_h2d_##kind##N##d_p(const pointer_array<T, N>& array_out,                  \
                                              array_view<const T, N> array_in) {                     \
    detail::copy_whole_staged(array_view<T, N>(array_out), array_in, array_in.extent);               \
  }
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MEMCPY_H2D_DEF_)

}  // namespace gantro
