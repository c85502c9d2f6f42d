// Faults planted in the BLAS-wrapper check program at link time: the
// linker's --wrap=<routine>_ sends every call of the 18 BLAS routines to the
// functions below. A check calls each of its routines twice, first for the
// reference on the host arrays and then inside the wrapper, so every second
// call of a routine is the wrapper's; its result comes back far off in one
// element: +infinity for a dot product, and for a vector or matrix result
// (its last element) 1e30 in single precision, whose square overflows, and
// +infinity in double precision. Every check must fail: a tolerance scaled
// by the wrapper's result instead of the reference would grow infinite and
// let it pass.
#include <complex>
#include <cstdint>
#include <limits>

#include "blas.hpp"

namespace {

template <class T> struct real_of { using type = T; };
template <class R> struct real_of<std::complex<R>> { using type = R; };

// The far-off element of a vector or matrix result.
template <class T> T far_element() {
  using R = typename real_of<T>::type;
  if constexpr (sizeof(R) == sizeof(float)) return T(R(1.0e30));
  else return T(std::numeric_limits<R>::infinity());
}

}  // namespace

extern "C" {

#define GANTRO_FAR_DOT_(name, T, R)                                                                       \
  R __real_##name##_(const gantro_blas_int*, const T*, const gantro_blas_int*, const T*,                \
                     const gantro_blas_int*);                                                           \
  R __wrap_##name##_(const gantro_blas_int* n, const T* x, const gantro_blas_int* incx, const T* y,     \
                     const gantro_blas_int* incy) {                                                     \
    static int calls = 0;                                                                               \
    const R result = __real_##name##_(n, x, incx, y, incy);                                             \
    return ++calls % 2 ? result : static_cast<R>(std::numeric_limits<typename real_of<T>::type>::infinity()); \
  }
#define GANTRO_FAR_AXPY_(p, T)                                                                            \
  void __real_##p##axpy_(const gantro_blas_int*, const T*, const T*, const gantro_blas_int*, T*,         \
                         const gantro_blas_int*);                                                      \
  void __wrap_##p##axpy_(const gantro_blas_int* n, const T* a, const T* x, const gantro_blas_int* incx,  \
                         T* y, const gantro_blas_int* incy) {                                          \
    static int calls = 0;                                                                              \
    __real_##p##axpy_(n, a, x, incx, y, incy);                                                         \
    if (++calls % 2 == 0 && *n > 0) y[(*n - 1) * *incy] = far_element<T>();                            \
  }
#define GANTRO_FAR_GEMV_(p, T)                                                                                \
  void __real_##p##gemv_(const char*, const gantro_blas_int*, const gantro_blas_int*, const T*, const T*,     \
                         const gantro_blas_int*, const T*, const gantro_blas_int*, const T*, T*,              \
                         const gantro_blas_int*, gantro_blas_len);                                           \
  void __wrap_##p##gemv_(const char* trans, const gantro_blas_int* m, const gantro_blas_int* n, const T* alpha, \
                         const T* a, const gantro_blas_int* lda, const T* x, const gantro_blas_int* incx,     \
                         const T* beta, T* y, const gantro_blas_int* incy, gantro_blas_len trans_len) {       \
    static int calls = 0;                                                                                    \
    __real_##p##gemv_(trans, m, n, alpha, a, lda, x, incx, beta, y, incy, trans_len);                        \
    if (++calls % 2 == 0 && *m > 0) y[(*m - 1) * *incy] = far_element<T>();                                  \
  }
#define GANTRO_FAR_GEMM_(p, T)                                                                                  \
  void __real_##p##gemm_(const char*, const char*, const gantro_blas_int*, const gantro_blas_int*,             \
                         const gantro_blas_int*, const T*, const T*, const gantro_blas_int*, const T*,        \
                         const gantro_blas_int*, const T*, T*, const gantro_blas_int*, gantro_blas_len,       \
                         gantro_blas_len);                                                                    \
  void __wrap_##p##gemm_(const char* transa, const char* transb, const gantro_blas_int* m,                    \
                         const gantro_blas_int* n, const gantro_blas_int* k, const T* alpha, const T* a,      \
                         const gantro_blas_int* lda, const T* b, const gantro_blas_int* ldb, const T* beta,   \
                         T* c, const gantro_blas_int* ldc, gantro_blas_len transa_len,                         \
                         gantro_blas_len transb_len) {                                                        \
    static int calls = 0;                                                                                    \
    __real_##p##gemm_(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc, transa_len, transb_len);  \
    if (++calls % 2 == 0 && *m > 0 && *n > 0) c[(*m - 1) + (*n - 1) * *ldc] = far_element<T>();              \
  }

GANTRO_BLAS_DOTS_(GANTRO_FAR_DOT_)
GANTRO_BLAS_PRECISIONS_(GANTRO_FAR_AXPY_)
GANTRO_BLAS_PRECISIONS_(GANTRO_FAR_GEMV_)
GANTRO_BLAS_PRECISIONS_(GANTRO_FAR_GEMM_)

}  // extern "C"
