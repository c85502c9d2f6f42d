// Check program of the pinned host scratch-buffer pool: the pool checks'
// fixed sequence of lock and release requests on a verbose pool handle, ten
// checks, the summary. The program reads no command line.
#include <cstdint>

#include "gantro/gantro_pinned.hpp"
#include "gantro/gantro_tester_brel.hpp"
#include "pool_checks.hpp"

int main() {
  gantro::gantro_pinned_t buf;
  gantro::gantro_tester_brel::tester_t my_tester;
  std::int32_t info = 0;
  my_tester.init();
  buf.init(info, true);
  gantro::probe::lend_and_reuse(buf, my_tester);
  return 0;
}
