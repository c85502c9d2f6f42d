/*
 * Builds an error report as one line and writes it to stderr in a single call, then returns to the
 * caller without ending the program.
 */
#include "gantro/gantro_environment.hpp"

#include <cstdio>
#include <string>

#include "text_fields.hpp"

namespace gantro {

void gantro_error(std::string_view calling_routine, std::string_view message, std::int32_t ierr) {
  std::string line = " ";
  line += text::trim_right(calling_routine);
  line += text::trim_right(message);
  line += text::free_int(ierr);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace gantro
