#include "gantro/cublas_core_m.hpp"

#include <type_traits>

namespace gantro::cublas_core_m {

// The record is exactly the handle it carries.
static_assert(sizeof(cublashandle) == sizeof(void*));
static_assert(std::is_trivially_copyable_v<cublashandle> && std::is_standard_layout_v<cublashandle>);

}  // namespace gantro::cublas_core_m
