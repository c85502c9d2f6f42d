// Fixtures of the copy tests: strided arrays laid over guarded buffers, the
// walk over a box of positions that the expectations are built with, and the
// copy families reached by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gantro/gantro.hpp"
#include "test_util.hpp"

namespace gantro::testing {

template <int N> using idx = std::array<std::int64_t, N>;

inline constexpr std::int64_t guard = 4;

// Calls f(p) for every position p (1-based) with lo <= p <= hi, dimension 1
// fastest. Nothing when hi < lo in any dimension.
template <int N, class F> void for_positions(const idx<N>& lo, const idx<N>& hi, F&& f) {
  for (int k = 0; k < N; ++k)
    if (hi[k] < lo[k]) return;
  idx<N> p = lo;
  for (;;) {
    f(p);
    int k = 0;
    while (k < N && p[k] == hi[k]) p[k] = lo[k], ++k;
    if (k == N) return;
    ++p[k];
  }
}

// A strided array over a buffer: the elements at positions lo..hi fit in the
// buffer with `guard` spare elements before and after them.
template <class T, int N> struct laid {
  std::vector<T> buf;
  std::int64_t origin = 0;  // buffer index of position (1, ..., 1)
  idx<N> extent{}, stride{};

  std::int64_t at(const idx<N>& p) const {
    std::int64_t i = origin;
    for (int k = 0; k < N; ++k) i += (p[k] - 1) * stride[k];
    return i;
  }
  T* base() { return buf.data() + origin; }
  array_view<T, N> view() { return {base(), extent, stride}; }
  // A pointer array over the same elements with lower bounds `lower`.
  pointer_array<T, N> pointer(const idx<N>& lower) {
    pointer_array<T, N> p{base(), lower, {}, stride};
    for (int k = 0; k < N; ++k) p.ubound[k] = lower[k] + extent[k] - 1;
    return p;
  }
};

template <class T, int N>
laid<T, N> lay(const idx<N>& extent, const idx<N>& stride, const idx<N>& lo, const idx<N>& hi) {
  laid<T, N> a;
  a.extent = extent;
  a.stride = stride;
  bool empty = false;
  std::int64_t min_off = 0, max_off = 0;
  for (int k = 0; k < N; ++k) {
    if (hi[k] < lo[k]) empty = true;
    const std::int64_t x = (lo[k] - 1) * stride[k], y = (hi[k] - 1) * stride[k];
    min_off += std::min(x, y);
    max_off += std::max(x, y);
  }
  if (empty) min_off = max_off = 0;
  a.origin = guard - min_off;
  a.buf.assign(static_cast<std::size_t>(max_off - min_off + 1 + 2 * guard), sentinel<T>());
  return a;
}

// Over all of its extents.
template <class T, int N> laid<T, N> lay_whole(const idx<N>& extent, const idx<N>& stride) {
  idx<N> lo;
  lo.fill(1);
  return lay<T, N>(extent, stride, lo, extent);
}

template <class T> void fill_samples(std::vector<T>& buf, std::int64_t from = 0) {
  for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = sample<T>(from + static_cast<std::int64_t>(i));
}

// Compares two buffers bit for bit; reports the first difference.
template <class T>
::testing::AssertionResult same_buffer(const std::vector<T>& actual, const std::vector<T>& expected) {
  if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (auto r = bits_equal(actual[i], expected[i]); !r) return r << " at buffer index " << i;
  }
  return ::testing::AssertionSuccess();
}

// Two views of one memory at rank 2 (a rank-1 case has extent 1 in dimension
// 2): `size` elements of memory, and the index in it of each view's position
// (1, 1). The staged copies must give the destination the source's values
// from before the call, however the two lie.
struct overlap_case {
  std::string what;
  std::int64_t size;
  idx<2> extent, out_stride, in_stride;
  std::int64_t out_origin, in_origin;
};

