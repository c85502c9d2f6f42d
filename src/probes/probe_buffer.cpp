// Check program of the device scratch-buffer pool: two zero-element requests,
// then the pool checks' fixed sequence of lock and release requests on a
// verbose pool handle, ten checks, the summary. The program reads no command
// line.
#include "gantro/gantro_buffer.hpp"
#include "pool_checks.hpp"

int main() {
  gantro::probe::test_buff<gantro::gantro_buffer_t>(true);
  return 0;
}
