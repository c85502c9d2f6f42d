// Check program of the copies on a queue: the chain of the plain copy program
// with the asynchronous host-to-device, device-to-device and device-to-host
// copies on one queue, synchronised before the host reads what came back;
// the host side's conjugation is the program's own.
#include <cstdint>

#include "gantro/gantro_async.hpp"
#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_mapping.hpp"
#include "gantro/gantro_memcpy.hpp"
#include "probe_cases.hpp"

namespace {

using namespace gantro;
using namespace gantro::probe;

struct queued_chain {
  std::int32_t default_async_id;  // from the library, for the first synchronisation only
  std::int32_t async_id;          // 0, set by the program itself

  template <class T, int N> void operator()(chain_arrays<T, N>& a) const {
    gantro_async_synchronize(default_async_id);
    gantro_async_synchronize(async_id);
    gantro_memcpy_h2d_async(a.a_dev1, a.a_hst1, async_id);
    gantro_memcpy_d2d_async(a.a_dev2, a.a_dev1, async_id);
    if constexpr (is_complex_v<T>) gantro_conjg(a.a_dev2, async_id);
    gantro_memcpy_d2h_async(a.a_hst2, a.a_dev2, async_id);
    gantro_async_synchronize(async_id);
    if constexpr (is_complex_v<T>) flip_imaginary_signs(a.a_hst2.data(), a.a_hst2.size());
    gantro_memcpy_h2h(a.a_hst3, a.a_hst2);
  }
};

}  // namespace

int main(int argc, char** argv) {
  extent_settings settings;
  settings.read_and_echo(argc, argv,
                         "   ./probe_memcpy_async.x [--dims <vals>] [--range <vals>] [--lbound <vals>]");
  queued_chain chain{};
  gantro_async_create(chain.default_async_id, std::nullopt, logical4(true));
  chain.async_id = 0;
  run_copy_cases(settings.bounds(), chain);
  return 0;
}
