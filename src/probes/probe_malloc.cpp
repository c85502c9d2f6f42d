// Check program of the device allocation, its association query and its
// release: each case has the library allocate its two device arrays (extents
// from --dims, lower bounds 1), sends random data of every element type at
// ranks 1 to 4 through the pointer forms of the copies and back (complex data
// conjugated by the library on the device and by the program itself on the
// host), and has the library release the device arrays again. The host
// arrays take their bounds from --bounds.
#include <algorithm>
#include <cstdint>

#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_malloc.hpp"
#include "gantro/gantro_memcpy.hpp"
#include "probe_cases.hpp"

namespace {

using namespace gantro;
using namespace gantro::probe;

constexpr case_texts malloc_texts = [] {
  case_texts t = allocation_texts;
  t.post2 = "mem allocation check-post2 FAILED";
  return t;
}();

// The extents of a rank-N allocation: ndim(1) alone at rank 1, ndim(1..N)
// otherwise.
template <int N> extents_arg<N> device_extents(const bound_settings& s) {
  if constexpr (N == 1) {
    return s.ndim[0];
  } else {
    extents_arg<N> e;
    std::copy_n(s.ndim.begin(), N, e.begin());
    return e;
  }
}

template <class T, int N> struct malloc_case : chain_arrays<T, N, pointer_array<T, N>> {
  const case_bounds& bounds;
  const extents_arg<N> extents;
  std::int32_t ierr = 0;
  // Whether each device array was had; a case without both copies nothing
  // and fails.
  bool have_dev1 = false, have_dev2 = false;

  malloc_case(const case_bounds& b, const bound_settings& s) : bounds(b), extents(device_extents<N>(s)) {}

  bool devices_exist() const {
    return static_cast<bool>(gantro_malloc_allocated_p(this->a_dev1)) ||
           static_cast<bool>(gantro_malloc_allocated_p(this->a_dev2));
  }
  void allocate() {
    this->allocate_hosts(bounds);
    have_dev1 = allocate_device(this->a_dev1);
    have_dev2 = allocate_device(this->a_dev2);
    allocate_with(this->a_rtmp, bounds);
  }
  bool first_device_exists() const { return static_cast<bool>(gantro_malloc_allocated_p(this->a_dev1)); }
  void body() {
    this->fill();
    if (!have_dev1 || !have_dev2) return;
    gantro_memcpy_h2d_p(this->a_dev1, this->a_hst1);
    gantro_memcpy_d2d_p(this->a_dev2, this->a_dev1);
    if constexpr (is_complex_v<T>) gantro_conjg_p(this->a_dev2);
    gantro_memcpy_d2h_p(this->a_hst2, this->a_dev2);
    if constexpr (is_complex_v<T>) flip_imaginary_signs(this->a_hst2.data(), this->a_hst2.size());
    gantro_memcpy_h2h(this->a_hst3, this->a_hst2);
  }
  bool matches() const { return have_dev1 && have_dev2 && chain_arrays<T, N, pointer_array<T, N>>::matches(); }
  // The host arrays and the scratch, then the device arrays through the
  // library.
  void release() {
    this->release_hosts();
    this->release_scratch();
    gantro_malloc_free(this->a_dev1);
    gantro_malloc_free(this->a_dev2);
  }

 private:
  // The status is reset first, since the library leaves it as it is for an
  // array that is associated already (the array is then had).
  bool allocate_device(pointer_array<T, N>& a) {
    ierr = 0;
    gantro_malloc_alloc(a, extents, ierr);
    return ierr == 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bound_settings settings;
  settings.read_and_echo(argc, argv, "   ./probe_malloc.x [--dims <vals>] [--bounds <vals>]");
  const case_bounds bounds = settings.array_bounds();
  settings.require_same_extents(bounds);
  run_cases(malloc_texts, [&]<class T, int N>() { return malloc_case<T, N>(bounds, settings); });
  return 0;
}
