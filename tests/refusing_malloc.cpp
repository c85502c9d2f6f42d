// A heap that refuses one request size, planted in a check program at link
// time: the linker's --wrap=malloc option sends the malloc calls of the
// program and of the library objects linked into it to refusing_malloc
// below. A request of REFUSED_BYTES bytes gets null, as from an exhausted
// heap; every other request is served by the real malloc.
#include <cerrno>
#include <cstddef>

#include "gantro/gantro_buffer.hpp"
#include "gantro/gantro_pinned.hpp"

// The pools' record of a new buffer must still be had: only the buffer's
// own bytes are refused.
static_assert(sizeof(gantro::gantro_pinned_t::node) != REFUSED_BYTES);
static_assert(sizeof(gantro::gantro_buffer_t::node) != REFUSED_BYTES);

extern "C" {
void* real_malloc(std::size_t bytes) asm("__real_malloc");
void* refusing_malloc(std::size_t bytes) asm("__wrap_malloc");
}

void* refusing_malloc(std::size_t bytes) {
  if (bytes == REFUSED_BYTES) {
    errno = ENOMEM;
    return nullptr;
  }
  return real_malloc(bytes);
}
