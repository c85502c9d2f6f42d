// Verdicts of the BLAS-wrapper check program: the bounds of each family, a
// difference equal to its bound, differences and bounds that are not
// numbers, a count of 0, the two products of the complex dot checks, and the
// precision in which each step of a verdict is taken.
//
// A complex difference whose real parts are equal is its imaginary
// difference exactly, so these cases can put a difference on either side of
// a bound to the last bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <ios>
#include <limits>
#include <type_traits>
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

// ---- The precision of each step of a verdict -------------------------------
//
// Each row is one verdict whose data put a difference within a few parts in
// 10^8 of its bound, or make a difference or a bound round across it, so that
// one step done in the other precision flips the verdict: a difference,
// modulus or norm in double for S and C, in single for D and Z; the factor
// 10, the multiplication by thr, the division by sqrt(m) or the comparison in
// single; sqrt(m) in double. Facts the rows rely on:
//   - 1e-6f (the float nearest thr_sp) lies 2.5e-9 of it below, the float
//     nearest 10 thr_sp 2.5e-8 below, 1e-12f 4.0e-9 below thr_dp;
//   - c = 1 + 2^-24 rounds to 1 in single (a tie, to even), c + 2^-52 to
//     1 + 2^-23;
//   - the wrapper's result is off in one element whose reference is 0 (in
//     most complex dot rows h4 against h2 = 0), so its difference is exact
//     in either precision, unless the row is about the difference itself.
// An S or C axpy verdict cannot turn on the comparison's precision: the
// difference is a float and the bound thr itself, and no float lies between
// thr and 1e-6f. Nor can an S dot verdict turn on the precision of h2 - h1
// (the two are close, so the difference is exact) or of |h1| (exact for a
// float).
enum class family { dot, axpy, gemv, gemm };

// reference and result: for the dots {h1} and {h2}, or {h1, h2} and {h3, h4}
// (BLAS's unconjugated and conjugated products, then the wrapper's); for the
// other checks the arrays, of which gemm takes all m x n elements.
struct verdict_case {
  const char* what;
  family check;
  char type;       // S, D, C or Z
  std::int32_t m;  // the dots' count
  std::vector<zd> reference, result;
  bool passes;
};

// A value of the table in the row's element type, which must hold it exactly.
template <class T> T element(zd v) {
  if constexpr (std::is_floating_point_v<T>) {
    EXPECT_EQ(v.imag(), 0.0) << "an imaginary part in a real row";
    const T x = static_cast<T>(v.real());
    EXPECT_EQ(static_cast<double>(x), v.real()) << std::hexfloat << v.real() << " is not exact in single precision";
    return x;
  } else {
    const T x(static_cast<typename T::value_type>(v.real()), static_cast<typename T::value_type>(v.imag()));
    EXPECT_EQ(zd(x), v) << std::hexfloat << v << " is not exact in single precision";
    return x;
  }
}

template <class T> bool verdict(const verdict_case& c) {
  std::vector<T> reference, result;
  for (zd v : c.reference) reference.push_back(element<T>(v));
  for (zd v : c.result) result.push_back(element<T>(v));
  EXPECT_EQ(reference.size(), result.size());
  const auto n = static_cast<std::int64_t>(reference.size());
  switch (c.check) {
    case family::dot:
      if constexpr (std::is_floating_point_v<T>) {
        return dot_matches(c.m, reference.at(0), result.at(0), thr_of<T>);
      } else {
        return dots_match(c.m, reference.at(0), reference.at(1), result.at(0), result.at(1), thr_of<T>);
      }
    case family::axpy: return axpy_matches(result.data(), reference.data(), n, thr_of<T>);
    case family::gemv: return gemv_matches(result.data(), reference.data(), n, thr_of<T>);
    case family::gemm: return gemm_matches(result.data(), reference.data(), n, thr_of<T>);
  }
  return false;
}

bool verdict(const verdict_case& c) {
  switch (c.type) {
    case 'S': return verdict<float>(c);
    case 'D': return verdict<double>(c);
    case 'C': return verdict<cf>(c);
    default: return verdict<zd>(c);
  }
}

