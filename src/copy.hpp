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

#include "gantro/arrays.hpp"
#include "gantro/stop.hpp"
#include "gantro/window.hpp"
#include "walk.hpp"

namespace gantro::detail {

// Moves n elements from src, stepped by ss, to dst, stepped by ds: one block
// copy when both step by one element, else element by element.
template <class T>
inline void move_run(T* dst, std::int64_t ds, const T* src, std::int64_t ss, std::int64_t n) noexcept {
  if (ds == 1 && ss == 1) {
    std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src),
                static_cast<std::size_t>(n) * sizeof(T));
  } else {
    for (std::int64_t i = 0; i < n; ++i) move_bits(dst + i * ds, src + i * ss);
  }
}

// Direct copy of box `b`: `out` and `in` point at the box's first element in
// each array. One pass, no temporary; a dimension-1 run is one block copy
// when both arrays have unit stride in dimension 1, else element by element;
// runs are never merged. The two boxes must not overlap.
template <class T, int N>
void copy_direct(const box<N>& b, T* out, const dims<N>& out_stride, const T* in,
                 const dims<N>& in_stride) noexcept {
  const std::int64_t n1 = b.count[0], os = out_stride[0], is = in_stride[0];
  for_each_run<N, 2>(b.count, {out_stride, in_stride}, {0, 0}, [&](const std::array<std::int64_t, 2>& off) {
    move_run(out + off[0], os, in + off[1], is, n1);
  });
}

// True when the box's elements lie one after another in column-major order in
// an array of strides `stride` (dimensions of one position take any stride).
template <int N> inline bool dense(const box<N>& b, const dims<N>& stride) noexcept {
  std::int64_t next = 1;
  for (int k = 0; k < N; ++k) {
    if (b.count[k] > 1 && stride[k] != next) return false;
    next *= b.count[k];
  }
  return true;
}

struct free_deleter {
  void operator()(void* p) const noexcept { std::free(p); }
};

// Staged copy of box `b`: every element of the source box is read before the
// first element of the destination box is written, so the destination gets
// the source's values from before the call however the two share memory.
//
// When both boxes are dense over the same shape, one memmove does exactly
// that. Otherwise the box is gathered into a staging buffer (column-major,
// requested only here, after the caller's empty test) and scattered from it;
// each side moves a dimension-1 run as one block copy when it has unit stride
// in dimension 1. A buffer that cannot be had ends the program.
template <class T, int N>
void copy_staged(const box<N>& b, T* out, const dims<N>& out_stride, const T* in,
                 const dims<N>& in_stride) {
  std::size_t total = 1;
  bool overflow = false;
  for (int k = 0; k < N; ++k) overflow |= __builtin_mul_overflow(total, static_cast<std::size_t>(b.count[k]), &total);

  if (!overflow && dense(b, out_stride) && dense(b, in_stride)) {
    std::memmove(static_cast<void*>(out), static_cast<const void*>(in), total * sizeof(T));
    return;
  }

  const std::unique_ptr<T, free_deleter> stage(
      static_cast<T*>(allocate_or_die(overflow ? SIZE_MAX : total, sizeof(T))));
  const std::int64_t n1 = b.count[0];

  T* next = stage.get();
  for_each_run<N, 1>(b.count, {in_stride}, {0}, [&](const std::array<std::int64_t, 1>& off) {
    move_run(next, 1, in + off[0], in_stride[0], n1);
    next += n1;
  });
  const T* from = stage.get();
  for_each_run<N, 1>(b.count, {out_stride}, {0}, [&](const std::array<std::int64_t, 1>& off) {
    move_run(out + off[0], out_stride[0], from, 1, n1);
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
