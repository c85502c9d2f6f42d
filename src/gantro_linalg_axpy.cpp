/*
 * Adds a scalar multiple of x to y through the host BLAS, with one template behind the four typed
 * entry points. Each vector is wrapped in a blas_arg that supplies the address BLAS receives, and
 * the result goes back to y before the closing sync.
 */
#include "blas.hpp"
#include "gantro/gantro_linalg.hpp"
#include "linalg_pack.hpp"

namespace gantro {
namespace {

template <class T>
void axpy(std::int32_t n, T a, array_view<const T, 1> x, std::int32_t incx, array_view<T, 1> y,
          std::int32_t incy) {
  acc_loc_dev_sync();
  {
    // The span is computed from the count and the increment, since BLAS touches n elements that
    // lie incx apart.
    const detail::blas_arg px(x, detail::vector_span(n, incx));
    const detail::blas_arg py(y, detail::vector_span(n, incy));
    blas::axpy(&n, &a, px.data(), &incx, py.data(), &incy);
    // Has to follow the BLAS call and precede the end of the block, where py is destroyed. x is
    // only read and needs no such step.
    py.copy_back();
  }
  acc_loc_dev_sync();
}

}  // namespace

void dev_saxpy_gpu(std::int32_t n, float sa, array_view<const float, 1> sx, std::int32_t incx,
                   array_view<float, 1> sy, std::int32_t incy) {
  axpy(n, sa, sx, incx, sy, incy);
}
void dev_daxpy_gpu(std::int32_t n, double da, array_view<const double, 1> dx, std::int32_t incx,
                   array_view<double, 1> dy, std::int32_t incy) {
  axpy(n, da, dx, incx, dy, incy);
}
void dev_caxpy_gpu(std::int32_t n, std::complex<float> ca, array_view<const std::complex<float>, 1> cx,
                   std::int32_t incx, array_view<std::complex<float>, 1> cy, std::int32_t incy) {
  axpy(n, ca, cx, incx, cy, incy);
}
void dev_zaxpy_gpu(std::int32_t n, std::complex<double> ca, array_view<const std::complex<double>, 1> cx,
                   std::int32_t incx, array_view<std::complex<double>, 1> cy, std::int32_t incy) {
  axpy(n, ca, cx, incx, cy, incy);
}

}  // namespace gantro
