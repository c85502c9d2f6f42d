// Check program of the plain copies: random data of every element type at
// ranks 1 to 4 goes host to device, device to device, device to host and host
// to host, complex data conjugated once on each side, and what comes back is
// compared with what went out.
#include "probe_cases.hpp"

using namespace gantro::probe;

int main(int argc, char** argv) {
  extent_settings settings;
  settings.read_and_echo(argc, argv, "   ./probe_memcpy.x [--dims <vals>] [--range <vals>] [--lbound <vals>]");
  run_copy_cases(settings.bounds(), plain_chain{});
  return 0;
}
