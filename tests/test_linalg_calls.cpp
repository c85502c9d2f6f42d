// What the wrappers hand to BLAS. This program defines the 18 BLAS routines
// itself, so that the library's calls reach these recorders instead of the
// real BLAS: each records its arguments and the contents of every array
// element it may address, and the routines that write fill every element
// they may address with marks. A temporary too small for what the counts
// address then shows up as an out-of-bounds access in the sanitizer build
// and as a heap block too small in every build.
#include <gtest/gtest.h>
#include <malloc.h>

#include <bit>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "blas.hpp"
#include "gantro/gantro_linalg.hpp"
#include "linalg_pack.hpp"
#include "linalg_util.hpp"

namespace {

using gantro::testing::sample;

// One recorded BLAS call. arrays, seen and block run in parallel: array() appends one entry to
// each, so index i names the same argument in all three, in the order x, y for axpy and dot, a, x,
// y for gemv and a, b, c for gemm. scalars holds alpha before beta. Scalars and contents are
// copied as bytes, so a record stays valid after the temporaries it points at are gone; the
// pointers in arrays are only for comparing.
struct blas_call {
  std::string routine;
  std::vector<char> chars;            // transposition characters
  std::vector<std::size_t> lengths;   // their hidden lengths
  std::vector<std::int32_t> ints;     // counts, increments, leading dimensions
  std::vector<std::string> scalars;   // bytes of the scale factors
  std::vector<const void*> arrays;    // addresses of the array arguments
  std::vector<std::string> seen;      // bytes each array held over its span on entry
  std::vector<std::size_t> block;     // heap block size of each array, when asked for
};
// Shared by all recorders and tests and only ever appended to. Checks index it from 0, so it has
// to be cleared before each group of calls that is examined.
std::vector<blas_call> calls;
bool measure_blocks = false;  // set only where every array is a temporary

// The value a writing routine leaves in element i of its output span.
template <class T> T mark(std::int64_t i) { return sample<T>(100 + i); }

// Elements a vector argument spans: n 3 with inc -2 gives 1 + 2 * 2 = 5, and inc 0 gives 1. The
// count is tested first, so the extreme increments of the invalid cases, which come with counts
// below 1, never enter the arithmetic. The product is formed in 64 bits.
std::int64_t vspan(std::int32_t n, std::int32_t inc) { return n < 1 ? 0 : 1 + (n - 1) * std::int64_t{inc < 0 ? -inc : inc}; }
// The last column adds only its rows, not a full leading dimension: 2 x 4 with ld 4 gives 3 * 4 +
// 2 = 14, not 16. A negative ld can make the result negative, and the users below treat that as an
// empty span.
std::int64_t mspan(std::int32_t rows, std::int32_t cols, std::int32_t ld) {
  return rows < 1 || cols < 1 ? 0 : (cols - 1) * std::int64_t{ld} + rows;
}
// Any other character, unknown ones such as 'X' included, counts as transposed when the recorders
// choose dimensions.
bool nt(char t) { return t == 'N' || t == 'n'; }

// Raw bytes make the comparisons exact to the bit, where == on floating-point values would accept
// 0.0 for -0.0. With n of 0 or less p is not touched, so it may point at nothing readable.
template <class T> std::string bytes(const T* p, std::int64_t n) {
  return n > 0 ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n) * sizeof(T)) : std::string();
}
// Has to run before write_marks for an output array, or seen would hold the marks instead of what
// the wrapper passed in.
template <class T> void array(blas_call& c, const T* p, std::int64_t span) {
  c.arrays.push_back(p);
  c.seen.push_back(bytes(p, span));
  // malloc_usable_size accepts only the start of a heap block. A caller's array passed directly
  // need not be one, hence the flag, and an argument with an empty span need not be a temporary,
  // hence the test of span.
  c.block.push_back(measure_blocks && span > 0 ? malloc_usable_size(const_cast<T*>(p)) : 0);
}
template <class T> void scalar(blas_call& c, const T* v) { c.scalars.push_back(bytes(v, 1)); }
// The marks fill the whole span, the elements between increments and between columns too, and
// depend on the index, so a result copied back from the wrong position is noticed.
template <class T> void write_marks(T* p, std::int64_t span) {
  for (std::int64_t i = 0; i < span; ++i) p[i] = mark<T>(i);
}

