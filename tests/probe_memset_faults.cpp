// Faults planted in the fill program at link time. The linker's --wrap option
// sends the program's calls of four library members to the functions below
// (named by their symbols), so that the report shows what the program does
// when a fill is wrong or the mapping query lies.
#include <complex>
#include <cstdint>
#include <limits>

#include "gantro/gantro_mapping.hpp"
#include "gantro/gantro_memset.hpp"

namespace gantro {

#define GANTRO_FAULT_(ret, name, symbol, ...) \
  ret real_##name(__VA_ARGS__) asm("__real_" symbol); \
  ret name(__VA_ARGS__) asm("__wrap_" symbol);

GANTRO_FAULT_(void, nan_fill_d_r1d, "_ZN6gantro22sp_gantro_memset_d_r1dENS_10array_viewIfLi1EEERKfRKNS_6windowILi1EEE",
              array_view<float, 1>, const float&, const window<1>&)
GANTRO_FAULT_(void, short_fill_h_r2d, "_ZN6gantro22dp_gantro_memset_h_r2dENS_10array_viewIdLi2EEERKdRKNS_6windowILi2EEE",
              array_view<double, 2>, const double&, const window<2>&)
GANTRO_FAULT_(void, short_fill_d_i3d, "_ZN6gantro22i8_gantro_memset_d_i3dENS_10array_viewIlLi3EEERKlRKNS_6windowILi3EEE",
              array_view<std::int64_t, 3>, const std::int64_t&, const window<3>&)
GANTRO_FAULT_(logical4, mapped_inverted, "_ZN6gantro28dp_gantro_mapping_mapped_c4dERKNS_11owned_arrayISt7complexIdELi4EEE",
              const owned_array<std::complex<double>, 4>&)
#undef GANTRO_FAULT_

// The device fill leaves a NaN in its first element.
void nan_fill_d_r1d(array_view<float, 1> array_out, const float& val, const window<1>& w) {
  real_nan_fill_d_r1d(array_out, val, w);
  array_out.base[0] = std::numeric_limits<float>::quiet_NaN();
}

// The host fill misses its first element, which holds 0 instead.
void short_fill_h_r2d(array_view<double, 2> array_out, const double& val, const window<2>& w) {
  real_short_fill_h_r2d(array_out, val, w);
  array_out.base[0] = 0.0;
}

// The device fill misses its last element, which holds the value plus 1.
void short_fill_d_i3d(array_view<std::int64_t, 3> array_out, const std::int64_t& val, const window<3>& w) {
  real_short_fill_d_i3d(array_out, val, w);
  std::int64_t last = 0;
  for (int k = 0; k < 3; ++k) last += (array_out.extent[k] - 1) * array_out.stride[k];
  array_out.base[last] = val + 1;
}

// Says the device array exists before the allocation and is missing after it.
logical4 mapped_inverted(const owned_array<std::complex<double>, 4>& array) {
  return logical4(!static_cast<bool>(real_mapped_inverted(array)));
}

}  // namespace gantro
