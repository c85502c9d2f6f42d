// The AVX2 versions of the kernels' and the fill's lane loops. This file
// alone is built with AVX2 (and without fused multiply-add); its code runs
// only where the processor has AVX2 (kernel_isa.cpp). It defines only names
// of its own (see kernel_lanes.hpp).
#include "kernel_isa.hpp"
#include "kernel_lanes.hpp"

#include <complex>

namespace gantro::detail {

// 32-byte groups, then one step of 16-byte groups.
template <class T>
std::int64_t addscal_lanes_avx2(T* __restrict o, const T* __restrict a, std::int64_t n, const value_t<T>& s) noexcept {
  const std::int64_t i = addscal_groups<32>(o, a, n, s);
  return i + addscal_groups<16>(o + i, a + i, n - i, s);
}

template std::int64_t addscal_lanes_avx2(float*, const float*, std::int64_t, const float&) noexcept;
template std::int64_t addscal_lanes_avx2(double*, const double*, std::int64_t, const double&) noexcept;
template std::int64_t addscal_lanes_avx2(std::complex<float>*, const std::complex<float>*, std::int64_t,
                                         const cplx<float>&) noexcept;
template std::int64_t addscal_lanes_avx2(std::complex<double>*, const std::complex<double>*, std::int64_t,
                                         const cplx<double>&) noexcept;

// 32-byte lanes; the pattern holds 64 bytes.
void fill_lanes_avx2(unsigned char* b, std::size_t n, const unsigned char* pattern, bool stream) noexcept {
  if (stream) {
    fill_lanes<32, true>(b, n, pattern);
  } else {
    fill_lanes<32, false>(b, n, pattern);
  }
}

// Built here, with the streaming stores it orders: this file has SSE2 even in
// a build whose baseline lacks it (a 32-bit one).
void fence_lanes_avx2() noexcept { fence_lanes(); }

}  // namespace gantro::detail