// Both spans are read before y is overwritten. With n 3 and incy 2 the marks go to all five
// elements of y's span, not just to the three that a real axpy would update.
template <class T>
void record_axpy(const char* name, const std::int32_t* n, const T* a, const T* x, const std::int32_t* incx, T* y,
                 const std::int32_t* incy) {
  blas_call c;
  c.routine = name;
  c.ints = {*n, *incx, *incy};
  scalar(c, a);
  array(c, x, vspan(*n, *incx));
  array(c, static_cast<const T*>(y), vspan(*n, *incy));
  calls.push_back(c);
  write_marks(y, vspan(*n, *incy));
}
// Writes nothing and returns one fixed value whatever the data, so a test can tell that the
// wrapper handed back exactly what the routine returned.
template <class T>
T record_dot(const char* name, const std::int32_t* n, const T* x, const std::int32_t* incx, const T* y,
             const std::int32_t* incy) {
  blas_call c;
  c.routine = name;
  c.ints = {*n, *incx, *incy};
  array(c, x, vspan(*n, *incx));
  array(c, y, vspan(*n, *incy));
  calls.push_back(c);
  return sample<T>(77);
}
template <class T>
void record_gemv(const char* name, const char* trans, const std::int32_t* m, const std::int32_t* n, const T* alpha,
                 const T* a, const std::int32_t* lda, const T* x, const std::int32_t* incx, const T* beta, T* y,
                 const std::int32_t* incy, std::size_t trans_len) {
  blas_call c;
  c.routine = name;
  c.chars = {*trans};
  c.lengths = {trans_len};
  c.ints = {*m, *n, *lda, *incx, *incy};
  scalar(c, alpha);
  scalar(c, beta);
  // y has m elements for 'N' and n for a transposed a, while x has the other count; a itself is m
  // x n in both cases. For 'T' with m 12 and n 2, x spans 12 elements and y spans 2.
  const std::int64_t ylen = vspan(nt(*trans) ? *m : *n, *incy);
  array(c, a, mspan(*m, *n, *lda));
  array(c, x, vspan(nt(*trans) ? *n : *m, *incx));
  array(c, static_cast<const T*>(y), ylen);
  calls.push_back(c);
  write_marks(y, ylen);
}
template <class T>
void record_gemm(const char* name, const char* transa, const char* transb, const std::int32_t* m,
                 const std::int32_t* n, const std::int32_t* k, const T* alpha, const T* a, const std::int32_t* lda,
                 const T* b, const std::int32_t* ldb, const T* beta, T* cc, const std::int32_t* ldc,
                 std::size_t transa_len, std::size_t transb_len) {
  blas_call c;
  c.routine = name;
  c.chars = {*transa, *transb};
  c.lengths = {transa_len, transb_len};
  c.ints = {*m, *n, *k, *lda, *ldb, *ldc};
  scalar(c, alpha);
  scalar(c, beta);
  // op(a) is m x k, so a transposed a is stored as k x m. For 'T' with m 3, k 2 and lda 8 that is
  // 2 * 8 + 2 = 18 elements; m x k would give only 8 + 3 = 11.
  array(c, a, nt(*transa) ? mspan(*m, *k, *lda) : mspan(*k, *m, *lda));
  array(c, b, nt(*transb) ? mspan(*k, *n, *ldb) : mspan(*n, *k, *ldb));
  array(c, static_cast<const T*>(cc), mspan(*m, *n, *ldc));
  calls.push_back(c);
  write_marks(cc, mspan(*m, *n, *ldc));
}

}  // namespace

