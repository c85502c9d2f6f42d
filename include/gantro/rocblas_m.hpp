// rocBLAS back end: its success status and the mapping of BLAS transpose
// letters to its operation codes.
#pragma once

#include <cstdint>

namespace gantro::rocblas_m {

inline constexpr std::int32_t rocblas_status_success = 0;

// 'N' -> 111 (no transpose), 'T' -> 112 (transpose), 'C' -> 113 (conjugate
// transpose). Only the upper-case letters count: every other character,
// lower-case n, t and c included, gives 111.
std::int32_t rocblas_get_operation(char op) noexcept;

}  // namespace gantro::rocblas_m
