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

// Fills of more bytes than this in all store with non-temporal stores: they
// would not stay in the cache anyway, and streaming spares reading every line
// before it is overwritten, which otherwise halves the bandwidth. Half the
// last-level cache, the system's report read once: on the machine this was
// measured on (32 MiB reported), plain stores keep memset's speed up to about
// 12 MiB and fall below the streaming stores at about 16 MiB. 8 MiB where the
// system reports no cache. The tests set it to reach both paths with small
// arrays.
inline std::atomic<std::size_t>& streaming_fill_bytes() noexcept {
  static std::atomic<std::size_t> bytes{[] {
    const std::size_t cache = last_level_cache_bytes();
    return cache > 0 ? cache / 2 : std::size_t{8} << 20;
  }()};
  return bytes;
}

// Runs shorter than this never stream: a streaming store of part of a line
// costs more than the read it saves.
inline constexpr std::size_t streaming_fill_run_min = 256;

// The byte pattern of a fill: the value's bytes repeated over 64 bytes (two
// lanes of the widest stores), which every element size divides.
template <class T> struct fill_pattern {
  static_assert(64 % sizeof(T) == 0);
  alignas(64) unsigned char bytes[64];
  explicit fill_pattern(const T& v) noexcept {
    for (std::size_t i = 0; i < sizeof bytes; i += sizeof(T)) std::memcpy(bytes + i, &v, sizeof(T));
  }
};

// One unit-stride run of n bytes, in the lanes of instruction set `isa`.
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
// blocks: memset when the value is one repeated byte, else the lane loop of
// the chosen instruction set, streaming when the whole fill is larger than
// streaming_fill_bytes(); runs of any other stride element by element.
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
  const bool stream = run_bytes >= streaming_fill_run_min &&
                      box_size(*b).value_or(SIZE_MAX) >= streaming_fill_bytes().load(std::memory_order_relaxed) / sizeof(T);
  const vector_isa isa = kernel_isa();
  each_run([&](T* p) { fill_bytes(reinterpret_cast<unsigned char*>(p), run_bytes, pattern.bytes, stream, isa); });
#if defined(__SSE2__)
  if (stream) _mm_sfence();
#endif
}

}  // namespace gantro::detail