extern "C" {
// Defines axpy, gemv and gemm for one precision under their Fortran symbol names: p is the type
// letter and the trailing underscore belongs to the symbol. The lengths of the character arguments
// come last and by value, unlike the other arguments, which are all pointers.
#define GANTRO_FAKE_BLAS_(p, T)                                                                                \
  void p##axpy_(const std::int32_t* n, const T* a, const T* x, const std::int32_t* incx, T* y,                \
                const std::int32_t* incy) {                                                                    \
    record_axpy(#p "axpy", n, a, x, incx, y, incy);                                                            \
  }                                                                                                            \
  void p##gemv_(const char* trans, const std::int32_t* m, const std::int32_t* n, const T* alpha, const T* a,  \
                const std::int32_t* lda, const T* x, const std::int32_t* incx, const T* beta, T* y,           \
                const std::int32_t* incy, std::size_t trans_len) {                                             \
    record_gemv(#p "gemv", trans, m, n, alpha, a, lda, x, incx, beta, y, incy, trans_len);                     \
  }                                                                                                            \
  void p##gemm_(const char* transa, const char* transb, const std::int32_t* m, const std::int32_t* n,         \
                const std::int32_t* k, const T* alpha, const T* a, const std::int32_t* lda, const T* b,       \
                const std::int32_t* ldb, const T* beta, T* c, const std::int32_t* ldc, std::size_t transa_len, \
                std::size_t transb_len) {                                                                      \
    record_gemm(#p "gemm", transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc, transa_len,         \
                transb_len);                                                                                   \
  }
// The list macro applies the definitions above once per precision, and the dot list further down
// does the same for the dot routines. There T is the element type and R the type returned through
// the C interface; std::bit_cast requires the two to have the same size.
GANTRO_BLAS_PRECISIONS_(GANTRO_FAKE_BLAS_)
#undef GANTRO_FAKE_BLAS_
#define GANTRO_FAKE_DOT_(name, T, R)                                                                       \
  R name##_(const std::int32_t* n, const T* x, const std::int32_t* incx, const T* y, const std::int32_t* incy) { \
    return std::bit_cast<R>(record_dot(#name, n, x, incx, y, incy));                                       \
  }
GANTRO_BLAS_DOTS_(GANTRO_FAKE_DOT_)
#undef GANTRO_FAKE_DOT_
}

namespace gantro {
namespace {

using namespace gantro::testing;

// Bytes of count elements from first on, with count cut to what is left. first must not exceed
// v.size(), since the unsigned subtraction would wrap. For a std::vector this overload is
// preferred to the next one, which would take the bytes of the vector object rather than of its
// elements.
template <class T> std::string bytes_of(const std::vector<T>& v, std::size_t first = 0, std::size_t count = SIZE_MAX) {
  count = std::min(count, v.size() - first);
  return std::string(reinterpret_cast<const char*>(v.data() + first), count * sizeof(T));
}
template <class T> std::string bytes_of(const T& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof(T)); }
// What a view holds, in position order, once the marks of a recorder have been copied back into it
// or written there directly.
template <class T> std::vector<T> marks(std::int64_t n) {
  std::vector<T> m;
  for (std::int64_t i = 0; i < n; ++i) m.push_back(mark<T>(i));
  return m;
}
template <class T> char letter() {
  if constexpr (std::is_same_v<T, float>) return 's';
  else if constexpr (std::is_same_v<T, double>) return 'd';
  else if constexpr (std::is_same_v<T, std::complex<float>>) return 'c';
  else return 'z';
}

// Resets the shared recorder state before each typed test. This matters for measure_blocks in
// particular: the test that switches it on does not switch it off again.
template <class T> class LinalgCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    measure_blocks = false;
  }
  // The routine name for the type under test, for example "daxpy" for double. The tests call it
  // through this-> because the base class depends on the type parameter.
  std::string name(const char* op) { return std::string(1, letter<T>()) + op; }
};
TYPED_TEST_SUITE(LinalgCalls, BlasTypes);

