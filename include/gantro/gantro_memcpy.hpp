// Copies between arrays: host to device (h2d), device to host (d2h), device
// to device (d2d) and host to host (h2h). In the host-only configuration
// device memory is host memory, so every copy is a memory-to-memory copy that
// is complete when the call returns.
//
// Windowed forms (gantro_memcpy_h2d, _d2h, _d2d, _h2h and their _async forms)
// copy the elements of array_in at the positions of an index window into the
// same positions of array_out. The default window is the whole of array_out;
// the extents of array_in are never read. The plain forms copy in one pass
// and expect source and destination windows not to overlap.
//
// The asynchronous host-device forms (gantro_memcpy_h2d_async, _d2h_async)
// stage the window through a buffer of their own, so array_out receives the
// values array_in held when the call began, however the two overlap. The
// asynchronous same-side forms (gantro_memcpy_d2d_async, _h2h_async) copy
// directly like the plain forms. async_id names a queue and is not read.
//
// Pointer forms (gantro_memcpy_h2d_p, _d2h_p, _d2d_p) take the device side as
// a pointer array, addressed from its own lower bounds with every recorded
// stride, and copy a whole array with no window: the extents are those of the
// host array, or of array_in for device to device. They stage the copy too,
// so the two arrays may overlap.
//
// A staging buffer that cannot be allocated ends the program with the
// out-of-memory end (see stop.hpp). No copy returns a status.
#pragma once

#include <cstdint>

#include "gantro/arrays.hpp"
#include "gantro/families.hpp"
#include "gantro/window.hpp"

namespace gantro {

#define GANTRO_MEMCPY_WINDOWED_DECL_(fam, tag, kind, T, N)                                            \
  void tag##_##fam##_##kind##N##d(array_view<T, N> array_out, array_view<const T, N> array_in,      \
                                  const window<N>& w = {});                                         \
  inline void fam(array_view<T, N> array_out, array_view<const T, N> array_in,                      \
                  const window<N>& w = {}) {                                                        \
    tag##_##fam##_##kind##N##d(array_out, array_in, w);                                             \
  }
#define GANTRO_MEMCPY_ASYNC_DECL_(fam, tag, kind, T, N)                                               \
  void tag##_##fam##_##kind##N##d(array_view<T, N> array_out, array_view<const T, N> array_in,      \
                                  std::int32_t async_id, const window<N>& w = {});                  \
  inline void fam(array_view<T, N> array_out, array_view<const T, N> array_in,                      \
                  std::int32_t async_id, const window<N>& w = {}) {                                 \
    tag##_##fam##_##kind##N##d(array_out, array_in, async_id, w);                                   \
  }

#define GANTRO_MEMCPY_H2D_DECL_(tag, kind, T, N)                                                      \
  GANTRO_MEMCPY_WINDOWED_DECL_(gantro_memcpy_h2d, tag, kind, T, N)                                  \
  GANTRO_MEMCPY_ASYNC_DECL_(gantro_memcpy_h2d_async, tag, kind, T, N)                               \
  void tag##_gantro_memcpy_h2d_##kind##N##d_p(const pointer_array<T, N>& array_out,                 \
                                              array_view<const T, N> array_in);                     \
  inline void gantro_memcpy_h2d_p(const pointer_array<T, N>& array_out,                             \
                                  array_view<const T, N> array_in) {                                \
    tag##_gantro_memcpy_h2d_##kind##N##d_p(array_out, array_in);                                    \
  }
#define GANTRO_MEMCPY_D2H_DECL_(tag, kind, T, N)                                                      \
  GANTRO_MEMCPY_WINDOWED_DECL_(gantro_memcpy_d2h, tag, kind, T, N)                                  \
  GANTRO_MEMCPY_ASYNC_DECL_(gantro_memcpy_d2h_async, tag, kind, T, N)                               \
  void tag##_gantro_memcpy_d2h_##kind##N##d_p(array_view<T, N> array_out,                           \
                                              const pointer_array<T, N>& array_in);                 \
  inline void gantro_memcpy_d2h_p(array_view<T, N> array_out, const pointer_array<T, N>& array_in) { \
    tag##_gantro_memcpy_d2h_##kind##N##d_p(array_out, array_in);                                    \
  }
#define GANTRO_MEMCPY_D2D_DECL_(tag, kind, T, N)                                                      \
  GANTRO_MEMCPY_WINDOWED_DECL_(gantro_memcpy_d2d, tag, kind, T, N)                                  \
  GANTRO_MEMCPY_ASYNC_DECL_(gantro_memcpy_d2d_async, tag, kind, T, N)                               \
  void tag##_gantro_memcpy_d2d_##kind##N##d_p(const pointer_array<T, N>& array_out,                 \
                                              const pointer_array<T, N>& array_in);                 \
  inline void gantro_memcpy_d2d_p(const pointer_array<T, N>& array_out,                             \
                                  const pointer_array<T, N>& array_in) {                            \
    tag##_gantro_memcpy_d2d_##kind##N##d_p(array_out, array_in);                                    \
  }
#define GANTRO_MEMCPY_H2H_DECL_(tag, kind, T, N)     \
  GANTRO_MEMCPY_WINDOWED_DECL_(gantro_memcpy_h2h, tag, kind, T, N) \
  GANTRO_MEMCPY_ASYNC_DECL_(gantro_memcpy_h2h_async, tag, kind, T, N)

GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MEMCPY_H2D_DECL_)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MEMCPY_D2H_DECL_)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MEMCPY_D2D_DECL_)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_MEMCPY_H2H_DECL_)

#undef GANTRO_MEMCPY_H2D_DECL_
#undef GANTRO_MEMCPY_D2H_DECL_
#undef GANTRO_MEMCPY_D2D_DECL_
#undef GANTRO_MEMCPY_H2H_DECL_
#undef GANTRO_MEMCPY_WINDOWED_DECL_
#undef GANTRO_MEMCPY_ASYNC_DECL_

}  // namespace gantro
