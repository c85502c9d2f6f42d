// In-place conjugation: the bit rule, windows and strides of the view forms,
// the single-precision sweep's run boundaries, and the pointer form's window
// in the pointer array's own indices.
#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "auxfunc_util.hpp"
#include "gantro/gantro.hpp"
#include "test_util.hpp"

namespace gantro {
namespace {

using testing::bits_equal;
using testing::real_t;

// Bits of the imaginary part with the sign inverted, real part untouched.
template <class T> T conjugated_bits(const T& z) {
  using R = real_t<T>;
  R parts[2];
  std::memcpy(parts, &z, sizeof z);
  if constexpr (sizeof(R) == 4) {
    parts[1] = std::bit_cast<R>(std::bit_cast<std::uint32_t>(parts[1]) ^ 0x80000000u);
  } else {
    parts[1] = std::bit_cast<R>(std::bit_cast<std::uint64_t>(parts[1]) ^ 0x8000000000000000u);
  }
  T out;
  std::memcpy(&out, parts, sizeof out);
  return out;
}

template <class T> std::vector<T> samples(std::size_t n) {
  std::vector<T> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = testing::awkward<T>(static_cast<std::int64_t>(i));
  return v;
}

// Expects exactly the elements flagged in `changed` to be conjugated.
template <class T>
void expect_changed(const std::vector<T>& after, const std::vector<T>& before, const std::vector<bool>& changed) {
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_TRUE(bits_equal(after[i], changed[i] ? conjugated_bits(before[i]) : before[i])) << "element " << i;
  }
}

template <class T> class ConjgTyped : public ::testing::Test {};
TYPED_TEST_SUITE(ConjgTyped, testing::ComplexTypes);

// The three families on the whole of an array (device and host view, and a
// pointer array with lower bounds 1): every imaginary sign bit flips, and a
// second call restores every bit.
TYPED_TEST(ConjgTyped, WholeArrayTwiceRestoresEveryBit) {
  using T = TypeParam;
  const std::vector<T> before = samples<T>(6 * 7);
  const std::vector<bool> all(before.size(), true), none(before.size(), false);
  std::vector<T> a = before;
  const array_view<T, 2> v(a.data(), {6, 7});
  const pointer_array<T, 2> p{a.data(), {1, 1}, {6, 7}, {1, 6}};
  for (int family = 0; family < 3; ++family) {
    auto conj = [&] {
      if (family == 0) gantro_conjg(v);
      if (family == 1) gantro_conjg_h(v, 3);
      if (family == 2) gantro_conjg_p(p);
    };
    conj();
    expect_changed(a, before, all);
    conj();
    expect_changed(a, before, none);
  }
}

TYPED_TEST(ConjgTyped, SpecialValuesChangeOnlyTheirSign) {
  using T = TypeParam;
  using R = real_t<T>;
  const R inf = std::numeric_limits<R>::infinity();
  const R qnan = testing::quiet_nan_with_payload<R>(), snan = testing::signalling_nan<R>();
  std::vector<T> a = {T(snan, R(0.0)), T(R(1), R(-0.0)), T(R(2), inf), T(R(3), qnan), T(R(4), snan)};
  const std::vector<T> before = a;
  gantro_conjg(array_view<T, 1>(a.data(), {5}));
  EXPECT_TRUE(std::signbit(a[0].imag()));
  EXPECT_FALSE(std::signbit(a[1].imag()));
  EXPECT_EQ(a[2].imag(), -inf);
  expect_changed(a, before, std::vector<bool>(5, true));  // payloads kept
  EXPECT_TRUE(testing::is_signalling(a[4].imag()));
  EXPECT_TRUE(testing::is_signalling(a[0].real()));
}

// Windows of the view forms, in positions, with guard elements around.
struct ConjgWindowCase {
  const char* what;
  window<2> w;
  std::vector<std::pair<int, int>> changed;  // 1-based positions (i, j)
};
void PrintTo(const ConjgWindowCase& c, std::ostream* os) { *os << c.what; }

class ConjgWindow : public ::testing::TestWithParam<ConjgWindowCase> {};

TEST_P(ConjgWindow, ChangesExactlyTheWindow) {
  using T = std::complex<float>;
  const auto& c = GetParam();
  constexpr int n1 = 5, n2 = 3;
  const std::vector<T> before = samples<T>(n1 * n2);
  std::vector<bool> changed(before.size(), false);
  for (auto [i, j] : c.changed) changed[(i - 1) + (j - 1) * n1] = true;
  std::vector<T> a = before;
  gantro_conjg(array_view<T, 2>(a.data(), {n1, n2}), std::nullopt, c.w);
  expect_changed(a, before, changed);
  std::vector<T> h = before;
  gantro_conjg_h(array_view<T, 2>(h.data(), {n1, n2}), 7, c.w);
  expect_changed(h, before, changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConjgWindow,
    ::testing::Values(
        ConjgWindowCase{"lbound 10: (11,13) is positions 2..4",
                        {.range1 = range{11, 13}, .lbound1 = 10, .range2 = range{2, 2}},
                        {{2, 2}, {3, 2}, {4, 2}}},
        ConjgWindowCase{"(2,4) alone is the same positions", {.range1 = range{2, 4}, .range2 = range{2, 2}},
                        {{2, 2}, {3, 2}, {4, 2}}},
        ConjgWindowCase{"dimension 2 only", {.range2 = range{0, 0}, .lbound2 = -1},
                        {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        ConjgWindowCase{"empty in dimension 2 only", {.range1 = range{1, 5}, .range2 = range{3, 2}}, {}},
        ConjgWindowCase{"empty in dimension 1 only", {.range1 = range{2, 1}}, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Conjg, EmptyExtentAndRankSix) {
  using T = std::complex<double>;
  std::vector<T> a = samples<T>(2 * 2 * 3 * 1 * 2 * 2);
  const std::vector<T> before = a;
  gantro_conjg(array_view<T, 6>(a.data(), {2, 2, 0, 1, 2, 2}));
  expect_changed(a, before, std::vector<bool>(a.size(), false));
  gantro_conjg(array_view<T, 6>(a.data(), {2, 2, 3, 1, 2, 2}));
  expect_changed(a, before, std::vector<bool>(a.size(), true));
}

// Single-precision unit-stride runs of every length around the sweep's groups
// of four: each element of the run changes once, its neighbours keep their
// bits. Several runs per call (a window of rows 2..n+1 of a taller array).
TEST(Conjg, SinglePrecisionRunsOfEveryLength) {
  using T = std::complex<float>;
  for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13}) {
    const int rows = n + 2, cols = 3;
    const std::vector<T> before = samples<T>(rows * cols);
    std::vector<T> a = before;
    gantro_conjg(array_view<T, 2>(a.data(), {rows, cols}), std::nullopt, {.range1 = range{2, n + 1}});
    std::vector<bool> changed(before.size(), false);
    for (int j = 0; j < cols; ++j)
      for (int i = 1; i <= n; ++i) changed[i + j * rows] = true;
    SCOPED_TRACE(n);
    expect_changed(a, before, changed);
  }
}

TYPED_TEST(ConjgTyped, StrideTwoLeavesTheGapsAlone) {
  using T = TypeParam;
  const std::vector<T> before = samples<T>(2 * 9 + 1);
  std::vector<T> a = before;
  gantro_conjg(array_view<T, 1>(a.data(), {9}, {2}));
  std::vector<bool> changed(before.size(), false);
  for (int i = 0; i < 9; ++i) changed[2 * i] = true;
  expect_changed(a, before, changed);
  // Negative stride: the same elements from the other end.
  gantro_conjg_h(array_view<T, 1>(a.data() + 16, {9}, {-2}));
  expect_changed(a, before, std::vector<bool>(before.size(), false));
}

// A stride of -1 in dimension 1 is no unit stride: the run goes down from
// its first element. A rank-2 view of two columns that each run down over 8
// elements, with elements above and below each column that a sweep upwards
// from the first element would reach; in every family, the whole view and a
// window of positions 2 to 7 (the pointer form's own indices, its lower
// bounds being 1).
TYPED_TEST(ConjgTyped, StrideMinusOneRunsDownwards) {
  using T = TypeParam;
  constexpr std::int64_t n1 = 8, column = 20, top = 12;  // position (1, j) at top + (j - 1) * column
  const std::vector<T> before = samples<T>(2 * column + 4);
  const char* const families[] = {"gantro_conjg", "gantro_conjg_h", "gantro_conjg_p"};
  for (int family = 0; family < 3; ++family) {
    for (const bool windowed : {false, true}) {
      SCOPED_TRACE(std::string(families[family]) + (windowed ? ", positions 2 to 7" : ", whole"));
      std::vector<T> a = before;
      const array_view<T, 2> view(a.data() + top, {n1, 2}, {-1, column});
      const pointer_array<T, 2> p{a.data() + top, {1, 1}, {n1, 2}, {-1, column}};
      const window<2> w = windowed ? window<2>{.range1 = range{2, 7}} : window<2>{};
      if (family == 0) gantro_conjg(view, std::nullopt, w);
      if (family == 1) gantro_conjg_h(view, 1, w);
      if (family == 2) gantro_conjg_p(p, std::nullopt, w);
      std::vector<bool> changed(before.size(), false);
      for (std::int64_t j = 0; j < 2; ++j)
        for (std::int64_t i = windowed ? 1 : 0; i < (windowed ? n1 - 1 : n1); ++i) changed[top + j * column - i] = true;
      expect_changed(a, before, changed);
    }
  }
}

// The pointer form reads its window in the pointer array's own indices.
// Guard elements lie before and after the array in memory.
struct ConjgPointerCase {
  const char* what;
  std::array<std::int64_t, 2> lbound, extent, stride;
  window<2> w;
  std::vector<std::pair<int, int>> changed;  // the pointer's own indices
};
void PrintTo(const ConjgPointerCase& c, std::ostream* os) { *os << c.what; }

class ConjgPointer : public ::testing::TestWithParam<ConjgPointerCase> {};

TEST_P(ConjgPointer, ChangesTheNamedIndices) {
  using T = std::complex<double>;
  const auto& c = GetParam();
  constexpr std::int64_t guard = 8;
  const std::int64_t span = (c.extent[0] - 1) * c.stride[0] + (c.extent[1] - 1) * c.stride[1] + 1;
  const std::vector<T> before = samples<T>(static_cast<std::size_t>(span + 2 * guard));
  std::vector<T> a = before;
  const pointer_array<T, 2> p{a.data() + guard, c.lbound,
                              {c.lbound[0] + c.extent[0] - 1, c.lbound[1] + c.extent[1] - 1}, c.stride};
  gantro_conjg_p(p, std::nullopt, c.w);
  std::vector<bool> changed(before.size(), false);
  for (auto [i, j] : c.changed) changed[guard + (i - c.lbound[0]) * c.stride[0] + (j - c.lbound[1]) * c.stride[1]] = true;
  expect_changed(a, before, changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConjgPointer,
    ::testing::Values(
        ConjgPointerCase{"lbound 3: (4,5) names indices 4 and 5", {3, 1}, {4, 1}, {1, 4}, {.range1 = range{4, 5}},
                         {{4, 1}, {5, 1}}},
        ConjgPointerCase{"lbound 3: (3,6) is the whole dimension", {3, 1}, {4, 1}, {1, 4}, {.range1 = range{3, 6}},
                         {{3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        ConjgPointerCase{"lbound 3 without a pair: lbound to ubound", {3, 1}, {4, 1}, {1, 4}, {},
                         {{3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        ConjgPointerCase{"lbounds 1, no window: all six", {1, 1}, {3, 2}, {1, 3}, {},
                         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        ConjgPointerCase{"(3,4) with lbound1 2 names indices 2 and 3", {1, 1}, {3, 2}, {1, 3},
                         {.range1 = range{3, 4}, .lbound1 = 2}, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
        ConjgPointerCase{"negative bounds, pair in dimension 2 only", {-2, 0}, {3, 3}, {1, 3},
                         {.range2 = range{1, 2}}, {{-2, 1}, {-1, 1}, {0, 1}, {-2, 2}, {-1, 2}, {0, 2}}},
        ConjgPointerCase{"pair with lbound on a non-1 lower bound", {5, 1}, {4, 1}, {1, 4},
                         {.range1 = range{1, 2}, .lbound1 = -4}, {{6, 1}, {7, 1}}},
        ConjgPointerCase{"dimension-1 stride 2 is followed", {1, 1}, {3, 2}, {2, 7}, {},
                         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        ConjgPointerCase{"empty pair in dimension 1", {3, 1}, {4, 2}, {1, 4}, {.range1 = range{5, 4}}, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace gantro
