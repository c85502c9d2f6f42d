// The copy engine of every copy family: a box of positions (from an index
// window or from whole extents) moved from one strided array into another,
// either directly in one pass or staged through a buffer of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "gantro/arrays.hpp"
#include "gantro/stop.hpp"
#include "gantro/window.hpp"
#include "walk.hpp"

namespace gantro::detail {

// Copies that move more bytes than a last-level cache can keep
// (stream_threshold or more in all) write their dimension-1 runs, or their
// whole box when it moves as one block, with stores that bypass the cache:
// the destination would not stay cached anyway, and these stores spare reading
// each destination line before it is overwritten, which otherwise costs a
// third of the bandwidth when runs are short. Long runs stream too: memcpy
// bypasses the cache only for a single call above a size derived from the
// cache size the C library reads from the processor (270 MiB on the machine
// this was measured on, whose virtual processor reports the whole host's
// 384 MiB for a core whose cache is 32 MiB), so runs of a MiB and more handed
// to memcpy went through the cache at half the streaming speed. 8 MiB is a
// quarter of that core's cache: a copy holds its source and its destination,
// and at 8 MiB streaming was measured faster than memcpy already.
inline constexpr std::size_t stream_threshold = std::size_t{8} << 20;
inline constexpr std::size_t stream_run_min = 256;

inline bool use_stream(std::size_t total_bytes, std::size_t run_bytes) noexcept {
#if defined(__SSE2__)
  return total_bytes >= stream_threshold && run_bytes >= stream_run_min;
#else
  (void)total_bytes;
  (void)run_bytes;
  return false;
#endif
}

// The same bytes as memcpy(dst, src, n): whole 64-byte destination lines by
// streaming stores, the partial lines at either end by memcpy. Copies that
// use it end with stream_fence().
inline void stream_copy(void* dst, const void* src, std::size_t n) noexcept {
#if defined(__SSE2__)
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  const std::size_t head = (64 - (reinterpret_cast<std::uintptr_t>(d) & 63)) & 63;
  if (head >= n) {
    std::memcpy(d, s, n);
    return;
  }
  std::memcpy(d, s, head);
  d += head;
  s += head;
  n -= head;
  const std::size_t body = n & ~std::size_t{63};
  for (std::size_t i = 0; i < body; i += 64) {
    // A hint only, and the address may lie past the source: formed as an
    // integer so that no pointer leaves its object.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(s + i) + 1024), _MM_HINT_T0);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 32));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 48), e);
  }
  std::memcpy(d + body, s + body, n - body);
#else
  std::memcpy(dst, src, n);
#endif
}

// Orders the streaming stores before anything that follows the copy.
inline void stream_fence() noexcept {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// A box that moves as one block of `bytes`: streamed from stream_threshold
// on, else one memcpy. The two blocks do not meet.
inline void move_block(void* dst, const void* src, std::size_t bytes) noexcept {
  if (bytes >= stream_threshold) {
    stream_copy(dst, src, bytes);
    stream_fence();
  } else {
    std::memcpy(dst, src, bytes);
  }
}

// Moves n elements from src, stepped by ss, to dst, stepped by ds: one block
// copy when both step by one element, else element by element.
template <bool Stream, class T>
inline void move_run(T* dst, std::int64_t ds, const T* src, std::int64_t ss, std::int64_t n) noexcept {
  if (ds == 1 && ss == 1) {
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
    if constexpr (Stream) {
      stream_copy(static_cast<void*>(dst), static_cast<const void*>(src), bytes);
    } else {
      std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), bytes);
    }
  } else {
    // The runs of one copy never share memory (the staged copies stage when
    // they might), so the loops may assume no aliasing. A unit stride on one
    // side, and the common pairing of unit stride with stride 2 (every
    // second element), are spelled out so that they can be moved in vectors.
    T* __restrict d = dst;
    const T* __restrict s = src;
    if (ds == 1 && ss == 2) {
      for (std::int64_t i = 0; i < n; ++i) move_bits(d + i, s + 2 * i);
    } else if (ds == 2 && ss == 1) {
      for (std::int64_t i = 0; i < n; ++i) move_bits(d + 2 * i, s + i);
    } else if (ds == 1) {
      for (std::int64_t i = 0; i < n; ++i) move_bits(d + i, s + i * ss);
    } else if (ss == 1) {
      for (std::int64_t i = 0; i < n; ++i) move_bits(d + i * ds, s + i);
    } else {
      for (std::int64_t i = 0; i < n; ++i) move_bits(d + i * ds, s + i * ss);
    }
  }
}

