/*
 * Defines the two global buffers, constant-initialized and so ready before any dynamic initializer
 * runs.
 */
#include "gantro/gantro_buffers.hpp"

namespace gantro {

constinit gantro_buffer_t gpu_buffer;
constinit gantro_pinned_t pin_buffer;

}  // namespace gantro
