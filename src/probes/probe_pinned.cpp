// Check program of the pinned host scratch-buffer pool: the pool checks'
// fixed sequence of lock and release requests on a verbose pool handle, ten
// checks, the summary. The program reads no command line.
#include "gantro/gantro_pinned.hpp"
#include "pool_checks.hpp"

int main() {
  gantro::probe::test_buff<gantro::gantro_pinned_t>(false);
  return 0;
}
