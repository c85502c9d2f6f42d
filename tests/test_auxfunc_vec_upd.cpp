// Index-map vector updates: gathers, products, conjugation codes, the absent
// scale factor, and the bounds of what is read and written.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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
using C = std::complex<double>;
using I1 = array_view<const std::int32_t, 1>;

constexpr double inf = std::numeric_limits<double>::infinity();

// The map holds 1-based positions, so out(i) = v1(map(i)). Map {3, 1, 3} takes 30, 10 and 30
// again: a source element may be read twice, or, like 20 here, not at all.
TEST(VecUpd, RemapGathersByPosition) {
  const double v1[3] = {10, 20, 30};
  const std::int32_t map[3] = {3, 1, 3};
  // The fourth element has its own value, -7, because the view is longer than ndim and the call
  // must stop at ndim, not at the view's extent.
  double out[4] = {-1, -1, -1, -7};
  dp_gantro_vec_upd_remap_r1d(3, array_view<double, 1>(out, {4}), array_view<const double, 1>(v1, {3}), I1(map, {3}));
  EXPECT_EQ(out[0], 30);
  EXPECT_EQ(out[1], 10);
  EXPECT_EQ(out[2], 30);
  EXPECT_EQ(out[3], -7);  // beyond ndim
  // With a factor.
  gantro_vec_upd_remap(2, array_view<double, 1>(out, {4}), array_view<const double, 1>(v1, {3}), I1(map, {3}), 0.5);
  EXPECT_EQ(out[0], 15);
  EXPECT_EQ(out[1], 5);
  // ndim is 2 in the second call, so the third element still holds 30 from the first call; a third
  // step would have made it 15.
  EXPECT_EQ(out[2], 30);
}

// Without scal the element is copied bit for bit; with scal = 1 it is
// multiplied, which quiets a signalling NaN.
TEST(VecUpd, AbsentFactorCopiesBitsUnitFactorMultiplies) {
  const double snan = testing::signalling_nan<double>();
  const double v1[2] = {snan, -0.0};
  const std::int32_t map[2] = {1, 2};
  double out[2];
  gantro_vec_upd_remap(2, array_view<double, 1>(out, {2}), array_view<const double, 1>(v1, {2}), I1(map, {2}));
  // Bits are compared because == cannot decide here: a NaN is unequal to itself, and -0.0 equals
  // +0.0.
  EXPECT_TRUE(bits_equal(out[0], snan));
  EXPECT_TRUE(bits_equal(out[1], -0.0));
  gantro_vec_upd_remap(2, array_view<double, 1>(out, {2}), array_view<const double, 1>(v1, {2}), I1(map, {2}), 1.0);
  EXPECT_TRUE(std::isnan(out[0]));
  EXPECT_FALSE(testing::is_signalling(out[0]));
  EXPECT_TRUE(bits_equal(out[1], -0.0));
  // Complex (inf, 0): copied as it is, or multiplied by (1, 0) into (inf, NaN).
  const C c1(inf, 0);
  const std::int32_t one = 1;
  C co;
  gantro_vec_upd_remap(1, array_view<C, 1>(&co, {1}), array_view<const C, 1>(&c1, {1}), I1(&one, {1}));
  EXPECT_TRUE(bits_equal(co, c1));
  gantro_vec_upd_remap(1, array_view<C, 1>(&co, {1}), array_view<const C, 1>(&c1, {1}), I1(&one, {1}), C(1, 0));
  EXPECT_EQ(co.real(), inf);
  // The imaginary part is inf * 0 + 0 * 1, and inf * 0 is NaN. The real part, inf * 1 - 0 * 0,
  // stays inf.
  EXPECT_TRUE(std::isnan(co.imag()));
}

