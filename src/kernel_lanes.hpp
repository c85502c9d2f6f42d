// The unit-stride lane loops that are built both for the baseline and for
// AVX2 (kernel_lanes_avx2.cpp), from the same source: the scaled add's and
// the fill's.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__AVX__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Byte lanes of Bytes bytes, the unit of the fill's stores.
using u8x16 = unsigned char __attribute__((vector_size(16)));
using u8x32 = unsigned char __attribute__((vector_size(32)));
template <int Bytes> using byte_lanes = std::conditional_t<Bytes == 32, u8x32, u8x16>;

// Stores bytes [at, at + count) of `pattern` at b + at for the pieces of
// 1, 2, 4, ... bytes that make up count (count < 2 * Piece), the smallest
// piece first when Up, the largest first otherwise; `at` moves past them. A
// piece that starts aligned to its own size leaves the next one aligned to
// its size too, so the head of a run reaches lane alignment in aligned steps.
template <std::size_t Piece>
inline void store_piece(unsigned char* b, std::size_t count, const unsigned char* pattern, std::size_t& at) noexcept {
  if (count & Piece) {
    std::memcpy(b + at, pattern + at, Piece);
    at += Piece;
  }
}
template <int Bytes, bool Up>
inline void store_pieces(unsigned char* b, std::size_t count, const unsigned char* pattern) noexcept {
  std::size_t at = 0;
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    if constexpr (Up) {
      (store_piece<std::size_t{1} << K>(b, count, pattern, at), ...);
    } else {
      (store_piece<((std::size_t{Bytes} / 2) >> K)>(b, count, pattern, at), ...);
    }
  }(std::make_index_sequence<std::countr_zero(unsigned{Bytes})>{});
}

// One lane stored at an address aligned to Bytes, bypassing the cache when
// Stream (the caller fences).
template <int Bytes, bool Stream> inline void store_lane(unsigned char* b, const byte_lanes<Bytes>& x) noexcept {
#if defined(__SSE2__)
  if constexpr (Stream && Bytes == 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(b), reinterpret_cast<const __m128i&>(x));
    return;
  }
#endif
#if defined(__AVX__)
  if constexpr (Stream && Bytes == 32) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(b), reinterpret_cast<const __m256i&>(x));
    return;
  }
#endif
  std::memcpy(__builtin_assume_aligned(b, Bytes), &x, Bytes);
}

// Fills the n bytes at b with the byte pattern of a fill, in lanes of Bytes
// bytes. `pattern` holds 2 * Bytes bytes: the value's bytes repeated from
// the start of the run, whose element size divides Bytes, so any Bytes of it
// from offset k are the bytes that belong k bytes into the run. The head up
// to the first address aligned to Bytes goes in ascending pieces, then whole
// aligned lanes, four a step, then the tail in descending pieces; each byte
// is stored once.
template <int Bytes, bool Stream>
inline void fill_lanes(unsigned char* b, std::size_t n, const unsigned char* pattern) noexcept {
  const std::size_t head = std::min<std::size_t>(-reinterpret_cast<std::uintptr_t>(b) & (Bytes - 1), n);
  store_pieces<Bytes, true>(b, head, pattern);
  b += head;
  n -= head;
  byte_lanes<Bytes> x;
  std::memcpy(&x, pattern + head, Bytes);
  for (; n >= 4 * Bytes; n -= 4 * Bytes, b += 4 * Bytes) {
    store_lane<Bytes, Stream>(b, x);
    store_lane<Bytes, Stream>(b + Bytes, x);
    store_lane<Bytes, Stream>(b + 2 * Bytes, x);
    store_lane<Bytes, Stream>(b + 3 * Bytes, x);
  }
  for (; n >= Bytes; n -= Bytes, b += Bytes) store_lane<Bytes, Stream>(b, x);
  store_pieces<Bytes, false>(b, n, pattern + head);
}

}  // inline namespace
}  // namespace gantro::detail
