// Check program of the device scratch-buffer pool: two zero-element requests,
// then the pool checks' fixed sequence of lock and release requests on a
// verbose pool handle, ten checks, the summary. The program reads no command
// line.
#include <cstdint>

#include "gantro/gantro_buffer.hpp"
#include "gantro/gantro_tester_brel.hpp"
#include "pool_checks.hpp"

int main() {
  gantro::gantro_buffer_t buf;
  gantro::gantro_tester_brel::tester_t my_tester;
  gantro::pointer_array<std::int32_t, 1> a_v1;
  gantro::pointer_array<std::int32_t, 2> a_m1;
  std::int32_t info = 0;
  my_tester.init();
  buf.init(info, true);

  // Two zero-element requests: the second reuses the 1-byte buffer of the
  // first.
  buf.lock_buffer_iv(a_v1, 0, info);
  buf.release_buffer_iv(a_v1, info);
  buf.lock_buffer_im(a_m1, {2, 0}, info);
  buf.release_buffer_im(a_m1, info);

  gantro::probe::lend_and_reuse(buf, my_tester);
  return 0;
}