// The order of the two products shows through overflow: 1e200 * 1e200 is already inf, and inf *
// 1e-200 stays inf. Had the factor gone into either operand first, the result would be about
// 1e200.
TEST(VecUpd, ProductBeforeFactor) {
  const double v1 = 1e200, v2 = 1e200;
  const std::int32_t one = 1;
  double out = 0;
  gantro_vec_upd_v_remap_v(1, array_view<double, 1>(&out, {1}), array_view<const double, 1>(&v1, {1}), I1(&one, {1}),
                           array_view<const double, 1>(&v2, {1}), 1e-200);
  EXPECT_EQ(out, inf);
  // Complex by hand: (1 + 2i)(3 - i) = 5 + 5i, times 2i = -10 + 10i.
  const std::complex<float> a[2] = {{9, 9}, {1, 2}}, b(3, -1);
  // The map applies to the first vector only; the second is read at the output's own position.
  // Position 2 picks (1, 2) and skips (9, 9), which would have given (36, 18) instead of (5, 5).
  const std::int32_t two = 2;
  std::complex<float> o;
  gantro_vec_upd_v_remap_v(1, array_view<std::complex<float>, 1>(&o, {1}),
                           array_view<const std::complex<float>, 1>(a, {2}), I1(&two, {1}),
                           array_view<const std::complex<float>, 1>(&b, {1}));
  EXPECT_TRUE(bits_equal(o, std::complex<float>(5, 5)));
  gantro_vec_upd_v_remap_v(1, array_view<std::complex<float>, 1>(&o, {1}),
                           array_view<const std::complex<float>, 1>(a, {2}), I1(&two, {1}),
                           array_view<const std::complex<float>, 1>(&b, {1}), std::complex<float>(0, 2));
  EXPECT_TRUE(bits_equal(o, std::complex<float>(-10, 10)));
}

// Runs a single element through the conjugating member, with map position 1. The scale factor's
// type is kept out of template deduction, so T comes from a and b alone and a plain T or nothing
// can be passed for it.
template <class T>
T x_product(T a, char op1, T b, char op2, std::optional<std::type_identity_t<T>> scal = std::nullopt) {
  const std::int32_t one = 1;
  T out = T(-99, -99);
  gantro_vec_upd_v_remap_v_x(1, array_view<T, 1>(&out, {1}), array_view<const T, 1>(&a, {1}), op1, I1(&one, {1}),
                             array_view<const T, 1>(&b, {1}), op2, scal);
  return out;
}

// With i on both sides, conjugating either operand gives 1, so those lines cannot tell the sides
// apart. The operands 1 + 2i and 3 - i can: the imaginary part is -14 when the first is conjugated
// and +14 when the second is.
TEST(VecUpd, ConjugationCodes) {
  EXPECT_TRUE(bits_equal(x_product(C(0, 1), 'N', C(0, 1), 'N'), C(-1, 0)));
  EXPECT_TRUE(bits_equal(x_product(C(0, 1), 'C', C(0, 1), 'N'), C(1, 0)));
  EXPECT_TRUE(bits_equal(x_product(C(0, 1), 'N', C(0, 1), 'C'), C(1, 0)));
  // conj(1 + 2i)(3 - i) = (1 - 2i)(3 - i) = 1 - 7i; (1 + 2i)(3 + i) = 1 + 7i; times 2.
  EXPECT_TRUE(bits_equal(x_product(C(1, 2), 'C', C(3, -1), 'N', C(2, 0)), C(2, -14)));
  EXPECT_TRUE(bits_equal(x_product(C(1, 2), 'N', C(3, -1), 'C', C(2, 0)), C(2, 14)));
}

template <class T> class VecUpdTyped : public ::testing::Test {};
TYPED_TEST_SUITE(VecUpdTyped, testing::FloatTypes);

// A fused multiply-add in the complex product would leave +-e*e in the real
// part (the real members have no sum to fuse).
template <class T> class VecUpdComplex : public ::testing::Test {};
TYPED_TEST_SUITE(VecUpdComplex, testing::ComplexTypes);

TYPED_TEST(VecUpdComplex, ProductsAreRoundedOneByOne) {
  using T = TypeParam;
  using R = real_t<T>;
  constexpr R q = testing::fused_probe<R>::q, e = testing::fused_probe<R>::e;
  // Both products in the real part round to the same number and cancel to exactly +0, while the
  // imaginary part is twice that number, 2 + 4e.
  const T a(q, q), b(q, q), expected(0, 2 + 4 * e);
  const std::int32_t one = 1;
  T out;
  gantro_vec_upd_v_remap_v(1, array_view<T, 1>(&out, {1}), array_view<const T, 1>(&a, {1}), I1(&one, {1}),
                           array_view<const T, 1>(&b, {1}));
  EXPECT_TRUE(bits_equal(out, expected));
  // Here b is the scale factor instead of a second vector, so the same product a * b goes through
  // the scaling step and must give the same bits.
  gantro_vec_upd_remap(1, array_view<T, 1>(&out, {1}), array_view<const T, 1>(&a, {1}), I1(&one, {1}), b);
  EXPECT_TRUE(bits_equal(out, expected));
  EXPECT_TRUE(bits_equal(x_product(a, 'N', b, 'N'), expected));
  // The conjugate of (q, -q) is (q, q), so the conjugating path has to arrive at the same product.
  EXPECT_TRUE(bits_equal(x_product(T(q, -q), 'C', b, 'N'), expected));
}

