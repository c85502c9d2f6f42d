// What the two scratch-buffer pool handles share: the shape argument of the
// typed front ends and the list from which the front ends are generated.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <type_traits>

#include "gantro/arrays.hpp"

namespace gantro {

// Shape of a typed front end's array: one extent at rank 1, N otherwise.
template <int N>
using pool_shape = std::conditional_t<N == 1, std::int32_t, std::array<std::int32_t, N>>;

}  // namespace gantro

// The front ends of a pool handle C, generated from one list. A list entry
// calls X(C, elem, shape, T, N, size) with the element letter (r 8-byte
// real, c complex of two 8-byte reals, i 4-byte integer), the shape letter
// (v, m, t, f for ranks 1 to 4), the C++ element type, the rank and the name
// of the shape argument; the member names paste the two letters
// (lock_buffer_cm).
#define GANTRO_POOL_SHAPES_(X, C, e, T) \
  X(C, e, v, T, 1, vsize_) X(C, e, m, T, 2, msize) X(C, e, t, T, 3, tsize) X(C, e, f, T, 4, fsize)
#define GANTRO_POOL_FRONT_ENDS(X, C)                                                               \
  GANTRO_POOL_SHAPES_(X, C, r, double) GANTRO_POOL_SHAPES_(X, C, c, ::std::complex<double>) \
  GANTRO_POOL_SHAPES_(X, C, i, ::std::int32_t)

// Inside a handle's class body: each member as an overridable operation, and
// the family names lock_buffer, prepare_buffer and release_buffer as overload
// sets forwarding to them.
#define GANTRO_POOL_FRONT_END_DECL_(C, e, s, T, N, sz)                                                        \
  virtual void lock_buffer_##e##s(::gantro::pointer_array<T, N>& p, const ::gantro::pool_shape<N>& sz,       \
                                  ::std::int32_t& info);                                                     \
  virtual void prepare_buffer_##e##s(const ::gantro::pointer_array<T, N>& p,                                 \
                                     const ::gantro::pool_shape<N>& sz, ::std::int32_t& info);               \
  virtual void release_buffer_##e##s(const ::gantro::pointer_array<T, N>& p, ::std::int32_t& info);          \
  void lock_buffer(::gantro::pointer_array<T, N>& p, const ::gantro::pool_shape<N>& sz, ::std::int32_t& info) { \
    lock_buffer_##e##s(p, sz, info);                                                                          \
  }                                                                                                           \
  void prepare_buffer(const ::gantro::pointer_array<T, N>& p, const ::gantro::pool_shape<N>& sz,             \
                      ::std::int32_t& info) {                                                                 \
    prepare_buffer_##e##s(p, sz, info);                                                                       \
  }                                                                                                           \
  void release_buffer(const ::gantro::pointer_array<T, N>& p, ::std::int32_t& info) {                        \
    release_buffer_##e##s(p, info);                                                                           \
  }
