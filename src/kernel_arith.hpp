// Element arithmetic of the array kernels, written once for real and complex
// values and for single values and 16-byte groups of lanes alike.
//
// Every operation is one IEEE operation in the element's own precision,
// rounded on its own: the library is built with -ffp-contract=off at the
// baseline instruction set, so a product is never fused into the sum that
// follows it. Complex values are held as their two parts and never go
// through std::complex's operators, whose products and quotients handle
// infinities and NaN in their own way; the complex product here is the
// textbook formula and the quotient Smith's method, with nothing added.
//
// A group of lanes applies each operation lane by lane with the very
// instruction that a single value would use, so vector paths and
// element-by-element paths give the same bits.
#pragma once

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gantro::detail {

// 16 bytes of lanes: four floats or two doubles (SSE2 registers on the
// baseline x86-64, plain loops on targets without vectors).
using f32x4 = float __attribute__((vector_size(16)));
using f64x2 = double __attribute__((vector_size(16)));
using u32x4 = std::uint32_t __attribute__((vector_size(16)));
using u64x2 = std::uint64_t __attribute__((vector_size(16)));

template <class R> struct lanes_of;
template <> struct lanes_of<float> {
  using type = f32x4;
  static constexpr int width = 4;
};
template <> struct lanes_of<double> {
  using type = f64x2;
  static constexpr int width = 2;
};

// Unsigned integer with the bit layout of a real or of a group of lanes, and
// the sign bit of each real in it.
template <class L> struct bits_of;
template <> struct bits_of<float> {
  using type = std::uint32_t;
  static constexpr type sign = type{1} << 31;
};
template <> struct bits_of<double> {
  using type = std::uint64_t;
  static constexpr type sign = type{1} << 63;
};
template <> struct bits_of<f32x4> {
  using type = u32x4;
  static constexpr std::uint32_t sign = bits_of<float>::sign;
};
template <> struct bits_of<f64x2> {
  using type = u64x2;
  static constexpr std::uint64_t sign = bits_of<double>::sign;
};

// A complex value as its two parts; L is a real or a group of lanes.
template <class L> struct cplx {
  L re, im;
};

// The element type T as the kernels compute with it.
template <class T> struct elem {
  using real = T;
  using value = T;
  static constexpr bool is_complex = false;
};
template <class R> struct elem<std::complex<R>> {
  using real = R;
  using value = cplx<R>;
  static constexpr bool is_complex = true;
};
template <class T> using value_t = typename elem<T>::value;

static_assert(sizeof(cplx<float>) == sizeof(std::complex<float>));
static_assert(sizeof(cplx<double>) == sizeof(std::complex<double>));

// Element in memory <-> value, bit for bit (the real part first).
template <class T> inline value_t<T> load(const T* p) noexcept {
  value_t<T> v;
  std::memcpy(static_cast<void*>(&v), static_cast<const void*>(p), sizeof v);
  return v;
}
template <class T> inline void store(T* p, const value_t<T>& v) noexcept {
  std::memcpy(static_cast<void*>(p), static_cast<const void*>(&v), sizeof v);
}

// The unit factor: 1, or (1, 0).
template <class T> inline value_t<T> unit() noexcept {
  using R = typename elem<T>::real;
  if constexpr (elem<T>::is_complex) {
    return {R(1), R(0)};
  } else {
    return R(1);
  }
}

// Every lane set to x, bit for bit (no arithmetic: adding x to zero lanes
// would turn -0.0 into +0.0).
template <class R> inline typename lanes_of<R>::type splat(R x) noexcept {
  typename lanes_of<R>::type v;
  for (int i = 0; i < lanes_of<R>::width; ++i) v[i] = x;
  return v;
}
template <class R> inline cplx<typename lanes_of<R>::type> splat(cplx<R> x) noexcept {
  return {splat(x.re), splat(x.im)};
}

// IEEE negation done on the bits: only the sign bit changes, a NaN keeps its
// payload and its signalling state, and no exception is raised.
template <class L> inline L flip_sign(L x) noexcept {
  using B = typename bits_of<L>::type;
  return std::bit_cast<L>(std::bit_cast<B>(x) ^ bits_of<L>::sign);
}

// Real operations (single values and lanes).
template <class L> inline L add(L x, L y) noexcept { return x + y; }
template <class L> inline L mul(L x, L y) noexcept { return x * y; }
template <class L> inline L div(L x, L y) noexcept { return x / y; }

// Complex operations.
template <class L> inline cplx<L> add(cplx<L> x, cplx<L> y) noexcept { return {x.re + y.re, x.im + y.im}; }
template <class L> inline cplx<L> mul(cplx<L> x, cplx<L> y) noexcept {
  return {(x.re * y.re) - (x.im * y.im), (x.re * y.im) + (x.im * y.re)};
}
template <class L> inline cplx<L> conj(cplx<L> z) noexcept { return {z.re, flip_sign(z.im)}; }

// Smith's quotient, chosen per quotient by the magnitudes of the divisor's
// parts; a NaN part of the divisor takes the second form. Both parts are
// divided by d, which is never inverted. Single values only.
template <class R>
  requires std::is_floating_point_v<R>
inline cplx<R> div(cplx<R> x, cplx<R> y) noexcept {
  if (std::fabs(y.im) > std::fabs(y.re)) {
    const R r = y.re / y.im;
    const R d = (y.re * r) + y.im;
    return {((x.re * r) + x.im) / d, ((x.im * r) - x.re) / d};
  }
  const R r = y.im / y.re;
  const R d = y.re + (y.im * r);
  return {(x.re + (x.im * r)) / d, (x.im - (x.re * r)) / d};
}

// Groups of W = lanes_of<R>::width elements in memory <-> lanes. A complex
// group is read as two 16-byte blocks and split into its real and its
// imaginary parts, and joined again for the store.
template <class T> using group_t =
    std::conditional_t<elem<T>::is_complex, cplx<typename lanes_of<typename elem<T>::real>::type>,
                       typename lanes_of<typename elem<T>::real>::type>;
template <class T> inline constexpr int group_width = lanes_of<typename elem<T>::real>::width;

template <class T> inline group_t<T> load_group(const T* p) noexcept {
  using L = typename lanes_of<typename elem<T>::real>::type;
  if constexpr (elem<T>::is_complex) {
    L a, b;
    std::memcpy(static_cast<void*>(&a), static_cast<const void*>(p), 16);
    std::memcpy(static_cast<void*>(&b), static_cast<const char*>(static_cast<const void*>(p)) + 16, 16);
    if constexpr (group_width<T> == 4) {
      return {__builtin_shufflevector(a, b, 0, 2, 4, 6), __builtin_shufflevector(a, b, 1, 3, 5, 7)};
    } else {
      return {__builtin_shufflevector(a, b, 0, 2), __builtin_shufflevector(a, b, 1, 3)};
    }
  } else {
    L a;
    std::memcpy(static_cast<void*>(&a), static_cast<const void*>(p), 16);
    return a;
  }
}
template <class T> inline void store_group(T* p, const group_t<T>& v) noexcept {
  if constexpr (elem<T>::is_complex) {
    using L = typename lanes_of<typename elem<T>::real>::type;
    L a, b;
    if constexpr (group_width<T> == 4) {
      a = __builtin_shufflevector(v.re, v.im, 0, 4, 1, 5);
      b = __builtin_shufflevector(v.re, v.im, 2, 6, 3, 7);
    } else {
      a = __builtin_shufflevector(v.re, v.im, 0, 2);
      b = __builtin_shufflevector(v.re, v.im, 1, 3);
    }
    std::memcpy(static_cast<void*>(p), static_cast<const void*>(&a), 16);
    std::memcpy(static_cast<char*>(static_cast<void*>(p)) + 16, static_cast<const void*>(&b), 16);
  } else {
    std::memcpy(static_cast<void*>(p), static_cast<const void*>(&v), 16);
  }
}

}  // namespace gantro::detail
