#include "gantro/gantro_linalg.hpp"

namespace gantro {

logical4 dev_linalg_init = false;
logical4 dev_linalg_close = false;

void dev_linalg_setup() { dev_linalg_init = true; }

void dev_linalg_shutdown() { dev_linalg_close = true; }

// Host-only configuration: there is no device work to wait for.
void acc_loc_dev_sync() {}

}  // namespace gantro