// Hand-picked layouts (shifts by one position either way over contiguous
// memory, over strided views of one memory, at rank 2 with columns that
// overlap, a reversed destination exactly over its source, one view as both
// arrays), then every pairing of dimension-1 strides 1, 2 and -1 on the two
// sides, at rank 1 and at rank 2 (columns one after another), with the
// destination's lowest element at the source's lowest, one or two elements
// below or above it, sharing only the source's highest or lowest element, or
// just clear of the source on either side. The memory has `guard` spare
// elements at either end.
inline std::vector<overlap_case> overlap_cases() {
  std::vector<overlap_case> cases = {
      {"rank 1, destination one ahead", 10, {9, 1}, {1, 9}, {1, 9}, 1, 0},
      {"rank 1, destination one behind", 10, {9, 1}, {1, 9}, {1, 9}, 0, 1},
      {"strided views, destination one element ahead", 20, {9, 1}, {2, 18}, {2, 18}, 2, 0},
      {"strided views, destination one element behind", 20, {9, 1}, {2, 18}, {2, 18}, 0, 2},
      {"rank 2 with overlapping columns, ahead", 40, {4, 5}, {1, 6}, {1, 6}, 7, 0},
      {"rank 2 with overlapping columns, behind", 40, {4, 5}, {1, 6}, {1, 6}, 0, 7},
      {"rank 2 contiguous, one ahead", 40, {4, 5}, {1, 4}, {1, 4}, 1, 0},
      {"reversed destination over its source", 10, {10, 1}, {-1, 10}, {1, 10}, 9, 0},
      {"the same view as both arrays", 12, {3, 4}, {1, 3}, {1, 3}, 0, 0},
  };
  for (const idx<2> extent : {idx<2>{7, 1}, idx<2>{4, 3}}) {
    for (const std::int64_t so : {1, 2, -1}) {
      for (const std::int64_t si : {1, 2, -1}) {
        const auto layout = [&](std::int64_t s1, std::int64_t& low, std::int64_t& length) {
          const std::int64_t s2 = extent[0] * (s1 < 0 ? -s1 : s1);
          low = std::min<std::int64_t>(0, (extent[0] - 1) * s1);  // offset of the lowest element from position (1, 1)
          length = (extent[0] - 1) * (s1 < 0 ? -s1 : s1) + (extent[1] - 1) * s2 + 1;
          return idx<2>{s1, s2};
        };
        std::int64_t out_low, out_length, in_low, in_length;
        const idx<2> out_stride = layout(so, out_low, out_length), in_stride = layout(si, in_low, in_length);
        const std::int64_t source = guard + out_length;  // where the source's lowest element lies
        for (const std::int64_t shift : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{2},
                                         std::int64_t{-2}, in_length - 1, 1 - out_length, in_length,
                                         -out_length}) {
          const std::int64_t destination = source + shift;
          cases.push_back({"rank " + std::to_string(extent[1] == 1 ? 1 : 2) + ", dimension-1 strides " +
                               std::to_string(so) + " (destination) and " + std::to_string(si) +
                               " (source), destination's lowest element " + std::to_string(shift) +
                               " from the source's",
                           std::max(destination + out_length, source + in_length) + guard, extent, out_stride,
                           in_stride, destination - out_low, source - in_low});
        }
      }
    }
  }
  return cases;
}

// The memory of case `c` after a staged copy of its source view into its
// destination view, from `before`.
template <class T> std::vector<T> overlap_expected(const overlap_case& c, const std::vector<T>& before) {
  std::vector<T> expected = before;
  for_positions<2>({1, 1}, c.extent, [&](const idx<2>& p) {
    expected[c.out_origin + (p[0] - 1) * c.out_stride[0] + (p[1] - 1) * c.out_stride[1]] =
        before[c.in_origin + (p[0] - 1) * c.in_stride[0] + (p[1] - 1) * c.in_stride[1]];
  });
  return expected;
}

// Gives dimension k of a window its pair and lower bound.
template <int N> void set_dim(window<N>& w, int k, range r, std::int32_t lb) {
  if (k == 1) w.range1 = r, w.lbound1 = lb;
  if constexpr (N >= 2) if (k == 2) w.range2 = r, w.lbound2 = lb;
  if constexpr (N >= 3) if (k == 3) w.range3 = r, w.lbound3 = lb;
  if constexpr (N >= 4) if (k == 4) w.range4 = r, w.lbound4 = lb;
  if constexpr (N >= 5) if (k == 5) w.range5 = r, w.lbound5 = lb;
  if constexpr (N >= 6) if (k == 6) w.range6 = r, w.lbound6 = lb;
}

// The windowed families, plain and asynchronous.
enum class windowed { h2d, d2h, d2d, h2h, h2d_async, d2h_async, d2d_async, h2h_async };
inline constexpr windowed all_windowed[] = {windowed::h2d,       windowed::d2h,       windowed::d2d,
                                            windowed::h2h,       windowed::h2d_async, windowed::d2h_async,
                                            windowed::d2d_async, windowed::h2h_async};
inline constexpr windowed staged_windowed[] = {windowed::h2d_async, windowed::d2h_async};

inline const char* name_of(windowed f) {
  switch (f) {
    case windowed::h2d: return "gantro_memcpy_h2d";
    case windowed::d2h: return "gantro_memcpy_d2h";
    case windowed::d2d: return "gantro_memcpy_d2d";
    case windowed::h2h: return "gantro_memcpy_h2h";
    case windowed::h2d_async: return "gantro_memcpy_h2d_async";
    case windowed::d2h_async: return "gantro_memcpy_d2h_async";
    case windowed::d2d_async: return "gantro_memcpy_d2d_async";
    case windowed::h2h_async: return "gantro_memcpy_h2h_async";
  }
  return "?";
}

// Each asynchronous family gets a different queue identifier, none of them
// from a queue that exists.
template <class T, int N>
void copy_by(windowed f, array_view<T, N> out, array_view<const T, N> in, const window<N>& w = {}) {
  switch (f) {
    case windowed::h2d: gantro_memcpy_h2d(out, in, w); break;
    case windowed::d2h: gantro_memcpy_d2h(out, in, w); break;
    case windowed::d2d: gantro_memcpy_d2d(out, in, w); break;
    case windowed::h2h: gantro_memcpy_h2h(out, in, w); break;
    case windowed::h2d_async: gantro_memcpy_h2d_async(out, in, 0, w); break;
    case windowed::d2h_async: gantro_memcpy_d2h_async(out, in, -1, w); break;
    case windowed::d2d_async: gantro_memcpy_d2d_async(out, in, 12345, w); break;
    case windowed::h2h_async: gantro_memcpy_h2h_async(out, in, std::numeric_limits<std::int32_t>::min(), w); break;
  }
}

}  // namespace gantro::testing
