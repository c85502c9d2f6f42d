// Diagonal-matrix-diagonal update: operation codes, the element rules with
// and without a scale factor, Smith's quotient, and the block bounds.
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

constexpr double inf = std::numeric_limits<double>::infinity();

// One element: mat(1, 1) after the update with v1(1) = a, v2(1) = b.
template <class T>
T one_element(T m, T a, char op1, T b, char op2, std::optional<std::type_identity_t<T>> scal = std::nullopt) {
  gantro_mat_upd_dmd(1, 1, array_view<T, 2>(&m, {1, 1}), array_view<const T, 1>(&a, {1}), op1,
                     array_view<const T, 1>(&b, {1}), op2, scal);
  return m;
}

TEST(MatUpd, RealNNByHand) {
  // mat = ((3, 1), (2, 5)) by rows, column-major in memory.
  double mat[4] = {3, 2, 1, 5};
  const double v1[2] = {2, 3}, v2[2] = {10, 20};
  dp_gantro_mat_upd_dmd_r2d(2, 2, array_view<double, 2>(mat, {2, 2}), array_view<const double, 1>(v1, {2}), 'N',
                            array_view<const double, 1>(v2, {2}), 'N');
  EXPECT_EQ(mat[0], 60);
  EXPECT_EQ(mat[2], 40);
  EXPECT_EQ(mat[1], 60);
  EXPECT_EQ(mat[3], 300);
}

// Each rule's grouping shows in a value: where the scale factor enters, and
// true division instead of a product with a reciprocal.
TEST(MatUpd, RealRulesKeepTheirGrouping) {
  // 3 / 5 / 1 is the double nearest 0.6; with scal = 1, 1 / 5 is rounded
  // first and 0.2 * 3 gives the next larger double: absent is not 1.
  EXPECT_TRUE(bits_equal(one_element(3.0, 5.0, 'R', 1.0, 'R'), 0x1.3333333333333p-1));
  EXPECT_TRUE(bits_equal(one_element(3.0, 5.0, 'R', 1.0, 'R', 1.0), 0x1.3333333333334p-1));
  // Division by v2 is a true division too: 3 * (1 / 5) would be the next
  // larger double.
  EXPECT_TRUE(bits_equal(one_element(3.0, 1.0, 'R', 5.0, 'R'), 0x1.3333333333333p-1));
  // v1 * scal overflows before mat enters; scal / v1 likewise.
  EXPECT_EQ(one_element(0.1, 1e308, 'N', 1.0, 'N', 10.0), inf);
  EXPECT_EQ(one_element(1e-300, 1e-10, 'R', 1.0, 'R', 1e300), inf);
  // Single precision: the same grouping in float.
  EXPECT_TRUE(bits_equal(one_element(3.0f, 5.0f, 'R', 1.0f, 'R'), 3.0f / 5.0f));
  EXPECT_TRUE(bits_equal(one_element(3.0f, 5.0f, 'R', 1.0f, 'R', 1.0f), (1.0f / 5.0f) * 3.0f));
}

TEST(MatUpd, ComplexProductsAndConjugates) {
  EXPECT_TRUE(bits_equal(one_element(C(1, 0), C(0, 1), 'N', C(1, 0), 'N'), C(0, 1)));
  EXPECT_TRUE(bits_equal(one_element(C(1, 0), C(0, 1), 'C', C(1, 0), 'C'), C(0, -1)));
  // (1 + 2i) * (3 - i) * (2 + i) = (5 + 5i) * (2 + i) = 5 + 15i; with scal 2i.
  EXPECT_TRUE(bits_equal(one_element(C(3, -1), C(1, 2), 'N', C(2, 1), 'N'), C(5, 15)));
  EXPECT_TRUE(bits_equal(one_element(C(3, -1), C(1, 2), 'N', C(2, 1), 'N', C(0, 2)), C(-30, 10)));
  // conj(1 + 2i) * 2i * (3 - i) * conj(2 + i) = (4 + 2i)(3 - i)(2 - i) = (14 + 2i)(2 - i) = 30 - 10i.
  EXPECT_TRUE(bits_equal(one_element(C(3, -1), C(1, 2), 'C', C(2, 1), 'C', C(0, 2)), C(30, -10)));
  // The textbook product has no special cases: (inf, 0) * (1, 0) is (inf, NaN).
  const C r = one_element(C(1, 0), C(inf, 0), 'N', C(1, 0), 'N', C(1, 0));
  EXPECT_TRUE(std::isnan(r.real()));
  EXPECT_TRUE(std::isnan(r.imag()));
}

