// NVTX range hooks. In the host-only configuration they return at once and
// read none of their arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace gantro::nvtx {

void nvtxstartrange(std::string_view name, std::optional<std::int32_t> id = {}) noexcept;
void nvtxstartrangeasync(std::string_view name, std::optional<std::int32_t> id = {}) noexcept;
void nvtxendrange() noexcept;
void nvtxendrangeasync() noexcept;

}  // namespace gantro::nvtx
