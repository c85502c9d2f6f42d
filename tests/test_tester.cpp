// The assertion-counting harness: what each assertion counts, the NaN rule,
// the summary block and its stop.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "gantro/gantro_tester_brel.hpp"

namespace gantro::gantro_tester_brel {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A quiet NaN compares unequal to everything, itself included, and makes every ordered comparison
// false. The NaN rows below rest on this.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();
using c32 = std::complex<float>;
using c64 = std::complex<double>;

// The view does not own the elements. In view<double>({1, 2}) the vector is a temporary that lives
// until the end of the full expression, long enough for the assertion it is passed to, so such a
// view must not be stored. T has to be spelled out there, as it cannot be deduced from a braced
// list.
template <class T> array_view<const T, 1> view(const std::vector<T>& v) {
  return {v.data(), {static_cast<std::int64_t>(v.size())}};
}

TEST(Tester, NewAndInitialisedState) {
  tester_t t;
  EXPECT_EQ(t.n_errors, 0);
  EXPECT_EQ(t.n_tests, 0);
  EXPECT_EQ(t.tolerance32, 2.384185791015625e-07f);
  EXPECT_EQ(t.tolerance64, 4.44089209850062616169452667236328125e-16);
  t.assert_equal_i32(1, 2);
  t.init(-1.0f, nan);  // stored without any test
  EXPECT_EQ(t.n_errors, 0);
  EXPECT_EQ(t.n_tests, 0);
  EXPECT_EQ(t.tolerance32, -1.0f);
  EXPECT_TRUE(std::isnan(t.tolerance64));
  t.init(nanf, -0.5);
  EXPECT_TRUE(std::isnan(t.tolerance32));
  EXPECT_EQ(t.tolerance64, -0.5);
  t.init({}, 0.5);
  EXPECT_EQ(t.tolerance32, 0x1p-22f);
  EXPECT_EQ(t.tolerance64, 0.5);
  t.init(0.25f);  // each tolerance not given returns to its default
  EXPECT_EQ(t.tolerance32, 0.25f);
  EXPECT_EQ(t.tolerance64, 0x1p-51);
}

struct Check {
  std::string what;
  // Takes fail as an argument so that one row can be run with it absent, false and true.
  std::function<void(tester_t&, std::optional<bool>)> call;
  // Whether the comparison itself holds, without regard to fail; the test works out the expected
  // error count from both.
  bool passes;
};

// GoogleTest prints the parameter of a failing case through this; the generated test names carry
// only an index.
void PrintTo(const Check& c, std::ostream* os) { *os << c.what; }

class Assertion : public ::testing::TestWithParam<Check> {};

// Each call counts one check, and one error exactly when it fails and fail
// is not given as true.
TEST_P(Assertion, CountsOneCheckAndAtMostOneError) {
  const Check& c = GetParam();
  for (std::optional<bool> fail : {std::optional<bool>{}, std::optional<bool>{false}, std::optional<bool>{true}}) {
    // A new tester for each value of fail, so that counts and changed tolerances do not carry
    // over.
    tester_t t;
    c.call(t, fail);
    EXPECT_EQ(t.n_tests, 1);
    // The && binds tighter than the ?:, so 1 is expected only for a failed comparison with fail
    // absent or false. A failing row thus expects 1, 1 and 0 errors over the three rounds. In the
    // message, -1 stands for an absent fail.
    EXPECT_EQ(t.n_errors, !c.passes && !fail.value_or(false) ? 1 : 0) << "fail = " << (fail ? *fail : -1);
  }
}

// Named vectors let view deduce the element type, and at namespace scope they outlive every case
// that views them.
const std::vector<double> empty_r;
const std::vector<c32> empty_c;
const std::vector<std::int8_t> empty_i8;

INSTANTIATE_TEST_SUITE_P(
    Cases, Assertion,
    ::testing::Values(
        // Equality of integers and logicals: any difference, whatever its size.
        Check{"i32 equal", [](tester_t& t, auto f) { t.assert_equal_i32(7, 7, f); }, true},
        Check{"i32 differ", [](tester_t& t, auto f) { t.assert_equal_i32(7, 8, f); }, false},
        Check{"i64 differ in the high word",
              [](tester_t& t, auto f) { t.assert_equal_i64(std::int64_t{1} << 40, 0, f); }, false},
        Check{"i16 via the family", [](tester_t& t, auto f) { t.assert_equal(std::int16_t{-3}, std::int16_t{-3}, f); },
              true},
        Check{"i32_1 (0,0) vs (0,-2^31)",
              [](tester_t& t, auto f) {
                t.assert_equal_i32_1(view<std::int32_t>({0, 0}), view<std::int32_t>({0, INT32_MIN}), f);
              },
              false},
        Check{"i8_1 (0) vs (-128)",
              [](tester_t& t, auto f) { t.assert_equal_i8_1(view<std::int8_t>({0}), view<std::int8_t>({-128}), f); },
              false},
        Check{"i64_1 equal with a stride of 2 against contiguous",
              [](tester_t& t, auto f) {
                const std::vector<std::int64_t> a{1, 99, 2, 99, 3}, b{1, 2, 3};
                t.assert_equal_i64_1({a.data(), {3}, {2}}, view(b), f);
              },
              true},
        Check{"i32_1 equal read backwards",
              [](tester_t& t, auto f) {
                const std::vector<std::int32_t> a{3, 2, 1}, b{1, 2, 3};
                t.assert_equal_i32_1({a.data() + 2, {3}, {-1}}, view(b), f);
              },
              true},
        Check{"l stored 1 vs 2",
              [](tester_t& t, auto f) { t.assert_equal_l(logical4::from_bits(1), logical4::from_bits(2), f); }, false},
        Check{"l_1 equal bits",
              [](tester_t& t, auto f) {
                t.assert_equal_l_1(view<logical4>({logical4(true), logical4::from_bits(5)}),
                                   view<logical4>({logical4(true), logical4::from_bits(5)}), f);
              },
              true},
        Check{"l_1 second pair differs",
              [](tester_t& t, auto f) {
                t.assert_equal_l_1(view<logical4>({logical4(true), logical4::from_bits(5)}),
                                   view<logical4>({logical4(true), logical4(true)}), f);
              },
              false},
        // Equality of reals and complex values: IEEE comparison; NaN fails.
        Check{"r64 +0 vs -0", [](tester_t& t, auto f) { t.assert_equal_r64(0.0, -0.0, f); }, true},
        Check{"r32 +0 vs -0", [](tester_t& t, auto f) { t.assert_equal_r32(0.0f, -0.0f, f); }, true},
        Check{"r32_1 -0 vs +0", [](tester_t& t, auto f) { t.assert_equal_r32_1(view<float>({1, -0.0f}), view<float>({1, 0.0f}), f); },
              true},
        Check{"c32 (-0, +0) vs (+0, -0)", [](tester_t& t, auto f) { t.assert_equal_c32({-0.0f, 0.0f}, {0.0f, -0.0f}, f); },
              true},
        Check{"r64 NaN vs NaN", [](tester_t& t, auto f) { t.assert_equal_r64(nan, nan, f); }, false},
        Check{"r32 one ulp apart", [](tester_t& t, auto f) { t.assert_equal_r32(1.0f, std::nextafter(1.0f, 2.0f), f); },
              false},
        Check{"c64 imaginary parts differ", [](tester_t& t, auto f) { t.assert_equal_c64({1, 2}, {1, 3}, f); }, false},
        Check{"c32 equal", [](tester_t& t, auto f) { t.assert_equal_c32({1, -2}, {1, -2}, f); }, true},
        Check{"c64 NaN part", [](tester_t& t, auto f) { t.assert_equal_c64({1, nan}, {1, nan}, f); }, false},
        Check{"r64_1 equal", [](tester_t& t, auto f) { t.assert_equal_r64_1(view<double>({1, 2}), view<double>({1, 2}), f); },
              true},
        Check{"r64_1 (NaN) vs (NaN): a NaN difference fails",
              [](tester_t& t, auto f) { t.assert_equal_r64_1(view<double>({nan}), view<double>({nan}), f); }, false},
        Check{"r64_1 (NaN,1) vs (NaN,2)",
              [](tester_t& t, auto f) { t.assert_equal_r64_1(view<double>({nan, 1}), view<double>({nan, 2}), f); },
              false},
        Check{"r32_1 tiny difference",
              [](tester_t& t, auto f) { t.assert_equal_r32_1(view<float>({1.0f}), view<float>({1.0f + 0x1p-23f}), f); },
              false},
        Check{"c64_1 differ in one imaginary part",
              [](tester_t& t, auto f) { t.assert_equal_c64_1(view<c64>({{1, 1}, {2, 2}}), view<c64>({{1, 1}, {2, 2.5}}), f); },
              false},
        Check{"c32_1 equal", [](tester_t& t, auto f) { t.assert_equal_c32_1(view<c32>({{1, 1}}), view<c32>({{1, 1}}), f); },
              true},
        // Rank-1 complex equality is by the modulus of the difference: equal
        // infinite elements differ by a NaN and fail, where the scalar member,
        // comparing the parts, passes them.
        Check{"c64 equal infinite values", [](tester_t& t, auto f) { t.assert_equal_c64({INFINITY, 1}, {INFINITY, 1}, f); },
              true},
        Check{"c64_1 equal infinite real parts",
              [](tester_t& t, auto f) {
                t.assert_equal_c64_1(view<c64>({{1, 1}, {INFINITY, 1}}), view<c64>({{1, 1}, {INFINITY, 1}}), f);
              },
              false},
        Check{"c32_1 equal infinite imaginary parts",
              [](tester_t& t, auto f) {
                t.assert_equal_c32_1(view<c32>({{1, -INFINITY}}), view<c32>({{1, -INFINITY}}), f);
              },
              false},
        // Sizes: 0 and 0 pass, 0 and 1 fail.
        Check{"r64_1 empty vs empty", [](tester_t& t, auto f) { t.assert_equal_r64_1(view(empty_r), view(empty_r), f); },
              true},
        Check{"r64_1 empty vs one", [](tester_t& t, auto f) { t.assert_equal_r64_1(view(empty_r), view<double>({1}), f); },
              false},
        Check{"close c32_1 empty vs empty",
              [](tester_t& t, auto f) { t.assert_close_c32_1(view(empty_c), view(empty_c), f); }, true},
        Check{"close c32_1 one vs empty",
              [](tester_t& t, auto f) { t.assert_close_c32_1(view<c32>({{0, 0}}), view(empty_c), f); }, false},
        Check{"positive i8_1 empty", [](tester_t& t, auto f) { t.assert_positive_i8_1(view(empty_i8), f); }, true},
        // A negative extent holds no elements either.
        Check{"r64_1 extent -1 vs empty",
              [](tester_t& t, auto f) {
                t.assert_equal_r64_1(array_view<const double, 1>(empty_r.data(), {-1}), view(empty_r), f);
              },
              true},
        Check{"close c32_1 extent -3 vs extent -1",
              [](tester_t& t, auto f) {
                t.assert_close_c32_1(array_view<const c32, 1>(empty_c.data(), {-3}),
                                     array_view<const c32, 1>(empty_c.data(), {-1}), f);
              },
              true},
        Check{"r64_1 extent -1 vs one",
              [](tester_t& t, auto f) {
                t.assert_equal_r64_1(array_view<const double, 1>(empty_r.data(), {-1}), view<double>({1}), f);
              },
              false},
        // Closeness: a difference equal to the tolerance passes.
        Check{"close r64 1 vs 1+2^-51", [](tester_t& t, auto f) { t.assert_close_r64(1.0, 1.0 + 0x1p-51, f); }, true},
        Check{"close r64 1 vs 1+2^-50", [](tester_t& t, auto f) { t.assert_close_r64(1.0, 1.0 + 0x1p-50, f); }, false},
        Check{"close r32 1 vs 1+2^-22", [](tester_t& t, auto f) { t.assert_close_r32(1.0f, 1.0f + 0x1p-22f, f); }, true},
        Check{"close r32 1 vs 1+2^-21", [](tester_t& t, auto f) { t.assert_close_r32(1.0f, 1.0f + 0x1p-21f, f); }, false},
        Check{"close r32_1 1 vs 1+2^-22",
              [](tester_t& t, auto f) { t.assert_close_r32_1(view<float>({1, 2}), view<float>({1.0f + 0x1p-22f, 2}), f); },
              true},
        Check{"close r32_1 1 vs 1+2^-21",
              [](tester_t& t, auto f) { t.assert_close_r32_1(view<float>({1, 2}), view<float>({1.0f + 0x1p-21f, 2}), f); },
              false},
        // Single precision: 2^-22 - (-2^-50) rounds to 2^-22, the tolerance,
        // and passes; computed in double it is above the tolerance.
        Check{"close r32 difference rounded in single precision",
              [](tester_t& t, auto f) { t.assert_close_r32(0x1p-22f, -0x1p-50f, f); }, true},
        Check{"close r32_1 difference rounded in single precision",
              [](tester_t& t, auto f) { t.assert_close_r32_1(view<float>({1, 0x1p-22f}), view<float>({1, -0x1p-50f}), f); },
              true},
        Check{"close c32 difference rounded in single precision",
              [](tester_t& t, auto f) { t.assert_close_c32({0x1p-22f, 0}, {-0x1p-50f, 0}, f); }, true},
        Check{"close c32_1 difference rounded in single precision",
              [](tester_t& t, auto f) { t.assert_close_c32_1(view<c32>({{0, 0x1p-22f}}), view<c32>({{0, -0x1p-50f}}), f); },
              true},
        Check{"close c32 within tolerance32",
              [](tester_t& t, auto f) { t.assert_close_c32({1, 0}, {1, 1e-7f}, f); }, true},
        Check{"close c64 beyond tolerance64 at the same distance",
              [](tester_t& t, auto f) { t.assert_close_c64({1, 0}, {1, 1e-7}, f); }, false},
        Check{"close c64 modulus 5e-16 > 2^-51",
              [](tester_t& t, auto f) { t.assert_close_c64({0, 0}, {3e-16, 4e-16}, f); }, false},
        Check{"close c64_1 within", [](tester_t& t, auto f) { t.assert_close_c64_1(view<c64>({{1, 1}}), view<c64>({{1, 1}}), f); },
              true},
        // The double-precision rank-1 members at tolerance64: 2^-51 passes,
        // 2^-50 fails (well within tolerance32).
        Check{"close r64_1 1 vs 1+2^-51",
              [](tester_t& t, auto f) { t.assert_close_r64_1(view<double>({2, 1}), view<double>({2, 1.0 + 0x1p-51}), f); },
              true},
        Check{"close r64_1 1 vs 1+2^-50",
              [](tester_t& t, auto f) { t.assert_close_r64_1(view<double>({2, 1}), view<double>({2, 1.0 + 0x1p-50}), f); },
              false},
        Check{"close c64_1 imaginary parts 1 vs 1+2^-51",
              [](tester_t& t, auto f) {
                t.assert_close_c64_1(view<c64>({{3, 1}, {2, 2}}), view<c64>({{3, 1.0 + 0x1p-51}, {2, 2}}), f);
              },
              true},
        Check{"close c64_1 imaginary parts 1 vs 1+2^-50",
              [](tester_t& t, auto f) {
                t.assert_close_c64_1(view<c64>({{3, 1}, {2, 2}}), view<c64>({{3, 1.0 + 0x1p-50}, {2, 2}}), f);
              },
              false},
        Check{"close r64 NaN", [](tester_t& t, auto f) { t.assert_close_r64(nan, 1.0, f); }, false},
        Check{"close r32 infinities", [](tester_t& t, auto f) { t.assert_close_r32(INFINITY, INFINITY, f); }, false},
        Check{"close r64_1 with one NaN pair",
              [](tester_t& t, auto f) { t.assert_close_r64_1(view<double>({1, nan}), view<double>({1, 1}), f); }, false},
        Check{"close r64 with a NaN tolerance",
              [](tester_t& t, auto f) {
                t.init({}, nan);
                t.assert_close_r64(1.0, 1.0, f);
              },
              false},
        // A negative tolerance is kept as given, so that no difference lies
        // within it, not even a zero one.
        Check{"close r64 with a negative tolerance64, equal values",
              [](tester_t& t, auto f) {
                t.init({}, -0x1p-51);
                t.assert_close_r64(1.0, 1.0, f);
              },
              false},
        Check{"close c64_1 with a negative tolerance64, equal arrays",
              [](tester_t& t, auto f) {
                t.init({}, -0.5);
                t.assert_close_c64_1(view<c64>({{1, 2}}), view<c64>({{1, 2}}), f);
              },
              false},
        Check{"close c32 with a negative tolerance32, equal values",
              [](tester_t& t, auto f) {
                t.init(-0x1p-22f);
                t.assert_close_c32({1, 2}, {1, 2}, f);
              },
              false},
        Check{"close r32 with a zero tolerance, equal values",
              [](tester_t& t, auto f) {
                t.init(0.0f);
                t.assert_close_r32(2.0f, 2.0f, f);
              },
              true},
        // Sign: zero and negative zero pass; NaN fails.
        Check{"positive i32 0", [](tester_t& t, auto f) { t.assert_positive_i32(0, f); }, true},
        Check{"positive i16 -1", [](tester_t& t, auto f) { t.assert_positive_i16(-1, f); }, false},
        Check{"positive i64 min", [](tester_t& t, auto f) { t.assert_positive_i64(INT64_MIN, f); }, false},
        Check{"positive r64 -0", [](tester_t& t, auto f) { t.assert_positive_r64(-0.0, f); }, true},
        Check{"positive r64 NaN", [](tester_t& t, auto f) { t.assert_positive_r64(nan, f); }, false},
        Check{"positive r32 tiny negative", [](tester_t& t, auto f) { t.assert_positive_r32(-0x1p-149f, f); }, false},
        Check{"positive r64_1 (NaN,-1)", [](tester_t& t, auto f) { t.assert_positive_r64_1(view<double>({nan, -1}), f); },
              false},
        Check{"positive r32_1 (NaN,1)", [](tester_t& t, auto f) { t.assert_positive_r32_1(view<float>({nanf, 1}), f); },
              false},
        Check{"positive r64_1 (0,1)", [](tester_t& t, auto f) { t.assert_positive_r64_1(view<double>({0, 1}), f); }, true},
        Check{"positive i8_1 last negative",
              [](tester_t& t, auto f) { t.assert_positive_i8_1(view<std::int8_t>({1, 2, -1}), f); }, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The complex rows, written once for both widths. Each pair of values runs
// through the scalar member and, as the second of two pairs whose first is
// equal, through the rank-1 member.
enum class Compare { equal, close };

template <class C>
void add_complex_pair(std::vector<Check>& rows, Compare how, const std::string& what, C a, C b, bool passes) {
  rows.push_back({what,
                  [=](tester_t& t, auto f) {
                    how == Compare::close ? t.assert_close(a, b, f) : t.assert_equal(a, b, f);
                  },
                  passes});
  const std::vector<C> va{{3, -1}, a}, vb{{3, -1}, b};
  rows.push_back({what + ", rank 1",
                  [=](tester_t& t, auto f) {
                    how == Compare::close ? t.assert_close(view(va), view(vb), f) : t.assert_equal(view(va), view(vb), f);
                  },
                  passes});
}

template <class C> void add_complex_rows(std::vector<Check>& rows, const std::string& width) {
  using R = typename C::value_type;
  // Values that differ only in the sign of one part are unequal, though
  // their parts have the same magnitudes and the values the same modulus.
  add_complex_pair<C>(rows, Compare::equal, width + " conjugates (1,2) vs (1,-2)", {1, 2}, {1, -2}, false);
  add_complex_pair<C>(rows, Compare::equal, width + " real parts of opposite signs (2,1) vs (-2,1)", {2, 1}, {-2, 1}, false);

  // Closeness is by the modulus of the difference, not by its parts. The two
  // steps, in tolerances, have the same sum of parts, 1.40625, and each part
  // under 1, but moduli of 0.9946 and 1.0005: a check of the sum fails the
  // first, a check of either part alone, of the larger part or of the
  // squared modulus passes the second. The base lies almost at right angles
  // to the steps, so that the two values' moduli barely differ: a check of
  // the moduli's difference instead of the difference's modulus passes the
  // second too.
  const R tol = [] {
    const tester_t fresh;
    if constexpr (std::is_same_v<R, float>) return fresh.tolerance32;
    else return fresh.tolerance64;
  }();
  const C base{R(0.0625), R(-0.0625)};
  add_complex_pair<C>(rows, Compare::close, "close " + width + " inside by the modulus, outside by the sum of the parts",
                      base, base + C{R(0.6875), R(0.71875)} * tol, true);
  add_complex_pair<C>(rows, Compare::close, "close " + width + " just outside by the modulus, each part inside", base,
                      base + C{R(0.625), R(0.78125)} * tol, false);

  // The modulus in the element precision: a difference of (2^-22, 2^-36)
  // has the modulus 2^-22 (1 + 2^-29), which single precision rounds to the
  // tolerance, 2^-22, and passes, double precision not; one of (2^-51, 2^-70)
  // has the modulus 2^-51 (1 + 2^-39), above the tolerance in double
  // precision, which single precision would round to 2^-51 and pass.
  if constexpr (std::is_same_v<R, float>)
    add_complex_pair<C>(rows, Compare::close, "close c32 modulus rounded in single precision", {0.5f, 0},
                        {0.5f + 0x1p-22f, 0x1p-36f}, true);
  else
    add_complex_pair<C>(rows, Compare::close, "close c64 modulus kept in double precision", {0.5, 0},
                        {0.5 + 0x1p-51, 0x1p-70}, false);
}

std::vector<Check> complex_rows() {
  std::vector<Check> rows;
  add_complex_rows<c32>(rows, "c32");
  add_complex_rows<c64>(rows, "c64");
  return rows;
}

INSTANTIATE_TEST_SUITE_P(ComplexCases, Assertion, ::testing::ValuesIn(complex_rows()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Takes the numbers as text already padded to five columns, so the tests check the padding too.
// The block starts and ends with an empty line.
std::string summary(const char* passed, const char* failed) {
  return std::string("\n# Test SUMMARY:\n   # passed: ") + passed + "\n   # failed: " + failed + "\n\n";
}

TEST(TesterPrint, SummaryBlock) {
  tester_t t;
  for (int i = 0; i < 10; ++i) t.assert_equal_i32(i, i);
  CaptureStdout();
  // Returns even without an argument because no error has been counted. Once there is one, the
  // same call would end the program, which is why the later calls pass false.
  t.print();
  EXPECT_EQ(GetCapturedStdout(), summary("   10", "    0"));

  t.assert_equal_i32(1, 2, true);  // a failure with fail true counts as passed
  t.assert_equal_i32(1, 2);
  CaptureStdout();
  // The passed figure is n_tests - n_errors: 12 checks less 1 error gives 11.
  t.print(false);
  t.print(false);  // the counters stay: the same totals again
  EXPECT_EQ(GetCapturedStdout(), summary("   11", "    1") + summary("   11", "    1"));

  // The counters are plain fields, so a large total can be set without running the checks. Passed
  // becomes 123456 - 1 = 123455, still six digits, and turns into stars, while the failed column
  // stays readable.
  t.n_tests = 123456;  // six digits do not fit five columns
  CaptureStdout();
  t.print(false);
  EXPECT_EQ(GetCapturedStdout(), summary("*****", "    1"));
}

// The whole standard output of a print that stops is the summary: the
// program that dies writes it to a file, read back here. The file is one of
// this run's own (another run of the suite may be at the same test), removed
// at the end. A death test that runs the test again in a new process
// (--gtest_death_test_style=threadsafe) takes the file's name from the
// environment instead of making a file of its own.
TEST(TesterPrintDeathTest, StopsAfterTheSummaryWhenAnErrorWasCounted) {
  tester_t t;
  t.assert_equal_r64(nan, nan);
  t.assert_equal_i32(3, 3);
  constexpr const char* path_variable = "GANTRO_TEST_TESTER_STDOUT";
  std::string path;
  if (const char* inherited = std::getenv(path_variable)) {
    path = inherited;
  } else {
    path = ::testing::TempDir().append("tester_print_stdout.XXXXXX");  // mkstemp makes it unique
    const int fd = ::mkstemp(path.data());
    ASSERT_NE(fd, -1) << path << ": " << std::strerror(errno);
    ::close(fd);
    ::setenv(path_variable, path.c_str(), 1);
  }
  struct removal {
    const std::string& path;
    const char* variable;
    ~removal() {
      std::remove(path.c_str());
      ::unsetenv(variable);
    }
  } const remove_at_end{path, path_variable};
  // The file's text, after which the file is emptied for the next print.
  const auto read_back = [&path] {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
      for (int ch; (ch = std::fgetc(f)) != EOF;) s += static_cast<char>(ch);
      std::fclose(f);
    }
    if (std::FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
    return s;
  };
  const auto print_to_file = [&](std::optional<bool> errorstop) {
    if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::abort();
    t.print(errorstop);
  };
  EXPECT_EXIT(print_to_file(std::nullopt), ::testing::ExitedWithCode(1), "^STOP 1\n$");
  EXPECT_EQ(read_back(), summary("    1", "    1"));
  EXPECT_EXIT(print_to_file(true), ::testing::ExitedWithCode(1), "^STOP 1\n$");
  EXPECT_EQ(read_back(), summary("    1", "    1"));
  EXPECT_EXIT(
      {
        print_to_file(false);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
  EXPECT_EQ(read_back(), summary("    1", "    1"));
}

// A derived tester's override is reached through the family name.
TEST(Tester, OverridesAreReachedThroughTheFamilies) {
  // Counts its calls and then reports equal values to the base, so each call adds a check but
  // never an error.
  struct Lenient : tester_t {
    int seen = 0;
    // fail has no default here. The two-argument calls below work because they go through
    // tester_t, as default arguments follow the static type while the body follows the dynamic
    // one.
    void assert_equal_i32(std::int32_t, std::int32_t, std::optional<bool> fail) override {
      ++seen;
      // The qualified name turns off virtual dispatch; without it the override would call itself
      // without end.
      tester_t::assert_equal_i32(0, 0, fail);
    }
  } t;
  tester_t& base = t;
  // The family picks the 32-bit form for int arguments and must call it virtually; the next line
  // calls that form directly, so seen reaches 2 only if both paths arrive at the override.
  base.assert_equal(1, 2);
  base.assert_equal_i32(3, 4);
  EXPECT_EQ(t.seen, 2);
  // The pairs 1, 2 and 3, 4 differ, so the base version alone would have counted two errors.
  EXPECT_EQ(t.n_errors, 0);
  EXPECT_EQ(t.n_tests, 2);
}

}  // namespace
}  // namespace gantro::gantro_tester_brel