// ndim <= 0: nothing read (the inputs have no memory), nothing written.
TYPED_TEST(VecUpdTyped, NonPositiveNdimDoesNothing) {
  using T = TypeParam;
  // The last value is the smallest 32-bit integer. It is written as a subtraction because
  // 2147483648 does not fit an int, and the list needs all its elements to have one type.
  for (std::int32_t ndim : {0, -1, -2147483647 - 1}) {
    T out[2] = {testing::sentinel<T>(), testing::sentinel<T>()};
    const array_view<T, 1> vout(out, {2});
    ::testing::internal::CaptureStderr();
    gantro_vec_upd_remap(ndim, vout, {}, I1());
    gantro_vec_upd_remap(ndim, vout, {}, I1(), T(2));
    gantro_vec_upd_v_remap_v(ndim, vout, {}, I1(), {});
    gantro_vec_upd_v_remap_v(ndim, vout, {}, I1(), {}, T(2));
    // N/C is an accepted pair, so the silence expected below depends on ndim alone. A rejected
    // pair would write its line even here.
    if constexpr (testing::is_complex_v<T>) gantro_vec_upd_v_remap_v_x(ndim, vout, {}, 'N', I1(), {}, 'C');
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(bits_equal(out[0], testing::sentinel<T>()));
    EXPECT_TRUE(bits_equal(out[1], testing::sentinel<T>()));
  }
}

// Contiguous arrays, each of vout, v1, map1 and v2 strided alone, and all of
// them strided give the bits of the rules applied here element by element
// (NaNs of different payloads meeting included), and vout's memory between
// and after its first ndim elements keeps its bits.
TYPED_TEST(VecUpdTyped, StridesMatchContiguous) {
  if (!testing::reference_nan_rule_holds) GTEST_SKIP();
  using T = TypeParam;
  namespace ref = testing::ref;
  constexpr int n = 301, m = 53;
  std::vector<T> v1(m), v2(n);
  std::vector<std::int32_t> map(n);
  for (int i = 0; i < m; ++i) v1[i] = testing::mixed<T>(i, 20);
  for (int i = 0; i < n; ++i) {
    map[i] = (i * 31) % m + 1;
    v2[i] = testing::mixed<T>(i, 21);
  }
  const T s = T(testing::nan_number<real_t<T>>(1));
  const auto by_hand = [&](int which, std::int64_t i) -> T {
    const T a = v1[map[i] - 1], b = v2[i];
    switch (which) {
      case 0: return a;
      case 1: return ref::mul(a, s);
      case 2: return ref::mul(a, b);
      case 3: return ref::mul(ref::mul(a, b), s);
      case 4: return ref::mul(ref::mul(ref::conj(a), b), s);
      default: return ref::mul(a, ref::conj(b));
    }
  };
  // A stride of -1 is no unit stride: any array reversed alone, or all of
  // them, go through their strides, downwards.
  const struct {
    const char* what;
    std::int64_t out, v1, map, v2;  // strides
  } layouts[] = {{"contiguous", 1, 1, 1, 1},        {"vout strided alone", 3, 1, 1, 1},
                 {"v1 strided alone", 1, 2, 1, 1},  {"map1 strided alone", 1, 1, 2, 1},
                 {"v2 strided alone", 1, 1, 1, 2},  {"all strided", 3, 2, 2, 2},
                 {"vout reversed alone", -1, 1, 1, 1}, {"v1 reversed alone", 1, -1, 1, 1},
                 {"map1 reversed alone", 1, 1, -1, 1}, {"v2 reversed alone", 1, 1, 1, -1},
                 {"all reversed", -1, -1, -1, -1}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.what);
    const testing::strided_run lout{n, l.out}, lv1{m, l.v1}, lmap{n, l.map}, lv2{n, l.v2};
    std::vector<T> v1_mem(lv1.size(), testing::sentinel<T>()), v2_mem(lv2.size(), testing::sentinel<T>());
    std::vector<std::int32_t> map_mem(lmap.size(), 9999);
    for (int i = 0; i < m; ++i) v1_mem[lv1.at(i)] = v1[i];
    for (int i = 0; i < n; ++i) {
      map_mem[lmap.at(i)] = map[i];
      v2_mem[lv2.at(i)] = v2[i];
    }
    const array_view<const T, 1> a(v1_mem.data() + lv1.origin(), {m}, {l.v1}),
        b(v2_mem.data() + lv2.origin(), {n}, {l.v2});
    const I1 mp(map_mem.data() + lmap.origin(), {n}, {l.map});
    for (int which = 0; which < (testing::is_complex_v<T> ? 6 : 4); ++which) {
      std::vector<T> out_mem(lout.size(), testing::sentinel<T>());
      const array_view<T, 1> out(out_mem.data() + lout.origin(), {n}, {l.out});
      if (which == 0) gantro_vec_upd_remap(n, out, a, mp);
      if (which == 1) gantro_vec_upd_remap(n, out, a, mp, s);
      if (which == 2) gantro_vec_upd_v_remap_v(n, out, a, mp, b);
      if (which == 3) gantro_vec_upd_v_remap_v(n, out, a, mp, b, s);
      if constexpr (testing::is_complex_v<T>) {
        if (which == 4) gantro_vec_upd_v_remap_v_x(n, out, a, 'C', mp, b, 'N', s);
        if (which == 5) gantro_vec_upd_v_remap_v_x(n, out, a, 'N', mp, b, 'C');
      }
      const auto expected = [&](std::int64_t k) {
        const std::int64_t i = lout.position(k);
        return i >= 0 ? by_hand(which, i) : testing::sentinel<T>();
      };
      EXPECT_TRUE(testing::bits_equal_each(static_cast<std::int64_t>(out_mem.size()),
                                           [&](std::int64_t k) { return out_mem[k]; }, expected))
          << which;
    }
  }
}