// Visits the runs of box `b` over the M arrays, telling `run` (as a
// std::bool_constant) whether block copies should stream.
template <class T, int N, std::size_t M, class Run>
inline void for_each_run_of(const box<N>& b, const std::array<std::array<std::int64_t, N>, M>& stride,
                            Run&& run) {
  const auto total = box_size(b);
  const std::size_t run_bytes = static_cast<std::size_t>(b.count[0]) * sizeof(T);
  const std::array<std::int64_t, M> zero{};
  if (use_stream(total ? *total * sizeof(T) : SIZE_MAX, run_bytes)) {
    for_each_run<N, M>(b.count, stride, zero, [&](const std::array<std::int64_t, M>& off) { run(std::true_type{}, off); });
    stream_fence();
  } else {
    for_each_run<N, M>(b.count, stride, zero, [&](const std::array<std::int64_t, M>& off) { run(std::false_type{}, off); });
  }
}

// True when the box's elements lie one after another in column-major order in
// an array of strides `stride` (dimensions of one position take any stride).
template <int N> inline bool dense(const box<N>& b, const dims<N>& stride) noexcept {
  std::int64_t next = 1;
  for (int k = 0; k < N; ++k) {
    if (b.count[k] > 1 && stride[k] != next) return false;
    if (__builtin_mul_overflow(next, b.count[k], &next)) return false;
  }
  return true;
}

// The bytes of box `b` when both arrays hold it densely (the same bytes in
// the same order on either side, so the box can move as one block); nothing
// otherwise, or when the count does not fit in size_t.
template <class T, int N>
inline std::optional<std::size_t> dense_bytes(const box<N>& b, const dims<N>& out_stride,
                                              const dims<N>& in_stride) noexcept {
  const auto total = box_size(b);
  std::size_t bytes;
  if (!total || !dense(b, out_stride) || !dense(b, in_stride) || __builtin_mul_overflow(*total, sizeof(T), &bytes))
    return std::nullopt;
  return bytes;
}

// Bytes from the lowest to one past the highest element of box `b` in an
// array at `base` with strides `stride`; nothing when they do not fit.
struct byte_span {
  std::uintptr_t lo, hi;
};

template <class T, int N>
inline std::optional<byte_span> span_of(const box<N>& b, const T* base, const dims<N>& stride) noexcept {
  std::int64_t lo = 0, hi = 0;
  for (int k = 0; k < N; ++k) {
    std::int64_t reach;
    if (__builtin_mul_overflow(b.count[k] - 1, stride[k], &reach)) return std::nullopt;
    if (__builtin_add_overflow(reach < 0 ? lo : hi, reach, reach < 0 ? &lo : &hi)) return std::nullopt;
  }
  std::int64_t lo_bytes, hi_bytes;
  if (__builtin_mul_overflow(lo, std::int64_t{sizeof(T)}, &lo_bytes) ||
      __builtin_mul_overflow(hi + 1, std::int64_t{sizeof(T)}, &hi_bytes))
    return std::nullopt;
  const auto at = reinterpret_cast<std::uintptr_t>(base);
  return byte_span{at + static_cast<std::uintptr_t>(lo_bytes), at + static_cast<std::uintptr_t>(hi_bytes)};
}

// True when no byte of the one box can be a byte of the other.
template <class T, int N>
inline bool apart(const box<N>& b, const T* out, const dims<N>& out_stride, const T* in,
                  const dims<N>& in_stride) noexcept {
  const auto o = span_of(b, out, out_stride), i = span_of(b, in, in_stride);
  return o && i && (o->hi <= i->lo || i->hi <= o->lo);
}

// Direct copy of box `b`: `out` and `in` point at the box's first element in
// each array. One pass, no temporary. When both arrays hold the box densely
// and the two blocks do not meet, the box moves as one block copy: the same
// bytes as its dimension-1 runs one by one, without a call per run. Otherwise
// a dimension-1 run is one block copy when both arrays have unit stride in
// dimension 1, else element by element. The two boxes must not overlap.
template <class T, int N>
void copy_direct(const box<N>& b, T* out, const dims<N>& out_stride, const T* in,
                 const dims<N>& in_stride) noexcept {
  if (const auto bytes = dense_bytes<T>(b, out_stride, in_stride); bytes && apart(b, out, out_stride, in, in_stride)) {
    move_block(static_cast<void*>(out), static_cast<const void*>(in), *bytes);
    return;
  }
  const std::int64_t n1 = b.count[0], os = out_stride[0], is = in_stride[0];
  for_each_run_of<T, N, 2>(b, {out_stride, in_stride}, [&](auto stream, const std::array<std::int64_t, 2>& off) {
    move_run<decltype(stream)::value>(out + off[0], os, in + off[1], is, n1);
  });
}

