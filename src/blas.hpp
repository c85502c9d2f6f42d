// The BLAS routines the linear-algebra wrappers call, by their reference
// (Fortran) interface: every argument by address, 32-bit integers, one
// trailing hidden length (size_t) per character argument, and the complex dot
// products returning their value as the function's result, as gfortran
// returns a COMPLEX function: as a C _Complex value. They are declared with
// that C type, which has the layout of std::complex (real part, imaginary
// part), and the forwarders below turn the result into std::complex.
//
// gantro::blas gives the routines one overloaded name per operation, so that
// the wrappers' bodies can be written once for the four precisions.
#pragma once

#include <bit>
#include <complex>
#include <cstddef>
#include <cstdint>

#define GANTRO_FORTRAN_NAME(name) name##_

extern "C" {

using gantro_blas_int = std::int32_t;
using gantro_blas_len = std::size_t;  // hidden length of a character argument

// The parameter list of each routine's shape (T: the element type), and the
// matching list of arguments, for the declarations below and for code that
// stands in for a routine.
#define GANTRO_BLAS_AXPY_PARAMS(T) \
  (const gantro_blas_int* n, const T* a, const T* x, const gantro_blas_int* incx, T* y, const gantro_blas_int* incy)
#define GANTRO_BLAS_AXPY_ARGS (n, a, x, incx, y, incy)
#define GANTRO_BLAS_DOT_PARAMS(T) \
  (const gantro_blas_int* n, const T* x, const gantro_blas_int* incx, const T* y, const gantro_blas_int* incy)
#define GANTRO_BLAS_DOT_ARGS (n, x, incx, y, incy)
#define GANTRO_BLAS_GEMV_PARAMS(T)                                                                              \
  (const char* trans, const gantro_blas_int* m, const gantro_blas_int* n, const T* alpha, const T* a,          \
   const gantro_blas_int* lda, const T* x, const gantro_blas_int* incx, const T* beta, T* y,                   \
   const gantro_blas_int* incy, gantro_blas_len trans_len)
#define GANTRO_BLAS_GEMV_ARGS (trans, m, n, alpha, a, lda, x, incx, beta, y, incy, trans_len)
#define GANTRO_BLAS_GEMM_PARAMS(T)                                                                              \
  (const char* transa, const char* transb, const gantro_blas_int* m, const gantro_blas_int* n,                 \
   const gantro_blas_int* k, const T* alpha, const T* a, const gantro_blas_int* lda, const T* b,               \
   const gantro_blas_int* ldb, const T* beta, T* c, const gantro_blas_int* ldc, gantro_blas_len transa_len,    \
   gantro_blas_len transb_len)
#define GANTRO_BLAS_GEMM_ARGS (transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc, transa_len, transb_len)

#define GANTRO_BLAS_AXPY_(p, T) void GANTRO_FORTRAN_NAME(p##axpy) GANTRO_BLAS_AXPY_PARAMS(T);
// R: the C type of the function result, T: the element type.
#define GANTRO_BLAS_DOT_(name, T, R) R GANTRO_FORTRAN_NAME(name) GANTRO_BLAS_DOT_PARAMS(T);
#define GANTRO_BLAS_GEMV_(p, T) void GANTRO_FORTRAN_NAME(p##gemv) GANTRO_BLAS_GEMV_PARAMS(T);
#define GANTRO_BLAS_GEMM_(p, T) void GANTRO_FORTRAN_NAME(p##gemm) GANTRO_BLAS_GEMM_PARAMS(T);
#define GANTRO_BLAS_PRECISIONS_(X) \
  X(s, float) X(d, double) X(c, std::complex<float>) X(z, std::complex<double>)
// The dot functions: name, element type, C type of the result.
#define GANTRO_BLAS_DOTS_(X)                                                                      \
  X(sdot, float, float) X(ddot, double, double) X(cdotu, std::complex<float>, _Complex float)     \
  X(zdotu, std::complex<double>, _Complex double) X(cdotc, std::complex<float>, _Complex float) \
  X(zdotc, std::complex<double>, _Complex double)

GANTRO_BLAS_PRECISIONS_(GANTRO_BLAS_AXPY_)
GANTRO_BLAS_PRECISIONS_(GANTRO_BLAS_GEMV_)
GANTRO_BLAS_PRECISIONS_(GANTRO_BLAS_GEMM_)
GANTRO_BLAS_DOTS_(GANTRO_BLAS_DOT_)
#undef GANTRO_BLAS_AXPY_
#undef GANTRO_BLAS_DOT_
#undef GANTRO_BLAS_GEMV_
#undef GANTRO_BLAS_GEMM_

}  // extern "C"

namespace gantro::blas {

using blas_int = gantro_blas_int;

#define GANTRO_BLAS_FORWARD_(p, T)                                                                          \
  inline void axpy(const blas_int* n, const T* a, const T* x, const blas_int* incx, T* y,                  \
                   const blas_int* incy) {                                                                 \
    GANTRO_FORTRAN_NAME(p##axpy)(n, a, x, incx, y, incy);                                                  \
  }                                                                                                        \
  inline void gemv(const char* trans, const blas_int* m, const blas_int* n, const T* alpha, const T* a,    \
                   const blas_int* lda, const T* x, const blas_int* incx, const T* beta, T* y,             \
                   const blas_int* incy) {                                                                 \
    GANTRO_FORTRAN_NAME(p##gemv)(trans, m, n, alpha, a, lda, x, incx, beta, y, incy, 1);                   \
  }                                                                                                        \
  inline void gemm(const char* transa, const char* transb, const blas_int* m, const blas_int* n,           \
                   const blas_int* k, const T* alpha, const T* a, const blas_int* lda, const T* b,         \
                   const blas_int* ldb, const T* beta, T* c, const blas_int* ldc) {                        \
    GANTRO_FORTRAN_NAME(p##gemm)(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc, 1, 1);      \
  }
GANTRO_BLAS_PRECISIONS_(GANTRO_BLAS_FORWARD_)
#undef GANTRO_BLAS_FORWARD_

// dot: plain in the real precisions; u (unconjugated) and c (conjugated x)
// in the complex ones.
inline float dot(const blas_int* n, const float* x, const blas_int* incx, const float* y, const blas_int* incy) {
  return GANTRO_FORTRAN_NAME(sdot)(n, x, incx, y, incy);
}
inline double dot(const blas_int* n, const double* x, const blas_int* incx, const double* y,
                  const blas_int* incy) {
  return GANTRO_FORTRAN_NAME(ddot)(n, x, incx, y, incy);
}
#define GANTRO_BLAS_COMPLEX_DOT_(p, T)                                                                 \
  inline T dotu(const blas_int* n, const T* x, const blas_int* incx, const T* y, const blas_int* incy) { \
    return std::bit_cast<T>(GANTRO_FORTRAN_NAME(p##dotu)(n, x, incx, y, incy));                        \
  }                                                                                                    \
  inline T dotc(const blas_int* n, const T* x, const blas_int* incx, const T* y, const blas_int* incy) { \
    return std::bit_cast<T>(GANTRO_FORTRAN_NAME(p##dotc)(n, x, incx, y, incy));                        \
  }
GANTRO_BLAS_COMPLEX_DOT_(c, std::complex<float>)
GANTRO_BLAS_COMPLEX_DOT_(z, std::complex<double>)
#undef GANTRO_BLAS_COMPLEX_DOT_

}  // namespace gantro::blas
