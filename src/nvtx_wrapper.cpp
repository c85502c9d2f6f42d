/*
 * Gives the range calls empty bodies: they ignore their arguments and record nothing.
 */
#include "gantro/nvtx.hpp"

namespace gantro::nvtx {

void nvtxstartrange(std::string_view, std::optional<std::int32_t>) noexcept {}
void nvtxstartrangeasync(std::string_view, std::optional<std::int32_t>) noexcept {}
void nvtxendrange() noexcept {}
void nvtxendrangeasync() noexcept {}

}  // namespace gantro::nvtx
