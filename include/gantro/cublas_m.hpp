// cuBLAS back end: a placeholder datum. Nothing reads or writes it in the
// host-only configuration.
#pragma once

#include <cstdint>

namespace gantro::cublas_m {

extern std::int32_t cublas_dummy;

}  // namespace gantro::cublas_m
