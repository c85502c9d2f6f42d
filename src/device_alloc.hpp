// The allocation of a device pointer array, shared by every member.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "gantro/gantro_malloc.hpp"

namespace gantro::detail {

// Byte count of an array of extents e[0..n) (negative extents count as 0)
// and element size `elem`, or nothing when it fails the size test: a partial
// product e1*...*ek (k >= 2) above 2^63 - 1, or a byte count above 2^64 - 1.
// Products are exact, so a later zero does not rescue an earlier product
// that is too large.
inline std::optional<std::size_t> device_bytes(const std::int64_t* e, int n, std::size_t elem) noexcept {
  constexpr unsigned __int128 max_count = static_cast<unsigned __int128>(INT64_MAX);
  unsigned __int128 count = 1;
  for (int k = 0; k < n; ++k) {
    count *= static_cast<std::uint64_t>(e[k] > 0 ? e[k] : 0);
    if (count > max_count) return std::nullopt;
  }
  const unsigned __int128 bytes = count * elem;
  if (bytes > static_cast<unsigned __int128>(UINT64_MAX)) return std::nullopt;
  return static_cast<std::size_t>(bytes);
}

template <int N> inline std::array<std::int64_t, N> as_array(const extents_arg<N>& v) noexcept {
  if constexpr (N == 1) return {v};
  else return v;
}

template <class T, int N>
void device_alloc(pointer_array<T, N>& dev_ptr, const extents_arg<N>& dimensions, std::int32_t& ierr,
                  const std::optional<extents_arg<N>>& lbounds) noexcept {
  if (dev_ptr.associated()) return;
  const std::array<std::int64_t, N> n = as_array<N>(dimensions);
  const auto bytes = device_bytes(n.data(), N, sizeof(T));
  if (!bytes) {
    ierr = gantro_alloc_failed;
    return;
  }
  void* block = std::malloc(*bytes > 0 ? *bytes : 1);
  if (block == nullptr) {
    ierr = gantro_alloc_failed;
    return;
  }
  std::array<std::int64_t, N> lower;
  if (lbounds) lower = as_array<N>(*lbounds);
  else lower.fill(1);
  std::int64_t stride = 1;
  for (int k = 0; k < N; ++k) {
    const std::int64_t e = n[k] > 0 ? n[k] : 0;
    dev_ptr.lbound[k] = lower[k];
    // Bounds outside the 64-bit range wrap rather than overflow.
    dev_ptr.ubound[k] = static_cast<std::int64_t>(static_cast<std::uint64_t>(lower[k]) +
                                                  static_cast<std::uint64_t>(n[k]) - 1u);
    dev_ptr.stride[k] = stride;
    stride *= e;
  }
  dev_ptr.base = static_cast<T*>(block);
  ierr = 0;
}

}  // namespace gantro::detail