TEST(MatUpd, ComplexQuotientIsSmiths) {
  // The naive quotient would square 1e300 and overflow; Smith's gives 1.
  EXPECT_TRUE(bits_equal(one_element(C(1e300, 1e300), C(1e300, 1e300), 'R', C(1, 0), 'R'), C(1, 0)));
  // |y.im| = |y.re| takes the second form, which leaves +0 in the real part.
  EXPECT_TRUE(bits_equal(one_element(C(1, 1), C(3, -3), 'R', C(1, -0.0), 'R'), C(0, 1.0 / 3.0)));
  // |y.im| > |y.re|: (2 + 4i) / (1 + 2i) = 2 exactly through r = 0.5, d = 2.5.
  EXPECT_TRUE(bits_equal(one_element(C(2, 4), C(1, 2), 'R', C(1, 0), 'R'), C(2, 0)));
  // With scal: s / a first, then * m, then / b: 2i / i = 2, 2 * (1 + i) = 2 + 2i.
  EXPECT_TRUE(bits_equal(one_element(C(1, 1), C(0, 1), 'R', C(1, 0), 'R', C(0, 2)), C(2, 2)));
  // A NaN part of the divisor takes the second form: r = NaN / 1.
  const C q = one_element(C(1, 0), C(1, std::nan("")), 'R', C(1, 0), 'R');
  EXPECT_TRUE(std::isnan(q.real()) && std::isnan(q.imag()));
  // Single precision, the first form: (0, 1) / (0, 2) = (0.5, 0) in float.
  EXPECT_TRUE(bits_equal(one_element(std::complex<float>(0, 1), std::complex<float>(0, 2), 'R',
                                     std::complex<float>(1, 0), 'R'),
                         std::complex<float>(0.5f, 0.0f)));
}

template <class T> class MatUpdTyped : public ::testing::Test {};
TYPED_TEST_SUITE(MatUpdTyped, testing::FloatTypes);

// The complex product is rounded part by part: a fused multiply-add in it
// would leave +-e*e in the real part (the real members have no sum to fuse).
template <class T> class MatUpdComplex : public ::testing::Test {};
TYPED_TEST_SUITE(MatUpdComplex, testing::ComplexTypes);

TYPED_TEST(MatUpdComplex, ProductsAreRoundedOneByOne) {
  using T = TypeParam;
  using R = real_t<T>;
  constexpr R q = testing::fused_probe<R>::q, e = testing::fused_probe<R>::e;
  EXPECT_TRUE(bits_equal(one_element(T(q, q), T(q, q), 'N', T(1, 0), 'N'), T(0, 2 + 4 * e)));
  EXPECT_TRUE(bits_equal(one_element(T(q, -q), T(q, q), 'C', T(1, 0), 'C'), T(0, -2 - 4 * e)));
}

