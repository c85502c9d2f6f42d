// The one list of element types and ranks from which every family's members
// are generated. A list macro takes a per-member macro X and calls it as
// X(tag, kind, T, N) for each member, so that X can paste the member's name
// (tag##_gantro_memset_h_##kind##N##d gives dp_gantro_memset_h_r2d).
#pragma once

#include <complex>
#include <cstdint>

#include "gantro/arrays.hpp"

#define GANTRO_RANKS_1_TO_6_(X, tag, kind, T) \
  X(tag, kind, T, 1) X(tag, kind, T, 2) X(tag, kind, T, 3) X(tag, kind, T, 4) X(tag, kind, T, 5) X(tag, kind, T, 6)
#define GANTRO_RANK_1_(X, tag, kind, T) X(tag, kind, T, 1)
#define GANTRO_RANK_2_(X, tag, kind, T) X(tag, kind, T, 2)

// Element types by tag and kind letter, with their C++ types.
#define GANTRO_REAL_TYPES_(R, X) R(X, sp, r, float) R(X, dp, r, double)
#define GANTRO_COMPLEX_TYPES_(R, X) R(X, sp, c, std::complex<float>) R(X, dp, c, std::complex<double>)
#define GANTRO_OTHER_TYPES_(R, X) \
  R(X, i4, i, std::int32_t) R(X, i8, i, std::int64_t) R(X, l4, l, ::gantro::logical4)

// All seven element types at ranks 1 to 6 (42 members).
#define GANTRO_ALL_TYPES_RANKS_1_TO_6(X)      \
  GANTRO_REAL_TYPES_(GANTRO_RANKS_1_TO_6_, X) \
  GANTRO_COMPLEX_TYPES_(GANTRO_RANKS_1_TO_6_, X) GANTRO_OTHER_TYPES_(GANTRO_RANKS_1_TO_6_, X)
// Real and complex types at ranks 1 to 6 (24 members).
#define GANTRO_FLOAT_TYPES_RANKS_1_TO_6(X) \
  GANTRO_REAL_TYPES_(GANTRO_RANKS_1_TO_6_, X) GANTRO_COMPLEX_TYPES_(GANTRO_RANKS_1_TO_6_, X)
// Complex types at ranks 1 to 6 (12 members).
#define GANTRO_COMPLEX_TYPES_RANKS_1_TO_6(X) GANTRO_COMPLEX_TYPES_(GANTRO_RANKS_1_TO_6_, X)
// Real and complex types at rank 2, and at rank 1.
#define GANTRO_FLOAT_TYPES_RANK_2(X) \
  GANTRO_REAL_TYPES_(GANTRO_RANK_2_, X) GANTRO_COMPLEX_TYPES_(GANTRO_RANK_2_, X)
#define GANTRO_FLOAT_TYPES_RANK_1(X) \
  GANTRO_REAL_TYPES_(GANTRO_RANK_1_, X) GANTRO_COMPLEX_TYPES_(GANTRO_RANK_1_, X)
#define GANTRO_COMPLEX_TYPES_RANK_1(X) GANTRO_COMPLEX_TYPES_(GANTRO_RANK_1_, X)