// Contiguous views reach BLAS at their own addresses, scalars and counts as
// given, characters as given (lower case included) with length 1, and the
// routine writes straight into the caller's array.
TYPED_TEST(LinalgCalls, DirectViewsAndArgumentsPassAsGiven) {
  using T = TypeParam;
  const T alpha = factor_a<T>(), beta = factor_b<T>();
  {
    SCOPED_TRACE("axpy");
    // n 3 with increments 2 and -2 spans 1 + 2 * 2 = 5 elements, exactly the extent of both views,
    // so the recorder stays inside them and marks all of y.
    auto x = vec<T>({5}, {1}), y = vec<T>({5}, {1}, 9);
    wrappers<T>::axpy(3, alpha, x.view, 2, y.view, -2);
    ASSERT_EQ(calls.size(), 1u);
    const auto& c = calls[0];
    EXPECT_EQ(c.routine, this->name("axpy"));
    EXPECT_EQ(c.ints, (std::vector<std::int32_t>{3, 2, -2}));
    EXPECT_EQ(c.scalars, std::vector<std::string>{bytes_of(alpha)});
    // Equal addresses show that no temporary was made. The contents could not show it, as a packed
    // copy would hold the same values.
    EXPECT_EQ(c.arrays, (std::vector<const void*>{x.view.base, y.view.base}));
    EXPECT_TRUE(y.holds(marks<T>(5)));
  }
  calls.clear();
  {
    SCOPED_TRACE("gemv");
    // Only 4 of the 5 rows are used, so m 4 and lda 5 differ and a mix-up would show in ints. With
    // 'c' x needs m = 4 elements and y needs n = 3.
    auto a = mat<T>({5, 3}, {1, 5});
    auto x = vec<T>({4}, {1}), y = vec<T>({3}, {1});
    wrappers<T>::gemv('c', 4, 3, alpha, a.view, 5, x.view, 1, beta, y.view, 1);
    ASSERT_EQ(calls.size(), 1u);
    const auto& c = calls[0];
    EXPECT_EQ(c.routine, this->name("gemv"));
    EXPECT_EQ(c.chars, std::vector<char>{'c'});
    EXPECT_EQ(c.lengths, std::vector<std::size_t>{1});
    EXPECT_EQ(c.ints, (std::vector<std::int32_t>{4, 3, 5, 1, 1}));
    EXPECT_EQ(c.scalars, (std::vector<std::string>{bytes_of(alpha), bytes_of(beta)}));
    EXPECT_EQ(c.arrays, (std::vector<const void*>{a.view.base, x.view.base, y.view.base}));
    EXPECT_TRUE(y.holds(marks<T>(3)));
  }
  calls.clear();
  {
    SCOPED_TRACE("gemm");
    // a is k x m = 2 x 3 because it is transposed. b uses 2 rows of a view with 4, which keeps ldb
    // apart from k. The span of c is 3 * 3 + 3 = 12, the whole view.
    auto a = mat<T>({2, 3}, {1, 2}), b = mat<T>({4, 4}, {1, 4}), cm = mat<T>({3, 4}, {1, 3});
    wrappers<T>::gemm('t', 'n', 3, 4, 2, alpha, a.view, 2, b.view, 4, beta, cm.view, 3);
    ASSERT_EQ(calls.size(), 1u);
    const auto& c = calls[0];
    EXPECT_EQ(c.routine, this->name("gemm"));
    EXPECT_EQ(c.chars, (std::vector<char>{'t', 'n'}));
    EXPECT_EQ(c.lengths, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(c.ints, (std::vector<std::int32_t>{3, 4, 2, 2, 4, 3}));
    EXPECT_EQ(c.scalars, (std::vector<std::string>{bytes_of(alpha), bytes_of(beta)}));
    EXPECT_EQ(c.arrays, (std::vector<const void*>{a.view.base, b.view.base, cm.view.base}));
    EXPECT_TRUE(cm.holds(marks<T>(12)));
  }
}

// Invalid counts, increments, leading dimensions and characters reach BLAS
// exactly as given, with direct and with packed views: negative and zero
// counts, zero and extreme increments, leading dimensions of zero, below the
// rows or negative (all three different, so that none can stand for
// another), and characters BLAS does not know beside the valid ones in both
// cases.
TYPED_TEST(LinalgCalls, InvalidArgumentsReachBlasAsGiven) {
  using T = TypeParam;
  const T alpha = factor_a<T>(), beta = factor_b<T>();
  for (const bool pack : {false, true}) {
    SCOPED_TRACE(pack ? "packed views" : "direct views");
    const std::int64_t s = pack ? 2 : 1;
    // Each n is below 1, so the recorder's spans are empty and it touches no element, however
    // large the increments are.
    const struct {
      std::int32_t n, incx, incy;
    } axpys[] = {{-1, 1, 1}, {-5, 0, -2}, {0, -1, 3}, {INT32_MIN, INT32_MIN, INT32_MAX}};
    for (const auto& r : axpys) {
      calls.clear();
      // y runs backwards in both rounds, so it is packed even when x passes directly.
      auto x = vec<T>({4}, {s}), y = vec<T>({4}, {-s}, 9);
      wrappers<T>::axpy(r.n, alpha, x.view, r.incx, y.view, r.incy);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].routine, this->name("axpy"));
      EXPECT_EQ(calls[0].ints, (std::vector<std::int32_t>{r.n, r.incx, r.incy}));
      EXPECT_EQ(calls[0].scalars, std::vector<std::string>{bytes_of(alpha)});
      EXPECT_TRUE(y.holds(y.packed())) << "n " << r.n;
    }
    // In each row m or n is below 1, so a has an empty span, but a vector may still be addressed:
    // {'t', -1, 2, 1, 2, 3} leaves y with n 2 and incy 3, a span of 4 that just fits its view.
    // Keep new rows within the 4 elements of x and y, since in the direct round the recorder works
    // on the caller's array.
    const struct {
      char trans;
      std::int32_t m, n, lda, incx, incy;
    } gemvs[] = {{'N', -1, 3, 4, 1, 1},  {'T', 3, -2, 4, 1, 1}, {'C', 0, 0, 0, 0, 0},
                 {'X', -3, -4, -5, -1, -2}, {'t', -1, 2, 1, 2, 3}, {' ', -2, -2, INT32_MIN, INT32_MAX, INT32_MIN}};
    for (const auto& r : gemvs) {
      calls.clear();
      // With s 1 the view is contiguous; with s 2 there are gaps within the columns and between
      // them, so it must be packed.
      auto a = mat<T>({4, 3}, {s, 4 * s});
      auto x = vec<T>({4}, {s}), y = vec<T>({4}, {s}, 9);
      wrappers<T>::gemv(r.trans, r.m, r.n, alpha, a.view, r.lda, x.view, r.incx, beta, y.view, r.incy);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].routine, this->name("gemv"));
      EXPECT_EQ(calls[0].chars, std::vector<char>{r.trans});
      EXPECT_EQ(calls[0].lengths, std::vector<std::size_t>{1});
      EXPECT_EQ(calls[0].ints, (std::vector<std::int32_t>{r.m, r.n, r.lda, r.incx, r.incy}));
      EXPECT_EQ(calls[0].scalars, (std::vector<std::string>{bytes_of(alpha), bytes_of(beta)}));
    }
    // Spans stay inside the 3 x 3 views here as well. In the first row b is still read, over (2 -
    // 1) * 3 + 2 = 5 elements. In the third, c has valid extents but ldc -3, which gives (2 - 1) *
    // -3 + 2 = -1: nothing is read or marked.
    const struct {
      char transa, transb;
      std::int32_t m, n, k, lda, ldb, ldc;
    } gemms[] = {{'N', 'N', -1, 2, 2, 2, 3, 4},      {'T', 'C', 2, -3, 2, 0, -7, 1},
                 {'C', 'T', 2, 2, -1, 1, 0, -3},     {'x', '?', 0, 0, 0, -1, -2, -3},
                 {'n', 't', -2, -3, -4, 5, 6, 7},    {'T', 'N', 0, -3, 2, INT32_MIN, INT32_MAX, 0}};
    for (const auto& r : gemms) {
      calls.clear();
      auto a = mat<T>({3, 3}, {s, 3 * s}), b = mat<T>({3, 3}, {s, 3 * s}), cm = mat<T>({3, 3}, {s, 3 * s}, 5);
      wrappers<T>::gemm(r.transa, r.transb, r.m, r.n, r.k, alpha, a.view, r.lda, b.view, r.ldb, beta, cm.view,
                        r.ldc);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].routine, this->name("gemm"));
      EXPECT_EQ(calls[0].chars, (std::vector<char>{r.transa, r.transb}));
      EXPECT_EQ(calls[0].lengths, (std::vector<std::size_t>{1, 1}));
      EXPECT_EQ(calls[0].ints, (std::vector<std::int32_t>{r.m, r.n, r.k, r.lda, r.ldb, r.ldc}));
      EXPECT_EQ(calls[0].scalars, (std::vector<std::string>{bytes_of(alpha), bytes_of(beta)}));
    }
  }
}

