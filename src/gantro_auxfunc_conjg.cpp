// In-place conjugation: the sign bit of each imaginary part in the window is
// inverted with an exclusive-or on its bits. No floating-point operation is
// done, so signed zeros, infinities and NaNs (signalling ones included)
// change only their sign, and only imaginary halves are ever stored.
#include <array>
#include <complex>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "gantro/gantro_auxfunc.hpp"
#include "kernel_arith.hpp"
#include "walk.hpp"

namespace gantro {
namespace {

template <class R> using bits_t = typename detail::bits_of<R>::type;

// Byte address of the imaginary part of element p.
template <class R> inline unsigned char* imag_of(std::complex<R>* p) noexcept {
  return reinterpret_cast<unsigned char*>(p) + sizeof(R);
}

template <class R> inline void conj_one(std::complex<R>* p) noexcept {
  unsigned char* q = imag_of(p);
  bits_t<R> v;
  std::memcpy(&v, q, sizeof v);
  v ^= detail::bits_of<R>::sign;
  std::memcpy(q, &v, sizeof v);
}

// A unit-stride run, in groups of U elements (8 in single, 4 in double
// precision): the group's imaginary words are all loaded before any is
// stored, which keeps more loads in flight than one read-modify-write per
// element; the store of one word per element is the bound, since the real
// halves may not be stored. Then the rest of the run one by one.
template <class R> void conj_run_unit(std::complex<R>* p, std::int64_t n) noexcept {
  constexpr int U = sizeof(R) == 4 ? 8 : 4;
  std::int64_t i = 0;
  for (; i + U <= n; i += U) {
    bits_t<R> v[U];
    for (int k = 0; k < U; ++k) std::memcpy(&v[k], imag_of(p + i + k), sizeof(R));
    for (int k = 0; k < U; ++k) v[k] ^= detail::bits_of<R>::sign;
    for (int k = 0; k < U; ++k) std::memcpy(imag_of(p + i + k), &v[k], sizeof(R));
  }
  for (; i < n; ++i) conj_one(p + i);
}

template <class R> void conj_run_strided(std::complex<R>* p, std::int64_t n, std::int64_t s) noexcept {
  for (std::int64_t i = 0; i < n; ++i) conj_one(p + i * s);
}

template <class R, int N> void conjg_box(array_view<std::complex<R>, N> a, const detail::box<N>& b) noexcept {
  const std::int64_t n1 = b.count[0], s1 = a.stride[0];
  std::complex<R>* const base = a.base;
  const std::array<std::int64_t, 1> start{detail::offset_of<N>(b.first, a.stride)};
  if (s1 == 1) {
    detail::for_each_run<N, 1>(b.count, {a.stride}, start,
                               [&](const std::array<std::int64_t, 1>& off) { conj_run_unit(base + off[0], n1); });
  } else {
    detail::for_each_run<N, 1>(b.count, {a.stride}, start, [&](const std::array<std::int64_t, 1>& off) {
      conj_run_strided(base + off[0], n1, s1);
    });
  }
}

// Window in positions 1..extent of the view.
template <class R, int N> void conjg_view(array_view<std::complex<R>, N> a, const window<N>& w) noexcept {
  if (const auto b = detail::window_box(w, a.extent)) conjg_box(a, *b);
}

// Window in the pointer array's own indices. A given pair (with its lower
// bound L, 1 when absent) names the indices first - L + 1 .. last - L + 1; a
// dimension without a pair is taken whole, lbound to ubound. Every recorded
// stride is followed, dimension 1 included.
template <class R, int N>
void conjg_pointer(const pointer_array<std::complex<R>, N>& p, const window<N>& w) noexcept {
  const array_view<std::complex<R>, N> a = p;
  auto b = detail::window_box(w, a.extent);
  if (!b) return;
  // window_box counts a given pair from index 1; the pointer's own indices
  // start at its lower bound.
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((range_of<K + 1>(w) ? void(b->first[K] -= p.lbound[K] - 1) : void()), ...);
  }(std::make_index_sequence<N>{});
  conjg_box(a, *b);
}

}  // namespace

#define GANTRO_CONJG_DEF_(tag, kind, T, N)                                                                 \
  void tag##_gantro_conjg_##kind##N##d(array_view<T, N> array_inout, std::optional<std::int32_t>,          \
                                       const window<N>& w) {                                               \
    conjg_view(array_inout, w);                                                                            \
  }                                                                                                        \
  void tag##_gantro_conjg_h_##kind##N##d(array_view<T, N> array_inout, std::optional<std::int32_t>,        \
                                         const window<N>& w) {                                             \
    conjg_view(array_inout, w);                                                                            \
  }                                                                                                        \
  void tag##_gantro_conjg_##kind##N##d_p(const pointer_array<T, N>& ptr_inout, std::optional<std::int32_t>, \
                                         const window<N>& w) {                                             \
    conjg_pointer(ptr_inout, w);                                                                           \
  }
GANTRO_COMPLEX_TYPES_RANKS_1_TO_6(GANTRO_CONJG_DEF_)

}  // namespace gantro
