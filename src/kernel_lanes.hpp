// The unit-stride lane loops that are built both for the baseline and for
// AVX2 (kernel_lanes_avx2.cpp), from the same source: the scaled add's and
// the fill's.
//
// Everything here lies in the instruction set's own namespace and calls no
// inline function from outside it (no std::min, say): an unoptimised build
// emits such a function once in every object that calls it, the linker keeps
// one of the copies for all of them, and if it kept the AVX2 object's, AVX2
// code would run on processors without AVX2. The test avx2_object_own_names
// checks the AVX2 object's symbols.
#pragma once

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
  [&]<std::size_t... K>(std::index_sequence<K...>) noexcept {
    if constexpr (Up) {
      (store_piece<std::size_t{1} << K>(b, count, pattern, at), ...);
    } else {
      (store_piece<((std::size_t{Bytes} / 2) >> K)>(b, count, pattern, at), ...);
    }
  }(std::make_index_sequence<std::countr_zero(unsigned{Bytes})>{});
}

// One lane stored at an address aligned to Bytes, bypassing the cache when
// Stream (the caller ends with fence_lanes()).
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

// Orders the streaming stores of store_lane before every store that follows.
// Compiled wherever store_lane streams: the baseline with SSE2, and every
// file built for AVX2, whatever the baseline of its build.
inline void fence_lanes() noexcept {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Fills the n bytes at b with the byte pattern of a fill, in lanes of Bytes
// bytes. `pattern` holds 2 * Bytes bytes: the value's bytes repeated from
// the start of the run, whose element size divides Bytes, so any Bytes of it
// from offset k are the bytes that belong k bytes into the run. The head up
// to the first address aligned to Bytes goes in ascending pieces, then whole
// aligned lanes, four a step, then the tail in descending pieces; each byte
// is stored once.
//
// When Stream, only whole 64-byte lines take the streaming stores: the
// partial lines at either end of the run (the head up to the first line
// boundary and the tail after the last one) take plain stores. A line that
// gets part streaming and part plain stores is the costliest thing a
// streaming store can meet: the plain stores bring the line into the cache,
// the streaming ones then write it back in pieces.
template <int Bytes, bool Stream>
inline void fill_lanes(unsigned char* b, std::size_t n, const unsigned char* pattern) noexcept {
  if constexpr (Stream) {
    std::size_t head = -reinterpret_cast<std::uintptr_t>(b) & 63;
    if (head > n) head = n;
    fill_lanes<Bytes, false>(b, head, pattern);
    b += head;
    n -= head;
    // The element size divides Bytes, and so does 64: the pattern from
    // head % Bytes is the pattern of the rest of the run.
    pattern += head % Bytes;
    byte_lanes<Bytes> x;
    std::memcpy(&x, pattern, Bytes);
    const std::size_t body = n & ~std::size_t{63};
    for (std::size_t i = 0; i < body; i += 64)
      for (int k = 0; k < 64; k += Bytes) store_lane<Bytes, true>(b + i + k, x);
    fill_lanes<Bytes, false>(b + body, n - body, pattern);
  } else {
    std::size_t head = -reinterpret_cast<std::uintptr_t>(b) & (Bytes - 1);
    if (head > n) head = n;
    store_pieces<Bytes, true>(b, head, pattern);
    b += head;
    n -= head;
    byte_lanes<Bytes> x;
    std::memcpy(&x, pattern + head, Bytes);
    for (; n >= 4 * Bytes; n -= 4 * Bytes, b += 4 * Bytes) {
      store_lane<Bytes, false>(b, x);
      store_lane<Bytes, false>(b + Bytes, x);
      store_lane<Bytes, false>(b + 2 * Bytes, x);
      store_lane<Bytes, false>(b + 3 * Bytes, x);
    }
    for (; n >= Bytes; n -= Bytes, b += Bytes) store_lane<Bytes, false>(b, x);
    store_pieces<Bytes, false>(b, n, pattern + head);
  }
}

}  // inline namespace
}  // namespace gantro::detail
