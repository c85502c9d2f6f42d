// The fill of both fill families.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cache_size.hpp"
#include "gantro/arrays.hpp"
#include "kernel_isa.hpp"
#include "kernel_lanes.hpp"
#include "walk.hpp"

namespace gantro::detail {

// Fills of at least this many bytes in all store with non-temporal stores
// (but see choose_fill_path): they would not stay in the cache anyway, and
// streaming spares reading every line before it is overwritten, which
// otherwise halves the bandwidth. The last-level cache's size, the
// processor's report read once: on the machine this was measured on
// (32 MiB reported), from there on streaming overtakes the plain stores of a
// window's short runs and the block copies of 16-byte elements (below, both
// are up to three times faster than streaming). 8 MiB where the processor
// reports no cache. The tests set it to reach every path with small arrays.
inline std::atomic<std::size_t>& streaming_fill_bytes() noexcept {
  static std::atomic<std::size_t> bytes{[] {
    const std::size_t cache = last_level_cache_bytes();
    return cache > 0 ? cache : std::size_t{8} << 20;
  }()};
  return bytes;
}

// Runs of at least this many bytes store with the processor's string
// instructions (fill_string), which write whole cache lines without reading
// them first, where plain stores read each line before they overwrite it:
// beyond the core's own cache, plain stores ran at three quarters of
// memset's speed. The size of that cache, the level-2 cache of the
// processor's report read once (1 MiB where it reports none): below it the
// lanes are faster (1.1-1.5 of memset at 256 KiB), and so they are for the
// shorter runs of a window, where each string instruction's start costs
// more than the reads. The tests set it to reach the path with short runs.
inline std::atomic<std::size_t>& string_fill_bytes() noexcept {
  static std::atomic<std::size_t> bytes{[] {
    const std::size_t cache = core_cache_bytes();
    return cache > 0 ? cache : std::size_t{1} << 20;
  }()};
  return bytes;
}

// Runs shorter than this never stream: a streaming store of part of a line
// costs more than the read it saves.
inline constexpr std::size_t streaming_fill_run_min = 256;

// How the unit-stride runs of a fill of a value that is not one repeated
// byte, of elements of `size` bytes, are stored: by string instructions when
// the run holds at least string_fill_bytes(), at any size of the whole fill
// for elements of up to 8 bytes (their 8-byte string stores are memset's own
// kind of store, as fast as streaming beyond the last-level cache and faster
// at its size) and below streaming_fill_bytes() for 16-byte elements;
// else streaming when the whole fill holds at least streaming_fill_bytes()
// and the run streaming_fill_run_min; else in plain lanes.
enum class fill_path { lanes, streaming, string };
inline fill_path choose_fill_path(std::size_t run_bytes, std::size_t total_bytes, std::size_t size) noexcept {
  const bool stream = total_bytes >= streaming_fill_bytes().load(std::memory_order_relaxed);
  if (run_bytes >= string_fill_bytes().load(std::memory_order_relaxed) && (size <= 8 || !stream))
    return fill_path::string;
  if (stream && run_bytes >= streaming_fill_run_min) return fill_path::streaming;
  return fill_path::lanes;
}

// The byte pattern of a fill: the value's bytes repeated over 64 bytes (two
// lanes of the widest stores), which every element size divides.
template <class T> struct fill_pattern {
  static_assert(64 % sizeof(T) == 0);
  alignas(64) unsigned char bytes[64];
  explicit fill_pattern(const T& v) noexcept {
    for (std::size_t i = 0; i < sizeof bytes; i += sizeof(T)) std::memcpy(bytes + i, &v, sizeof(T));
  }
};

// One unit-stride run of n bytes, in the lanes of instruction set `isa`;
// when `stream`, its whole lines bypass the cache and the fill ends with
// fill_fence(isa).
inline void fill_bytes(unsigned char* b, std::size_t n, const unsigned char* pattern, bool stream,
                       vector_isa isa) noexcept {
  if (isa == vector_isa::avx2) {
    fill_lanes_avx2(b, n, pattern, stream);
  } else if (stream) {
    fill_lanes<16, true>(b, n, pattern);
  } else {
    fill_lanes<16, false>(b, n, pattern);
  }
}

// Orders the streaming stores of fill_bytes in instruction set `isa` before
// every store that follows, so that a fill hands its memory to another thread
// complete: the fence of the lanes that streamed, compiled with them.
inline void fill_fence(vector_isa isa) noexcept {
  if (isa == vector_isa::avx2) {
    fence_lanes_avx2();
  } else {
    fence_lanes();
  }
}

#if defined(__x86_64__)
// `count` 8-byte words `word` at b (rep stosq; the direction flag is clear
// between functions).
inline void store_words(unsigned char* b, std::uint64_t word, std::size_t count) noexcept {
  asm volatile("rep stosq" : "+D"(b), "+c"(count) : "a"(word) : "memory");
}
// The n bytes at s to d, in ascending order (rep movsb); the two do not
// overlap.
inline void copy_string(unsigned char* d, const unsigned char* s, std::size_t n) noexcept {
  asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}
#else
inline void store_words(unsigned char* b, std::uint64_t word, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) std::memcpy(b + 8 * i, &word, 8);
}
inline void copy_string(unsigned char* d, const unsigned char* s, std::size_t n) noexcept { std::memcpy(d, s, n); }
#endif

