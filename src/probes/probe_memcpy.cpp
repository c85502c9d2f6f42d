// Check program of the plain copies: random data of every element type at
// ranks 1 to 4 goes host to device, device to device, device to host and host
// to host, complex data conjugated once on each side, and what comes back is
// compared with what went out.
#include <cstdint>

#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_mapping.hpp"
#include "gantro/gantro_memcpy.hpp"
#include "probe_cases.hpp"

namespace {

using namespace gantro;
using namespace gantro::probe;

struct plain_chain {
  template <class T, int N> void operator()(chain_arrays<T, N>& a) const {
    gantro_memcpy_h2d(a.a_dev1, a.a_hst1);
    gantro_memcpy_d2d(a.a_dev2, a.a_dev1);
    if constexpr (is_complex_v<T>) gantro_conjg(a.a_dev2);
    gantro_memcpy_d2h(a.a_hst2, a.a_dev2);
    if constexpr (is_complex_v<T>) gantro_conjg_h(a.a_hst2);
    gantro_memcpy_h2h(a.a_hst3, a.a_hst2);
  }
};

}  // namespace

int main(int argc, char** argv) {
  extent_settings settings;
  settings.read_and_echo(argc, argv, "   ./probe_memcpy.x [--dims <vals>] [--range <vals>] [--lbound <vals>]");
  run_copy_cases(settings.bounds(), plain_chain{});
  return 0;
}
