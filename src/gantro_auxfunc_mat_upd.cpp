// Diagonal-matrix-diagonal update of a rank-2 block, column by column.
#include <complex>
#include <cstdint>
#include <optional>

#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_environment.hpp"
#include "kernel_arith.hpp"

namespace gantro {
namespace {

using detail::conj;
using detail::div;
using detail::mul;
using detail::value_t;

// Element rules: a = v1(i), m = mat(i, j), b = v2(j), s = scal; one rounded
// operation per step, in this grouping. `lanes` tells whether the rule may
// also run on groups of lanes (Smith's quotient is per element only).
template <bool Complex> struct nn_scaled {
  static constexpr bool lanes = true;
  template <class V> V operator()(V a, V m, V b, V s) const noexcept { return mul(mul(mul(a, s), m), b); }
};
template <bool Complex> struct nn_plain {
  static constexpr bool lanes = true;
  template <class V> V operator()(V a, V m, V b, V) const noexcept { return mul(mul(a, m), b); }
};
template <bool Complex> struct rr_scaled {
  static constexpr bool lanes = !Complex;
  template <class V> V operator()(V a, V m, V b, V s) const noexcept { return div(mul(div(s, a), m), b); }
};
template <bool Complex> struct rr_plain {
  static constexpr bool lanes = !Complex;
  template <class V> V operator()(V a, V m, V b, V) const noexcept { return div(div(m, a), b); }
};
template <bool Complex> struct cc_scaled {
  static constexpr bool lanes = true;
  template <class V> V operator()(V a, V m, V b, V s) const noexcept {
    return mul(mul(mul(s, conj(a)), m), conj(b));
  }
};
template <bool Complex> struct cc_plain {
  static constexpr bool lanes = true;
  template <class V> V operator()(V a, V m, V b, V) const noexcept { return mul(mul(conj(a), m), conj(b)); }
};

// Applies `rule` to rows 1..n1 of columns 1..n2. v2(j) is read once per
// column. When v1 and dimension 1 of mat have unit stride, a column goes in
// 16-byte groups of lanes where the rule allows it, then element by element.
template <class T, class Rule>
void update_block(std::int64_t n1, std::int64_t n2, array_view<T, 2> mat, array_view<const T, 1> v1,
                  array_view<const T, 1> v2, value_t<T> s, Rule rule) noexcept {
  using detail::load;
  using detail::store;
  const std::int64_t sm1 = mat.stride[0], sm2 = mat.stride[1], sa = v1.stride[0], sb = v2.stride[0];
  const bool unit = sm1 == 1 && sa == 1;
  for (std::int64_t j = 0; j < n2; ++j) {
    const value_t<T> b = load(v2.base + j * sb);
    T* const col = mat.base + j * sm2;
    std::int64_t i = 0;
    if (unit) {
      if constexpr (Rule::lanes) {
        constexpr int W = detail::group_width<T>;
        const auto bv = detail::splat(b), sv = detail::splat(s);
        for (; i + W <= n1; i += W) {
          detail::store_group(col + i, rule(detail::load_group(v1.base + i), detail::load_group(col + i), bv, sv));
        }
      }
      for (; i < n1; ++i) store(col + i, rule(load(v1.base + i), load(col + i), b, s));
    } else {
      for (; i < n1; ++i) store(col + i * sm1, rule(load(v1.base + i * sa), load(col + i * sm1), b, s));
    }
  }
}

template <class T>
void mat_upd(const char* routine, std::int32_t ndim1, std::int32_t ndim2, array_view<T, 2> mat,
             array_view<const T, 1> v1, char op1, array_view<const T, 1> v2, char op2,
             const std::optional<T>& scal) {
  constexpr bool cx = detail::elem<T>::is_complex;
  enum class pair { nn, rr, cc, invalid };
  pair p = pair::invalid;
  if (op1 == 'N') {
    if (op2 == 'N') p = pair::nn;
  } else if (op1 == 'R') {
    if (op2 == 'R') p = pair::rr;
  } else if (cx && op1 == 'C') {
    if (op2 == 'C') p = pair::cc;
  }
  if (p == pair::invalid) {
    gantro_error(routine, "invalid op1/op2", 10);
    return;
  }
  if (ndim2 <= 0 || ndim1 <= 0) return;
  const value_t<T> s = scal ? detail::load(&*scal) : value_t<T>{};
  auto run = [&](auto rule) { update_block<T>(ndim1, ndim2, mat, v1, v2, s, rule); };
  switch (p) {
    case pair::nn:
      scal ? run(nn_scaled<cx>{}) : run(nn_plain<cx>{});
      break;
    case pair::rr:
      scal ? run(rr_scaled<cx>{}) : run(rr_plain<cx>{});
      break;
    case pair::cc:
      if constexpr (cx) scal ? run(cc_scaled<cx>{}) : run(cc_plain<cx>{});
      break;
    case pair::invalid:
      break;
  }
}

}  // namespace

#define GANTRO_MAT_UPD_DEF_(tag, kind, T, N)                                                               \
  void tag##_gantro_mat_upd_dmd_##kind##N##d(std::int32_t ndim1, std::int32_t ndim2, array_view<T, N> mat, \
                                             array_view<const T, 1> v1, char op1, array_view<const T, 1> v2, \
                                             char op2, std::optional<T> scal) {                           \
    mat_upd<T>(#tag "_mat_upd_dMd_" #kind #N "d", ndim1, ndim2, mat, v1, op1, v2, op2, scal);              \
  }
GANTRO_FLOAT_TYPES_RANK_2(GANTRO_MAT_UPD_DEF_)

}  // namespace gantro