// The block that a fill of 16-byte elements by string instructions copies
// over the rest of its run: small enough to stay in the core's first-level
// cache while it is read again for every copy (32 KiB measured best among
// 16 KiB to 1 MiB), large enough that each copy's start costs little.
inline constexpr std::size_t string_fill_block = std::size_t{32} << 10;

// One unit-stride run of n bytes by the processor's string instructions, for
// elements of `size` bytes. No string store writes a pattern of more than 8
// bytes: elements of 4 or 8 bytes take the head up to a 64-byte boundary in
// lanes, then 8-byte words of the pattern from there (the element size
// divides 8, so the pattern 8k bytes further on is the same), then the tail
// in pieces; 16-byte elements take the run's bytes up to its first line
// boundary and one block from there in lanes, and copy that block over the
// rest, block by block. The block starts on a line and holds whole lines, so
// every copy starts on a line too, wherever the run starts (measured no
// slower at any size, and a little faster at 28 MiB, than copies that start
// where the run does), and its distance from the block, a multiple of 64,
// keeps the pattern's phase.
inline void fill_string(unsigned char* b, std::size_t n, const unsigned char* pattern, std::size_t size,
                        vector_isa isa) noexcept {
  if (size <= 8) {
    const std::size_t head = std::min<std::size_t>(-reinterpret_cast<std::uintptr_t>(b) & 63, n);
    fill_bytes(b, head, pattern, false, isa);
    const unsigned char* from = pattern + head % 8;
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    const std::size_t words = (n - head) / 8;
    store_words(b + head, word, words);
    store_pieces<8, false>(b + head + 8 * words, (n - head) % 8, from);
    return;
  }
  static_assert(string_fill_block % 64 == 0);
  const std::size_t head = -reinterpret_cast<std::uintptr_t>(b) & 63;
  const std::size_t filled = std::min(n, head + string_fill_block);
  fill_bytes(b, filled, pattern, false, isa);
  for (std::size_t at = filled; at < n; at += string_fill_block)
    copy_string(b + at, b + head, std::min(string_fill_block, n - at));
}

// Stores n copies of `v` at p, p + s, p + 2s, ... (s other than 1), four a
// step: one store a step leaves the loop's own instructions as the limit.
// `v` is taken by value so that it stays in a register: through a reference
// it would be read again after every store, which might have changed it.
template <class T> inline void fill_strided(T* p, std::int64_t n, std::int64_t s, T v) noexcept {
  std::int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    move_bits(p + i * s, &v);
    move_bits(p + (i + 1) * s, &v);
    move_bits(p + (i + 2) * s, &v);
    move_bits(p + (i + 3) * s, &v);
  }
  for (; i < n; ++i) move_bits(p + i * s, &v);
}

// The byte every byte of `v` holds, or -1 when they differ.
template <class T> inline int uniform_byte(const T& v) noexcept {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  for (std::size_t i = 1; i < sizeof(T); ++i)
    if (b[i] != b[0]) return -1;
  return b[0];
}

// The fill of box `w` of `out` with `val`. Runs with unit stride go as
// blocks: memset when the value is one repeated byte, else the path that
// choose_fill_path() gives, its lanes in the chosen instruction set. Runs of
// any other stride go element by element.
template <class T, int N> void fill(array_view<T, N> out, const T& val, const window<N>& w) noexcept {
  const auto b = window_box(w, out.extent);
  if (!b) return;
  T v;
  move_bits(&v, &val);  // read once, before the first store
  const std::int64_t n1 = b->count[0], s1 = out.stride[0];
  const std::array<std::array<std::int64_t, N>, 1> stride{out.stride};
  const std::array<std::int64_t, 1> start{offset_of<N>(b->first, out.stride)};
  auto each_run = [&](auto run) {
    for_each_run<N, 1>(b->count, stride, start, [&](const std::array<std::int64_t, 1>& off) { run(out.base + off[0]); });
  };
  if (s1 != 1) {
    each_run([&](T* p) { fill_strided(p, n1, s1, v); });
    return;
  }
  const std::size_t run_bytes = static_cast<std::size_t>(n1) * sizeof(T);
  if (const int byte = uniform_byte(v); byte >= 0) {
    each_run([&](T* p) { std::memset(static_cast<void*>(p), byte, run_bytes); });
    return;
  }
  const fill_pattern<T> pattern(v);
  const std::size_t elements = box_size(*b).value_or(SIZE_MAX);
  const fill_path path =
      choose_fill_path(run_bytes, elements > SIZE_MAX / sizeof(T) ? SIZE_MAX : elements * sizeof(T), sizeof(T));
  const vector_isa isa = kernel_isa();
  if (path == fill_path::string) {
    each_run([&](T* p) { fill_string(reinterpret_cast<unsigned char*>(p), run_bytes, pattern.bytes, sizeof(T), isa); });
    return;
  }
  const bool stream = path == fill_path::streaming;
  each_run([&](T* p) { fill_bytes(reinterpret_cast<unsigned char*>(p), run_bytes, pattern.bytes, stream, isa); });
  if (stream) fill_fence(isa);
}

}  // namespace gantro::detail
