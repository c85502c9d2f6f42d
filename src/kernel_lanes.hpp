// The unit-stride lane loops that are built both for the baseline and for
// AVX2 (kernel_lanes_avx2.cpp), from the same source.
#pragma once

#include <cstdint>

#include "kernel_arith.hpp"

namespace gantro::detail {
inline namespace GANTRO_KERNEL_ISA_NAMESPACE {

// The element rule of scaled add: o + a * s, the product rounded before the
// sum.
template <class V> inline V addscal_rule(V o, V a, V s) noexcept { return add(o, mul(a, s)); }

// Scaled add over the first elements of a unit-stride run, two groups of
// Bytes-byte lanes per step; returns the number of elements done. Each lane
// takes the same two operations as a single element would.
template <int Bytes, class T>
inline std::int64_t addscal_groups(T* __restrict o, const T* __restrict a, std::int64_t n,
                                   const value_t<T>& s) noexcept {
  constexpr int W = group_width<T, Bytes>;
  const auto sv = splat<Bytes>(s);
  std::int64_t i = 0;
  for (; i + 2 * W <= n; i += 2 * W) {
    const auto r0 = addscal_rule(load_group<T, Bytes>(o + i), load_group<T, Bytes>(a + i), sv);
    const auto r1 = addscal_rule(load_group<T, Bytes>(o + i + W), load_group<T, Bytes>(a + i + W), sv);
    store_group<T, Bytes>(o + i, r0);
    store_group<T, Bytes>(o + i + W, r1);
  }
  return i;
}

}  // inline namespace
}  // namespace gantro::detail
