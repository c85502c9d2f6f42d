// The two process-wide pool handles. They start with verbose false (static
// initialisation, no start-up call). Since a pool's list belongs to its type,
// gpu_buffer lends from the same buffers as every other gantro_buffer_t
// handle, and pin_buffer from those of every gantro_pinned_t handle.
#pragma once

#include "gantro/gantro_buffer.hpp"
#include "gantro/gantro_pinned.hpp"

namespace gantro {

extern gantro_buffer_t gpu_buffer;
extern gantro_pinned_t pin_buffer;

}  // namespace gantro
