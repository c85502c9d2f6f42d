// Values shared by the kernel tests.
#pragma once

#include <bit>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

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

// Values that exercise every lane rule: ordinary, signed zeros, infinities,
// NaNs, subnormals and huge values.
template <class T> T awkward(std::int64_t i) {
  using R = real_t<T>;
  const R table[] = {R(1.5),
                     R(-0.0),
                     R(0.0),
                     std::numeric_limits<R>::infinity(),
                     -std::numeric_limits<R>::infinity(),
                     quiet_nan_with_payload<R>(),
                     std::numeric_limits<R>::denorm_min() * R(3),
                     std::numeric_limits<R>::max() / R(3),
                     R(-2.75),
                     R(1) / R(3),
                     R(7e-3),
                     R(-123.0625),
                     R(0x1p-5)};
  constexpr std::int64_t n = sizeof table / sizeof table[0];
  if constexpr (is_complex_v<T>) {
    return T(table[i % n], table[(i * 5 + 3) % n]);
  } else {
    return table[i % n];
  }
}

// Equality of arithmetic results: every part has the same bits, or both are
// NaN. Which payload a NaN result carries when two NaNs meet depends on the
// order in which the compiler places the operands of a commutative operation,
// which IEEE leaves open; everything else must match bit for bit.
template <class T>::testing::AssertionResult same_result(const T& actual, const T& expected) {
  using R = real_t<T>;
  constexpr int parts = is_complex_v<T> ? 2 : 1;
  R a[parts], b[parts];
  std::memcpy(a, &actual, sizeof a);
  std::memcpy(b, &expected, sizeof b);
  for (int k = 0; k < parts; ++k) {
    if (!(a[k] != a[k] && b[k] != b[k]) && !same_bits(a[k], b[k])) return bits_equal(actual, expected);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace gantro::testing
