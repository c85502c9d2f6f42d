// Fills planted in the fill program at link time (the linker's --wrap sends
// the program's calls of these members to the functions below), to see what
// the program compares and which values it fills with:
// - both fills of the i4 rank-2 case write the value plus 1, the same wrong
//   value on the host and on the device: only a reference set apart from the
//   fills under test tells that case from a correct one;
// - the host fill of every rank-4 case writes the value that type's cases
//   fill with (4, (1, 2), 3 or true) whatever value it is handed: a program
//   that hands it another value then sees its reference differ.
#include <complex>
#include <cstdint>

#include "gantro/gantro_memset.hpp"

namespace gantro {

#define GANTRO_FILL_WRAP_(name, T, N, symbol)                                                    \
  void real_##name(array_view<T, N>, const T&, const window<N>&) asm("__real_" symbol);         \
  void name(array_view<T, N>, const T&, const window<N>&) asm("__wrap_" symbol);

GANTRO_FILL_WRAP_(next_value_h_i2d, std::int32_t, 2,
                  "_ZN6gantro22i4_gantro_memset_h_i2dENS_10array_viewIiLi2EEERKiRKNS_6windowILi2EEE")
GANTRO_FILL_WRAP_(next_value_d_i2d, std::int32_t, 2,
                  "_ZN6gantro22i4_gantro_memset_d_i2dENS_10array_viewIiLi2EEERKiRKNS_6windowILi2EEE")

void next_value_h_i2d(array_view<std::int32_t, 2> a, const std::int32_t& val, const window<2>& w) {
  real_next_value_h_i2d(a, val + 1, w);
}
void next_value_d_i2d(array_view<std::int32_t, 2> a, const std::int32_t& val, const window<2>& w) {
  real_next_value_d_i2d(a, val + 1, w);
}

// name, element type, symbol, the value the type's cases fill with.
#define GANTRO_FIXED_FILL_(name, T, symbol, value)                          \
  GANTRO_FILL_WRAP_(name, T, 4, symbol)                                     \
  void name(array_view<T, 4> a, const T&, const window<4>& w) { real_##name(a, value, w); }

GANTRO_FIXED_FILL_(fixed_h_sp_r4d, float,
                   "_ZN6gantro22sp_gantro_memset_h_r4dENS_10array_viewIfLi4EEERKfRKNS_6windowILi4EEE", 4.0f)
GANTRO_FIXED_FILL_(fixed_h_dp_r4d, double,
                   "_ZN6gantro22dp_gantro_memset_h_r4dENS_10array_viewIdLi4EEERKdRKNS_6windowILi4EEE", 4.0)
GANTRO_FIXED_FILL_(fixed_h_sp_c4d, std::complex<float>,
                   "_ZN6gantro22sp_gantro_memset_h_c4dENS_10array_viewISt7complexIfELi4EEERKS2_RKNS_6windowILi4EEE",
                   std::complex<float>(1.0f, 2.0f))
GANTRO_FIXED_FILL_(fixed_h_dp_c4d, std::complex<double>,
                   "_ZN6gantro22dp_gantro_memset_h_c4dENS_10array_viewISt7complexIdELi4EEERKS2_RKNS_6windowILi4EEE",
                   std::complex<double>(1.0, 2.0))
GANTRO_FIXED_FILL_(fixed_h_i4_i4d, std::int32_t,
                   "_ZN6gantro22i4_gantro_memset_h_i4dENS_10array_viewIiLi4EEERKiRKNS_6windowILi4EEE", 3)
GANTRO_FIXED_FILL_(fixed_h_i8_i4d, std::int64_t,
                   "_ZN6gantro22i8_gantro_memset_h_i4dENS_10array_viewIlLi4EEERKlRKNS_6windowILi4EEE", 3)
GANTRO_FIXED_FILL_(fixed_h_l4_l4d, logical4,
                   "_ZN6gantro22l4_gantro_memset_h_l4dENS_10array_viewINS_8logical4ELi4EEERKS1_RKNS_6windowILi4EEE",
                   logical4::from_bits(1))

#undef GANTRO_FIXED_FILL_
#undef GANTRO_FILL_WRAP_

}  // namespace gantro
