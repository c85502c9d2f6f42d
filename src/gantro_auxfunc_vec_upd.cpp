// Index-map vector updates: vout(i) from v1(map1(i)), for i = 1..ndim, with
// map values that are positions in v1 counted from 1.
#include <complex>
#include <cstdint>
#include <optional>

#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_environment.hpp"
#include "kernel_arith.hpp"
#include "walk.hpp"

namespace gantro {
namespace {

using detail::load;
using detail::mul;
using detail::store;
using detail::value_t;

// Visits i = 0..ndim-1 with each array's element offset; with unit strides
// everywhere the offsets are plain indices. `body(o, m, t)` gets the offsets
// of vout(i), map1(i) and v2(i).
template <class Body>
inline void for_each_position(std::int64_t n, std::int64_t so, std::int64_t sm, std::int64_t s2, Body body) {
  // One test before the loop chooses the contiguous form, where the bare index serves as every
  // offset and no multiplication by a stride is left in the body. A caller without a v2 passes 1
  // for s2, so that the absent array does not rule this path out.
  if (so == 1 && sm == 1 && s2 == 1) {
    for (std::int64_t i = 0; i < n; ++i) body(i, i, i);
  } else {
    // Offsets are signed, so a negative stride walks back from the base: so = -2 at i = 3 gives
    // -6. In both loops a count of zero or less visits nothing.
    for (std::int64_t i = 0; i < n; ++i) body(i * so, i * sm, i * s2);
  }
}

// Element offset in v1 of the position that map1 holds at offset m.
inline std::int64_t mapped(const std::int32_t* map, std::int64_t m, std::int64_t s1) noexcept {
  // The map value is widened before the subtraction and the product, so neither can overflow in 32
  // bits. Value 5 with s1 = 3 gives (5 - 1) * 3 = 12, the offset of the fifth element. Values must
  // lie in 1..size of v1; nothing here tests them.
  return (std::int64_t{map[m]} - 1) * s1;
}

// Gathers vout(i) = v1(map1(i)), times scal when given. The map may repeat a position, which is
// then simply read again. Each result is stored before the next element is read, in ascending i,
// so where vout overlaps v1 later reads see the new values.
template <class T>
void remap(std::int32_t ndim, array_view<T, 1> vout, array_view<const T, 1> v1,
           array_view<const std::int32_t, 1> map1, const std::optional<T>& scal) {
  if (ndim <= 0) return;
  T* const o = vout.base;
  const T* const a = v1.base;
  const std::int32_t* const map = map1.base;
  const std::int64_t s1 = v1.stride[0];
  if (scal) {
    // Loaded once ahead of the loop, so the choice between scaled and unscaled is made a single
    // time and not per element.
    const value_t<T> s = load(&*scal);
    for_each_position(ndim, vout.stride[0], map1.stride[0], 1, [&](std::int64_t io, std::int64_t im, std::int64_t) {
      store(o + io, mul(load(a + mapped(map, im, s1)), s));
    });
  } else {
    // An absent scale means no multiplication at all, not one by 1: a complex product with (1, 0)
    // can turn an infinite part into a NaN in the other part, since infinity times 0 enters the
    // sum.
    for_each_position(ndim, vout.stride[0], map1.stride[0], 1, [&](std::int64_t io, std::int64_t im, std::int64_t) {
      detail::move_bits(o + io, a + mapped(map, im, s1));
    });
  }
}

// vout(i) = op1(v1(map1(i))) * op2(v2(i)), then * scal when given.
template <bool Conj1, bool Conj2, class T>
void remap_times(std::int32_t ndim, array_view<T, 1> vout, array_view<const T, 1> v1,
                 array_view<const std::int32_t, 1> map1, array_view<const T, 1> v2, const std::optional<T>& scal) {
  T* const o = vout.base;
  const T* const a = v1.base;
  const T* const c = v2.base;
  const std::int32_t* const map = map1.base;
  const std::int64_t s1 = v1.stride[0];
  // Unscaled product of one element, shared by both loops below. The conjugations are template
  // flags, settled at compile time, so the loop carries no test of the operation characters.
  auto product = [&](std::int64_t im, std::int64_t i2) {
    value_t<T> x = load(a + mapped(map, im, s1));
    value_t<T> y = load(c + i2);
    if constexpr (Conj1) x = detail::conj(x);
    if constexpr (Conj2) y = detail::conj(y);
    return mul(x, y);
  };
  if (scal) {
    const value_t<T> s = load(&*scal);
    // The scale multiplies the finished product, (x * y) * s. Regrouping it as x * (y * s) may
    // round differently and change the last bits of the result.
    for_each_position(ndim, vout.stride[0], map1.stride[0], v2.stride[0],
                      [&](std::int64_t io, std::int64_t im, std::int64_t i2) { store(o + io, mul(product(im, i2), s)); });
  } else {
    for_each_position(ndim, vout.stride[0], map1.stride[0], v2.stride[0],
                      [&](std::int64_t io, std::int64_t im, std::int64_t i2) { store(o + io, product(im, i2)); });
  }
}

// Takes both factors as stored, for real and complex types alike, so there are no operation
// characters to check.
template <class T>
void v_remap_v(std::int32_t ndim, array_view<T, 1> vout, array_view<const T, 1> v1,
               array_view<const std::int32_t, 1> map1, array_view<const T, 1> v2, const std::optional<T>& scal) {
  if (ndim <= 0) return;
  remap_times<false, false>(ndim, vout, v1, map1, v2, scal);
}

// Turns the two run-time operation characters into the compile-time flags of remap_times, after
// checking them.
template <class T>
void v_remap_v_x(const char* routine, std::int32_t ndim, array_view<T, 1> vout, array_view<const T, 1> v1,
                 char op1, array_view<const std::int32_t, 1> map1, array_view<const T, 1> v2, char op2,
                 const std::optional<T>& scal) {
  // These three pairs are the whole accepted set: 'C' with 'C' is refused, and so are lower-case
  // letters.
  const bool nn = op1 == 'N' && op2 == 'N';
  const bool cn = op1 == 'C' && op2 == 'N';
  const bool nc = op1 == 'N' && op2 == 'C';
  // Checked ahead of ndim, so a bad pair is reported even for an empty update. gantro_error comes
  // back to its caller, hence the return that keeps vout untouched.
  if (!nn && !cn && !nc) {
    gantro_error(routine, "invalid op1/op2", 10);
    return;
  }
  if (ndim <= 0) return;
  if (nn) {
    remap_times<false, false>(ndim, vout, v1, map1, v2, scal);
  } else if (cn) {
    remap_times<true, false>(ndim, vout, v1, map1, v2, scal);
  } else {
    // Only the pair 'N', 'C' can reach this branch, the others having been refused or handled
    // above.
    remap_times<false, true>(ndim, vout, v1, map1, v2, scal);
  }
}

}  // namespace

// The N of the type list is only pasted into the routine names; the views are of rank 1 whatever
// it is.
#define GANTRO_VEC_UPD_DEF_(tag, kind, T, N)                                                                  \
  void tag##_gantro_vec_upd_remap_##kind##N##d(std::int32_t ndim, array_view<T, 1> vout,                      \
                                               array_view<const T, 1> v1,                                    \
                                               array_view<const std::int32_t, 1> map1, std::optional<T> scal) { \
    remap(ndim, vout, v1, map1, scal);                                                                        \
  }                                                                                                           \
  void tag##_gantro_vec_upd_v_remap_v_##kind##N##d(std::int32_t ndim, array_view<T, 1> vout,                  \
                                                   array_view<const T, 1> v1,                                \
                                                   array_view<const std::int32_t, 1> map1,                   \
                                                   array_view<const T, 1> v2, std::optional<T> scal) {       \
    v_remap_v(ndim, vout, v1, map1, v2, scal);                                                                \
  }
GANTRO_FLOAT_TYPES_RANK_1(GANTRO_VEC_UPD_DEF_)

#define GANTRO_VEC_UPD_X_DEF_(tag, kind, T, N)                                                          \
  void tag##_gantro_vec_upd_v_remap_v_x_##kind##N##d(std::int32_t ndim, array_view<T, 1> vout,           \
                                                     array_view<const T, 1> v1, char op1,               \
                                                     array_view<const std::int32_t, 1> map1,            \
                                                     array_view<const T, 1> v2, char op2,               \
                                                     std::optional<T> scal) {                           \
    v_remap_v_x(#tag "_gantro_vec_upd_v_remap_v_x_" #kind #N "d", ndim, vout, v1, op1, map1, v2, op2, scal); \
  }
GANTRO_COMPLEX_TYPES_RANK_1(GANTRO_VEC_UPD_X_DEF_)

}  // namespace gantro
