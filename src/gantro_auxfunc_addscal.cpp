// Scaled add: array_out <- array_out + array_in * scal over an index window.
#include <array>
#include <cstdint>
#include <optional>

#include "gantro/gantro_auxfunc.hpp"
#include "kernel_arith.hpp"
#include "walk.hpp"

namespace gantro {
namespace {

using detail::value_t;

// The element rule: the product is rounded before the sum.
template <class V> inline V addscal_rule(V o, V a, V s) noexcept {
  return detail::add(o, detail::mul(a, s));
}

// One dimension-1 run of n elements. With unit strides on both sides the run
// goes in 16-byte groups of lanes and then element by element; each lane
// takes the same two operations as a single element would.
template <class T>
void addscal_run(T* __restrict o, const T* __restrict a, std::int64_t n, std::int64_t so, std::int64_t sa,
                 const value_t<T>& s) noexcept {
  using detail::load;
  using detail::store;
  if (so == 1 && sa == 1) {
    constexpr int W = detail::group_width<T>;
    const auto sv = detail::splat(s);
    std::int64_t i = 0;
    for (; i + 2 * W <= n; i += 2 * W) {
      const auto r0 = addscal_rule(detail::load_group(o + i), detail::load_group(a + i), sv);
      const auto r1 = addscal_rule(detail::load_group(o + i + W), detail::load_group(a + i + W), sv);
      detail::store_group(o + i, r0);
      detail::store_group(o + i + W, r1);
    }
    for (; i < n; ++i) store(o + i, addscal_rule(load(o + i), load(a + i), s));
  } else {
    for (std::int64_t i = 0; i < n; ++i) store(o + i * so, addscal_rule(load(o + i * so), load(a + i * sa), s));
  }
}

template <class T, int N>
void addscal(array_view<T, N> out, array_view<const T, N> in, const std::optional<T>& scal,
             const window<N>& w) noexcept {
  const auto b = detail::window_box(w, out.extent);
  if (!b) return;
  const value_t<T> s = scal ? detail::load(&*scal) : detail::unit<T>();
  const std::int64_t n1 = b->count[0];
  detail::for_each_run<N, 2>(
      b->count, {out.stride, in.stride},
      {detail::offset_of<N>(b->first, out.stride), detail::offset_of<N>(b->first, in.stride)},
      [&](const std::array<std::int64_t, 2>& off) {
        addscal_run(out.base + off[0], in.base + off[1], n1, out.stride[0], in.stride[0], s);
      });
}

}  // namespace

#define GANTRO_ADDSCAL_DEF_(tag, kind, T, N)                                                            \
  void tag##_gantro_mem_addscal_##kind##N##d(array_view<T, N> array_out, array_view<const T, N> array_in, \
                                             std::optional<T> scal, const window<N>& w) {                 \
    addscal(array_out, array_in, scal, w);                                                               \
  }
GANTRO_FLOAT_TYPES_RANKS_1_TO_6(GANTRO_ADDSCAL_DEF_)

}  // namespace gantro
