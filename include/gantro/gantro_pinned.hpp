// The pinned host scratch-buffer pool: pinned host memory, the C heap in the
// host-only configuration.
#pragma once

#include <string_view>

#include "gantro/scratch_pool.hpp"

namespace gantro {

struct pinned_pool {
  static constexpr std::string_view prefix = "[gantro_pinned]";
};

using gantro_pinned_t = scratch_pool<pinned_pool>;
extern template class scratch_pool<pinned_pool>;

}  // namespace gantro
