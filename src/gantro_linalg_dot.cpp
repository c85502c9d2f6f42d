/*
 * Computes dot products of two strided vectors through the host BLAS. The typed entry points pick
 * the plain, unconjugated or conjugated form; each form passes its BLAS routine as a callable to
 * one shared template, which prepares the arguments, makes the call between two syncs and returns
 * the value.
 */
#include "blas.hpp"
#include "gantro/gantro_linalg.hpp"
#include "linalg_pack.hpp"

namespace gantro {
namespace {

// The three dot products differ only in the BLAS routine: routine(...) calls
// it with the addresses BLAS receives.
template <class T, class Routine>
T dot(std::int32_t n, array_view<const T, 1> x, std::int32_t incx, array_view<const T, 1> y, std::int32_t incy,
      Routine routine) {
  acc_loc_dev_sync();
  // Declared outside the block so that the value outlives the two argument wrappers, which are
  // destroyed before the second sync.
  T result;
  {
    const detail::blas_arg px(x, detail::vector_span(n, incx));
    const detail::blas_arg py(y, detail::vector_span(n, incy));
    // Both vectors are only read, so unlike an update of y there is nothing to copy back after the
    // call.
    result = routine(&n, px.data(), &incx, py.data(), &incy);
  }
  acc_loc_dev_sync();
  return result;
}

// Real form. The sixth argument selects the general template above, so this is not a recursion.
// The generic lambda leaves the choice of the blas::dot overload until the pointer types are
// known; a bare overloaded name could not be deduced as Routine.
template <class T> T dot(std::int32_t n, array_view<const T, 1> x, std::int32_t incx, array_view<const T, 1> y,
                         std::int32_t incy) {
  return dot(n, x, incx, y, incy, [](auto... a) { return blas::dot(a...); });
}
// Complex form without conjugation, the sum of x(i) * y(i): for the single elements x = y = i it
// gives -1.
template <class T> T dotu(std::int32_t n, array_view<const T, 1> x, std::int32_t incx, array_view<const T, 1> y,
                          std::int32_t incy) {
  return dot(n, x, incx, y, incy, [](auto... a) { return blas::dotu(a...); });
}
// Complex form that conjugates the first vector, so the order of x and y matters: for x = y = i it
// gives 1, and swapping the vectors conjugates the result.
template <class T> T dotc(std::int32_t n, array_view<const T, 1> x, std::int32_t incx, array_view<const T, 1> y,
                          std::int32_t incy) {
  return dot(n, x, incx, y, incy, [](auto... a) { return blas::dotc(a...); });
}

}  // namespace

float dev_sdot_gpu(std::int32_t n, array_view<const float, 1> x, std::int32_t incx, array_view<const float, 1> y,
                   std::int32_t incy) {
  return dot(n, x, incx, y, incy);
}
double dev_ddot_gpu(std::int32_t n, array_view<const double, 1> x, std::int32_t incx,
                    array_view<const double, 1> y, std::int32_t incy) {
  return dot(n, x, incx, y, incy);
}
std::complex<float> dev_cdotu_gpu(std::int32_t n, array_view<const std::complex<float>, 1> x, std::int32_t incx,
                                  array_view<const std::complex<float>, 1> y, std::int32_t incy) {
  return dotu(n, x, incx, y, incy);
}
std::complex<double> dev_zdotu_gpu(std::int32_t n, array_view<const std::complex<double>, 1> x,
                                   std::int32_t incx, array_view<const std::complex<double>, 1> y,
                                   std::int32_t incy) {
  return dotu(n, x, incx, y, incy);
}
std::complex<float> dev_cdotc_gpu(std::int32_t n, array_view<const std::complex<float>, 1> x, std::int32_t incx,
                                  array_view<const std::complex<float>, 1> y, std::int32_t incy) {
  return dotc(n, x, incx, y, incy);
}
std::complex<double> dev_zdotc_gpu(std::int32_t n, array_view<const std::complex<double>, 1> x,
                                   std::int32_t incx, array_view<const std::complex<double>, 1> y,
                                   std::int32_t incy) {
  return dotc(n, x, incx, y, incy);
}

}  // namespace gantro
