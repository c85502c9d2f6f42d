// Faults planted in a check program at link time. The linker's --wrap option
// sends the program's calls of three library members to the functions below
// (named by their symbols), so that the report shows what the program does
// when a copy is wrong or the mapping query lies.
#include <complex>
#include <cstdint>

#include "gantro/gantro_mapping.hpp"
#include "gantro/gantro_memcpy.hpp"

namespace gantro {

void real_h2h_r2d(array_view<double, 2>, array_view<const double, 2>, const window<2>&) asm(
    "__real__ZN6gantro24dp_gantro_memcpy_h2h_r2dENS_10array_viewIdLi2EEENS0_IKdLi2EEERKNS_6windowILi2EEE");
void lossy_h2h_r2d(array_view<double, 2>, array_view<const double, 2>, const window<2>&) asm(
    "__wrap__ZN6gantro24dp_gantro_memcpy_h2h_r2dENS_10array_viewIdLi2EEENS0_IKdLi2EEERKNS_6windowILi2EEE");
logical4 mapped_always(const owned_array<std::complex<float>, 1>&) asm(
    "__wrap__ZN6gantro28sp_gantro_mapping_mapped_c1dERKNS_11owned_arrayISt7complexIfELi1EEE");
logical4 mapped_never(const owned_array<std::int32_t, 3>&) asm(
    "__wrap__ZN6gantro28i4_gantro_mapping_mapped_i3dERKNS_11owned_arrayIiLi3EEE");

// The copy loses its first element: the destination holds -1 there.
void lossy_h2h_r2d(array_view<double, 2> array_out, array_view<const double, 2> array_in, const window<2>& w) {
  real_h2h_r2d(array_out, array_in, w);
  array_out.base[0] = -1.0;
}

// A device array that is there before the case allocates it.
logical4 mapped_always(const owned_array<std::complex<float>, 1>&) { return logical4(true); }

// A device array that is missing after the case allocated it.
logical4 mapped_never(const owned_array<std::int32_t, 3>&) { return logical4(false); }

}  // namespace gantro
