// Array kernels on device (and host) arrays: scaled add, in-place complex
// conjugation, the diagonal-matrix-diagonal update and the index-map vector
// updates. In the host-only configuration device arrays are host memory and
// every kernel is complete when its call returns.
//
// Arithmetic is IEEE in the element's own precision, every operation rounded
// on its own (no fused multiply-add), complex products by the textbook
// formula and complex quotients by Smith's method. An absent `scal` is told
// apart from a given one by presence.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>

#include "gantro/arrays.hpp"
#include "gantro/families.hpp"
#include "gantro/window.hpp"

namespace gantro {

// array_out += scal * array_in over an index window (default: the whole of
// array_out); an absent scal stands for 1, or (1, 0), multiplied in full.
#define GANTRO_ADDSCAL_DECL_(tag, kind, T, N)                                                            \
  void tag##_gantro_mem_addscal_##kind##N##d(array_view<T, N> array_out, array_view<const T, N> array_in, \
                                             std::optional<T> scal = std::nullopt, const window<N>& w = {}); \
  inline void gantro_mem_addscal(array_view<T, N> array_out, array_view<const T, N> array_in,           \
                                 std::optional<T> scal = std::nullopt, const window<N>& w = {}) {        \
    tag##_gantro_mem_addscal_##kind##N##d(array_out, array_in, scal, w);                                 \
  }
GANTRO_FLOAT_TYPES_RANKS_1_TO_6(GANTRO_ADDSCAL_DECL_)
#undef GANTRO_ADDSCAL_DECL_

// In-place conjugation over an index window: the sign bit of every imaginary
// part in the window is inverted, and nothing else is stored. gantro_conjg
// takes a device array, gantro_conjg_h a host array, both with the window in
// positions 1..extent. gantro_conjg_p takes a device pointer array and reads
// the window in the pointer array's own indices; a dimension without a pair
// is conjugated whole, lbound to ubound. async_id is accepted and has no
// effect.
#define GANTRO_CONJG_DECL_(tag, kind, T, N)                                                               \
  void tag##_gantro_conjg_##kind##N##d(array_view<T, N> array_inout,                                       \
                                       std::optional<std::int32_t> async_id = std::nullopt,                \
                                       const window<N>& w = {});                                           \
  void tag##_gantro_conjg_h_##kind##N##d(array_view<T, N> array_inout,                                     \
                                         std::optional<std::int32_t> async_id = std::nullopt,              \
                                         const window<N>& w = {});                                         \
  void tag##_gantro_conjg_##kind##N##d_p(const pointer_array<T, N>& ptr_inout,                             \
                                         std::optional<std::int32_t> async_id = std::nullopt,              \
                                         const window<N>& w = {});                                         \
  inline void gantro_conjg(array_view<T, N> array_inout, std::optional<std::int32_t> async_id = std::nullopt, \
                           const window<N>& w = {}) {                                                      \
    tag##_gantro_conjg_##kind##N##d(array_inout, async_id, w);                                             \
  }                                                                                                        \
  inline void gantro_conjg_h(array_view<T, N> array_inout,                                                 \
                             std::optional<std::int32_t> async_id = std::nullopt, const window<N>& w = {}) { \
    tag##_gantro_conjg_h_##kind##N##d(array_inout, async_id, w);                                           \
  }                                                                                                        \
  inline void gantro_conjg_p(const pointer_array<T, N>& ptr_inout,                                         \
                             std::optional<std::int32_t> async_id = std::nullopt, const window<N>& w = {}) { \
    tag##_gantro_conjg_##kind##N##d_p(ptr_inout, async_id, w);                                             \
  }
GANTRO_COMPLEX_TYPES_RANKS_1_TO_6(GANTRO_CONJG_DECL_)
#undef GANTRO_CONJG_DECL_

