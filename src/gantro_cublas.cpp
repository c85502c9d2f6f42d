/*
 * Defines the handle pointer shared across the program, null at start.
 */
#include "gantro/gantro_cublas.hpp"

namespace gantro::gantro_cublas {

void* cublas_handle = nullptr;

}  // namespace gantro::gantro_cublas
