// Element arithmetic of the array kernels, written once for real and complex
// values and for single values and groups of lanes alike.
//
// Every operation is one IEEE operation in the element's own precision,
// rounded on its own: a product is never fused into the sum that follows it.
// Complex values are held as their two parts and never go through
// std::complex's operators, whose products and quotients handle infinities
// and NaN in their own way; the complex product here is the textbook formula
// and the quotient Smith's method, with nothing added.
//
// Operand order. When both operands of an operation are NaN, x86 returns the
// first operand's NaN (quieted), so the sign and payload of the result tell
// which operand came first. A compiler takes x + y and x * y as commutative
// and swaps their operands as register allocation suits it, differently in a
// vector loop, in its scalar tail and in a strided loop, and differently again
// at another optimisation level. So every operation here, subtraction and
// division included, is one instruction in inline assembly with its operands
// in the order in which the rule is written, first operand first: addss,
// mulsd, ... for a single value, addps, mulpd, ... for a group of lanes, the
// same instruction lane by lane. The compiler still schedules these, keeps
// their values in registers and does every load, store and shuffle, so the
// vector paths keep their speed; it only cannot swap, fuse or fold the
// arithmetic. The element-by-element paths, the vector paths and the wider
// vectors of a file built for AVX (which uses the VEX forms vaddss, vmulpd,
// ..., rounding alike and returning the same NaN) therefore give the same
// bits, NaN results included. On targets other than x86-64 the language's
// operators are used, and the NaN that such a result carries is the
// compiler's choice.
//
// A file built for AVX compiles the functions below into a namespace of its
// own, so that no inline function compiled for one instruction set can stand
// in for the other's at link time.
#pragma once

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gantro::detail {

// Groups of lanes of 16 bytes (SSE2 registers on the baseline x86-64, plain
// loops on targets without vectors) and of 32 bytes (AVX registers, used only
// in files built for AVX).
using f32x4 = float __attribute__((vector_size(16)));
using f64x2 = double __attribute__((vector_size(16)));
using u32x4 = std::uint32_t __attribute__((vector_size(16)));
using u64x2 = std::uint64_t __attribute__((vector_size(16)));
using f32x8 = float __attribute__((vector_size(32)));
using f64x4 = double __attribute__((vector_size(32)));

// The group of Bytes bytes of reals R, and its number of lanes.
template <class R, class L> struct lanes_type {
  using type = L;
  static constexpr int width = sizeof(L) / sizeof(R);
};
template <class R, int Bytes = 16> struct lanes_of;
template <> struct lanes_of<float, 16> : lanes_type<float, f32x4> {};
template <> struct lanes_of<double, 16> : lanes_type<double, f64x2> {};
template <> struct lanes_of<float, 32> : lanes_type<float, f32x8> {};
template <> struct lanes_of<double, 32> : lanes_type<double, f64x4> {};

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

// Groups of lanes_of<real>::width elements of type T, and their width.
template <class T, int Bytes = 16> using group_t =
    std::conditional_t<elem<T>::is_complex, cplx<typename lanes_of<typename elem<T>::real, Bytes>::type>,
                       typename lanes_of<typename elem<T>::real, Bytes>::type>;
template <class T, int Bytes = 16> inline constexpr int group_width = lanes_of<typename elem<T>::real, Bytes>::width;

// The namespace of the functions, one per instruction set the file is built
// for.
#if defined(__AVX2__)
#define GANTRO_KERNEL_ISA_NAMESPACE avx2
#else
#define GANTRO_KERNEL_ISA_NAMESPACE baseline
#endif
inline namespace GANTRO_KERNEL_ISA_NAMESPACE {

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
template <int Bytes = 16, class R> inline typename lanes_of<R, Bytes>::type splat(R x) noexcept {
  typename lanes_of<R, Bytes>::type v;
  for (int i = 0; i < lanes_of<R, Bytes>::width; ++i) v[i] = x;
  return v;
}
template <int Bytes = 16, class R> inline cplx<typename lanes_of<R, Bytes>::type> splat(cplx<R> x) noexcept {
  return {splat<Bytes>(x.re), splat<Bytes>(x.im)};
}

// IEEE negation done on the bits: only the sign bit changes, a NaN keeps its
// payload and its signalling state, and no exception is raised.
template <class L> inline L flip_sign(L x) noexcept {
  using B = typename bits_of<L>::type;
  return std::bit_cast<L>(std::bit_cast<B>(x) ^ bits_of<L>::sign);
}

// Real operations: add(x, y) is x + y with x the first operand, and so on.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#if defined(__AVX__)
#define GANTRO_ARITH_ASM_(insn, r, x, y) __asm__("v" insn " %2, %1, %0" : "=x"(r) : "x"(x), "x"(y))
#else
#define GANTRO_ARITH_ASM_(insn, r, x, y) __asm__(insn " %2, %0" : "=x"(r) : "0"(x), "x"(y))
#endif
#define GANTRO_ARITH_OP_(name, op, insn, L)             \
  [[gnu::always_inline]] inline L name(L x, L y) noexcept { \
    L r;                                                  \
    GANTRO_ARITH_ASM_(insn, r, x, y);                     \
    return r;                                             \
  }
#else
#define GANTRO_ARITH_OP_(name, op, insn, L) \
  inline L name(L x, L y) noexcept { return x op y; }
#endif
#define GANTRO_ARITH_OPS_(L, suffix)        \
  GANTRO_ARITH_OP_(add, +, "add" suffix, L) \
  GANTRO_ARITH_OP_(sub, -, "sub" suffix, L) \
  GANTRO_ARITH_OP_(mul, *, "mul" suffix, L) \
  GANTRO_ARITH_OP_(div, /, "div" suffix, L)
GANTRO_ARITH_OPS_(float, "ss")
GANTRO_ARITH_OPS_(double, "sd")
GANTRO_ARITH_OPS_(f32x4, "ps")
GANTRO_ARITH_OPS_(f64x2, "pd")
#if defined(__AVX__)
GANTRO_ARITH_OPS_(f32x8, "ps")
GANTRO_ARITH_OPS_(f64x4, "pd")
#endif
#undef GANTRO_ARITH_OPS_
#undef GANTRO_ARITH_OP_
#undef GANTRO_ARITH_ASM_

// Complex operations.
template <class L> inline cplx<L> add(cplx<L> x, cplx<L> y) noexcept { return {add(x.re, y.re), add(x.im, y.im)}; }
template <class L> inline cplx<L> mul(cplx<L> x, cplx<L> y) noexcept {
  return {sub(mul(x.re, y.re), mul(x.im, y.im)), add(mul(x.re, y.im), mul(x.im, y.re))};
}
template <class L> inline cplx<L> conj(cplx<L> z) noexcept { return {z.re, flip_sign(z.im)}; }

// Smith's quotient, chosen per quotient by the magnitudes of the divisor's
// parts; a NaN part of the divisor takes the second form. Both parts are
// divided by d, which is never inverted. Single values only.
template <class R>
  requires std::is_floating_point_v<R>
inline cplx<R> div(cplx<R> x, cplx<R> y) noexcept {
  if (std::fabs(y.im) > std::fabs(y.re)) {
    const R r = div(y.re, y.im);
    const R d = add(mul(y.re, r), y.im);
    return {div(add(mul(x.re, r), x.im), d), div(sub(mul(x.im, r), x.re), d)};
  }
  const R r = div(y.im, y.re);
  const R d = add(y.re, mul(y.im, r));
  return {div(add(x.re, mul(x.im, r)), d), div(sub(x.im, mul(x.re, r)), d)};
}

// Groups of group_width<T, Bytes> elements in memory <-> lanes. A complex
// group is read as two blocks of Bytes bytes and split into its real and its
// imaginary parts, and joined again for the store. The 32-byte groups split
// within each 16-byte half (the lanes then hold the elements in the order 0,
// 2, 1, 3, or 0, 1, 4, 5, 2, 3, 6, 7), which the store undoes.
template <class T, int Bytes = 16> inline group_t<T, Bytes> load_group(const T* p) noexcept {
  using L = typename lanes_of<typename elem<T>::real, Bytes>::type;
  constexpr int W = group_width<T, Bytes>;
  L a, b;
  std::memcpy(static_cast<void*>(&a), static_cast<const void*>(p), Bytes);
  if constexpr (elem<T>::is_complex) {
    std::memcpy(static_cast<void*>(&b), static_cast<const char*>(static_cast<const void*>(p)) + Bytes, Bytes);
    if constexpr (W == 2) {
      return {__builtin_shufflevector(a, b, 0, 2), __builtin_shufflevector(a, b, 1, 3)};
    } else if constexpr (W == 4 && Bytes == 16) {
      return {__builtin_shufflevector(a, b, 0, 2, 4, 6), __builtin_shufflevector(a, b, 1, 3, 5, 7)};
    } else if constexpr (W == 4) {
      return {__builtin_shufflevector(a, b, 0, 4, 2, 6), __builtin_shufflevector(a, b, 1, 5, 3, 7)};
    } else {
      return {__builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14),
              __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15)};
    }
  } else {
    return a;
  }
}
template <class T, int Bytes = 16> inline void store_group(T* p, const group_t<T, Bytes>& v) noexcept {
  if constexpr (elem<T>::is_complex) {
    using L = typename lanes_of<typename elem<T>::real, Bytes>::type;
    constexpr int W = group_width<T, Bytes>;
    L a, b;
    if constexpr (W == 2) {
      a = __builtin_shufflevector(v.re, v.im, 0, 2);
      b = __builtin_shufflevector(v.re, v.im, 1, 3);
    } else if constexpr (W == 4 && Bytes == 16) {
      a = __builtin_shufflevector(v.re, v.im, 0, 4, 1, 5);
      b = __builtin_shufflevector(v.re, v.im, 2, 6, 3, 7);
    } else if constexpr (W == 4) {
      a = __builtin_shufflevector(v.re, v.im, 0, 4, 2, 6);
      b = __builtin_shufflevector(v.re, v.im, 1, 5, 3, 7);
    } else {
      a = __builtin_shufflevector(v.re, v.im, 0, 8, 1, 9, 4, 12, 5, 13);
      b = __builtin_shufflevector(v.re, v.im, 2, 10, 3, 11, 6, 14, 7, 15);
    }
    std::memcpy(static_cast<void*>(p), static_cast<const void*>(&a), Bytes);
    std::memcpy(static_cast<char*>(static_cast<void*>(p)) + Bytes, static_cast<const void*>(&b), Bytes);
  } else {
    std::memcpy(static_cast<void*>(p), static_cast<const void*>(&v), Bytes);
  }
}

}  // inline namespace
}  // namespace gantro::detail
