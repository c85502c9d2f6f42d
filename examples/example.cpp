// The README's example: a host array filled whole and by a window, and a
// device array filled by a window and copied back to the host.
#include <cstdint>
#include <cstdio>

#include <gantro/gantro.hpp>

using namespace gantro;

int main() {
  owned_array<double, 2> a;
  a.allocate({0, 1}, {9, 5});  // indices 0..9 by 1..5, column-major
  gantro_memset_h(a, 4.0);     // fill the whole array

  // Fill the first two rows: the window pair (0, 1) is read in an index space
  // whose lower bound is 0. Without a lower bound a pair counts positions from 1.
  gantro_memset_h(a, 0.0, {.range1 = range{0, 1}, .lbound1 = 0});
  std::printf("a(0,1) = %g, a(1,5) = %g, a(2,1) = %g\n", a(0, 1), a(1, 5), a(2, 1));

  // A device array of ten floats, laid over memory the allocation owns.
  pointer_array<float, 1> d;
  std::int32_t ierr = 0;
  gantro_malloc_alloc(d, 10, ierr);  // ierr is 0, or 5014 when it failed
  if (ierr != 0) return 1;
  gantro_memset_d(d, 0.0f);
  gantro_memset_d(d, 1.0f, {.range1 = {3, 5}});  // positions 3 to 5 (or range{3, 5})

  // Back to the host, then print.
  owned_array<float, 1> h;
  h.allocate({10});
  gantro_memcpy_d2h(h, d);
  gantro_malloc_free(d);
  std::printf("d =");
  for (int i = 1; i <= 10; ++i) std::printf(" %g", h(i));
  std::printf("\n");
  return 0;
}