// Every pair of codes for every member: accepted pairs write no line and
// change the block; rejected pairs write the member's line, read nothing (the
// vectors have no memory) and change nothing, whatever ndim1 and ndim2 (each
// of them 0 or negative with the other positive, and both 0). The
// pairs are every pairing of the accepted codes, their lower-case letters,
// other letters, a blank and a NUL, so that each good code meets each bad one
// on either side (('n', 'N') and ('N', 'n') alike), two bad codes meet, and
// each good code meets the other good ones.
TYPED_TEST(MatUpdTyped, OperationCodePairs) {
  using T = TypeParam;
  constexpr bool cx = testing::is_complex_v<T>;
  std::string routine = std::is_same_v<real_t<T>, float> ? "sp" : "dp";
  routine += cx ? "_mat_upd_dMd_c2d" : "_mat_upd_dMd_r2d";
  const std::string line = " " + routine + "invalid op1/op2          10\n";
  struct Pair {
    char op1, op2;
    bool accepted;
  };
  const char codes[] = {'N', 'R', 'C', 'n', 'r', 'c', 'X', 'T', ' ', '\0'};
  std::vector<Pair> pairs;
  for (const char op1 : codes)
    for (const char op2 : codes)
      pairs.push_back({op1, op2, op1 == op2 && (op1 == 'N' || op1 == 'R' || (cx && op1 == 'C'))});
  const struct {
    std::int32_t ndim1, ndim2;
  } blocks[] = {{2, 2}, {0, 2}, {-1, 2}, {2, 0}, {2, -1}, {0, 0}};
  for (const Pair& p : pairs) {
    for (const auto [ndim1, ndim2] : blocks) {
      SCOPED_TRACE(testing::code_name(p.op1) + "/" + testing::code_name(p.op2) + " ndim1=" + std::to_string(ndim1) +
                   " ndim2=" + std::to_string(ndim2));
      std::vector<T> mat = {T(2), T(3), T(4), T(5)};
      const std::vector<T> before = mat;
      const T v[2] = {T(2), T(4)};
      const array_view<const T, 1> vec = p.accepted ? array_view<const T, 1>(v, {2}) : array_view<const T, 1>();
      ::testing::internal::CaptureStderr();
      gantro_mat_upd_dmd(ndim1, ndim2, array_view<T, 2>(mat.data(), {2, 2}), vec, p.op1, vec, p.op2, T(1));
      const std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(err, p.accepted ? "" : line);
      const bool changes = p.accepted && ndim1 > 0 && ndim2 > 0;
      for (std::size_t k = 0; k < mat.size(); ++k) EXPECT_EQ(bits_equal(mat[k], before[k]), !changes) << k;
    }
  }
}

TYPED_TEST(MatUpdTyped, OnlyTheBlockIsTouched) {
  using T = TypeParam;
  // A 4 x 3 matrix, block 2 x 2, pair NN: v1 = 2 and v2 = 3 inside the
  // block, so its elements become 6 times themselves; row 3 and column 3
  // would change by 100 if they were reached.
  std::vector<T> mat(12);
  for (int k = 0; k < 12; ++k) mat[k] = T(k + 1);
  const std::vector<T> before = mat;
  const T v1[4] = {T(2), T(2), T(100), T(100)}, v2[3] = {T(3), T(3), T(100)};
  gantro_mat_upd_dmd(2, 2, array_view<T, 2>(mat.data(), {4, 3}), array_view<const T, 1>(v1, {4}), 'N',
                     array_view<const T, 1>(v2, {3}), 'N');
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) {
      const int k = i + 4 * j;
      EXPECT_TRUE(bits_equal(mat[k], i < 2 && j < 2 ? T(6 * (k + 1)) : before[k])) << i << "," << j;
    }
  // ndim2 = 0 with an accepted pair: nothing read, nothing written, no line.
  ::testing::internal::CaptureStderr();
  gantro_mat_upd_dmd(2, 0, array_view<T, 2>(mat.data(), {4, 3}), array_view<const T, 1>(), 'N',
                     array_view<const T, 1>(), 'N');
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The rules of the three pairs, with and without a scale factor, written
// here element by element with the reference arithmetic.
template <class T> T rule_by_hand(char op, T a, T m, T b, const std::optional<T>& s) {
  namespace ref = testing::ref;
  switch (op) {
    case 'N': return s ? ref::mul(ref::mul(ref::mul(a, *s), m), b) : ref::mul(ref::mul(a, m), b);
    case 'R': return s ? ref::div(ref::mul(ref::div(*s, a), m), b) : ref::div(ref::div(m, a), b);
    default:
      return s ? ref::mul(ref::mul(ref::mul(*s, ref::conj(a)), m), ref::conj(b))
               : ref::mul(ref::mul(ref::conj(a), m), ref::conj(b));
  }
}

