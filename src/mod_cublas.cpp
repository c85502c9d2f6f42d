/*
 * Defines one 32-bit integer that starts at zero.
 */
#include "gantro/cublas_m.hpp"

namespace gantro::cublas_m {

std::int32_t cublas_dummy = 0;

}  // namespace gantro::cublas_m
