// The library's error reporter.
#pragma once

#include <cstdint>
#include <string_view>

namespace gantro {

// Writes one free-format line on standard error: a blank, the routine name
// and the message without their trailing blanks and with nothing between
// them, then the code as a free-format integer item. Returns to the caller.
void gantro_error(std::string_view calling_routine, std::string_view message, std::int32_t ierr);

}  // namespace gantro