struct free_deleter {
  void operator()(void* p) const noexcept { std::free(p); }
};

// A staging buffer of `count` elements. Large ones are offered to the kernel
// for huge pages: a fresh buffer is faulted in page by page on first touch,
// and with small pages that costs more than the copy itself.
template <class T> std::unique_ptr<T, free_deleter> staging_buffer(std::size_t count) {
  std::unique_ptr<T, free_deleter> p(static_cast<T*>(allocate_or_die(count, sizeof(T))));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
  const auto at = reinterpret_cast<std::uintptr_t>(p.get());
  const std::uintptr_t first = (at + huge - 1) & ~(huge - 1), last = (at + count * sizeof(T)) & ~(huge - 1);
  if (last > first && last - first >= 2 * huge)
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  return p;
}

// Staged copy of box `b`: the destination receives the values the source
// held before the call, however the two share memory, as if every element of
// the source box were read before the first element of the destination box
// is written.
//
// Three ways give that result. When the two boxes' memory does not meet, the
// direct copy, since no element is both read and written. When they meet and
// both are dense over the same shape, one memmove. Otherwise the box is gathered
// into a staging buffer (column-major, requested only here, after the
// caller's empty test) and scattered from it; each side moves a dimension-1
// run as one block copy when it has unit stride in dimension 1. A buffer that
// cannot be had ends the program.
template <class T, int N>
void copy_staged(const box<N>& b, T* out, const dims<N>& out_stride, const T* in,
                 const dims<N>& in_stride) {
  if (apart(b, out, out_stride, in, in_stride)) {
    copy_direct(b, out, out_stride, in, in_stride);
    return;
  }
  if (const auto bytes = dense_bytes<T>(b, out_stride, in_stride)) {
    std::memmove(static_cast<void*>(out), static_cast<const void*>(in), *bytes);
    return;
  }

  const auto total = box_size(b);
  const auto stage = staging_buffer<T>(total ? *total : SIZE_MAX);
  const std::int64_t n1 = b.count[0];

  T* next = stage.get();
  for_each_run_of<T, N, 1>(b, {in_stride}, [&](auto stream, const std::array<std::int64_t, 1>& off) {
    move_run<decltype(stream)::value>(next, 1, in + off[0], in_stride[0], n1);
    next += n1;
  });
  const T* from = stage.get();
  for_each_run_of<T, N, 1>(b, {out_stride}, [&](auto stream, const std::array<std::int64_t, 1>& off) {
    move_run<decltype(stream)::value>(out + off[0], out_stride[0], from, 1, n1);
    from += n1;
  });
}

// Where box `b` starts in array `a`.
template <class T, int N> inline T* box_start(const array_view<T, N>& a, const box<N>& b) noexcept {
  return a.base + offset_of<N>(b.first, a.stride);
}

// The plain windowed copy: the window of `w` over out's extents, moved
// directly. An empty window touches nothing, not even the base addresses.
template <class T, int N>
void copy_window(array_view<T, N> out, array_view<const T, N> in, const window<N>& w) noexcept {
  const auto b = window_box(w, out.extent);
  if (!b) return;
  copy_direct(*b, box_start(out, *b), out.stride, box_start(in, *b), in.stride);
}

// The staged windowed copy: the same window, through copy_staged.
template <class T, int N>
void copy_window_staged(array_view<T, N> out, array_view<const T, N> in, const window<N>& w) {
  const auto b = window_box(w, out.extent);
  if (!b) return;
  copy_staged(*b, box_start(out, *b), out.stride, box_start(in, *b), in.stride);
}

// The staged whole-array copy of the pointer forms: positions 1..extent(k) of
// both arrays, from each array's base (a pointer array's base is its element
// at its lower bounds), each stepped by its own strides.
template <class T, int N>
void copy_whole_staged(array_view<T, N> out, array_view<const T, N> in, const dims<N>& extent) {
  const auto b = whole_box<N>(extent);
  if (!b) return;
  copy_staged(*b, out.base, out.stride, in.base, in.stride);
}

}  // namespace gantro::detail
