// Scaled add: element rule, absent scale factor, windows, strides, and the
// unit-stride fast path against the element-by-element path.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "auxfunc_util.hpp"
#include "gantro/gantro.hpp"
#include "test_util.hpp"

namespace gantro {
namespace {

using testing::bits_equal;
using testing::fused_probe;
using testing::real_t;

template <class T> class AddscalTyped : public ::testing::Test {};
TYPED_TEST_SUITE(AddscalTyped, testing::FloatTypes);

// o + a * s with the product rounded before the sum: a fused multiply-add
// would keep the e*e that the rounded product drops.
TYPED_TEST(AddscalTyped, ProductIsRoundedBeforeTheSum) {
  using T = TypeParam;
  using R = real_t<T>;
  constexpr R q = fused_probe<R>::q, e = fused_probe<R>::e;
  T o, a, s, expected;
  if constexpr (testing::is_complex_v<T>) {
    o = T(0, 1);
    a = T(q, q);
    s = T(q, q);
    expected = T(0, 3 + 4 * e);  // (0 + 0, 1 + (2 + 4e))
  } else {
    o = -1;
    a = q;
    s = q;
    expected = 2 * e;
  }
  gantro_mem_addscal(array_view<T, 1>(&o, {1}), array_view<const T, 1>(&a, {1}), s);
  EXPECT_TRUE(bits_equal(o, expected));
}

TEST(Addscal, HandComputedValues) {
  // Real: without scal the product with 1 is exact, the sum rounds once.
  double o[3] = {1.0, 0.5, -4.0};
  const double a[3] = {0x1p-60, 2.25, 4.0};
  gantro_mem_addscal(array_view<double, 1>(o, {3}), array_view<const double, 1>(a, {3}));
  EXPECT_EQ(o[0], 1.0);  // 1 + 2^-60 rounds to 1
  EXPECT_EQ(o[1], 2.75);
  EXPECT_TRUE(bits_equal(o[2], 0.0));  // -4 + 4 is +0
  // Complex with a factor: (1 + 2i) * (3 - 1i) = 5 + 5i.
  std::complex<float> oc(1, -1);
  const std::complex<float> ac(1, 2);
  gantro_mem_addscal(array_view<std::complex<float>, 1>(&oc, {1}),
                     array_view<const std::complex<float>, 1>(&ac, {1}), std::complex<float>(3, -1));
  EXPECT_TRUE(bits_equal(oc, std::complex<float>(6, 4)));
}

// The absent factor is (1, 0) multiplied in full: an infinite imaginary part
// meets the 0 and makes a NaN real part.
TEST(Addscal, AbsentFactorIsMultipliedInFull) {
  const double inf = std::numeric_limits<double>::infinity();
  std::complex<double> o(0, 0);
  const std::complex<double> a(1, inf);
  gantro_mem_addscal(array_view<std::complex<double>, 1>(&o, {1}), array_view<const std::complex<double>, 1>(&a, {1}));
  EXPECT_TRUE(std::isnan(o.real()));
  EXPECT_EQ(o.imag(), inf);
  // std::complex's own product would special-case this: the kernel does not.
  std::complex<double> o1(0, 0);
  gantro_mem_addscal(array_view<std::complex<double>, 1>(&o1, {1}), array_view<const std::complex<double>, 1>(&a, {1}),
                     std::complex<double>(1, 0));
  EXPECT_TRUE(bits_equal(o1, o));
}

// The absent factor is (1, +0), multiplied in full, in both precisions, on
// the lanes and element by element. Signed zeros show the sign of its
// imaginary part: (-0, -0) + (-0, -0) * (1, +0) is (+0, -0), where a factor
// (1, -0) would give (-0, +0), and a sum without the product (-0, -0).
template <class T> class AddscalComplex : public ::testing::Test {};
TYPED_TEST_SUITE(AddscalComplex, testing::ComplexTypes);

TYPED_TEST(AddscalComplex, AbsentFactorIsOneAndPlusZeroBitForBit) {
  using T = TypeParam;
  using R = real_t<T>;
  const R z = R(0), nz = -R(0);
  T o(nz, nz);
  const T a(nz, nz);
  gantro_mem_addscal(array_view<T, 1>(&o, {1}), array_view<const T, 1>(&a, {1}));
  EXPECT_TRUE(bits_equal(o, T(z, nz)));
  if (!testing::reference_nan_rule_holds) GTEST_SKIP();
  // Every pairing of the four signed-zero values on the two sides, then
  // awkward values, over runs long enough for the lanes and their tail.
  const T zeros[4] = {T(z, z), T(z, nz), T(nz, z), T(nz, nz)};
  constexpr std::int64_t n = 53;
  std::vector<T> out(n), in(n);
  for (std::int64_t i = 0; i < n; ++i) {
    out[i] = i < 16 ? zeros[i % 4] : testing::mixed<T>(i, 5);
    in[i] = i < 16 ? zeros[i / 4] : testing::mixed<T>(i, 6);
  }
  const T one(R(1), z);
  const auto expected = [&](std::int64_t i) { return testing::ref::add(out[i], testing::ref::mul(in[i], one)); };
  testing::for_each_kernel_isa([&] {
    for (const std::int64_t s : {1, 2}) {
      std::vector<T> x(static_cast<std::size_t>(n * s));
      for (std::int64_t i = 0; i < n; ++i) x[i * s] = out[i];
      gantro_mem_addscal(array_view<T, 1>(x.data(), {n}, {s}), array_view<const T, 1>(in.data(), {n}));
      EXPECT_TRUE(testing::bits_equal_each(n, [&](std::int64_t i) { return x[i * s]; }, expected)) << "stride " << s;
    }
  });
}

TEST(Addscal, EachCallTakesItsOwnFactor) {
  float o[2] = {1, 2};
  const float a[2] = {10, 20};
  gantro_mem_addscal(array_view<float, 1>(o, {2}), array_view<const float, 1>(a, {2}), 3.0f);
  gantro_mem_addscal(array_view<float, 1>(o, {2}), array_view<const float, 1>(a, {2}));
  EXPECT_EQ(o[0], 41.0f);
  EXPECT_EQ(o[1], 82.0f);
}

// Windows over a rank-3 array with guard values everywhere else. The input
// array's extents are never consulted: its view claims extent 0. Its strides
// are not the output's (it lies in a larger block, whose other elements are
// too large to add unseen), so each array's window must start at its own
// offset.
struct AddscalWindowCase {
  const char* what;
  window<3> w;
  bool empty;
  std::array<std::int64_t, 3> first, last;  // 1-based positions, inclusive
};
void PrintTo(const AddscalWindowCase& c, std::ostream* os) { *os << c.what; }

class AddscalWindow : public ::testing::TestWithParam<AddscalWindowCase> {};

TEST_P(AddscalWindow, UpdatesExactlyTheWindow) {
  const auto& c = GetParam();
  constexpr std::int64_t n1 = 5, n2 = 4, n3 = 3;
  constexpr std::int64_t m1 = n1 + 3, m2 = n2 + 2;  // the input's block
  std::vector<double> out(n1 * n2 * n3), in(m1 * m2 * n3, 1e300);
  for (std::int64_t k = 0; k < n3; ++k)
    for (std::int64_t j = 0; j < n2; ++j)
      for (std::int64_t i = 0; i < n1; ++i) {
        const std::int64_t off = i + j * n1 + k * n1 * n2;
        out[off] = testing::sample<double>(off);
        in[i + j * m1 + k * m1 * m2] = static_cast<double>(off) * 4;
      }
  const std::vector<double> before = out;
  gantro_mem_addscal(array_view<double, 3>(out.data(), {n1, n2, n3}),
                     array_view<const double, 3>(in.data(), {0, 0, 0}, {1, m1, m1 * m2}), 0.25, c.w);
  for (std::int64_t k = 1; k <= n3; ++k)
    for (std::int64_t j = 1; j <= n2; ++j)
      for (std::int64_t i = 1; i <= n1; ++i) {
        const std::int64_t off = (i - 1) + (j - 1) * n1 + (k - 1) * n1 * n2;
        const bool inside = !c.empty && i >= c.first[0] && i <= c.last[0] && j >= c.first[1] && j <= c.last[1] &&
                            k >= c.first[2] && k <= c.last[2];
        const double expected = inside ? before[off] + static_cast<double>(off) : before[off];  // exact
        EXPECT_TRUE(bits_equal(out[off], expected)) << i << "," << j << "," << k;
      }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddscalWindow,
    ::testing::Values(
        AddscalWindowCase{"whole array", {}, false, {1, 1, 1}, {5, 4, 3}},
        AddscalWindowCase{"pairs in positions", {.range1 = range{2, 4}, .range3 = range{3, 3}}, false, {2, 1, 3}, {4, 4, 3}},
        AddscalWindowCase{"pair with lbound 0", {.range1 = range{0, 2}, .lbound1 = 0}, false, {1, 1, 1}, {3, 4, 3}},
        AddscalWindowCase{"negative lbound", {.range2 = range{-3, -2}, .lbound2 = -4}, false, {1, 2, 1}, {5, 3, 3}},
        AddscalWindowCase{"empty in dimension 2 only", {.range2 = range{3, 2}}, true, {}, {}},
        AddscalWindowCase{"empty in dimension 3 only, other pairs given",
                          {.range1 = range{1, 5}, .range3 = range{0, -1}}, true, {}, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Addscal, EmptyExtentDoesNothing) {
  double out = 7, in = 1;
  gantro_mem_addscal(array_view<double, 2>(&out, {3, 0}), array_view<const double, 2>(&in, {3, 1}));
  EXPECT_EQ(out, 7);
}

// A strided output and a contiguous input give the bits that two contiguous
// arrays give, and that the element rule gives element by element; the
// elements between the viewed ones keep their bits.
TEST(Addscal, StridedOutputMatchesContiguous) {
  if (!testing::reference_nan_rule_holds) GTEST_SKIP();
  using T = std::complex<double>;
  constexpr std::int64_t n = 301;
  std::vector<T> strided(2 * n), contiguous(n), in(n);
  for (std::int64_t i = 0; i < n; ++i) {
    strided[2 * i] = contiguous[i] = testing::mixed<T>(i, 1);
    strided[2 * i + 1] = testing::sentinel<T>();
    in[i] = testing::mixed<T>(i, 2);
  }
  const std::vector<T> before = contiguous, strided_before = strided;
  const T s(0.75, testing::nan_number<double>(1));
  const auto expected = [&](std::int64_t i) { return testing::ref::add(before[i], testing::ref::mul(in[i], s)); };
  testing::for_each_kernel_isa([&] {
    std::vector<T> x = before, y = strided_before;
    gantro_mem_addscal(array_view<T, 1>(y.data(), {n}, {2}), array_view<const T, 1>(in.data(), {n}), s);
    gantro_mem_addscal(array_view<T, 1>(x.data(), {n}), array_view<const T, 1>(in.data(), {n}), s);
    EXPECT_TRUE(testing::bits_equal_each(n, [&](std::int64_t i) { return x[i]; }, expected));
    EXPECT_TRUE(testing::bits_equal_each(n, [&](std::int64_t i) { return y[2 * i]; }, expected));
    EXPECT_TRUE(testing::bits_equal_each(n, [&](std::int64_t i) { return y[2 * i + 1]; },
                                         [](std::int64_t) { return testing::sentinel<T>(); }));
  });
}

TEST(Addscal, RankSixWholeArray) {
  constexpr std::int64_t n = 2 * 3 * 2 * 1 * 2 * 2;
  std::vector<float> out(n, 1.0f), in(n);
  for (std::int64_t i = 0; i < n; ++i) in[i] = static_cast<float>(i);
  gantro_mem_addscal(array_view<float, 6>(out.data(), {2, 3, 2, 1, 2, 2}),
                     array_view<const float, 6>(in.data(), {2, 3, 2, 1, 2, 2}), 2.0f);
  for (std::int64_t i = 0; i < n; ++i) EXPECT_EQ(out[i], 1.0f + 2.0f * static_cast<float>(i)) << i;
}

// The unit-stride runs go in groups of lanes with a tail; for every run
// length, that path (both strides 1) and the element-by-element path (either
// array strided alone, and both) give the bits of the element rule applied
// here one element at a time, NaN payloads and signs included where two NaNs
// meet, and the elements of array_out's memory between and after the viewed
// ones keep their bits.
TYPED_TEST(AddscalTyped, FastPathKeepsEveryBit) {
  if (!testing::reference_nan_rule_holds) GTEST_SKIP();
  using T = TypeParam;
  using R = real_t<T>;
  // An ordinary factor, factors of signed zeros, whose signs reach the
  // result through the products (-0 + -0 is -0, -0 + +0 is +0), and NaN
  // factors that meet NaN elements.
  std::vector<T> factors;
  if constexpr (testing::is_complex_v<T>) {
    factors = {T(R(0.3), R(-2.5)), T(R(-0.0), R(-0.0)), T(R(-0.0), R(1)),
               T(testing::nan_number<R>(1), R(2)), T(R(0.5), testing::nan_number<R>(2))};
  } else {
    factors = {T(0.3), T(-0.0), testing::nan_number<R>(1), testing::nan_number<R>(3)};
  }
  // A stride of -1 is no unit stride: with it on either side, or on both,
  // the run goes element by element, downwards on that side.
  const struct {
    std::int64_t out, in;  // dimension-1 strides
  } layouts[] = {{1, 1}, {2, 1}, {1, 3}, {2, 3}, {-1, 1}, {1, -1}, {-1, -1}};
  testing::for_each_kernel_isa([&] {
    for (std::int64_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 23, 24, 25, 31, 32, 33, 37, 501}) {
      std::vector<T> o(n), in(n);
      for (std::int64_t i = 0; i < n; ++i) {
        o[i] = testing::mixed<T>(i, 3 * n);
        in[i] = testing::mixed<T>(i, 3 * n + 1);
      }
      for (const auto& l : layouts) {
        const testing::strided_run lo{n, l.out}, li{n, l.in};
        std::vector<T> out_mem(lo.size(), testing::sentinel<T>()), in_mem(li.size(), testing::sentinel<T>());
        for (std::int64_t i = 0; i < n; ++i) {
          out_mem[lo.at(i)] = o[i];
          in_mem[li.at(i)] = in[i];
        }
        for (const T& s : factors) {
          std::vector<T> r = out_mem;
          gantro_mem_addscal(array_view<T, 1>(r.data() + lo.origin(), {n}, {l.out}),
                             array_view<const T, 1>(in_mem.data() + li.origin(), {n}, {l.in}), s);
          const auto expected = [&](std::int64_t k) {
            const std::int64_t i = lo.position(k);
            return i >= 0 ? testing::ref::add(o[i], testing::ref::mul(in[i], s)) : testing::sentinel<T>();
          };
          EXPECT_TRUE(testing::bits_equal_each(static_cast<std::int64_t>(r.size()),
                                               [&](std::int64_t k) { return r[k]; }, expected))
              << "strides " << l.out << " and " << l.in << ", n=" << n;
        }
      }
    }
  });
}

// A build for x86-64 has the AVX2 lanes, and a processor that has AVX2 gets
// them, so the tests above run both paths there.
TEST(Addscal, AvxLanesWhereTheProcessorHasThem) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the processor has no AVX2";
  EXPECT_TRUE(detail::kernel_isa_available(detail::vector_isa::avx2));
  EXPECT_EQ(detail::kernel_isa(), detail::vector_isa::avx2);
#else
  GTEST_SKIP() << "not x86-64";
#endif
}

}  // namespace
}  // namespace gantro