// Strided and sub-matrix views reach BLAS as packed copies in position
// order; only the written array comes back, at the view's positions, and
// nothing between them changes.
TYPED_TEST(LinalgCalls, OtherViewsTravelPackedAndOnlyTheOutputReturns) {
  using T = TypeParam;
  const T alpha = factor_a<T>(), beta = factor_b<T>();
  {
    SCOPED_TRACE("axpy, x every second element, y backwards");
    auto x = vec<T>({4}, {2}), y = vec<T>({4}, {-1}, 9);
    const auto x_before = x.store;
    // Taken before the call because the marks replace y. x needs no such copy: it is input only,
    // so packing it afterwards gives the same elements, as the check of x.store confirms.
    const auto y_in = y.packed();
    wrappers<T>::axpy(4, alpha, x.view, 1, y.view, 1);
    ASSERT_EQ(calls.size(), 1u);
    const auto& c = calls[0];
    EXPECT_NE(c.arrays[0], x.view.base);
    EXPECT_NE(c.arrays[1], static_cast<const void*>(y.view.base));
    EXPECT_EQ(c.seen[0], bytes_of(x.packed()));
    EXPECT_EQ(c.seen[1], bytes_of(y_in));
    EXPECT_TRUE(y.holds(marks<T>(4)));
    EXPECT_TRUE(y.gaps_untouched());
    EXPECT_EQ(x.store, x_before);
  }
  calls.clear();
  {
    SCOPED_TRACE("gemv, a rows 2 to 4 of a 5 x 4 array, y every third element");
    // The caller's columns are 5 apart, yet the call passes lda 3: the leading dimension describes
    // the packed copy, whose columns follow each other without gaps.
    auto a = mat<T>({3, 4}, {1, 5});
    auto x = vec<T>({4}, {1}), y = vec<T>({3}, {3});
    const auto a_before = a.store;
    const auto y_in = y.packed();
    wrappers<T>::gemv('N', 3, 4, alpha, a.view, 3, x.view, 1, beta, y.view, 1);
    ASSERT_EQ(calls.size(), 1u);
    const auto& c = calls[0];
    EXPECT_EQ(c.seen[0], bytes_of(a.packed()));
    // The decision is made for each argument by itself: the contiguous x still passes directly
    // beside a packed a and y.
    EXPECT_EQ(c.arrays[1], x.view.base);
    EXPECT_EQ(c.seen[2], bytes_of(y_in));
    EXPECT_TRUE(y.holds(marks<T>(3)));
    EXPECT_TRUE(y.gaps_untouched());
    EXPECT_EQ(a.store, a_before);
  }
  calls.clear();
  {
    SCOPED_TRACE("gemm, b stored by rows, c rows 2 to 3 of a 4 x 4 array with ldc 2");
    // b's rows are contiguous in memory, so packing has to reorder it by columns and not merely
    // close gaps. c has to be packed because its columns are 4 apart with 2 rows used.
    auto a = mat<T>({2, 3}, {1, 2}), b = mat<T>({3, 4}, {4, 1}), cm = mat<T>({2, 4}, {1, 4});
    const auto b_before = b.store;
    const auto c_in = cm.packed();
    wrappers<T>::gemm('N', 'N', 2, 4, 3, alpha, a.view, 2, b.view, 3, beta, cm.view, 2);
    ASSERT_EQ(calls.size(), 1u);
    const auto& c = calls[0];
    EXPECT_EQ(c.arrays[0], a.view.base);
    EXPECT_EQ(c.seen[1], bytes_of(b.packed()));
    EXPECT_EQ(c.seen[2], bytes_of(c_in));
    EXPECT_TRUE(cm.holds(marks<T>(8)));
    EXPECT_TRUE(cm.gaps_untouched());
    EXPECT_EQ(b.store, b_before);
  }
}

