// Check program of the copies on a queue: the chain of the plain copy program
// with the asynchronous host-to-device, device-to-device and device-to-host
// copies on one queue.
#include "copy_chains.hpp"
#include "gantro/gantro_async.hpp"
#include "probe_cases.hpp"
#include "probe_options.hpp"

int main(int argc, char** argv) {
  using namespace gantro::probe;
  extent_settings settings;
  settings.read_and_echo(argc, argv,
                         "   ./probe_memcpy_async.x [--dims <vals>] [--range <vals>] [--lbound <vals>]");
  queued_chain chain{};
  gantro::gantro_async_create(chain.default_async_id, std::nullopt, gantro::logical4(true));
  chain.async_id = 0;
  run_copy_cases(settings.bounds(), chain);
  return 0;
}
