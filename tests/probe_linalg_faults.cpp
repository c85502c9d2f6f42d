// Faults planted in the BLAS-wrapper check program at link time. The
// linker's --wrap option sends the program's calls of six wrappers to the
// functions below (named by their symbols), which give wrong results, so
// that the report shows which checks fail.
#include <complex>
#include <cstdint>
#include <limits>

#include "gantro/gantro_linalg.hpp"

namespace gantro {

#define GANTRO_SDOT_ "_ZN6gantro12dev_sdot_gpuEiNS_10array_viewIKfLi1EEEiS2_i"
#define GANTRO_CDOTC_ "_ZN6gantro13dev_cdotc_gpuEiNS_10array_viewIKSt7complexIfELi1EEEiS4_i"
#define GANTRO_ZDOTU_ "_ZN6gantro13dev_zdotu_gpuEiNS_10array_viewIKSt7complexIdELi1EEEiS4_i"
#define GANTRO_DGEMM_ "_ZN6gantro13dev_dgemm_gpuEcciiidNS_10array_viewIKdLi2EEEiS2_idNS0_IdLi2EEEi"
#define GANTRO_SAXPY_ "_ZN6gantro13dev_saxpy_gpuEifNS_10array_viewIKfLi1EEEiNS0_IfLi1EEEi"
#define GANTRO_ZGEMV_ "_ZN6gantro13dev_zgemv_gpuEciiSt7complexIdENS_10array_viewIKS1_Li2EEEiNS2_IS3_Li1EEEiS1_NS2_IS1_Li1EEEi"

float nan_sdot(std::int32_t, array_view<const float, 1>, std::int32_t, array_view<const float, 1>,
               std::int32_t) asm("__wrap_" GANTRO_SDOT_);
std::complex<float> unconjugated_cdotc(std::int32_t, array_view<const std::complex<float>, 1>, std::int32_t,
                                       array_view<const std::complex<float>, 1>,
                                       std::int32_t) asm("__wrap_" GANTRO_CDOTC_);
std::complex<double> conjugated_zdotu(std::int32_t, array_view<const std::complex<double>, 1>, std::int32_t,
                                      array_view<const std::complex<double>, 1>,
                                      std::int32_t) asm("__wrap_" GANTRO_ZDOTU_);
void real_dgemm(char, char, std::int32_t, std::int32_t, std::int32_t, double, array_view<const double, 2>,
                std::int32_t, array_view<const double, 2>, std::int32_t, double, array_view<double, 2>,
                std::int32_t) asm("__real_" GANTRO_DGEMM_);
void last_off_dgemm(char, char, std::int32_t, std::int32_t, std::int32_t, double, array_view<const double, 2>,
                    std::int32_t, array_view<const double, 2>, std::int32_t, double, array_view<double, 2>,
                    std::int32_t) asm("__wrap_" GANTRO_DGEMM_);
void real_saxpy(std::int32_t, float, array_view<const float, 1>, std::int32_t, array_view<float, 1>,
                std::int32_t) asm("__real_" GANTRO_SAXPY_);
void last_off_saxpy(std::int32_t, float, array_view<const float, 1>, std::int32_t, array_view<float, 1>,
                    std::int32_t) asm("__wrap_" GANTRO_SAXPY_);
using zd = std::complex<double>;
void real_zgemv(char, std::int32_t, std::int32_t, zd, array_view<const zd, 2>, std::int32_t,
                array_view<const zd, 1>, std::int32_t, zd, array_view<zd, 1>, std::int32_t) asm("__real_" GANTRO_ZGEMV_);
void last_off_zgemv(char, std::int32_t, std::int32_t, zd, array_view<const zd, 2>, std::int32_t,
                    array_view<const zd, 1>, std::int32_t, zd, array_view<zd, 1>, std::int32_t) asm("__wrap_" GANTRO_ZGEMV_);

// A result that is not a number.
float nan_sdot(std::int32_t, array_view<const float, 1>, std::int32_t, array_view<const float, 1>, std::int32_t) {
  return std::numeric_limits<float>::quiet_NaN();
}

// The conjugation forgotten: the unconjugated product is right, this one not.
std::complex<float> unconjugated_cdotc(std::int32_t n, array_view<const std::complex<float>, 1> x,
                                       std::int32_t incx, array_view<const std::complex<float>, 1> y,
                                       std::int32_t incy) {
  return dev_cdotu_gpu(n, x, incx, y, incy);
}

// The reverse: the conjugated product where the unconjugated one is asked.
std::complex<double> conjugated_zdotu(std::int32_t n, array_view<const std::complex<double>, 1> x,
                                      std::int32_t incx, array_view<const std::complex<double>, 1> y,
                                      std::int32_t incy) {
  return dev_zdotc_gpu(n, x, incx, y, incy);
}

// The last element of the product off by one part in 10^9.
void last_off_dgemm(char transa, char transb, std::int32_t m, std::int32_t n, std::int32_t k, double alpha,
                    array_view<const double, 2> a, std::int32_t lda, array_view<const double, 2> b,
                    std::int32_t ldb, double beta, array_view<double, 2> c, std::int32_t ldc) {
  real_dgemm(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
  c.base[(c.extent[0] - 1) * c.stride[0] + (c.extent[1] - 1) * c.stride[1]] *= 1.0 + 1.0e-9;
}

// The last element of y off by 1e-5, ten times the bound of the check.
void last_off_saxpy(std::int32_t n, float alpha, array_view<const float, 1> x, std::int32_t incx,
                    array_view<float, 1> y, std::int32_t incy) {
  real_saxpy(n, alpha, x, incx, y, incy);
  y.base[(y.extent[0] - 1) * y.stride[0]] += 1.0e-5f;
}

// The last element of y off by one part in 10^9.
void last_off_zgemv(char trans, std::int32_t m, std::int32_t n, zd alpha, array_view<const zd, 2> a, std::int32_t lda,
                    array_view<const zd, 1> x, std::int32_t incx, zd beta, array_view<zd, 1> y, std::int32_t incy) {
  real_zgemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
  y.base[(y.extent[0] - 1) * y.stride[0]] *= 1.0 + 1.0e-9;
}

}  // namespace gantro
