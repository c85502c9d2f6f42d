// Shared test fixtures: the element types, distinct sample values, bit
// comparison and sentinel-filled buffers.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gantro/arrays.hpp"

namespace gantro::testing {

using AllTypes = ::testing::Types<float, double, std::complex<float>, std::complex<double>, std::int32_t,
                                  std::int64_t, logical4>;
using FloatTypes = ::testing::Types<float, double, std::complex<float>, std::complex<double>>;
using ComplexTypes = ::testing::Types<std::complex<float>, std::complex<double>>;

// A value whose bits differ for every i (and from the sentinel).
template <class T> T sample(std::int64_t i) {
  if constexpr (std::is_same_v<T, logical4>) {
    return logical4::from_bits(static_cast<std::int32_t>(i * 3 + 2));
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return (i << 33) + i + 1;
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(i * 7 + 1);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(i) + static_cast<T>(0.5);
  } else {
    using R = typename T::value_type;
    return T(static_cast<R>(i) + R(0.25), -static_cast<R>(i) - R(0.75));
  }
}

// The value that marks memory a call must not touch.
template <class T> T sentinel() { return sample<T>(-999); }

template <class T> bool same_bits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// Bit-pattern equality as a gtest assertion, printing both values' bytes.
template <class T>
::testing::AssertionResult bits_equal(const T& actual, const T& expected) {
  if (same_bits(actual, expected)) return ::testing::AssertionSuccess();
  auto hex = [](const T& v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      std::snprintf(buf, sizeof buf, "%02x", b[sizeof(T) - 1 - i]);
      s += buf;
    }
    return s;
  };
  return ::testing::AssertionFailure() << "bits " << hex(actual) << " != expected " << hex(expected);
}

// A buffer of n elements, every one the sentinel.
template <class T> std::vector<T> sentinel_buffer(std::size_t n) { return std::vector<T>(n, sentinel<T>()); }

}  // namespace gantro::testing