// Counts, increments and leading dimensions that reach past the packed copy
// (a caller's error) stay inside the temporary: it covers all that BLAS
// addresses, zeros beyond the view's elements, and only the view's elements
// come back.
TYPED_TEST(LinalgCalls, TemporaryCoversEverythingTheCountsAddress) {
  using T = TypeParam;
  const T alpha = factor_a<T>(), beta = factor_b<T>();
  // From here on each array with a non-empty span must be a temporary, so all views in this test
  // are given strides that force packing.
  measure_blocks = true;
  {
    SCOPED_TRACE("gemm, c rows 2 to 3 of a 4 x 4 array with ldc 4, packed a and b with lda and ldb 4");
    auto a = mat<T>({2, 3}, {3, 1}), b = mat<T>({3, 4}, {4, 1}), cm = mat<T>({2, 4}, {1, 4}, 5);
    // 14 = 3 * 4 + 2 is the span for ldc 4, while the view has only 8 elements; the expected copy
    // is those 8 followed by 6 zeros.
    const auto c_in = cm.packed(14);
    wrappers<T>::gemm('N', 'N', 2, 4, 3, alpha, a.view, 4, b.view, 4, beta, cm.view, 4);
    ASSERT_EQ(calls.size(), 1u);
    const auto& c = calls[0];
    // With lda and ldb 4 the spans are 2 * 4 + 2 = 10 for the 2 x 3 a and 3 * 4 + 3 = 15 for the 3
    // x 4 b.
    EXPECT_EQ(c.seen[0], bytes_of(a.packed(10)));
    EXPECT_EQ(c.seen[1], bytes_of(b.packed(15)));
    EXPECT_EQ(c.seen[2], bytes_of(c_in));
    // At least, not exactly: malloc_usable_size may report more than was asked for.
    EXPECT_GE(c.block[0], 10 * sizeof(T));
    EXPECT_GE(c.block[1], 15 * sizeof(T));
    EXPECT_GE(c.block[2], 14 * sizeof(T));
    // The first 8 of the 14 marks return, in order: copying back follows the packed layout with
    // its leading dimension of 2, not the ldc passed to BLAS.
    EXPECT_TRUE(cm.holds(marks<T>(8)));
    EXPECT_TRUE(cm.gaps_untouched());
  }
  calls.clear();
  {
    SCOPED_TRACE("axpy, y of 3 elements every third, n 3 with incy 2");
    // x runs backwards only so that it is packed too, as measuring its block requires. y's span is
    // 1 + 2 * 2 = 5 against 3 elements in the view, and the elements at 0, 1 and 2 of the copy
    // come back, not those at 0, 2 and 4.
    auto x = vec<T>({3}, {-1}), y = vec<T>({3}, {3});
    const auto y_in = y.packed(5);
    wrappers<T>::axpy(3, alpha, x.view, 1, y.view, 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].seen[1], bytes_of(y_in));
    EXPECT_GE(calls[0].block[1], 5 * sizeof(T));
    EXPECT_TRUE(y.holds(marks<T>(3)));
    EXPECT_TRUE(y.gaps_untouched());
  }
  calls.clear();
  {
    SCOPED_TRACE("transposed: gemv's x has m elements, gemm's a is k x m");
    auto a = mat<T>({12, 2}, {1, 13});
    // x has 3 elements although m asks for 12. Sizing its temporary by n, which is 2, would leave
    // it far too short, so this catches a wrapper that ignores the transposition.
    auto x = vec<T>({3}, {2}), y = vec<T>({2}, {2});
    wrappers<T>::gemv('T', 12, 2, alpha, a.view, 12, x.view, 1, beta, y.view, 1);
    auto ga = mat<T>({2, 3}, {3, 1}), gb = mat<T>({2, 2}, {2, 1}), gc = mat<T>({3, 2}, {1, 4});
    wrappers<T>::gemm('T', 'N', 3, 2, 2, alpha, ga.view, 8, gb.view, 2, beta, gc.view, 3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].seen[1], bytes_of(x.packed(12)));
    EXPECT_GE(calls[0].block[1], 12 * sizeof(T));
    // (3 - 1) * 8 + 2 = 18, from a taken as k x m = 2 x 3 with lda 8.
    EXPECT_EQ(calls[1].seen[0], bytes_of(ga.packed(18)));
    EXPECT_GE(calls[1].block[0], 18 * sizeof(T));
    EXPECT_TRUE(y.holds(marks<T>(2)));
    EXPECT_TRUE(gc.holds(marks<T>(6)));
  }
}

