/*
 * Maps 'T' to 112, 'C' to 113 and other characters, lowercase included, to 111.
 */
#include "gantro/rocblas_m.hpp"

namespace gantro::rocblas_m {

std::int32_t rocblas_get_operation(char op) noexcept {
  switch (op) {
    case 'T': return 112;
    case 'C': return 113;
    default: return 111;
  }
}

}  // namespace gantro::rocblas_m
