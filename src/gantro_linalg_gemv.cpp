/*
 * Computes a matrix-vector product through the BLAS gemv routine for real and complex elements in
 * single and double precision. The public entries forward to one template, which wraps the three
 * arrays so that BLAS can address them, makes the call and returns the result to y.
 */
#include "blas.hpp"
#include "gantro/gantro_linalg.hpp"
#include "linalg_pack.hpp"

namespace gantro {
namespace {

template <class T>
void gemv(char trans, std::int32_t m, std::int32_t n, T alpha, array_view<const T, 2> a, std::int32_t lda,
          array_view<const T, 1> x, std::int32_t incx, T beta, array_view<T, 1> y, std::int32_t incy) {
  acc_loc_dev_sync();
  {
    // a is m x n whatever trans says; x and y swap lengths under transposition.
    const bool nt = detail::no_transpose(trans);
    const detail::blas_arg pa(a, detail::matrix_span(m, n, lda));
    // With trans 'N', n = 2 and incx = 2, x spans 1 + (2 - 1) * 2 = 3 elements.
    const detail::blas_arg px(x, detail::vector_span(nt ? n : m, incx));
    const detail::blas_arg py(y, detail::vector_span(nt ? m : n, incy));
    blas::gemv(&trans, &m, &n, &alpha, pa.data(), &lda, px.data(), &incx, &beta, py.data(), &incy);
    // If y was packed, BLAS wrote only to the temporary, so this must run before py is destroyed.
    py.copy_back();
  }
  acc_loc_dev_sync();
}

}  // namespace

#define GANTRO_LINALG_GEMV_DEF_(p, T)                                                                    \
  void dev_##p##gemv_gpu(char trans, std::int32_t m, std::int32_t n, T alpha, array_view<const T, 2> a, \
                         std::int32_t lda, array_view<const T, 1> x, std::int32_t incx, T beta,          \
                         array_view<T, 1> y, std::int32_t incy) {                                        \
    gemv(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);                                            \
  }
GANTRO_LINALG_GEMV_DEF_(s, float)
GANTRO_LINALG_GEMV_DEF_(d, double)
GANTRO_LINALG_GEMV_DEF_(c, std::complex<float>)
GANTRO_LINALG_GEMV_DEF_(z, std::complex<double>)

}  // namespace gantro