// The dot wrappers call their own routine once with the views' addresses
// and return its value unchanged; invalid counts and increments reach it as
// given.
TEST(LinalgCallsDot, EachDotCallsItsRoutineAndReturnsItsValue) {
  // value is passed for its type alone. The complex types have two dot routines each, with the
  // same signature, so only the recorded routine name tells dotu from dotc. The lambda resets the
  // recorder state itself because this test has no fixture.
  auto run = [](const char* routine, auto wrapper, auto value) {
    using T = decltype(value);
    SCOPED_TRACE(routine);
    calls.clear();
    measure_blocks = false;  // x passes directly: not the start of a heap block
    // One argument of each kind: x passes directly with a span of 1 + 2 * 2 = 5 out of 6 elements,
    // and y is packed.
    auto x = vec<T>({6}, {1}), y = vec<T>({3}, {2});
    const T got = wrapper(3, x.view, 2, y.view, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].routine, routine);
    EXPECT_EQ(calls[0].ints, (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_EQ(calls[0].arrays[0], x.view.base);
    EXPECT_EQ(calls[0].seen[1], bytes_of(y.packed()));
    EXPECT_TRUE(bits_equal(got, sample<T>(77)));
    const std::vector<std::int32_t> invalid[] = {{-1, 1, 1}, {-4, 0, -3}, {0, -2, 0}, {INT32_MIN, INT32_MAX, INT32_MIN}};
    for (const auto& r : invalid) {
      calls.clear();
      const T result = wrapper(r[0], x.view, r[1], y.view, r[2]);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].ints, r);
      // Even with a count below 1 the value is the routine's own; a wrapper returning zero early
      // would fail here.
      EXPECT_TRUE(bits_equal(result, sample<T>(77)));
    }
  };
  run("sdot", dev_sdot_gpu, float{});
  run("ddot", dev_ddot_gpu, double{});
  run("cdotu", dev_cdotu_gpu, std::complex<float>{});
  run("zdotu", dev_zdotu_gpu, std::complex<double>{});
  run("cdotc", dev_cdotc_gpu, std::complex<float>{});
  run("zdotc", dev_zdotc_gpu, std::complex<double>{});
}