// mat(i, j) for i = 1..ndim1, j = 1..ndim2 becomes v1(i) * mat(i, j) * v2(j)
// (op1 = op2 = 'N'), mat(i, j) / v1(i) / v2(j) ('R', 'R'), or, complex only,
// conj(v1(i)) * mat(i, j) * conj(v2(j)) ('C', 'C'), optionally scaled. Any
// other pair of codes is reported on standard error and changes nothing.
#define GANTRO_MAT_UPD_DECL_(tag, kind, T, N)                                                               \
  void tag##_gantro_mat_upd_dmd_##kind##N##d(std::int32_t ndim1, std::int32_t ndim2, array_view<T, N> mat, \
                                             array_view<const T, 1> v1, char op1, array_view<const T, 1> v2, \
                                             char op2, std::optional<T> scal = std::nullopt);              \
  inline void gantro_mat_upd_dmd(std::int32_t ndim1, std::int32_t ndim2, array_view<T, N> mat,             \
                                 array_view<const T, 1> v1, char op1, array_view<const T, 1> v2, char op2, \
                                 std::optional<T> scal = std::nullopt) {                                   \
    tag##_gantro_mat_upd_dmd_##kind##N##d(ndim1, ndim2, mat, v1, op1, v2, op2, scal);                      \
  }
GANTRO_FLOAT_TYPES_RANK_2(GANTRO_MAT_UPD_DECL_)
#undef GANTRO_MAT_UPD_DECL_

// Gathers through an index map of positions counted from 1, for i = 1..ndim:
//   gantro_vec_upd_remap:        vout(i) = v1(map1(i)) [* scal]
//   gantro_vec_upd_v_remap_v:    vout(i) = v1(map1(i)) * v2(i) [* scal]
//   gantro_vec_upd_v_remap_v_x:  the same with v1(map1(i)) ('C' in op1) or
//                                v2(i) ('C' in op2) conjugated; 'N'/'N',
//                                'C'/'N' and 'N'/'C' are accepted, any other
//                                pair is reported and changes nothing.
// Without scal the first copies the element bit for bit.
#define GANTRO_VEC_UPD_DECL_(tag, kind, T, N)                                                               \
  void tag##_gantro_vec_upd_remap_##kind##N##d(std::int32_t ndim, array_view<T, 1> vout,                    \
                                               array_view<const T, 1> v1,                                  \
                                               array_view<const std::int32_t, 1> map1,                     \
                                               std::optional<T> scal = std::nullopt);                      \
  void tag##_gantro_vec_upd_v_remap_v_##kind##N##d(std::int32_t ndim, array_view<T, 1> vout,                \
                                                   array_view<const T, 1> v1,                              \
                                                   array_view<const std::int32_t, 1> map1,                 \
                                                   array_view<const T, 1> v2,                              \
                                                   std::optional<T> scal = std::nullopt);                  \
  inline void gantro_vec_upd_remap(std::int32_t ndim, array_view<T, 1> vout, array_view<const T, 1> v1,     \
                                   array_view<const std::int32_t, 1> map1,                                 \
                                   std::optional<T> scal = std::nullopt) {                                 \
    tag##_gantro_vec_upd_remap_##kind##N##d(ndim, vout, v1, map1, scal);                                   \
  }                                                                                                        \
  inline void gantro_vec_upd_v_remap_v(std::int32_t ndim, array_view<T, 1> vout, array_view<const T, 1> v1, \
                                       array_view<const std::int32_t, 1> map1, array_view<const T, 1> v2,  \
                                       std::optional<T> scal = std::nullopt) {                             \
    tag##_gantro_vec_upd_v_remap_v_##kind##N##d(ndim, vout, v1, map1, v2, scal);                           \
  }
GANTRO_FLOAT_TYPES_RANK_1(GANTRO_VEC_UPD_DECL_)
#undef GANTRO_VEC_UPD_DECL_

#define GANTRO_VEC_UPD_X_DECL_(tag, kind, T, N)                                                             \
  void tag##_gantro_vec_upd_v_remap_v_x_##kind##N##d(                                                       \
      std::int32_t ndim, array_view<T, 1> vout, array_view<const T, 1> v1, char op1,                        \
      array_view<const std::int32_t, 1> map1, array_view<const T, 1> v2, char op2,                          \
      std::optional<T> scal = std::nullopt);                                                                \
  inline void gantro_vec_upd_v_remap_v_x(std::int32_t ndim, array_view<T, 1> vout, array_view<const T, 1> v1, \
                                         char op1, array_view<const std::int32_t, 1> map1,                  \
                                         array_view<const T, 1> v2, char op2,                               \
                                         std::optional<T> scal = std::nullopt) {                            \
    tag##_gantro_vec_upd_v_remap_v_x_##kind##N##d(ndim, vout, v1, op1, map1, v2, op2, scal);                \
  }
GANTRO_COMPLEX_TYPES_RANK_1(GANTRO_VEC_UPD_X_DECL_)
#undef GANTRO_VEC_UPD_X_DECL_

}  // namespace gantro