// Contiguous arrays (lanes and tail), each of mat (in dimension 1, or with
// gaps between its columns only), v1 and v2 strided alone, and all of them
// strided give, for every rule, the bits of the rule applied element by
// element: awkward values, NaNs of different payloads meeting, and column
// factors and scales of -0.0 and NaN, whose signs and payloads reach the
// results. mat's memory outside the block keeps its bits.
TYPED_TEST(MatUpdTyped, StridedMatchesContiguous) {
  if (!testing::reference_nan_rule_holds) GTEST_SKIP();
  using T = TypeParam;
  using R = real_t<T>;
  constexpr int n1 = 37, n2 = 9;
  std::vector<T> m(n1 * n2), a(n1), b(n2);
  for (int k = 0; k < n1 * n2; ++k) m[k] = testing::mixed<T>(k, 10);
  for (int i = 0; i < n1; ++i) a[i] = testing::mixed<T>(i, 11);
  for (int j = 0; j < n2; ++j) b[j] = testing::mixed<T>(j, 12);
  b[0] = T(R(-0.0));
  b[1] = T(testing::nan_number<R>(3));
  // A stride of -1 is no unit stride: mat reversed in dimension 1, or v1
  // reversed, goes element by element, downwards on that side.
  const struct {
    const char* what;
    std::int64_t m1, m2, v1, v2;  // strides of mat's two dimensions, of v1 and of v2
  } layouts[] = {{"contiguous", 1, n1, 1, 1},
                 {"mat strided alone", 2, 2 * n1, 1, 1},
                 {"mat's columns apart alone", 1, n1 + 3, 1, 1},
                 {"v1 strided alone", 1, n1, 3, 1},
                 {"v2 strided alone", 1, n1, 1, 2},
                 {"all strided", 2, 2 * n1 + 1, 3, 2},
                 {"mat reversed in dimension 1 alone", -1, n1, 1, 1},
                 {"v1 reversed alone", 1, n1, -1, 1},
                 {"v2 reversed alone", 1, n1, 1, -1},
                 {"mat and v1 reversed", -1, n1 + 1, -1, 1}};
  const char codes[] = {'N', 'R', 'C'};
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.what);
    // mat's column j runs from mat_origin + j * m2, one guard element below
    // the lowest element and one above the highest.
    const testing::strided_run column{n1, l.m1}, lv1{n1, l.v1}, lv2{n2, l.v2};
    const std::int64_t mat_origin = column.origin();
    std::vector<T> mat_mem((n2 - 1) * l.m2 + column.size(), testing::sentinel<T>());
    std::vector<T> v1_mem(lv1.size(), testing::sentinel<T>()), v2_mem(lv2.size(), testing::sentinel<T>());
    std::vector<std::int64_t> element_of(mat_mem.size(), -1);  // i + n1 * j of the block element there
    for (int j = 0; j < n2; ++j) {
      for (int i = 0; i < n1; ++i) {
        const std::int64_t k = mat_origin + j * l.m2 + i * l.m1;
        mat_mem[k] = m[i + n1 * j];
        element_of[k] = i + n1 * j;
      }
      v2_mem[lv2.at(j)] = b[j];
    }
    for (int i = 0; i < n1; ++i) v1_mem[lv1.at(i)] = a[i];
    for (char op : codes) {
      if (op == 'C' && !testing::is_complex_v<T>) continue;
      for (const std::optional<T> s : {std::optional<T>(), std::optional<T>(testing::mixed<T>(0, 13)),
                                       std::optional<T>(T(R(-0.0))), std::optional<T>(T(testing::nan_number<R>(1)))}) {
        std::vector<T> x = mat_mem;
        gantro_mat_upd_dmd(n1, n2, array_view<T, 2>(x.data() + mat_origin, {n1, n2}, {l.m1, l.m2}),
                           array_view<const T, 1>(v1_mem.data() + lv1.origin(), {n1}, {l.v1}), op,
                           array_view<const T, 1>(v2_mem.data() + lv2.origin(), {n2}, {l.v2}), op, s);
        const auto expected = [&](std::int64_t k) {
          if (element_of[k] < 0) return testing::sentinel<T>();
          const std::int64_t i = element_of[k] % n1, j = element_of[k] / n1;
          return rule_by_hand(op, a[i], m[i + n1 * j], b[j], s);
        };
        EXPECT_TRUE(testing::bits_equal_each(static_cast<std::int64_t>(x.size()), [&](std::int64_t k) { return x[k]; },
                                             expected))
            << op << (s ? " with scal" : "");
      }
    }
  }
}

}  // namespace
}  // namespace gantro