template <class T> class VecUpdXTyped : public ::testing::Test {};
TYPED_TEST_SUITE(VecUpdXTyped, testing::ComplexTypes);

// Every accepted and rejected pair: a rejected pair writes the member's full
// name in its line, reads nothing and writes nothing, whatever ndim. The
// pairs are every pairing of the accepted codes, their lower-case letters,
// other letters, a blank and a NUL: each good code meets each bad one on
// either side (('n', 'C') and ('R', 'C') among them, whose second code is
// one that the first accepts), two bad codes meet, and 'C' meets 'C'.
TYPED_TEST(VecUpdXTyped, OperationCodePairs) {
  using T = TypeParam;
  const std::string routine = std::string(std::is_same_v<real_t<T>, float> ? "sp" : "dp") +
                              "_gantro_vec_upd_v_remap_v_x_c1d";
  const std::string line = " " + routine + "invalid op1/op2          10\n";
  struct Pair {
    char op1, op2;
    bool accepted;
  };
  const char codes[] = {'N', 'C', 'R', 'n', 'c', 'r', 'X', 'T', ' ', '\0'};
  std::vector<Pair> pairs;
  for (const char op1 : codes)
    for (const char op2 : codes)
      pairs.push_back({op1, op2, (op1 == 'N' && (op2 == 'N' || op2 == 'C')) || (op1 == 'C' && op2 == 'N')});
  const T a[2] = {T(1, 2), T(3, 4)}, b[2] = {T(5, 6), T(7, 8)};
  const std::int32_t map[2] = {2, 1};
  for (const Pair& p : pairs) {
    for (std::int32_t ndim : {2, 0, -3}) {
      SCOPED_TRACE(testing::code_name(p.op1) + "/" + testing::code_name(p.op2) + " ndim=" + std::to_string(ndim));
      T out[2] = {testing::sentinel<T>(), testing::sentinel<T>()};
      const bool give = p.accepted;
      ::testing::internal::CaptureStderr();
      gantro_vec_upd_v_remap_v_x(ndim, array_view<T, 1>(out, {2}),
                                 give ? array_view<const T, 1>(a, {2}) : array_view<const T, 1>(), p.op1,
                                 give ? I1(map, {2}) : I1(), give ? array_view<const T, 1>(b, {2}) : array_view<const T, 1>(),
                                 p.op2, T(1, 0));
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), p.accepted ? "" : line);
      const bool changes = p.accepted && ndim > 0;
      EXPECT_EQ(bits_equal(out[0], testing::sentinel<T>()), !changes);
      EXPECT_EQ(bits_equal(out[1], testing::sentinel<T>()), !changes);
    }
  }
}

}  // namespace
}  // namespace gantro
