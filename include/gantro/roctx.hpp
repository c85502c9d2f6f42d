// roctx range hooks and their data. In the host-only configuration the hooks
// return at once, read none of their arguments, and the data keep their
// program-start value (all zero).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace gantro::roctx {

extern std::array<char, 256> tempname;
extern std::int32_t ret;

void roctxstartrange(std::string_view name) noexcept;
void roctxendrange() noexcept;

}  // namespace gantro::roctx
