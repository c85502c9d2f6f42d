// Faults planted in the allocation check program at link time, as in
// probe_faults.cpp: the linker's --wrap option sends the program's calls of
// four library members to the functions below (named by their symbols).
// Two allocations are refused by the library itself, asked for extents whose
// byte size its size test rejects; the association query lies in one case;
// the device conjugation is lost in another.
#include <array>
#include <complex>
#include <cstdint>
#include <limits>
#include <optional>

#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_malloc.hpp"

namespace gantro {

using opt_extents2 = std::optional<std::array<std::int64_t, 2>>;
using opt_extents3 = std::optional<std::array<std::int64_t, 3>>;

void real_alloc_r2d(pointer_array<float, 2>&, const std::array<std::int64_t, 2>&, std::int32_t&,
                    std::optional<std::int32_t>, const opt_extents2&) asm(
    "__real__ZN6gantro26sp_gantro_malloc_alloc_r2dERNS_13pointer_arrayIfLi2EEERKSt5arrayIlLm2EERiSt8optionalIiERKS8_IS4_E");
void refused_first_r2d(pointer_array<float, 2>&, const std::array<std::int64_t, 2>&, std::int32_t&,
                       std::optional<std::int32_t>, const opt_extents2&) asm(
    "__wrap__ZN6gantro26sp_gantro_malloc_alloc_r2dERNS_13pointer_arrayIfLi2EEERKSt5arrayIlLm2EERiSt8optionalIiERKS8_IS4_E");
void real_alloc_c3d(pointer_array<std::complex<double>, 3>&, const std::array<std::int64_t, 3>&, std::int32_t&,
                    std::optional<std::int32_t>, const opt_extents3&) asm(
    "__real__ZN6gantro26dp_gantro_malloc_alloc_c3dERNS_13pointer_arrayISt7complexIdELi3EEERKSt5arrayIlLm3EERiSt8optionalIiERKSA_IS6_E");
void refused_second_c3d(pointer_array<std::complex<double>, 3>&, const std::array<std::int64_t, 3>&,
                        std::int32_t&, std::optional<std::int32_t>, const opt_extents3&) asm(
    "__wrap__ZN6gantro26dp_gantro_malloc_alloc_c3dERNS_13pointer_arrayISt7complexIdELi3EEERKSt5arrayIlLm3EERiSt8optionalIiERKSA_IS6_E");
logical4 associated_always(const pointer_array<std::int64_t, 1>&) asm(
    "__wrap__ZN6gantro32i8_gantro_malloc_allocated_i1d_pERKNS_13pointer_arrayIlLi1EEE");
void conjg_lost_c2d(const pointer_array<std::complex<double>, 2>&, std::optional<std::int32_t>, const window<2>&) asm(
    "__wrap__ZN6gantro21dp_gantro_conjg_c2d_pERKNS_13pointer_arrayISt7complexIdELi2EEESt8optionalIiERKNS_6windowILi2EEE");

namespace {
constexpr std::int64_t too_large = std::numeric_limits<std::int64_t>::max();
int r2d_calls = 0, c3d_calls = 0;
}  // namespace

// The case's first allocation (a_dev1) is refused.
void refused_first_r2d(pointer_array<float, 2>& p, const std::array<std::int64_t, 2>& e, std::int32_t& ierr,
                       std::optional<std::int32_t> id, const opt_extents2& lb) {
  if (++r2d_calls == 1) real_alloc_r2d(p, {too_large, too_large}, ierr, id, lb);
  else real_alloc_r2d(p, e, ierr, id, lb);
}

// The case's second allocation (a_dev2) is refused.
void refused_second_c3d(pointer_array<std::complex<double>, 3>& p, const std::array<std::int64_t, 3>& e,
                        std::int32_t& ierr, std::optional<std::int32_t> id, const opt_extents3& lb) {
  if (++c3d_calls == 2) real_alloc_c3d(p, {too_large, too_large, 1}, ierr, id, lb);
  else real_alloc_c3d(p, e, ierr, id, lb);
}

// A device array that is there before the allocation and after the release.
logical4 associated_always(const pointer_array<std::int64_t, 1>&) { return logical4(true); }

// The device conjugation does nothing.
void conjg_lost_c2d(const pointer_array<std::complex<double>, 2>&, std::optional<std::int32_t>, const window<2>&) {}

}  // namespace gantro
