// Linear algebra on device data: the BLAS operations axpy, dot, gemv and gemm
// in single and double precision, real and complex, named dev_<routine>_gpu
// after the BLAS routine each one calls (dev_zgemm_gpu calls zgemm).
//
// Each wrapper calls its BLAS routine once. A vector view with stride 1 and a
// matrix view with dimension-1 stride 1 and dimension-2 stride equal to its
// dimension-1 extent reach BLAS as they are, at the address of their first
// element; any other view travels through a contiguous temporary holding the
// whole view in position order (a matrix column by column, so that the
// temporary's leading dimension is the view's dimension-1 extent), and only
// the array the routine writes is copied back. Counts, increments, leading
// dimensions and transposition characters reach BLAS as the caller gave them;
// nothing is validated, and nothing reports a status.
//
// In the host-only configuration device memory is host memory, the
// synchronisation hook does nothing, and everything is complete when a
// wrapper returns.
#pragma once

#include <complex>
#include <cstdint>

#include "gantro/arrays.hpp"
#include "gantro/gantro_cublas.hpp"  // the accelerator handle; unused on the host

namespace gantro {

// Raised by dev_linalg_setup and dev_linalg_shutdown; both start false and
// nothing lowers them again. Nothing in the library reads them.
extern logical4 dev_linalg_init;
extern logical4 dev_linalg_close;

void dev_linalg_setup();
void dev_linalg_shutdown();
// Waits for the device; every wrapper calls it before and after its BLAS
// call. Does nothing in the host-only configuration.
void acc_loc_dev_sync();

// y := factor * x + y
void dev_saxpy_gpu(std::int32_t n, float sa, array_view<const float, 1> sx, std::int32_t incx,
                   array_view<float, 1> sy, std::int32_t incy);
void dev_daxpy_gpu(std::int32_t n, double da, array_view<const double, 1> dx, std::int32_t incx,
                   array_view<double, 1> dy, std::int32_t incy);
void dev_caxpy_gpu(std::int32_t n, std::complex<float> ca, array_view<const std::complex<float>, 1> cx,
                   std::int32_t incx, array_view<std::complex<float>, 1> cy, std::int32_t incy);
void dev_zaxpy_gpu(std::int32_t n, std::complex<double> ca, array_view<const std::complex<double>, 1> cx,
                   std::int32_t incx, array_view<std::complex<double>, 1> cy, std::int32_t incy);

// sum of x(i) * y(i); the c and z forms ending in c conjugate x.
float dev_sdot_gpu(std::int32_t n, array_view<const float, 1> x, std::int32_t incx, array_view<const float, 1> y,
                   std::int32_t incy);
double dev_ddot_gpu(std::int32_t n, array_view<const double, 1> x, std::int32_t incx,
                    array_view<const double, 1> y, std::int32_t incy);
std::complex<float> dev_cdotu_gpu(std::int32_t n, array_view<const std::complex<float>, 1> x, std::int32_t incx,
                                  array_view<const std::complex<float>, 1> y, std::int32_t incy);
std::complex<double> dev_zdotu_gpu(std::int32_t n, array_view<const std::complex<double>, 1> x,
                                   std::int32_t incx, array_view<const std::complex<double>, 1> y,
                                   std::int32_t incy);
std::complex<float> dev_cdotc_gpu(std::int32_t n, array_view<const std::complex<float>, 1> x, std::int32_t incx,
                                  array_view<const std::complex<float>, 1> y, std::int32_t incy);
std::complex<double> dev_zdotc_gpu(std::int32_t n, array_view<const std::complex<double>, 1> x,
                                   std::int32_t incx, array_view<const std::complex<double>, 1> y,
                                   std::int32_t incy);

// y := alpha * op(a) * x + beta * y, op chosen by trans.
#define GANTRO_LINALG_GEMV_DECL_(p, T)                                                                        \
  void dev_##p##gemv_gpu(char trans, std::int32_t m, std::int32_t n, T alpha, array_view<const T, 2> a,      \
                         std::int32_t lda, array_view<const T, 1> x, std::int32_t incx, T beta,               \
                         array_view<T, 1> y, std::int32_t incy);
// c := alpha * op(a) * op(b) + beta * c, op chosen by transa and transb.
#define GANTRO_LINALG_GEMM_DECL_(p, T)                                                                       \
  void dev_##p##gemm_gpu(char transa, char transb, std::int32_t m, std::int32_t n, std::int32_t k, T alpha, \
                         array_view<const T, 2> a, std::int32_t lda, array_view<const T, 2> b,               \
                         std::int32_t ldb, T beta, array_view<T, 2> c, std::int32_t ldc);
GANTRO_LINALG_GEMV_DECL_(s, float)
GANTRO_LINALG_GEMV_DECL_(d, double)
GANTRO_LINALG_GEMV_DECL_(c, std::complex<float>)
GANTRO_LINALG_GEMV_DECL_(z, std::complex<double>)
GANTRO_LINALG_GEMM_DECL_(s, float)
GANTRO_LINALG_GEMM_DECL_(d, double)
GANTRO_LINALG_GEMM_DECL_(c, std::complex<float>)
GANTRO_LINALG_GEMM_DECL_(z, std::complex<double>)
#undef GANTRO_LINALG_GEMV_DECL_
#undef GANTRO_LINALG_GEMM_DECL_

}  // namespace gantro
