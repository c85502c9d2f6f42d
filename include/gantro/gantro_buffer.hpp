// The device scratch-buffer pool: device memory, the C heap in the host-only
// configuration.
#pragma once

#include <string_view>

#include "gantro/scratch_pool.hpp"

namespace gantro {

struct device_pool {
  static constexpr std::string_view prefix = "[gantro_buffer]";
};

using gantro_buffer_t = scratch_pool<device_pool>;
extern template class scratch_pool<device_pool>;

}  // namespace gantro
