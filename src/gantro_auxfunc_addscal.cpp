// Scaled add: array_out <- array_out + array_in * scal over an index window.
#include <array>
#include <cstdint>
#include <optional>

#include "gantro/gantro_auxfunc.hpp"
#include "kernel_arith.hpp"
#include "kernel_isa.hpp"
#include "kernel_lanes.hpp"
#include "walk.hpp"

namespace gantro {
namespace {

using detail::addscal_rule;
using detail::value_t;
using detail::vector_isa;

// One dimension-1 run of n elements. With unit strides on both sides the run
// goes in groups of lanes (of the instruction set `isa`) and then element by
// element; each lane takes the same two operations as a single element would.
template <class T>
void addscal_run(T* __restrict o, const T* __restrict a, std::int64_t n, std::int64_t so, std::int64_t sa,
                 const value_t<T>& s, vector_isa isa) noexcept {
  using detail::load;
  using detail::store;
  if (so == 1 && sa == 1) {
    std::int64_t i = isa == vector_isa::avx2 ? detail::addscal_lanes_avx2(o, a, n, s)
                                             : detail::addscal_groups<16>(o, a, n, s);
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
  const vector_isa isa = detail::kernel_isa();
  detail::for_each_run<N, 2>(
      b->count, {out.stride, in.stride},
      {detail::offset_of<N>(b->first, out.stride), detail::offset_of<N>(b->first, in.stride)},
      [&](const std::array<std::int64_t, 2>& off) {
        addscal_run(out.base + off[0], in.base + off[1], n1, out.stride[0], in.stride[0], s, isa);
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
