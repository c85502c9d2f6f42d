/*
 * Computes c = alpha * op(a) * op(b) + beta * c through the host BLAS, for four element types. The
 * typed entry points forward to one template, which sizes each matrix as stored, calls BLAS with
 * the wrapped addresses and copies c back between two syncs.
 */
#include "blas.hpp"
#include "gantro/gantro_linalg.hpp"
#include "linalg_pack.hpp"

namespace gantro {
namespace {

template <class T>
void gemm(char transa, char transb, std::int32_t m, std::int32_t n, std::int32_t k, T alpha,
          array_view<const T, 2> a, std::int32_t lda, array_view<const T, 2> b, std::int32_t ldb, T beta,
          array_view<T, 2> c, std::int32_t ldc) {
  acc_loc_dev_sync();
  {
    // op(a) is m x k and op(b) k x n; a and b are stored transposed when
    // their characters ask for it.
    const bool nta = detail::no_transpose(transa), ntb = detail::no_transpose(transb);
    // With m = 2 and k = 3, a is stored 2 x 3 when not transposed and 3 x 2 otherwise; lda is the
    // column spacing in both cases.
    const detail::blas_arg pa(a, nta ? detail::matrix_span(m, k, lda) : detail::matrix_span(k, m, lda));
    const detail::blas_arg pb(b, ntb ? detail::matrix_span(k, n, ldb) : detail::matrix_span(n, k, ldb));
    // c has no operation character, so its stored shape is m x n whatever transa and transb say.
    const detail::blas_arg pc(c, detail::matrix_span(m, n, ldc));
    blas::gemm(&transa, &transb, &m, &n, &k, &alpha, pa.data(), &lda, pb.data(), &ldb, &beta, pc.data(), &ldc);
    // Must run while pc still exists, hence inside the block; a and b are inputs only.
    pc.copy_back();
  }
  acc_loc_dev_sync();
}

}  // namespace

#define GANTRO_LINALG_GEMM_DEF_(p, T)                                                                        \
  void dev_##p##gemm_gpu(char transa, char transb, std::int32_t m, std::int32_t n, std::int32_t k, T alpha, \
                         array_view<const T, 2> a, std::int32_t lda, array_view<const T, 2> b,               \
                         std::int32_t ldb, T beta, array_view<T, 2> c, std::int32_t ldc) {                   \
    gemm(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);                                      \
  }
// The first argument is the type letter pasted into the routine name, and must match the element
// type beside it.
GANTRO_LINALG_GEMM_DEF_(s, float)
GANTRO_LINALG_GEMM_DEF_(d, double)
GANTRO_LINALG_GEMM_DEF_(c, std::complex<float>)
GANTRO_LINALG_GEMM_DEF_(z, std::complex<double>)

}  // namespace gantro
