// The copy chains of the two copy programs: random data goes from a_hst1 to
// the device (a_dev1), on to a_dev2, back to the host (a_hst2) and once more
// host to host (a_hst3); complex data is conjugated once on each side, so a
// faithful chain gives back the source bit for bit.
#pragma once

#include <cstdint>

#include "gantro/gantro_async.hpp"
#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_memcpy.hpp"
#include "probe_cases.hpp"

namespace gantro::probe {

// The plain copies and the library's two conjugations.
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

// The copies on a queue, synchronised before the host reads what came back;
// the host side's conjugation is the program's own.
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

}  // namespace gantro::probe
