// The vector instructions of the kernels' and the fill's unit-stride paths,
// chosen at run time: the library is built for the baseline x86-64 (SSE2),
// and the paths that have a version for AVX2 (built in a file of its own,
// without fused multiply-add) use it where the processor and the system
// support it. Both versions give the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_arith.hpp"

namespace gantro::detail {

enum class vector_isa { baseline, avx2 };

// The instruction set the kernels use now.
vector_isa kernel_isa() noexcept;
// Whether this build and this machine can run `isa`.
bool kernel_isa_available(vector_isa isa) noexcept;
// Makes the kernels use `isa` from now on, if it is available; the tests run
// every path this way.
void set_kernel_isa(vector_isa isa) noexcept;

// The AVX2 versions (kernel_lanes_avx2.cpp). The scaled add's does the first
// elements of a unit-stride run and returns how many; the rest of the run is
// for the element-by-element path. The fill's stores the n bytes at b from a
// fill pattern of 64 bytes (fill_lanes in kernel_lanes.hpp), bypassing the
// cache when `stream`; the caller then ends with fence_lanes_avx2(), which
// orders those stores before every later one. Builds without them never
// choose AVX2.
#if defined(GANTRO_KERNELS_AVX2)
template <class T>
std::int64_t addscal_lanes_avx2(T* __restrict o, const T* __restrict a, std::int64_t n, const value_t<T>& s) noexcept;
void fill_lanes_avx2(unsigned char* b, std::size_t n, const unsigned char* pattern, bool stream) noexcept;
void fence_lanes_avx2() noexcept;
#else
template <class T> std::int64_t addscal_lanes_avx2(T*, const T*, std::int64_t, const value_t<T>&) noexcept { return 0; }
inline void fill_lanes_avx2(unsigned char*, std::size_t, const unsigned char*, bool) noexcept {}
inline void fence_lanes_avx2() noexcept {}
#endif

}  // namespace gantro::detail
