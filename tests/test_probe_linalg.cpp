// Verdicts of the BLAS-wrapper check program: the bounds of each family, a
// difference equal to its bound, differences and bounds that are not
// numbers, a count of 0, and the two products of the complex dot checks.
//
// A complex difference whose real parts are equal is its imaginary
// difference exactly, so these cases can put a difference on either side of
// a bound to the last bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <limits>
#include <vector>

#include "linalg_compare.hpp"

namespace gantro::probe {
namespace {

using zd = std::complex<double>;
using cf = std::complex<float>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
double above(double x) { return std::nextafter(x, 1.0); }

TEST(LinalgVerdicts, FactorsAreTheDoublesNearestTo1em6And1em12) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(thr_sp), 0x3EB0C6F7A0B5ED8Du);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(thr_dp), 0x3D719799812DEA11u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(thr_of<float>), std::bit_cast<std::uint64_t>(thr_sp));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(thr_of<cf>), std::bit_cast<std::uint64_t>(thr_sp));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(thr_of<double>), std::bit_cast<std::uint64_t>(thr_dp));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(thr_of<zd>), std::bit_cast<std::uint64_t>(thr_dp));
}

TEST(LinalgVerdicts, AxpyBoundIsTheFactorItself) {
  const std::vector<double> y1{0.0, 5.0};
  EXPECT_TRUE(axpy_matches(std::vector<double>{thr_dp, 5.0}.data(), y1.data(), 2, thr_dp));
  EXPECT_FALSE(axpy_matches(std::vector<double>{0.0, 5.0 + 1.0e-11}.data(), y1.data(), 2, thr_dp));
  // Single precision: the float difference widened. The float nearest to
  // 1.0e-6 lies below it, the next one above.
  const float below = 1.0e-6f, next = std::nextafter(below, 1.0f);
  EXPECT_TRUE(axpy_matches(&below, std::vector<float>{0.0f}.data(), 1, thr_sp));
  EXPECT_FALSE(axpy_matches(&next, std::vector<float>{0.0f}.data(), 1, thr_sp));
  EXPECT_TRUE(axpy_matches(&next, &next, 0, thr_sp));  // nothing compared
}

TEST(LinalgVerdicts, GemvAndGemmScaleByTheRootMeanSquare) {
  // |(3, 4)| = 5 and |(0, 0)| = 0: the root mean square is sqrt(25 / 2).
  const std::vector<cf> y{{3, 4}, {0, 0}};
  EXPECT_EQ(root_mean_square(y.data(), 2), std::sqrt(12.5f));

  // Four elements of modulus 3: gemv's bound is 3 thr, gemm's 10 x 3 thr.
  const std::vector<zd> ref(4, zd(3, 0));
  for (double d : {3.0 * thr_dp, above(3.0 * thr_dp), 10.0 * 3.0 * thr_dp, above(10.0 * 3.0 * thr_dp)}) {
    SCOPED_TRACE(d);
    std::vector<zd> got = ref;
    got[3] += zd(0, d);  // the last element off by d
    EXPECT_EQ(gemv_matches(got.data(), ref.data(), 4, thr_dp), d <= 3.0 * thr_dp);
    EXPECT_EQ(gemm_matches(got.data(), ref.data(), 4, thr_dp), d <= 30.0 * thr_dp);
  }
}

TEST(LinalgVerdicts, NotANumberFails) {
  const std::vector<double> ref{1.0, 2.0}, with_nan{1.0, nan};
  EXPECT_FALSE(axpy_matches(with_nan.data(), ref.data(), 2, thr_dp));
  EXPECT_FALSE(gemv_matches(ref.data(), with_nan.data(), 2, thr_dp));  // the bound is not a number
  EXPECT_FALSE(gemm_matches(with_nan.data(), with_nan.data(), 2, thr_dp));
  EXPECT_FALSE(dot_matches(5, 1.0f, std::numeric_limits<float>::quiet_NaN(), thr_sp));
  EXPECT_FALSE(dot_matches(5, nan, nan, thr_dp));
  EXPECT_FALSE(dots_match(5, zd(1, 1), zd(1, 1), zd(1, 1), zd(nan, 1), thr_dp));
}

TEST(LinalgVerdicts, CountZeroComparesForEquality) {
  EXPECT_TRUE(dot_matches(0, 0.0f, 0.0f, thr_sp));
  EXPECT_TRUE(dot_matches(0, 0.0, -0.0, thr_dp));
  EXPECT_FALSE(dot_matches(0, 0.0, 1.0e-300, thr_dp));
  EXPECT_TRUE(dots_match(0, zd(), zd(), zd(), zd(), thr_dp));
  EXPECT_FALSE(dots_match(0, zd(), zd(), zd(), zd(0, 1.0e-300), thr_dp));
  EXPECT_FALSE(dots_match(0, cf(), cf(), cf(1, 0), cf(), thr_sp));
}

TEST(LinalgVerdicts, ComplexDotFailsWhenEitherProductIsOff) {
  // m = 4: tol = |h1| x 10 / 2 x thr = 5e-12 for |h1| = 1.
  const zd h1(1, 0), h2(0, 1), tol_off(0, 1.0e-11);
  EXPECT_TRUE(dots_match(4, h1, h2, h1, h2, thr_dp));
  EXPECT_FALSE(dots_match(4, h1, h2, h1 + tol_off, h2, thr_dp));
  EXPECT_FALSE(dots_match(4, h1, h2, h1, h2 + tol_off, thr_dp));
  EXPECT_FALSE(dots_match(4, h1, h2, h1 + tol_off, h2 + tol_off, thr_dp));
  // Both products are held to the scale of the unconjugated one.
  EXPECT_FALSE(dots_match(4, h1, zd(1.0e6, 0), h1, zd(1.0e6, 0) + tol_off, thr_dp));
}

TEST(LinalgVerdicts, DotScaleTakesTheRootOfMInSinglePrecision) {
  // sqrt(2) rounded to float is below sqrt(2), so the bound is a little
  // larger than with a double root; a difference between the two bounds
  // passes.
  const double single = 10.0 / static_cast<double>(std::sqrt(2.0f)) * thr_dp;
  const double dual = 10.0 / std::sqrt(2.0) * thr_dp;
  ASSERT_GT(single, dual);
  const double between = (single + dual) / 2;
  ASSERT_GT(between, dual);
  EXPECT_TRUE(dots_match(2, zd(1, 0), zd(), zd(1, between), zd(), thr_dp));
  EXPECT_TRUE(dots_match(2, zd(1, 0), zd(), zd(1, single), zd(), thr_dp));  // equal to the bound
  EXPECT_FALSE(dots_match(2, zd(1, 0), zd(), zd(1, above(single)), zd(), thr_dp));
  // Real dots have the same scale.
  EXPECT_TRUE(dot_matches(4, 2.0f, 2.0f + 0.9e-5f, thr_sp));  // bound 1e-5
  EXPECT_FALSE(dot_matches(4, 2.0f, 2.0f + 1.2e-5f, thr_sp));
}

}  // namespace
}  // namespace gantro::probe
