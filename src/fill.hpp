// The fill of both fill families.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gantro/arrays.hpp"
#include "walk.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gantro::detail {

// Windows at least this large are filled with non-temporal stores: they do not
// fit in cache anyway, and streaming saves reading every line before writing
// it, which halves the memory traffic.
inline constexpr std::size_t streaming_fill_bytes = std::size_t{8} << 20;

// Stores n copies of `v` at p, p + s, p + 2s, ...
template <class T> inline void fill_run(T* p, std::int64_t n, std::int64_t s, const T& v) noexcept {
  if (s == 1) {
    for (std::int64_t i = 0; i < n; ++i) move_bits(p + i, &v);
  } else {
    for (std::int64_t i = 0; i < n; ++i) move_bits(p + i * s, &v);
  }
}

#if defined(__SSE2__)
// Stores n contiguous copies of `v` at p with non-temporal 16-byte stores.
// The element size divides 16, so the byte pattern repeats every 16 bytes
// from any element boundary; the unaligned head and the tail are written as
// plain bytes of the same pattern. The caller issues the fence.
template <class T> inline void stream_run(T* p, std::int64_t n, const T& v) noexcept {
  static_assert(16 % sizeof(T) == 0);
  unsigned char pattern[32];
  for (std::size_t i = 0; i < sizeof pattern; i += sizeof(T)) std::memcpy(pattern + i, &v, sizeof(T));
  auto* b = reinterpret_cast<unsigned char*>(p);
  std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
  const std::size_t head = std::min<std::size_t>(-reinterpret_cast<std::uintptr_t>(b) & 15u, bytes);
  std::memcpy(b, pattern, head);
  b += head;
  bytes -= head;
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + head));
  for (; bytes >= 16; bytes -= 16, b += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(b), x);
  std::memcpy(b, pattern + head, bytes);
}
#endif

// The byte every byte of `v` holds, or -1 when they differ.
template <class T> inline int uniform_byte(const T& v) noexcept {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  for (std::size_t i = 1; i < sizeof(T); ++i)
    if (b[i] != b[0]) return -1;
  return b[0];
}

template <class T, int N> void fill(array_view<T, N> out, const T& val, const window<N>& w) noexcept {
  const auto b = window_box(w, out.extent);
  if (!b) return;
  T v;
  move_bits(&v, &val);  // read once, before the first store
  const std::int64_t n1 = b->count[0], s1 = out.stride[0];
  const std::array<std::array<std::int64_t, N>, 1> stride{out.stride};
  const std::array<std::int64_t, 1> start{offset_of<N>(b->first, out.stride)};
  // A value of one repeated byte (zero, typically) is what memset stores.
  if (const int byte = uniform_byte(v); s1 == 1 && byte >= 0) {
    const std::size_t run_bytes = static_cast<std::size_t>(n1) * sizeof(T);
    for_each_run<N, 1>(b->count, stride, start, [&](const std::array<std::int64_t, 1>& off) {
      std::memset(static_cast<void*>(out.base + off[0]), byte, run_bytes);
    });
    return;
  }
#if defined(__SSE2__)
  if (s1 == 1 && box_size(*b).value_or(SIZE_MAX) >= streaming_fill_bytes / sizeof(T)) {
    for_each_run<N, 1>(b->count, stride, start,
                       [&](const std::array<std::int64_t, 1>& off) { stream_run(out.base + off[0], n1, v); });
    _mm_sfence();
    return;
  }
#endif
  for_each_run<N, 1>(b->count, stride, start,
                     [&](const std::array<std::int64_t, 1>& off) { fill_run(out.base + off[0], n1, s1, v); });
}

}  // namespace gantro::detail
