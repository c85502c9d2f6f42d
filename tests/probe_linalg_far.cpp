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

// Each routine's stand-in calls it, then spoils the wrapper's result.
#define GANTRO_FAR_DOT_(name, T, R)                                                                        \
  R __real_##name##_ GANTRO_BLAS_DOT_PARAMS(T);                                                            \
  R __wrap_##name##_ GANTRO_BLAS_DOT_PARAMS(T) {                                                           \
    static int calls = 0;                                                                                  \
    const R result = __real_##name##_ GANTRO_BLAS_DOT_ARGS;                                                \
    return ++calls % 2 ? result : static_cast<R>(std::numeric_limits<typename real_of<T>::type>::infinity()); \
  }
#define GANTRO_FAR_AXPY_(p, T)                                                     \
  void __real_##p##axpy_ GANTRO_BLAS_AXPY_PARAMS(T);                               \
  void __wrap_##p##axpy_ GANTRO_BLAS_AXPY_PARAMS(T) {                              \
    static int calls = 0;                                                          \
    __real_##p##axpy_ GANTRO_BLAS_AXPY_ARGS;                                       \
    if (++calls % 2 == 0 && *n > 0) y[(*n - 1) * *incy] = far_element<T>();        \
  }
#define GANTRO_FAR_GEMV_(p, T)                                                     \
  void __real_##p##gemv_ GANTRO_BLAS_GEMV_PARAMS(T);                               \
  void __wrap_##p##gemv_ GANTRO_BLAS_GEMV_PARAMS(T) {                              \
    static int calls = 0;                                                          \
    __real_##p##gemv_ GANTRO_BLAS_GEMV_ARGS;                                       \
    if (++calls % 2 == 0 && *m > 0) y[(*m - 1) * *incy] = far_element<T>();        \
  }
#define GANTRO_FAR_GEMM_(p, T)                                                                  \
  void __real_##p##gemm_ GANTRO_BLAS_GEMM_PARAMS(T);                                            \
  void __wrap_##p##gemm_ GANTRO_BLAS_GEMM_PARAMS(T) {                                           \
    static int calls = 0;                                                                       \
    __real_##p##gemm_ GANTRO_BLAS_GEMM_ARGS;                                                    \
    if (++calls % 2 == 0 && *m > 0 && *n > 0) c[(*m - 1) + (*n - 1) * *ldc] = far_element<T>(); \
  }

GANTRO_BLAS_DOTS_(GANTRO_FAR_DOT_)
GANTRO_BLAS_PRECISIONS_(GANTRO_FAR_AXPY_)
GANTRO_BLAS_PRECISIONS_(GANTRO_FAR_GEMV_)
GANTRO_BLAS_PRECISIONS_(GANTRO_FAR_GEMM_)

}  // extern "C"
