// The loans of the pool check programs in their recording builds (see
// trace/recorder.cpp): the linker's --wrap sends the programs' calls of the
// front ends they use (lock_buffer_iv, lock_buffer_im, release_buffer_iv and
// release_buffer_im of either pool type) to the functions below, which call
// the pool and then write one trace line, after the pool's own lines: the
// member, the pointer array by role and the shape asked for, then the status
// and what the array is after the call, its index bounds and the buffer it
// lies over. Pointer arrays take the roles of GANTRO_TRACE_ROLES in the order
// in which the program first hands them over; buffers are numbered in the
// order the pool created them (1 the oldest) and given with their recorded
// size in bytes.
#include <cstdint>
#include <string>

#include "gantro/gantro_buffer.hpp"
#include "gantro/gantro_pinned.hpp"
#include "recorder.hpp"

namespace {

using namespace gantro;
namespace tr = gantro::trace;

// The role of the pointer array at `record`: the record itself is a block of
// the trace, named when it is first seen.
std::string role(const void* record, std::size_t bytes) {
  const std::string r = tr::array(record);
  return r == "unknown" ? tr::add_block(record, bytes) : r;
}

std::string shape_text(std::int32_t n) { return tr::text(n); }
std::string shape_text(const std::array<std::int32_t, 2>& s) {
  return std::string("(") + tr::text(s[0]) + ", " + tr::text(s[1]) + ")";
}

// "info <info>, <role>(<lower>:<upper>, ...) over buffer <k> (size <bytes>)".
template <class Pool, int N>
std::string outcome(const std::string& who, const pointer_array<std::int32_t, N>& p, std::int32_t info) {
  std::string s = "info ";
  s += tr::text(info) + ", " + who + "(";
  for (int k = 0; k < N; ++k) {
    if (k) s += ", ";
    s += tr::text(p.lbound[k]) + ":" + tr::text(p.ubound[k]);
  }
  s += ")";
  if (p.base == nullptr) return s + " not associated";
  std::int32_t count = 0, position = 0;
  std::int64_t size = 0;
  for (const auto* n = Pool::head; n != nullptr; n = n->next) {
    ++count;
    if (static_cast<const void*>(n->space.base) == static_cast<const void*>(p.base)) {
      position = count;
      size = n->space.extent(1);
    }
  }
  if (position == 0) return s + " over no buffer's first byte";
  return s + " over buffer " + std::to_string(count - position + 1) + " (size " + std::to_string(size) + ")";
}

}  // namespace

// A member of a pool handle, declared as the function that it is to the
// linker: the handle's address comes first.
#define GANTRO_TRACE_POOL_SYM_(kind, tail) "_ZN6gantro12scratch_poolINS_11" #kind "EE" tail

#define GANTRO_TRACE_LOCK_(kind, member, N, tail)                                                                \
  void real_##kind##_##member(scratch_pool<kind>*, pointer_array<std::int32_t, N>&, const pool_shape<N>&,       \
                              std::int32_t&) asm("__real_" GANTRO_TRACE_POOL_SYM_(kind, tail));                \
  void wrap_##kind##_##member(scratch_pool<kind>*, pointer_array<std::int32_t, N>&, const pool_shape<N>&,       \
                              std::int32_t&) asm("__wrap_" GANTRO_TRACE_POOL_SYM_(kind, tail));                \
  void wrap_##kind##_##member(scratch_pool<kind>* pool, pointer_array<std::int32_t, N>& p,                      \
                              const pool_shape<N>& shape, std::int32_t& info) {                                 \
    tr::call c;                                                                                                  \
    const std::string who = c.recorded() ? role(&p, sizeof p) : "";                                              \
    real_##kind##_##member(pool, p, shape, info);                                                                \
    if (c.recorded())                                                                                            \
      tr::line(std::string(#member "(") + who + ", " + shape_text(shape) + ", info): " +                         \
               outcome<scratch_pool<kind>>(who, p, info));                                                       \
  }
#define GANTRO_TRACE_RELEASE_(kind, member, N, tail)                                                              \
  void real_##kind##_##member(scratch_pool<kind>*, const pointer_array<std::int32_t, N>&, std::int32_t&) asm(  \
      "__real_" GANTRO_TRACE_POOL_SYM_(kind, tail));                                                            \
  void wrap_##kind##_##member(scratch_pool<kind>*, const pointer_array<std::int32_t, N>&, std::int32_t&) asm(  \
      "__wrap_" GANTRO_TRACE_POOL_SYM_(kind, tail));                                                            \
  void wrap_##kind##_##member(scratch_pool<kind>* pool, const pointer_array<std::int32_t, N>& p,               \
                              std::int32_t& info) {                                                             \
    tr::call c;                                                                                                 \
    const std::string who = c.recorded() ? role(&p, sizeof p) : "";                                             \
    real_##kind##_##member(pool, p, info);                                                                      \
    if (c.recorded())                                                                                           \
      tr::line(std::string(#member "(") + who + ", info): " + outcome<scratch_pool<kind>>(who, p, info));       \
  }

// The symbols' tails, after the pool type; the same list is in the WRAP
// options of the recording builds (tests/CMakeLists.txt).
#define GANTRO_TRACE_POOL_(kind)                                                                            \
  GANTRO_TRACE_LOCK_(kind, lock_buffer_iv, 1, "14lock_buffer_ivERNS_13pointer_arrayIiLi1EEERKiRi")         \
  GANTRO_TRACE_LOCK_(kind, lock_buffer_im, 2, "14lock_buffer_imERNS_13pointer_arrayIiLi2EEERKSt5arrayIiLm2EERi") \
  GANTRO_TRACE_RELEASE_(kind, release_buffer_iv, 1, "17release_buffer_ivERKNS_13pointer_arrayIiLi1EEERi")  \
  GANTRO_TRACE_RELEASE_(kind, release_buffer_im, 2, "17release_buffer_imERKNS_13pointer_arrayIiLi2EEERi")

namespace gantro::trace::wrapped {
GANTRO_TRACE_POOL_(device_pool)
GANTRO_TRACE_POOL_(pinned_pool)
}  // namespace gantro::trace::wrapped
