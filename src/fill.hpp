// The fill of both fill families.
#pragma once

#include "gantro/arrays.hpp"
#include "walk.hpp"

namespace gantro::detail {

// Stores n copies of `v` at p, p + s, p + 2s, ...
template <class T> inline void fill_run(T* p, std::int64_t n, std::int64_t s, const T& v) noexcept {
  if (s == 1) {
    for (std::int64_t i = 0; i < n; ++i) move_bits(p + i, &v);
  } else {
    for (std::int64_t i = 0; i < n; ++i) move_bits(p + i * s, &v);
  }
}

template <class T, int N> void fill(array_view<T, N> out, const T& val, const window<N>& w) noexcept {
  const auto b = window_box(w, out.extent);
  if (!b) return;
  T v;
  move_bits(&v, &val);  // read once, before the first store
  const std::int64_t n1 = b->count[0], s1 = out.stride[0];
  for_each_run<N, 1>(b->count, {out.stride}, {offset_of<N>(b->first, out.stride)},
                     [&](const std::array<std::int64_t, 1>& off) { fill_run(out.base + off[0], n1, s1, v); });
}

}  // namespace gantro::detail
