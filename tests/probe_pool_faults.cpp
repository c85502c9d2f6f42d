// A pool planted in the pool check programs at link time: the linker's --wrap
// option sends the programs' vector loans (lock_buffer_iv of either pool
// type) to the functions below, which lend the buffer the pool chose but lay
// every second vector one element shorter than asked for over it (an empty
// vector stays empty), as a pool would that miscounts a request. Each
// checked loan that is short must fail its extent check, and only those: a
// check that looks at another vector than the one just lent shows.
#include <cstdint>

#include "gantro/gantro_buffer.hpp"
#include "gantro/gantro_pinned.hpp"

namespace gantro {

#define GANTRO_SHORT_LOAN_(kind)                                                                        \
  void real_##kind(scratch_pool<kind>*, pointer_array<std::int32_t, 1>&, const std::int32_t&,          \
                   std::int32_t&) asm("__real__ZN6gantro12scratch_poolINS_11" #kind                     \
                                      "EE14lock_buffer_ivERNS_13pointer_arrayIiLi1EEERKiRi");           \
  void short_##kind(scratch_pool<kind>*, pointer_array<std::int32_t, 1>&, const std::int32_t&,         \
                    std::int32_t&) asm("__wrap__ZN6gantro12scratch_poolINS_11" #kind                    \
                                       "EE14lock_buffer_ivERNS_13pointer_arrayIiLi1EEERKiRi");          \
  void short_##kind(scratch_pool<kind>* pool, pointer_array<std::int32_t, 1>& p, const std::int32_t& n, \
                    std::int32_t& info) {                                                               \
    static int loans = 0;                                                                               \
    real_##kind(pool, p, n, info);                                                                      \
    if (++loans % 2 == 0 && p.ubound[0] >= p.lbound[0]) --p.ubound[0];                                  \
  }
GANTRO_SHORT_LOAN_(device_pool)
GANTRO_SHORT_LOAN_(pinned_pool)

}  // namespace gantro
