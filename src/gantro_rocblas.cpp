/*
 * Defines the single shared handle, null until something assigns it.
 */
#include "gantro/gantro_rocblas.hpp"

namespace gantro::gantro_rocblas {

void* handle = nullptr;

}  // namespace gantro::gantro_rocblas
