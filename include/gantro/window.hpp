// Index windows: per dimension an optional pair of first and last index and
// an optional lower bound of the caller's index space, given in the order
// range1, lbound1, range2, lbound2, ... so that designated initialisers keep
// that order:  gantro_memset_h(a, 4.0, {.range2 = {2, 3}}), or with the pair
// named, {.range2 = range{2, 3}}.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace gantro {

struct range {
  std::int32_t first;
  std::int32_t last;
};

// An optional pair that also takes the pair's two indices, so that a window
// field can be written as a braced pair. std::optional<range> alone cannot:
// none of its constructors takes two values.
struct optional_range : std::optional<range> {
  using std::optional<range>::optional;
  // Not defaulted: g++ 12 then warns, wrongly, that an absent pair may be
  // read uninitialised where one function builds a window and reads it.
  constexpr optional_range() noexcept {}
  constexpr optional_range(std::int32_t first, std::int32_t last) noexcept
      : std::optional<range>(range{first, last}) {}
};

template <int N> struct window;
template <int N> struct map_window;

#define GANTRO_W_(k)                 \
  optional_range range##k{};         \
  std::optional<std::int32_t> lbound##k{};
#define GANTRO_M_(k) optional_range range##k{};

template <> struct window<1> { GANTRO_W_(1) };
template <> struct window<2> { GANTRO_W_(1) GANTRO_W_(2) };
template <> struct window<3> { GANTRO_W_(1) GANTRO_W_(2) GANTRO_W_(3) };
template <> struct window<4> { GANTRO_W_(1) GANTRO_W_(2) GANTRO_W_(3) GANTRO_W_(4) };
template <> struct window<5> { GANTRO_W_(1) GANTRO_W_(2) GANTRO_W_(3) GANTRO_W_(4) GANTRO_W_(5) };
template <> struct window<6> {
  GANTRO_W_(1) GANTRO_W_(2) GANTRO_W_(3) GANTRO_W_(4) GANTRO_W_(5) GANTRO_W_(6)
};

// The mapping family takes pairs only.
template <> struct map_window<1> { GANTRO_M_(1) };
template <> struct map_window<2> { GANTRO_M_(1) GANTRO_M_(2) };
template <> struct map_window<3> { GANTRO_M_(1) GANTRO_M_(2) GANTRO_M_(3) };
template <> struct map_window<4> { GANTRO_M_(1) GANTRO_M_(2) GANTRO_M_(3) GANTRO_M_(4) };
template <> struct map_window<5> { GANTRO_M_(1) GANTRO_M_(2) GANTRO_M_(3) GANTRO_M_(4) GANTRO_M_(5) };
template <> struct map_window<6> {
  GANTRO_M_(1) GANTRO_M_(2) GANTRO_M_(3) GANTRO_M_(4) GANTRO_M_(5) GANTRO_M_(6)
};

#undef GANTRO_W_
#undef GANTRO_M_

// Dimension k (1-based) of a window.
template <int K, int N> constexpr const std::optional<range>& range_of(const window<N>& w) noexcept {
  static_assert(K >= 1 && K <= N);
  if constexpr (K == 1) return w.range1;
  else if constexpr (K == 2) return w.range2;
  else if constexpr (K == 3) return w.range3;
  else if constexpr (K == 4) return w.range4;
  else if constexpr (K == 5) return w.range5;
  else return w.range6;
}
template <int K, int N>
constexpr const std::optional<std::int32_t>& lbound_of(const window<N>& w) noexcept {
  static_assert(K >= 1 && K <= N);
  if constexpr (K == 1) return w.lbound1;
  else if constexpr (K == 2) return w.lbound2;
  else if constexpr (K == 3) return w.lbound3;
  else if constexpr (K == 4) return w.lbound4;
  else if constexpr (K == 5) return w.lbound5;
  else return w.lbound6;
}

}  // namespace gantro
