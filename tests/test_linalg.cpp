// The BLAS wrappers against direct calls of the same BLAS routines on the
// same data: a packed view must give exactly what BLAS gives on its packed
// copy, and every element outside the views must stay as it was.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <complex>
#include <cstdint>
#include <string>

#include "blas.hpp"
#include "gantro/gantro.hpp"
#include "linalg_pack.hpp"
#include "linalg_util.hpp"

namespace gantro {
namespace {

using namespace gantro::testing;
using detail::matrix_span;
using detail::vector_span;

// A vector: extent and stride of the view.
struct vec_shape {
  std::int64_t extent, stride;
};
// A matrix: extents and strides of the view.
struct mat_shape {
  std::int64_t e1, e2, s1, s2;
};
template <class T> vec<T> make(vec_shape s, std::int64_t seed) { return vec<T>({s.extent}, {s.stride}, seed); }
template <class T> mat<T> make(mat_shape s, std::int64_t seed) {
  return mat<T>({s.e1, s.e2}, {s.s1, s.s2}, seed);
}

template <class T> class Linalg : public ::testing::Test {};
TYPED_TEST_SUITE(Linalg, BlasTypes);

// ---------------------------------------------------------------- axpy

// A case of the two-vector routines (axpy, dot): the count, and each
// vector's view shape and BLAS increment.
struct vector_case {
  const char* what;
  std::int32_t n;
  vec_shape x;
  std::int32_t incx;
  vec_shape y;
  std::int32_t incy;
};
const vector_case axpy_cases[] = {
    {"contiguous", 5, {5, 1}, 1, {5, 1}, 1},
    {"y every second element", 5, {5, 1}, 1, {5, 2}, 1},
    {"x read backwards", 5, {5, -1}, 1, {5, 1}, 1},
    {"y read backwards", 4, {4, 3}, 1, {4, -2}, 1},
    {"BLAS increments on direct views", 3, {5, 1}, 2, {3, 1}, -1},
    {"BLAS increments on packed views", 3, {5, -3}, -2, {5, 2}, 2},
    {"n 0, empty views", 0, {0, 2}, 1, {0, 3}, 1},
    {"n 0, contiguous empty views", 0, {0, 1}, 1, {0, 1}, 1},
};

TYPED_TEST(Linalg, AxpyMatchesBlasOnThePackedCopy) {
  using T = TypeParam;
  for (const auto& c : axpy_cases) {
    SCOPED_TRACE(c.what);
    auto x = make<T>(c.x, 1);
    auto y = make<T>(c.y, 40);
    const auto x_before = x.store;
    auto px = x.packed(vector_span(c.n, c.incx));
    auto py = y.packed(vector_span(c.n, c.incy));
    const T a = factor_a<T>();
    blas::axpy(&c.n, &a, px.data(), &c.incx, py.data(), &c.incy);

    wrappers<T>::axpy(c.n, a, x.view, c.incx, y.view, c.incy);
    EXPECT_TRUE(y.holds(py));
    EXPECT_TRUE(y.gaps_untouched());
    EXPECT_EQ(x.store, x_before);
  }
}

// ---------------------------------------------------------------- dot

const vector_case dot_cases[] = {
    {"contiguous", 7, {7, 1}, 1, {7, 1}, 1},
    {"strided views", 4, {4, 2}, 1, {4, 3}, 1},
    {"x read backwards", 5, {5, -1}, 1, {5, 1}, 1},
    {"negative BLAS increment", 3, {3, 1}, -1, {5, 1}, 2},
    {"n 0, empty views", 0, {0, 2}, 1, {0, 2}, 1},
};

// Runs `wrapper` and `routine` on the same data for every dot case.
template <class T, class W, class R> void check_dot(W wrapper, R routine) {
  for (const auto& c : dot_cases) {
    SCOPED_TRACE(c.what);
    auto x = make<T>(c.x, 3);
    auto y = make<T>(c.y, 11);
    const auto x_before = x.store, y_before = y.store;
    const auto px = x.packed(vector_span(c.n, c.incx));
    const auto py = y.packed(vector_span(c.n, c.incy));
    const T want = routine(&c.n, px.data(), &c.incx, py.data(), &c.incy);
    const T got = wrapper(c.n, x.view, c.incx, y.view, c.incy);
    EXPECT_TRUE(bits_equal(got, want));
    if (c.n == 0) {
      EXPECT_EQ(got, T{});
    }
    EXPECT_EQ(x.store, x_before);
    EXPECT_EQ(y.store, y_before);
  }
}

TEST(LinalgDot, EveryDotMatchesBlasOnThePackedCopy) {
  auto plain = [](auto... a) { return blas::dot(a...); };
  auto u = [](auto... a) { return blas::dotu(a...); };
  auto c = [](auto... a) { return blas::dotc(a...); };
  {
    SCOPED_TRACE("sdot");
    check_dot<float>(dev_sdot_gpu, plain);
  }
  {
    SCOPED_TRACE("ddot");
    check_dot<double>(dev_ddot_gpu, plain);
  }
  {
    SCOPED_TRACE("cdotu");
    check_dot<std::complex<float>>(dev_cdotu_gpu, u);
  }
  {
    SCOPED_TRACE("zdotu");
    check_dot<std::complex<double>>(dev_zdotu_gpu, u);
  }
  {
    SCOPED_TRACE("cdotc");
    check_dot<std::complex<float>>(dev_cdotc_gpu, c);
  }
  {
    SCOPED_TRACE("zdotc");
    check_dot<std::complex<double>>(dev_zdotc_gpu, c);
  }
}

// Worked by hand: x = (1+2i, 3-i), y = (2+i, -1+4i) give
// sum x*y = 1+18i and sum conj(x)*y = -3+8i. A packed, backwards x is used
// for the single-precision pair.
TEST(LinalgDot, ComplexResultsComeBackAsTheFunctionValue) {
  const std::complex<double> xd[] = {{1, 2}, {3, -1}}, yd[] = {{2, 1}, {-1, 4}};
  const array_view<const std::complex<double>, 1> x(xd, {2}), y(yd, {2});
  EXPECT_EQ(dev_zdotu_gpu(2, x, 1, y, 1), std::complex<double>(1, 18));
  EXPECT_EQ(dev_zdotc_gpu(2, x, 1, y, 1), std::complex<double>(-3, 8));

  const std::complex<float> xf[] = {{3, -1}, {1, 2}}, yf[] = {{2, 1}, {-1, 4}};
  const array_view<const std::complex<float>, 1> xb(xf + 1, {2}, {-1}), yv(yf, {2});
  EXPECT_EQ(dev_cdotu_gpu(2, xb, 1, yv, 1), std::complex<float>(1, 18));
  EXPECT_EQ(dev_cdotc_gpu(2, xb, 1, yv, 1), std::complex<float>(-3, 8));

  const double rx[] = {1, 2, 3}, ry[] = {4, -5, 6};
  EXPECT_EQ(dev_ddot_gpu(3, array_view<const double, 1>(rx, {3}), 1, array_view<const double, 1>(ry, {3}), 1),
            12.0);
  EXPECT_EQ(dev_sdot_gpu(0, array_view<const float, 1>(nullptr, {0}), 1, array_view<const float, 1>(nullptr, {0}), 1),
            0.0f) << "n 0 reads nothing and sums to zero";
}

// ---------------------------------------------------------------- gemv

struct gemv_case {
  const char* what;
  char trans;
  std::int32_t m, n;
  mat_shape a;
  std::int32_t lda;
  vec_shape x;
  std::int32_t incx;
  vec_shape y;
  std::int32_t incy;
};
const gemv_case gemv_cases[] = {
    {"contiguous", 'N', 4, 3, {4, 3, 1, 4}, 4, {3, 1}, 1, {4, 1}, 1},
    {"lower-case n, lda larger than m on the caller's array", 'n', 3, 3, {5, 3, 1, 5}, 5, {3, -1}, 1, {3, 2}, 1},
    {"sub-matrix a, transposed", 'T', 3, 4, {3, 4, 1, 5}, 3, {3, 1}, 1, {4, 1}, 1},
    {"lower-case t, a stored by rows", 't', 3, 4, {3, 4, 4, 1}, 3, {3, 2}, 1, {4, -1}, 1},
    {"lower-case c, BLAS increments", 'c', 2, 3, {2, 3, 1, 2}, 2, {3, 1}, -1, {5, 1}, 2},
    {"m 0 and n 0, empty views", 'N', 0, 0, {0, 0, 1, 3}, 1, {0, 2}, 1, {0, 2}, 1},
};

TYPED_TEST(Linalg, GemvMatchesBlasOnThePackedCopy) {
  using T = TypeParam;
  for (const auto& c : gemv_cases) {
    SCOPED_TRACE(c.what);
    auto a = make<T>(c.a, 2);
    auto x = make<T>(c.x, 30);
    auto y = make<T>(c.y, 50);
    const auto a_before = a.store, x_before = x.store;
    const bool nt = c.trans == 'N' || c.trans == 'n';
    const auto pa = a.packed(matrix_span(c.m, c.n, c.lda));
    const auto px = x.packed(vector_span(nt ? c.n : c.m, c.incx));
    auto py = y.packed(vector_span(nt ? c.m : c.n, c.incy));
    const T alpha = factor_a<T>(), beta = factor_b<T>();
    blas::gemv(&c.trans, &c.m, &c.n, &alpha, pa.data(), &c.lda, px.data(), &c.incx, &beta, py.data(), &c.incy);

    wrappers<T>::gemv(c.trans, c.m, c.n, alpha, a.view, c.lda, x.view, c.incx, beta, y.view, c.incy);
    EXPECT_TRUE(y.holds(py));
    EXPECT_TRUE(y.gaps_untouched());
    EXPECT_EQ(a.store, a_before);
    EXPECT_EQ(x.store, x_before);
  }
}

// Worked by hand: a = [1 2; 3 4] stored by rows (a packed view), x = (1, -1),
// y = (10, 20) every second element: y := 2 a x + y = (8, 18).
TEST(LinalgGemv, SmallProductByHand) {
  double a_store[] = {1, 2, 3, 4};
  double x_store[] = {1, -1};
  double y_store[] = {10, -7, 20};
  dev_dgemv_gpu('N', 2, 2, 2.0, array_view<const double, 2>(a_store, {2, 2}, {2, 1}), 2,
                array_view<const double, 1>(x_store, {2}), 1, 1.0, array_view<double, 1>(y_store, {2}, {2}), 1);
  EXPECT_EQ(y_store[0], 8.0);
  EXPECT_EQ(y_store[1], -7.0);
  EXPECT_EQ(y_store[2], 18.0);
}

// ---------------------------------------------------------------- gemm

struct gemm_case {
  const char* what;
  char transa, transb;
  std::int32_t m, n, k;
  mat_shape a;
  std::int32_t lda;
  mat_shape b;
  std::int32_t ldb;
  mat_shape c;
  std::int32_t ldc;
};
const gemm_case gemm_cases[] = {
    {"contiguous", 'N', 'N', 3, 4, 2, {3, 2, 1, 3}, 3, {2, 4, 1, 2}, 2, {3, 4, 1, 3}, 3},
    {"c rows 2 to 3 of a 4 x 4 array, ldc 2", 'N', 'N', 2, 4, 3, {2, 3, 1, 2}, 2, {3, 4, 1, 3}, 3, {2, 4, 1, 4}, 2},
    {"lda larger than m on the caller's array", 'N', 'N', 3, 2, 2, {5, 2, 1, 5}, 5, {2, 2, 1, 2}, 2, {3, 2, 1, 3}, 3},
    {"lower-case t and c, packed a and b", 't', 'c', 3, 2, 4, {4, 3, 1, 6}, 4, {2, 4, 4, 1}, 2, {3, 2, 1, 3}, 3},
    {"upper-case T and C, packed c", 'T', 'C', 2, 3, 2, {2, 2, 2, 1}, 2, {3, 2, 1, 4}, 3, {2, 3, 3, 1}, 2},
    {"lower-case n with transposed b", 'n', 't', 2, 2, 3, {2, 3, 1, 2}, 2, {2, 3, 1, 2}, 2, {2, 2, 1, 2}, 2},
    // ldc 4 breaks the caller's limit (the packed copy of c has leading
    // dimension 2): BLAS must still stay inside the temporary, and only the
    // view's elements may come back.
    {"ldc larger than the packed copy's", 'N', 'N', 2, 4, 3, {2, 3, 1, 2}, 2, {3, 4, 1, 3}, 3, {2, 4, 1, 4}, 4},
    {"m, n and k 0, empty views", 'N', 'N', 0, 0, 0, {0, 0, 1, 2}, 1, {0, 0, 2, 1}, 1, {0, 0, 1, 5}, 1},
};

TYPED_TEST(Linalg, GemmMatchesBlasOnThePackedCopy) {
  using T = TypeParam;
  for (const auto& c : gemm_cases) {
    SCOPED_TRACE(c.what);
    auto a = make<T>(c.a, 4);
    auto b = make<T>(c.b, 20);
    auto cm = make<T>(c.c, 60);
    const auto a_before = a.store, b_before = b.store;
    const bool nta = c.transa == 'N' || c.transa == 'n', ntb = c.transb == 'N' || c.transb == 'n';
    const auto pa = a.packed(nta ? matrix_span(c.m, c.k, c.lda) : matrix_span(c.k, c.m, c.lda));
    const auto pb = b.packed(ntb ? matrix_span(c.k, c.n, c.ldb) : matrix_span(c.n, c.k, c.ldb));
    auto pc = cm.packed(matrix_span(c.m, c.n, c.ldc));
    const T alpha = factor_a<T>(), beta = factor_b<T>();
    blas::gemm(&c.transa, &c.transb, &c.m, &c.n, &c.k, &alpha, pa.data(), &c.lda, pb.data(), &c.ldb, &beta,
               pc.data(), &c.ldc);

    wrappers<T>::gemm(c.transa, c.transb, c.m, c.n, c.k, alpha, a.view, c.lda, b.view, c.ldb, beta, cm.view,
                      c.ldc);
    EXPECT_TRUE(cm.holds(pc));
    EXPECT_TRUE(cm.gaps_untouched());
    EXPECT_EQ(a.store, a_before);
    EXPECT_EQ(b.store, b_before);
  }
}

// Worked by hand: rows 2 to 3 of a 4 x 4 array of zeros receive
// [1 2; 3 4] * [1 1 0 0; 0 1 1 0] = [1 3 2 0; 3 7 4 0]; rows 1 and 4 stay 9.
TEST(LinalgGemm, SubMatrixOfCByHand) {
  const double a[] = {1, 3, 2, 4};
  const double b[] = {1, 0, 1, 1, 0, 1, 0, 0};
  double c[16];
  for (int j = 0; j < 4; ++j) {
    c[0 + 4 * j] = 9;
    c[1 + 4 * j] = -1;
    c[2 + 4 * j] = -1;
    c[3 + 4 * j] = 9;
  }
  dev_dgemm_gpu('N', 'N', 2, 4, 2, 1.0, array_view<const double, 2>(a, {2, 2}), 2,
                array_view<const double, 2>(b, {2, 4}), 2, 0.0, array_view<double, 2>(c + 1, {2, 4}, {1, 4}), 2);
  const double rows23[2][4] = {{1, 3, 2, 0}, {3, 7, 4, 0}};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(c[0 + 4 * j], 9.0);
    EXPECT_EQ(c[1 + 4 * j], rows23[0][j]);
    EXPECT_EQ(c[2 + 4 * j], rows23[1][j]);
    EXPECT_EQ(c[3 + 4 * j], 9.0);
  }
}

// ---------------------------------------------------------------- module

// Both flags start false and only rise. This is the only test that touches
// them, and it runs the whole sequence so that it holds in one process.
TEST(LinalgModule, FlagsRiseOnceAndWrappersIgnoreThem) {
  EXPECT_FALSE(static_cast<bool>(dev_linalg_init));
  EXPECT_FALSE(static_cast<bool>(dev_linalg_close));

  auto axpy_result = [] {
    auto x = vec<double>({4}, {2}, 1);
    auto y = vec<double>({4}, {1}, 7);
    dev_daxpy_gpu(4, 3.0, x.view, 1, y.view, 1);
    return y.packed();
  };
  const auto before_setup = axpy_result();

  dev_linalg_shutdown();
  EXPECT_EQ(dev_linalg_init, logical4(false));
  EXPECT_EQ(dev_linalg_close, logical4(true));
  dev_linalg_setup();
  EXPECT_EQ(dev_linalg_init, logical4(true));
  EXPECT_EQ(dev_linalg_close, logical4(true));
  dev_linalg_setup();
  dev_linalg_shutdown();
  EXPECT_EQ(dev_linalg_init, logical4(true));
  EXPECT_EQ(dev_linalg_close, logical4(true));

  EXPECT_EQ(axpy_result(), before_setup);
}

// A packing temporary that the heap cannot give ends the program with the
// out-of-memory message, before anything of the view is read (the view's
// memory is a single element here).
TEST(LinalgModuleDeathTest, TemporaryThatCannotBeHadEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::complex<double> one{1, 0};
  std::complex<double> y{0, 0};
  const std::int64_t huge = std::int64_t{1} << 52;  // 2^56 bytes
  EXPECT_EXIT(dev_zaxpy_gpu(0, one, array_view<const std::complex<double>, 1>(&one, {huge}, {2}), 1,
                            array_view<std::complex<double>, 1>(&y, {1}), 1),
              ::testing::ExitedWithCode(1), "Error allocating 72057594037927936 bytes");
}

// The BLAS this build chose is the one the program runs with: OpenBLAS
// answers its own configuration query and, being the single-threaded
// build, reports sequential execution; the reference BLAS has no such query.
TEST(LinalgModule, RunsWithTheConfiguredBlas) {
  using parallel_query = int (*)();
  const auto query = reinterpret_cast<parallel_query>(dlsym(RTLD_DEFAULT, "openblas_get_parallel"));
  const std::string vendor = GANTRO_TEST_BLAS_VENDOR;
  if (vendor == "openblas") {
    ASSERT_NE(query, nullptr) << "OpenBLAS was configured, another BLAS is loaded";
    EXPECT_EQ(query(), 0) << "OpenBLAS is loaded, but a threaded build";
  } else {
    EXPECT_EQ(query, nullptr) << "the reference BLAS was configured, OpenBLAS is loaded";
  }
}

}  // namespace
}  // namespace gantro