// How one argument travels: directly, packed, or (empty with nothing
// addressed) without any temporary at all.
TEST(LinalgCallsArgument, PackingDecisionAndTemporarySize) {
  // The temporary holds the larger of the view's element count and the span: 2 x 3 with span 10
  // needs 10, and 3 x 2 with span 0 still needs 6. A contiguous view is not copied even if the
  // span exceeds it; 20 against 12 elements remains direct.
  double store[24] = {};
  struct row {
    const char* what;
    array_view<double, 2> view;
    std::int64_t span;
    bool packed;
    std::int64_t capacity;
  } rows[] = {
      {"contiguous", {store, {4, 3}, {1, 4}}, 12, false, 0},
      {"contiguous, counts reaching further", {store, {4, 3}, {1, 4}}, 20, false, 0},
      {"sub-matrix", {store, {2, 3}, {1, 4}}, 6, true, 6},
      {"sub-matrix, ld larger than the copy's", {store, {2, 3}, {1, 4}}, 10, true, 10},
      {"rows by columns", {store, {3, 2}, {2, 1}}, 0, true, 6},
      {"empty, strided", {store, {0, 3}, {1, 4}}, 0, false, 0},
      {"empty in dimension 2", {store, {3, 0}, {2, 6}}, 0, false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const detail::blas_arg<double, 2> arg(r.view, r.span);
    EXPECT_EQ(arg.packed(), r.packed);
    if (r.packed) {
      EXPECT_EQ(arg.capacity(), r.capacity);
      EXPECT_NE(arg.data(), r.view.base);
    } else {
      EXPECT_EQ(arg.data(), r.view.base);
    }
  }
  EXPECT_EQ(detail::matrix_span(2, 4, 4), 14);
  EXPECT_EQ(detail::matrix_span(0, 4, 4), 0);
  // Here the rows stand in for the smaller leading dimension, giving (2 - 1) * 3 + 3 = 6, so that
  // the whole 3 x 2 copy is covered. The recorders' mspan gives 4 for the same arguments.
  EXPECT_EQ(detail::matrix_span(3, 2, 1), 6) << "a leading dimension below the rows";
  EXPECT_EQ(detail::vector_span(3, -2), 5);
  EXPECT_EQ(detail::vector_span(0, 5), 0);
  // The magnitude of INT32_MIN, 2^31, does not fit in 32 bits, so it must be widened before the
  // sign is dropped. The result, 2^62 - 2^32 + 1, still fits in 64 bits.
  EXPECT_EQ(detail::vector_span(INT32_MAX, INT32_MIN), 1 + (std::int64_t{INT32_MAX} - 1) * (std::int64_t{1} << 31));
}

}  // namespace
}  // namespace gantro
