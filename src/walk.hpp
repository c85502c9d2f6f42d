// The window walk shared by every windowed family: the window box from the
// window arguments, the empty test, and the visit of its dimension-1 runs
// with dimension 1 innermost. Window arithmetic is 64-bit, so extents of 2^31
// or more and extreme pairs cannot overflow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

#include "gantro/window.hpp"

namespace gantro::detail {

// Array of N 64-bit values; never used to deduce N (std::array's size is a
// size_t, the ranks here are int).
template <int N> using dims = std::type_identity_t<std::array<std::int64_t, N>>;

// A non-empty window box: 0-based first position and number of positions per
// dimension, every count at least 1.
template <int N> struct box {
  std::array<std::int64_t, N> first;
  std::array<std::int64_t, N> count;
};

// Window of one dimension. A given pair is read in the index space whose
// lower bound is `lbound` (1 when absent); without a pair the dimension spans
// the whole `extent`, whatever lower bound is given.
inline bool window_dim(const std::optional<range>& pair, const std::optional<std::int32_t>& lbound,
                       std::int64_t extent, std::int64_t& first, std::int64_t& count) noexcept {
  if (!pair) {
    first = 0;
    count = extent;
    return extent > 0;
  }
  const std::int64_t l = lbound.value_or(1);
  first = std::int64_t{pair->first} - l;
  count = std::int64_t{pair->last} - pair->first + 1;
  return count > 0;
}

// The box of window `w` over an array of extents `extent` (the family's
// default array), or nothing when the window is empty in any dimension.
template <int N>
std::optional<box<N>> window_box(const window<N>& w, const dims<N>& extent) noexcept {
  box<N> b;
  bool nonempty = true;
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((nonempty &= window_dim(range_of<K + 1>(w), lbound_of<K + 1>(w), extent[K], b.first[K], b.count[K])),
     ...);
  }(std::make_index_sequence<N>{});
  if (!nonempty) return std::nullopt;
  return b;
}

// The whole extent of an array as a box, or nothing when it has no elements.
template <int N> std::optional<box<N>> whole_box(const dims<N>& extent) noexcept {
  return window_box(window<N>{}, extent);
}

// Number of elements in box `b`, or nothing when it does not fit in size_t.
template <int N> inline std::optional<std::size_t> box_size(const box<N>& b) noexcept {
  std::size_t total = 1;
  for (int k = 0; k < N; ++k)
    if (__builtin_mul_overflow(total, static_cast<std::size_t>(b.count[k]), &total)) return std::nullopt;
  return total;
}

// Element offset of 0-based position `pos` in an array of strides `stride`.
template <int N>
constexpr std::int64_t offset_of(const dims<N>& pos, const dims<N>& stride) noexcept {
  std::int64_t off = 0;
  for (int k = 0; k < N; ++k) off += pos[k] * stride[k];
  return off;
}

template <int K, int N, std::size_t M, class Run>
inline void runs_below(const dims<N>& count,
                       const std::array<std::array<std::int64_t, N>, M>& stride,
                       std::array<std::int64_t, M> off, Run& run) {
  if constexpr (K == 0) {
    run(off);
  } else {
    for (std::int64_t j = 0; j < count[K]; ++j) {
      runs_below<K - 1, N, M>(count, stride, off, run);
      for (std::size_t m = 0; m < M; ++m) off[m] += stride[m][K];
    }
  }
}

// Visits the dimension-1 runs of a box of `count` positions over M arrays,
// dimension 2 fastest and dimension N slowest, each ascending. `off` holds
// each array's element offset of the box's first element; run(off) receives
// each array's element offset of the run's first element.
template <int N, std::size_t M, class Run>
inline void for_each_run(const dims<N>& count,
                         const std::array<std::array<std::int64_t, N>, M>& stride,
                         const std::array<std::int64_t, M>& off, Run&& run) {
  runs_below<N - 1, N, M>(count, stride, off, run);
}

// Copies one element's bytes; never passes a value through a floating-point
// register, so NaN payloads, signed zeros and logicals keep every bit.
template <class T> inline void move_bits(T* dst, const T* src) noexcept {
  std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T));
}

}  // namespace gantro::detail
