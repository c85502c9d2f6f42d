// The two ways a program ends on its own: a stop with a message, and the end
// on a failed allocation that the code cannot do without.
#pragma once

#include <cstddef>
#include <source_location>
#include <string_view>

namespace gantro {

// Writes "STOP <message>" on standard error and exits with `status`.
[[noreturn]] void stop(std::string_view message, int status = 0);

// Writes one line on standard error, the place in the source followed by
// "Error allocating <bytes> bytes: <system error text>", and exits with
// status 1.
[[noreturn]] void allocation_failed(std::size_t bytes, int error,
                                    std::source_location where = std::source_location::current());

// malloc of count * size bytes (at least one byte). A byte count that does not
// fit in size_t, or a heap that refuses, ends the program through
// allocation_failed.
void* allocate_or_die(std::size_t count, std::size_t size,
                      std::source_location where = std::source_location::current());

}  // namespace gantro
