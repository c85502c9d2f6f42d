// The verdicts of the BLAS-wrapper check program: a wrapper's result against
// the one BLAS gives on the host, with a tolerance scaled to the size of the
// result.
//
// Differences, moduli, sums of squares, the division by the element count
// and the square roots are computed in the precision of the element type;
// the factor 10, the multiplication by the tolerance factor and every
// comparison in double precision, single-precision values widened first. A
// difference may equal its bound; a difference or bound that is not a number
// fails.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>

namespace gantro::probe {

// Tolerance factors of the single-precision (S, C) and double-precision
// (D, Z) checks.
inline constexpr double thr_sp = 1.0e-6;
inline constexpr double thr_dp = 1.0e-12;

template <class T> struct real_of { using type = T; };
template <class R> struct real_of<std::complex<R>> { using type = R; };
template <class T> using real_t = typename real_of<T>::type;

template <class T> inline constexpr double thr_of = sizeof(real_t<T>) == sizeof(float) ? thr_sp : thr_dp;

// |a - b| in the element's precision, widened.
template <class T> double distance(T a, T b) { return static_cast<double>(std::abs(a - b)); }

// False also when either side is not a number.
inline bool within(double difference, double bound) { return difference <= bound; }

// Scale of the dot checks: |h1| x 10 / sqrt(m), the square root of m taken in
// single precision whatever the check's precision.
template <class T> double dot_norm(std::int32_t m, T h1) {
  const double root = std::sqrt(static_cast<float>(m));
  return static_cast<double>(std::abs(h1)) * 10.0 / root;
}

// Real dot: h2 (wrapper) against h1 (BLAS). With no elements both are exact
// zeros, and the scale would be 0 / 0: they must then be equal.
template <class T> bool dot_matches(std::int32_t m, T h1, T h2, double thr) {
  if (m == 0) return h2 == h1;
  return within(distance(h2, h1), dot_norm(m, h1) * thr);
}

// Complex dot: the wrapper's unconjugated product h3 against BLAS's h1 and
// its conjugated product h4 against h2, both within the scale of h1.
template <class T> bool dots_match(std::int32_t m, T h1, T h2, T h3, T h4, double thr) {
  if (m == 0) return h3 == h1 && h4 == h2;
  const double tol = dot_norm(m, h1) * thr;
  return within(distance(h3, h1), tol) && within(distance(h4, h2), tol);
}

// Root mean square of n elements, from the first in storage order (the
// squares of the moduli summed, divided by n, square root), in the element's
// precision. Not a number when n is 0.
template <class T> real_t<T> root_mean_square(const T* a, std::int64_t n) {
  using R = real_t<T>;
  R sum = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const R modulus = std::abs(a[i]);
    sum += modulus * modulus;
  }
  return std::sqrt(sum / static_cast<R>(n));
}

// Every element of `result` within `bound` of the one of `reference` at the
// same position; n = 0 compares nothing and holds.
template <class T> bool all_within(const T* result, const T* reference, std::int64_t n, double bound) {
  for (std::int64_t i = 0; i < n; ++i)
    if (!within(distance(result[i], reference[i]), bound)) return false;
  return true;
}

// Axpy: an absolute bound, thr itself.
template <class T> bool axpy_matches(const T* y2, const T* y1, std::int64_t m, double thr) {
  return all_within(y2, y1, m, thr);
}

// Gemv: the bound is thr times the root mean square of BLAS's result.
template <class T> bool gemv_matches(const T* y2, const T* y1, std::int64_t m, double thr) {
  return all_within(y2, y1, m, static_cast<double>(root_mean_square(y1, m)) * thr);
}

// Gemm: the bound is thr times 10 times the root mean square of BLAS's
// result, over its m x n elements.
template <class T> bool gemm_matches(const T* c2, const T* c1, std::int64_t mn, double thr) {
  return all_within(c2, c1, mn, 10.0 * static_cast<double>(root_mean_square(c1, mn)) * thr);
}

}  // namespace gantro::probe
