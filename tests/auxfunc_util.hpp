// Values shared by the kernel tests.
#pragma once

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "kernel_isa.hpp"
#include "test_util.hpp"

namespace gantro::testing {

template <class T> struct real_of { using type = T; };
template <class R> struct real_of<std::complex<R>> { using type = R; };
template <class T> using real_t = typename real_of<T>::type;
template <class T> inline constexpr bool is_complex_v = !std::is_same_v<T, real_t<T>>;

// Operands on which a fused multiply-add and a separately rounded product
// and sum give different results. With q = 1 + e, q * q = 1 + 2e + e*e
// rounds to 1 + 2e (e*e lies below half an ulp of 1), so
//   q * q - 1         is 2e, fused 2e + e*e;
//   (q, q) * (q, q)   is (0, 2 + 4e); fused, the real part is +-e*e.
template <class R> struct fused_probe;
template <> struct fused_probe<float> {
  static constexpr float e = 0x1p-13f;
  static constexpr float q = 1 + e;
};
template <> struct fused_probe<double> {
  static constexpr double e = 0x1p-30;
  static constexpr double q = 1 + e;
};

template <class R> R quiet_nan_with_payload() {
  if constexpr (sizeof(R) == 4) {
    return std::bit_cast<R>(std::uint32_t{0x7fc01234});
  } else {
    return std::bit_cast<R>(std::uint64_t{0x7ff8000000001234});
  }
}
template <class R> R signalling_nan() {
  if constexpr (sizeof(R) == 4) {
    return std::bit_cast<R>(std::uint32_t{0x7f801234});
  } else {
    return std::bit_cast<R>(std::uint64_t{0x7ff0000000001234});
  }
}
template <class R> bool is_signalling(R x) {
  if constexpr (sizeof(R) == 4) {
    const auto b = std::bit_cast<std::uint32_t>(x);
    return (b & 0x7f800000u) == 0x7f800000u && (b & 0x007fffffu) != 0 && (b & 0x00400000u) == 0;
  } else {
    const auto b = std::bit_cast<std::uint64_t>(x);
    return (b & 0x7ff0000000000000u) == 0x7ff0000000000000u && (b & 0x000fffffffffffffu) != 0 &&
           (b & 0x0008000000000000u) == 0;
  }
}

// NaNs of different payloads and both signs, the last one signalling. When
// two of them meet in one operation, which one the result carries shows the
// order of the operands.
template <class R> R nan_number(int k) {
  if constexpr (sizeof(R) == 4) {
    const std::uint32_t bits[] = {0x7fc00111, 0xffc00333, 0x7fc00777, 0xff800555};
    return std::bit_cast<R>(bits[k]);
  } else {
    const std::uint64_t bits[] = {0x7ff8000000000111, 0xfff8000000000333, 0x7ff8000000000777, 0xfff0000000000555};
    return std::bit_cast<R>(bits[k]);
  }
}

// Values that exercise every lane rule: ordinary, signed zeros, infinities,
// NaNs, subnormals and huge values.
template <class R> R awkward_real(std::int64_t i) {
  const R table[] = {R(1.5),
                     R(-0.0),
                     R(0.0),
                     std::numeric_limits<R>::infinity(),
                     -std::numeric_limits<R>::infinity(),
                     quiet_nan_with_payload<R>(),
                     std::numeric_limits<R>::denorm_min() * R(3),
                     std::numeric_limits<R>::max() / R(3),
                     R(-2.75),
                     nan_number<R>(0),
                     R(1) / R(3),
                     nan_number<R>(1),
                     R(7e-3),
                     nan_number<R>(2),
                     R(-123.0625),
                     nan_number<R>(3),
                     R(0x1p-5)};
  constexpr std::int64_t n = sizeof table / sizeof table[0];
  return table[((i % n) + n) % n];
}
template <class T> T awkward(std::int64_t i) {
  using R = real_t<T>;
  if constexpr (is_complex_v<T>) {
    return T(awkward_real<R>(i), awkward_real<R>(i * 5 + 3));
  } else {
    return awkward_real<R>(i);
  }
}

// Awkward values in a scrambled order: element i of a sequence has parts
// picked independently of each other and of elements i +- 1, so that over a
// few hundred elements every kind of value meets every other, two NaNs of
// different payloads included.
template <class T> T mixed(std::uint64_t i, std::uint64_t seed) {
  std::uint64_t z = i * 0x9e3779b97f4a7c15u + seed * 0xbf58476d1ce4e5b9u + 1;
  z = (z ^ (z >> 31)) * 0x94d049bb133111ebu;
  z ^= z >> 29;
  using R = real_t<T>;
  const auto part = [](std::uint64_t k) { return awkward_real<R>(static_cast<std::int64_t>(k % 1024)); };
  if constexpr (is_complex_v<T>) {
    return T(part(z), part(z >> 20));
  } else {
    return part(z);
  }
}

// Reference arithmetic for the path comparisons, written here element by
// element without the library. Each operation is one IEEE operation of the
// element precision; its NaN result follows the x86 rule, spelled out: the
// first operand if it is a NaN, else the second, quieted (a signalling NaN
// gets its quiet bit), else the machine's own result of the two non-NaN
// operands (the default NaN for an invalid operation, whatever the order).
namespace ref {

template <class R> R quieted(R x) {
  if constexpr (sizeof(R) == 4) {
    return std::bit_cast<R>(std::bit_cast<std::uint32_t>(x) | 0x00400000u);
  } else {
    return std::bit_cast<R>(std::bit_cast<std::uint64_t>(x) | 0x0008000000000000u);
  }
}
template <class R, class Op> R op(R x, R y, Op f) {
  if (x != x) return quieted(x);
  if (y != y) return quieted(y);
  return f(x, y);
}
template <class R> R add(R x, R y) { return op(x, y, [](R a, R b) { return a + b; }); }
template <class R> R sub(R x, R y) { return op(x, y, [](R a, R b) { return a - b; }); }
template <class R> R mul(R x, R y) { return op(x, y, [](R a, R b) { return a * b; }); }
template <class R> R div(R x, R y) { return op(x, y, [](R a, R b) { return a / b; }); }

template <class R> R negated(R x) {
  if constexpr (sizeof(R) == 4) {
    return std::bit_cast<R>(std::bit_cast<std::uint32_t>(x) ^ 0x80000000u);
  } else {
    return std::bit_cast<R>(std::bit_cast<std::uint64_t>(x) ^ 0x8000000000000000u);
  }
}

template <class R> std::complex<R> add(std::complex<R> x, std::complex<R> y) {
  return {add(x.real(), y.real()), add(x.imag(), y.imag())};
}
template <class R> std::complex<R> mul(std::complex<R> x, std::complex<R> y) {
  return {sub(mul(x.real(), y.real()), mul(x.imag(), y.imag())),
          add(mul(x.real(), y.imag()), mul(x.imag(), y.real()))};
}
template <class R> std::complex<R> conj(std::complex<R> z) { return {z.real(), negated(z.imag())}; }
template <class R> R conj(R x) { return x; }
// Smith's quotient.
template <class R> std::complex<R> div(std::complex<R> x, std::complex<R> y) {
  const R xr = x.real(), xi = x.imag(), yr = y.real(), yi = y.imag();
  if (std::fabs(yi) > std::fabs(yr)) {
    const R r = div(yr, yi), d = add(mul(yr, r), yi);
    return {div(add(mul(xr, r), xi), d), div(sub(mul(xi, r), xr), d)};
  }
  const R r = div(yi, yr), d = add(yr, mul(yi, r));
  return {div(add(xr, mul(xi, r)), d), div(sub(xi, mul(xr, r)), d)};
}

}  // namespace ref

// Bits of actual(i) against expected(i) for i = 0..n-1: the first element
// that differs, and how many do.
template <class F, class G>
::testing::AssertionResult bits_equal_each(std::int64_t n, F actual, G expected) {
  std::int64_t bad = 0, first = -1;
  for (std::int64_t i = 0; i < n; ++i) {
    if (!same_bits(actual(i), expected(i)) && bad++ == 0) first = i;
  }
  if (bad == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " of " << n << " elements differ, the first at " << first << ": "
                                       << bits_equal(actual(first), expected(first)).message();
}

// An operation code as a test's trace shows it.
inline std::string code_name(char c) {
  if (c == '\0') return "NUL";
  if (c == ' ') return "blank";
  return std::string(1, c);
}

// The memory of a rank-1 array of n elements stepped by s (negative
// allowed): one guard element below the lowest element and one above the
// highest, position 1 at buffer index origin(). With s < 0 the guard above
// spans the run's reach too, so that a run taken upwards from position 1 by
// mistake lands on guard elements, inside the buffer.
struct strided_run {
  std::int64_t n, s;
  std::int64_t reach() const { return n > 0 ? (n - 1) * (s < 0 ? -s : s) : 0; }
  std::int64_t size() const { return reach() + 3 + (s < 0 ? reach() : 0); }
  std::int64_t origin() const { return 1 + (s < 0 ? reach() : 0); }
  // Buffer index of 0-based position i.
  std::int64_t at(std::int64_t i) const { return origin() + i * s; }
  // The 0-based position whose element lies at buffer index k, or -1.
  std::int64_t position(std::int64_t k) const {
    const std::int64_t d = k - origin();
    return d % s == 0 && d / s >= 0 && d / s < n ? d / s : -1;
  }
};

// The reference above describes x86; elsewhere the tests that use it are
// skipped.
inline constexpr bool reference_nan_rule_holds =
#if defined(__x86_64__) || defined(__i386__)
    true;
#else
    false;
#endif

}  // namespace gantro::testing
