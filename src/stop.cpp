/*
 * Ends the process with a line on standard error, flushing standard output first so that earlier
 * results precede it. allocate_or_die sends both of its failures through allocation_failed.
 */
#include "gantro/stop.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gantro {

void stop(std::string_view message, int status) {
  std::fflush(stdout);
  std::fprintf(stderr, "STOP %.*s\n", static_cast<int>(message.size()), message.data());
  std::exit(status);
}

void allocation_failed(std::size_t bytes, int error, std::source_location where) {
  std::fflush(stdout);
  // One line: the place, the byte count and the system's text for the error.
  std::fprintf(stderr, "%s:%u: in %s: Error allocating %lu bytes: %s\n", where.file_name(),
               static_cast<unsigned>(where.line()), where.function_name(), static_cast<unsigned long>(bytes),
               std::strerror(error));
  std::exit(1);
}

void* allocate_or_die(std::size_t count, std::size_t size, std::source_location where) {
  std::size_t bytes;
  // A wrapped product would allocate too small a block; SIZE_MAX stands in for the unrepresentable
  // size.
  if (__builtin_mul_overflow(count, size, &bytes)) allocation_failed(SIZE_MAX, EOVERFLOW, where);
  errno = 0;
  // malloc(0) may return null, which would look like a failure.
  void* p = std::malloc(bytes > 0 ? bytes : 1);
  if (p == nullptr) allocation_failed(bytes, errno != 0 ? errno : ENOMEM, where);
  return p;
}

}  // namespace gantro