TEST(LinalgVerdicts, EachStepInTheCheckPrecision) {
  const double c = 1 + 0x1p-24;
  const std::vector<verdict_case> cases{
      // ---- axpy: the bound is thr.
      // The exact difference, 1e-6f + 2^-45, lies above thr; in single it
      // rounds to 1e-6f, within.
      {"S axpy: difference", family::axpy, 'S', 0, {0x1.98def4p-21}, {-0x1.000002p-22}, true},
      // The same along the imaginary axis.
      {"C axpy: difference", family::axpy, 'C', 0, {{0, 0x1.98def4p-21}}, {{0, -0x1.000002p-22}}, true},
      // A difference along both axes whose modulus is 1e-6f in single and
      // 6.1e-9 above thr exactly.
      {"C axpy: modulus", family::axpy, 'C', 0, {0}, {{0x1.8d53f6p-21, 0x1.690e22p-21}}, true},
      // 2^-39 (1.8e-12) off; in single both are 1.
      {"D axpy: difference", family::axpy, 'D', 0, {1}, {1 + 0x1p-39}, false},
      // 2^-52 off; in single 2^-23.
      {"D axpy: difference split", family::axpy, 'D', 0, {c}, {c + 0x1p-52}, true},
      // The double next above thr; in single it is 1e-12f, within, and so is
      // the comparison with thr in single.
      {"D axpy: comparison", family::axpy, 'D', 0, {0}, {above(thr_dp)}, false},
      {"Z axpy: difference", family::axpy, 'Z', 0, {{0, 1}}, {{0, 1 + 0x1p-39}}, false},
      {"Z axpy: difference split", family::axpy, 'Z', 0, {c}, {c + 0x1p-52}, true},
      {"Z axpy: comparison", family::axpy, 'Z', 0, {0}, {above(thr_dp)}, false},

      // ---- Real dots: h2 - h1 against |h1| x 10 / sqrt(m) x thr.
      // h2 - h1 is 2.3e-8 of itself below the bound; |h1| x 10 rounded to
      // single drops the bound below it.
      {"S dot: factor 10", family::dot, 'S', 3, {0x1.030112p+0}, {0x1.030174p+0}, true},
      // 6.8e-8 above; the division by sqrt(2) in single lifts the bound
      // above it.
      {"S dot: division", family::dot, 'S', 2, {0x1.07441cp+0}, {0x1.074496p+0}, false},
      // 1.4e-8 below; with sqrt(3) in double (above the single root) the
      // bound drops below it.
      {"S dot: root", family::dot, 'S', 3, {0x1.084a3cp+0}, {0x1.084aap+0}, true},
      // 2.7e-8 above; the bound times thr rounded to single reaches it, and
      // so does the bound in a comparison in single.
      {"S dot: thr and comparison", family::dot, 'S', 2, {0x1.02f342p+0}, {0x1.02f3bap+0}, false},
      // 1.8e-12 off with a bound of thr (m = 100); in single both are 1.
      {"D dot: difference", family::dot, 'D', 100, {1}, {1 + 0x1p-39}, false},
      {"D dot: difference split", family::dot, 'D', 100, {c}, {c + 0x1p-52}, true},
      // h1 has 25 significant bits and rounds 3e-8 of itself down in single;
      // h2 - h1 is 2.3e-8 below the bound.
      {"D dot: modulus", family::dot, 'D', 1, {0x1.fae6b5p+0}, {0x1.fae6b50015c57p+0}, true},
      // 2.8e-8 above; |h1| x 10 rounded to single reaches it (so do the
      // division, the multiplication by thr and the comparison in single).
      {"D dot: factor 10", family::dot, 'D', 1, {0x1.c05e98p+0}, {0x1.c05e98001341ep+0}, false},
      // 1.3e-8 below; the division in single, or sqrt(3) in double, drops the
      // bound below it.
      {"D dot: division and root", family::dot, 'D', 3, {0x1.a38p+0}, {0x1.a38000000a67p+0}, true},

      // ---- Complex dots: one bound from |h1| for h3 - h1 and h4 - h2.
      // m = 100 and |h1| = 1 in single: the bound is thr; h3 - h1 as in the
      // S axpy difference.
      {"C dot: difference", family::dot, 'C', 100, {{1, 0x1.98def4p-21}, 0}, {{1, -0x1.000002p-22}, 0}, true},
      // h4 - h2 as in the C axpy modulus, held to the bound of h1.
      {"C dot: modulus of the difference", family::dot, 'C', 100, {1, 0}, {1, {0x1.8d53f6p-21, 0x1.690e22p-21}},
       true},
      // h4 - h2 1.5e-8 below the bound of |(1, 9)|; in double the modulus is
      // lower (the single one rounds up) and so is the bound.
      {"C dot: modulus of h1", family::dot, 'C', 1, {{1, 9}, 0}, {{1, 9}, {0, 0x1.7bcf76p-14}}, true},
      // 7.9e-9 below; |(2, 5)| x 10 in single, or the division in single,
      // rounds the bound below it.
      {"C dot: factor 10", family::dot, 'C', 1, {{2, 5}, 0}, {{2, 5}, {0, 0x1.c3bd88p-15}}, true},
      // 7.7e-9 below; sqrt(2) in double drops the bound below it.
      {"C dot: root", family::dot, 'C', 2, {{1, 5}, 0}, {{1, 5}, {0, 0x1.2e74ap-15}}, true},
      // 2.9e-8 above; in single the two are the same float.
      {"C dot: comparison", family::dot, 'C', 1, {{1, 3}, 0}, {{1, 3}, {0, 0x1.094566p-15}}, false},
      // 4.5e-8 above; the bound times thr rounded to single reaches it.
      {"C dot: thr", family::dot, 'C', 1, {{1, 1}, 0}, {{1, 1}, {0, 0x1.da8806p-17}}, false},
      {"Z dot: difference", family::dot, 'Z', 100, {1, 0}, {1 + 0x1p-39, 0}, false},
      {"Z dot: difference split", family::dot, 'Z', 100, {c, 0}, {c + 0x1p-52, 0}, true},
      // h4 - h2 equal to the bound; |h1| in single is 1, which drops the
      // bound below it, as do the factor 10, the division and thr in single.
      {"Z dot: modulus", family::dot, 'Z', 1, {1 + 0x1p-30, 0}, {1 + 0x1p-30, {0, (1 + 0x1p-30) * 10 * thr_dp}},
       true},
      // The double next above the bound thr (m = 100), 1e-12f in single.
      {"Z dot: comparison", family::dot, 'Z', 100, {1, 0}, {{1, above(thr_dp)}, 0}, false},
      // The same between the conjugated products, along the real axis.
      {"Z dot: comparison of h4", family::dot, 'Z', 100, {1, {0, 1}}, {1, {above(thr_dp), 1}}, false},

      // ---- gemv: the bound is the root mean square of BLAS's result
      // times thr.
      // {2, 0, 0, a}: a^2 is lost beside 4 in single, the bound is thr;
      // the last difference as in the S axpy difference.
      {"S gemv: difference", family::gemv, 'S', 0, {2, 0, 0, 0x1.98def4p-21}, {2, 0, 0, -0x1.000002p-22}, true},
      // 1.3e-8 above the bound (the float nearest it); the bound times thr
      // in single, or the comparison in single, reaches it; so does the root
      // left in double.
      {"S gemv: thr, comparison and root", family::gemv, 'S', 0, {0.25, 0}, {0.25, 0x1.7ba004p-23}, false},
      // 8.1e-8 above; the sum of squares, the division by 3 and the root in
      // double (rounded to single once) lift the norm above it.
      {"S gemv: sum and division", family::gemv, 'S', 0, {0.25, 1, 0}, {0.25, 1, 0x1.3f808ap-21}, false},
      // {2 + 2^-29, 0, 0, 0}: the norm is 1 + 2^-30 and the difference
      // equals the bound; any step of the norm in single (the modulus, the
      // sum of squares, the division, the root, the multiplication by thr)
      // loses the 2^-30.
      {"D gemv: norm", family::gemv, 'D', 0, {2 + 0x1p-29, 0, 0, 0}, {2 + 0x1p-29, 0, 0, (1 + 0x1p-30) * thr_dp},
       true},
      // The norm is 1: 1.8e-12 off, 0 in single.
      {"D gemv: difference", family::gemv, 'D', 0, {1, 1, 1, 1}, {1, 1, 1, 1 + 0x1p-39}, false},
      {"D gemv: difference split", family::gemv, 'D', 0, {c, c, c, c}, {c, c, c, c + 0x1p-52}, true},
      {"D gemv: comparison", family::gemv, 'D', 0, {2, 0, 0, 0}, {2, 0, 0, above(thr_dp)}, false},
      {"C gemv: difference", family::gemv, 'C', 0, {2, 0, 0, {0, 0x1.98def4p-21}}, {2, 0, 0, {0, -0x1.000002p-22}},
       true},
      {"C gemv: modulus of the difference", family::gemv, 'C', 0, {2, 0, 0, 0},
       {2, 0, 0, {0x1.8d53f6p-21, 0x1.690e22p-21}}, true},
      // In single |(1/4, 1/4)| squared falls short of 1/8, so the norm is a
      // little under 1/4 and 1e-6f / 4 exceeds the bound; squared in double
      // the modulus gives 1/4 and thr / 4.
      {"C gemv: modulus", family::gemv, 'C', 0, {{0.25, 0.25}, 0}, {{0.25, 0.25}, {0, 0x1.0c6f7ap-22}}, false},
      // 2.6e-8 below; the sum, the division by 3 or the root in double
      // lowers the norm below it.
      {"C gemv: sum, division and root", family::gemv, 'C', 0, {0.25, {0.25, 0.75}, 0},
       {0.25, {0.25, 0.75}, {0, 0x1.0101e4p-21}}, true},
      {"C gemv: thr and comparison", family::gemv, 'C', 0, {0.25, 0}, {0.25, {0, 0x1.7ba004p-23}}, false},
      {"Z gemv: norm", family::gemv, 'Z', 0, {{0, 2 + 0x1p-29}, 0, 0, 0},
       {{0, 2 + 0x1p-29}, 0, 0, (1 + 0x1p-30) * thr_dp}, true},
      // The norm of {(1/4, 1/4), 0} is 1/4 and the difference equals the
      // bound; in single the modulus is below sqrt(2) / 4, and so the bound.
      {"Z gemv: modulus", family::gemv, 'Z', 0, {{0.25, 0.25}, 0}, {{0.25, 0.25}, {0, 0.25 * thr_dp}}, true},
      {"Z gemv: difference", family::gemv, 'Z', 0, {{0, 1}, {0, 1}, {0, 1}, {0, 1}},
       {{0, 1}, {0, 1}, {0, 1}, {0, 1 + 0x1p-39}}, false},
      {"Z gemv: difference split", family::gemv, 'Z', 0, {c, c, c, c}, {c, c, c, c + 0x1p-52}, true},
      {"Z gemv: comparison", family::gemv, 'Z', 0, {{0, 2}, 0, 0, 0}, {{0, 2}, 0, 0, {0, above(thr_dp)}}, false},

      // ---- gemm: 10 times the gemv bound.
      // The bound is 10 thr; the exact difference, its float + 2^-41, lies
      // above it, and in single rounds to that float, within.
      {"S gemm: difference", family::gemm, 'S', 0, {2, 0, 0, 0x1.0f8b58p-17}, {2, 0, 0, -0x1.000004p-19}, true},
      // 2.8e-8 above; 10 times the norm rounded to single reaches it (so do
      // thr and the comparison in single).
      {"S gemm: factor 10", family::gemm, 'S', 0, {0.5, 0.25, 0}, {0.5, 0.25, 0x1.b12f94p-19}, false},
      // 6.1e-8 above; the norm in double lifts the bound above it.
      {"S gemm: sum and division", family::gemm, 'S', 0, {1, 0.25, 0}, {1, 0.25, 0x1.8f60acp-18}, false},
      // 1.9e-8 below; the root of 1/24 left in double lowers the bound below
      // it.
      {"S gemm: root", family::gemm, 'S', 0, {0.25, 0.25, 0}, {0.25, 0.25, 0x1.11f886p-19}, true},
      {"D gemm: norm", family::gemm, 'D', 0, {2 + 0x1p-29, 0, 0, 0},
       {2 + 0x1p-29, 0, 0, 10 * (1 + 0x1p-30) * thr_dp}, true},
      // 2^-36 (1.5e-11) off against 1e-11.
      {"D gemm: difference", family::gemm, 'D', 0, {1, 1, 1, 1}, {1, 1, 1, 1 + 0x1p-36}, false},
      {"D gemm: difference split", family::gemm, 'D', 0, {c, c, c, c}, {c, c, c, c + 0x1p-52}, true},
      {"D gemm: comparison", family::gemm, 'D', 0, {2, 0, 0, 0}, {2, 0, 0, above(10 * thr_dp)}, false},
      {"C gemm: difference", family::gemm, 'C', 0, {2, 0, 0, {0, 0x1.0f8b58p-17}}, {2, 0, 0, {0, -0x1.000004p-19}},
       true},
      // A difference along both axes whose modulus is the float nearest 10 thr
      // in single, and 6.8e-9 above 10 thr exactly.
      {"C gemm: modulus of the difference", family::gemm, 'C', 0, {2, 0, 0, 0},
       {2, 0, 0, {0x1.f0a8f4p-18, 0x1.c351aap-18}}, true},
      // As the C gemv modulus, with the float nearest 10 thr / 4.
      {"C gemm: modulus", family::gemm, 'C', 0, {{0.25, 0.25}, 0}, {{0.25, 0.25}, {0, 0x1.4f8b58p-19}}, false},
      // 3.7e-8 above; the norm of {(0, 5/4), 0, 0} in double lifts the bound
      // above it.
      {"C gemm: sum, division and root", family::gemm, 'C', 0, {{0, 1.25}, 0, 0}, {{0, 1.25}, 0, {0, 0x1.e45106p-18}},
       false},
      // 3.6e-8 below; 10 times the norm rounded to single drops below it.
      {"C gemm: factor 10", family::gemm, 'C', 0, {0, 0.5, 0}, {0, 0.5, {0, 0x1.837404p-19}}, true},
      // 4.5e-8 above; 10 times the norm times thr rounded to single reaches it.
      {"C gemm: thr", family::gemm, 'C', 0, {{0, 0.25}, 0}, {{0, 0.25}, {0, 0x1.da8806p-20}}, false},
      {"Z gemm: norm", family::gemm, 'Z', 0, {{0, 2 + 0x1p-29}, 0, 0, 0},
       {{0, 2 + 0x1p-29}, 0, 0, 10 * (1 + 0x1p-30) * thr_dp}, true},
      {"Z gemm: modulus", family::gemm, 'Z', 0, {{0.25, 0.25}, 0}, {{0.25, 0.25}, {0, 10 * 0.25 * thr_dp}}, true},
      {"Z gemm: difference", family::gemm, 'Z', 0, {{0, 1}, {0, 1}, {0, 1}, {0, 1}},
       {{0, 1}, {0, 1}, {0, 1}, {0, 1 + 0x1p-36}}, false},
      {"Z gemm: difference split", family::gemm, 'Z', 0, {c, c, c, c}, {c, c, c, c + 0x1p-52}, true},
      {"Z gemm: comparison", family::gemm, 'Z', 0, {{0, 2}, 0, 0, 0}, {{0, 2}, 0, 0, {0, above(10 * thr_dp)}},
       false},
  };
  for (const verdict_case& v : cases) {
    SCOPED_TRACE(v.what);
    EXPECT_EQ(verdict(v), v.passes);
  }
}

}  // namespace
}  // namespace gantro::probe
