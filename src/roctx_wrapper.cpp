/*
 * Starting and ending a range do nothing here; the label is ignored.
 */
#include "gantro/roctx.hpp"

namespace gantro::roctx {

std::array<char, 256> tempname{};
std::int32_t ret = 0;

void roctxstartrange(std::string_view) noexcept {}
void roctxendrange() noexcept {}

}  // namespace gantro::roctx
