// The BLAS calls of the BLAS-wrapper check program, recorded at link time:
// the linker's --wrap=<routine>_ sends every call of the 18 BLAS routines,
// the program's own reference calls and those the wrappers make, to the
// functions below, which write one line with the call's scalar arguments on
// standard output and then call BLAS. The lines go through C stdio like the
// program's own, so each stands where its call was made.
#include <complex>
#include <cstdint>
#include <cstdio>

#include "blas.hpp"

namespace {

// The three overloads let one macro body print a scale factor of any precision: the type of the
// argument picks the overload. Each writes only the value, with no blank and no newline, since it
// lands in the middle of a line that the caller has begun and will end.
void put(float v) { std::printf("%g", static_cast<double>(v)); }
// %g keeps six significant digits, so 0.5 prints as 0.5, but 1.000000001 prints as 1: two factors
// that look equal in the trace may still differ in their last bits.
void put(double v) { std::printf("%g", v); }
// One template serves both complex precisions, R being deduced from the argument.
template <class R> void put(const std::complex<R>& v) {
  // A complex value has no printf conversion of its own, so its parts go separately: 2 - i prints
  // as (2,-1).
  std::printf("(%g,%g)", static_cast<double>(v.real()), static_cast<double>(v.imag()));
}

}  // namespace

extern "C" {

// With --wrap the linker binds calls of the routine to __wrap_ and binds __real_ to BLAS itself.
// The body must therefore call the __real_ name: the plain name would lead back here and recurse
// without end. Arguments arrive by address, as in Fortran, and go on unchanged; x and y are never
// read here. %d relies on gantro_blas_int being an int.
#define GANTRO_TRACE_DOT_(name, T, R)                                                                       \
  R __real_##name##_(const gantro_blas_int*, const T*, const gantro_blas_int*, const T*,                  \
                     const gantro_blas_int*);                                                             \
  R __wrap_##name##_(const gantro_blas_int* n, const T* x, const gantro_blas_int* incx, const T* y,       \
                     const gantro_blas_int* incy) {                                                       \
    std::printf("   [" #name " n=%d incx=%d incy=%d]\n", *n, *incx, *incy);                             \
    return __real_##name##_(n, x, incx, y, incy);                                                         \
  }
// The line is put together from several calls because the form of alpha depends on T; only the
// last one closes the bracket and ends the line. With p = c, n = 3, alpha = 2 - i and increments 1
// and 2 it reads [caxpy n=3 alpha=(2,-1) incx=1 incy=2].
#define GANTRO_TRACE_AXPY_(p, T)                                                                            \
  void __real_##p##axpy_(const gantro_blas_int*, const T*, const T*, const gantro_blas_int*, T*,           \
                         const gantro_blas_int*);                                                        \
  void __wrap_##p##axpy_(const gantro_blas_int* n, const T* a, const T* x, const gantro_blas_int* incx,    \
                         T* y, const gantro_blas_int* incy) {                                            \
    std::printf("   [" #p "axpy n=%d alpha=", *n);                                                      \
    put(*a);                                                                                             \
    std::printf(" incx=%d incy=%d]\n", *incx, *incy);                                                    \
    __real_##p##axpy_(n, a, x, incx, y, incy);                                                           \
  }
// trans is a Fortran character with no terminating null, so %.*s must stop at trans_len, the
// hidden length passed by value after all other arguments. The precision of %.*s has to be an int,
// hence the cast. The length is handed on too, to keep the call's full argument list. m and n are
// printed as passed, whatever trans says.
#define GANTRO_TRACE_GEMV_(p, T)                                                                                \
  void __real_##p##gemv_(const char*, const gantro_blas_int*, const gantro_blas_int*, const T*, const T*,     \
                         const gantro_blas_int*, const T*, const gantro_blas_int*, const T*, T*,              \
                         const gantro_blas_int*, gantro_blas_len);                                           \
  void __wrap_##p##gemv_(const char* trans, const gantro_blas_int* m, const gantro_blas_int* n, const T* alpha, \
                         const T* a, const gantro_blas_int* lda, const T* x, const gantro_blas_int* incx,     \
                         const T* beta, T* y, const gantro_blas_int* incy, gantro_blas_len trans_len) {       \
    std::printf("   [" #p "gemv trans=%.*s m=%d n=%d alpha=", static_cast<int>(trans_len), trans, *m, *n);   \
    put(*alpha);                                                                                             \
    std::printf(" lda=%d incx=%d beta=", *lda, *incx);                                                       \
    put(*beta);                                                                                              \
    std::printf(" incy=%d]\n", *incy);                                                                       \
    __real_##p##gemv_(trans, m, n, alpha, a, lda, x, incx, beta, y, incy, trans_len);                        \
  }
// Both hidden lengths stand at the end, in the order of their characters, while each %.*s takes
// its length just before its pointer; the two orders must not be mixed up.
#define GANTRO_TRACE_GEMM_(p, T)                                                                                \
  void __real_##p##gemm_(const char*, const char*, const gantro_blas_int*, const gantro_blas_int*,             \
                         const gantro_blas_int*, const T*, const T*, const gantro_blas_int*, const T*,        \
                         const gantro_blas_int*, const T*, T*, const gantro_blas_int*, gantro_blas_len,       \
                         gantro_blas_len);                                                                    \
  void __wrap_##p##gemm_(const char* transa, const char* transb, const gantro_blas_int* m,                    \
                         const gantro_blas_int* n, const gantro_blas_int* k, const T* alpha, const T* a,      \
                         const gantro_blas_int* lda, const T* b, const gantro_blas_int* ldb, const T* beta,   \
                         T* c, const gantro_blas_int* ldc, gantro_blas_len transa_len,                        \
                         gantro_blas_len transb_len) {                                                        \
    std::printf("   [" #p "gemm transa=%.*s transb=%.*s m=%d n=%d k=%d alpha=", static_cast<int>(transa_len), \
                transa, static_cast<int>(transb_len), transb, *m, *n, *k);                                   \
    put(*alpha);                                                                                             \
    std::printf(" lda=%d ldb=%d beta=", *lda, *ldb);                                                         \
    put(*beta);                                                                                              \
    std::printf(" ldc=%d]\n", *ldc);                                                                         \
    __real_##p##gemm_(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc, transa_len, transb_len);  \
  }

// These expansions must stay inside extern "C": the linker looks for the exact names
// __wrap_<routine>_, which C++ mangling would alter. A routine added to one of the lists also
// needs its own --wrap option, or its __real_ name stays undefined at link time.
GANTRO_BLAS_DOTS_(GANTRO_TRACE_DOT_)
GANTRO_BLAS_PRECISIONS_(GANTRO_TRACE_AXPY_)
GANTRO_BLAS_PRECISIONS_(GANTRO_TRACE_GEMV_)
GANTRO_BLAS_PRECISIONS_(GANTRO_TRACE_GEMM_)

}  // extern "C"
