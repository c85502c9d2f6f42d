// Fixtures of the linear-algebra tests: vector and matrix views laid over
// sentinel-filled storage with any strides, their packed copies, and values
// that are small integers, so that every product and sum is exact and BLAS
// results do not depend on the order of summation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <vector>

#include "gantro/arrays.hpp"
#include "gantro/gantro_linalg.hpp"
#include "test_util.hpp"

namespace gantro::testing {

using BlasTypes = ::testing::Types<float, double, std::complex<float>, std::complex<double>>;

template <class T> struct is_complex : std::false_type {};
template <class R> struct is_complex<std::complex<R>> : std::true_type {};

// A small integer value (an exact product with any other) for index i.
template <class T> T exact(std::int64_t i) {
  const auto re = static_cast<int>(((i * 5) % 9 + 9) % 9) - 4;
  if constexpr (is_complex<T>::value) {
    using R = typename T::value_type;
    const auto im = static_cast<int>(((i * 3) % 7 + 7) % 7) - 3;
    return T(static_cast<R>(re), static_cast<R>(im));
  } else {
    return static_cast<T>(re == 0 ? 5 : re);
  }
}

// Two scale factors that differ, with non-zero imaginary parts in complex.
template <class T> T factor_a() {
  if constexpr (is_complex<T>::value) return T(2, -1);
  else return T(2);
}
template <class T> T factor_b() {
  if constexpr (is_complex<T>::value) return T(-1, 3);
  else return T(-3);
}

// A rank-1 or rank-2 view over storage of its own: every position holds
// exact(seed + position number), everything else the sentinel. Strides may
// be negative in a vector; a matrix takes positive strides.
template <class T, int N> struct strided {
  std::vector<T> store;
  array_view<T, N> view;

  strided(std::array<std::int64_t, N> extent, std::array<std::int64_t, N> stride, std::int64_t seed = 0) {
    std::int64_t reach = 0, start = 0;
    for (int k = 0; k < N; ++k) {
      if (extent[k] > 0) {
        const std::int64_t d = (extent[k] - 1) * stride[k];
        reach += d < 0 ? -d : d;
        if (d < 0) start -= d;
      }
    }
    store = sentinel_buffer<T>(static_cast<std::size_t>(reach + 3));
    view = array_view<T, N>(store.data() + 1 + start, extent, stride);
    std::int64_t p = 0;
    each([&](T& e) { e = exact<T>(seed + p++); });
  }
  // Visits the view's elements in position order, dimension 1 fastest.
  template <class F> void each(F&& f) {
    const std::int64_t e2 = N == 2 ? view.extent[N - 1] : 1;
    for (std::int64_t j = 0; j < e2; ++j)
      for (std::int64_t i = 0; i < view.extent[0]; ++i)
        f(view.base[i * view.stride[0] + (N == 2 ? j * view.stride[N - 1] : 0)]);
  }
  std::int64_t size() const {
    std::int64_t s = 1;
    for (int k = 0; k < N; ++k) s *= std::max<std::int64_t>(view.extent[k], 0);
    return s;
  }
  // The view's elements in position order, then zeros up to `span` elements.
  std::vector<T> packed(std::int64_t span = 0) {
    std::vector<T> out;
    each([&](T& e) { out.push_back(e); });
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(span, size())), T{});
    return out;
  }
  // True when every stored element outside the view still holds the
  // sentinel.
  ::testing::AssertionResult gaps_untouched() {
    std::vector<bool> in(store.size(), false);
    each([&](T& e) { in[static_cast<std::size_t>(&e - store.data())] = true; });
    for (std::size_t i = 0; i < store.size(); ++i)
      if (!in[i] && !same_bits(store[i], sentinel<T>()))
        return ::testing::AssertionFailure() << "storage element " << i << " outside the view changed";
    return ::testing::AssertionSuccess();
  }
  // True when the view's elements, in position order, equal the first
  // elements of `want` bit for bit.
  ::testing::AssertionResult holds(const std::vector<T>& want) {
    std::int64_t p = 0;
    ::testing::AssertionResult r = ::testing::AssertionSuccess();
    each([&](T& e) {
      if (r && !same_bits(e, want[static_cast<std::size_t>(p)]))
        r = ::testing::AssertionFailure() << "position " << p + 1 << ": " << bits_equal(e, want[p]).message();
      ++p;
    });
    return r;
  }
};

// The axpy, gemv and gemm wrappers of each precision.
template <class T> struct wrappers;
template <> struct wrappers<float> {
  static constexpr auto axpy = dev_saxpy_gpu;
  static constexpr auto gemv = dev_sgemv_gpu;
  static constexpr auto gemm = dev_sgemm_gpu;
};
template <> struct wrappers<double> {
  static constexpr auto axpy = dev_daxpy_gpu;
  static constexpr auto gemv = dev_dgemv_gpu;
  static constexpr auto gemm = dev_dgemm_gpu;
};
template <> struct wrappers<std::complex<float>> {
  static constexpr auto axpy = dev_caxpy_gpu;
  static constexpr auto gemv = dev_cgemv_gpu;
  static constexpr auto gemm = dev_cgemm_gpu;
};
template <> struct wrappers<std::complex<double>> {
  static constexpr auto axpy = dev_zaxpy_gpu;
  static constexpr auto gemv = dev_zgemv_gpu;
  static constexpr auto gemm = dev_zgemm_gpu;
};

template <class T> using vec = strided<T, 1>;
template <class T> using mat = strided<T, 2>;

}  // namespace gantro::testing
