// Check program of the fills: for every element type at ranks 1 to 4 a host
// array is filled by the host fill and a device array by the device fill,
// the device array is copied back to the host, and both results are compared
// with a reference that received the same value by plain assignment.
#include <algorithm>
#include <complex>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "gantro/gantro_mapping.hpp"
#include "gantro/gantro_memcpy.hpp"
#include "gantro/gantro_memset.hpp"
#include "probe_cases.hpp"
#include "probe_options.hpp"

namespace {

using namespace gantro;
using namespace gantro::probe;

// The value of each element type, the same for the whole run.
constexpr float r_const_real32 = 4.0f;
constexpr double r_const_real64 = 4.0;
constexpr std::complex<float> c_const_real32{1.0f, 2.0f};
constexpr std::complex<double> c_const_real64{1.0, 2.0};
constexpr std::int32_t i_const_int32 = 3;
constexpr std::int64_t i_const_int64 = 3;
constexpr logical4 l_const{true};

template <class T> constexpr T fill_value() {
  if constexpr (std::is_same_v<T, float>) return r_const_real32;
  if constexpr (std::is_same_v<T, double>) return r_const_real64;
  if constexpr (std::is_same_v<T, std::complex<float>>) return c_const_real32;
  if constexpr (std::is_same_v<T, std::complex<double>>) return c_const_real64;
  if constexpr (std::is_same_v<T, std::int32_t>) return i_const_int32;
  if constexpr (std::is_same_v<T, std::int64_t>) return i_const_int64;
  if constexpr (std::is_same_v<T, logical4>) return l_const;
}

// One case: the reference a_hst0, the host-filled a_hst1, a_hst2 for what
// comes back from the device-filled a_dev. Its one device array is the
// subject of both state checks.
template <class T, int N> struct fill_case {
  const case_bounds& bounds;
  owned_array<T, N> a_hst0, a_hst1, a_hst2, a_dev;

  explicit fill_case(const case_bounds& b) : bounds(b) {}
  bool devices_exist() const { return static_cast<bool>(gantro_mapping_mapped(a_dev)); }
  bool first_device_exists() const { return devices_exist(); }
  void allocate() {
    for (auto* a : {&a_hst0, &a_hst1, &a_hst2, &a_dev}) allocate_with(*a, bounds);
  }
  void body() {
    const T value = fill_value<T>();
    std::fill_n(a_hst0.data(), a_hst0.size(), value);
    gantro_memset_h(a_hst1, value);
    gantro_memset_d(a_dev, value);
    gantro_memcpy_d2h(a_hst2, a_dev);
  }
  bool matches() const { return same_data(a_hst1, a_hst0) && same_data(a_hst2, a_hst0); }
  void release() {
    for (auto* a : {&a_hst0, &a_hst1, &a_hst2, &a_dev}) a->deallocate();
  }
};

}  // namespace

int main(int argc, char** argv) {
  extent_settings settings;
  settings.read_and_echo(argc, argv, "   ./probe_memset.x [--dims <vals>] [--range <vals>] [--lbound <vals>]");
  const case_bounds bounds = settings.bounds();
  run_cases(allocation_texts, [&]<class T, int N>() { return fill_case<T, N>(bounds); });
  return 0;
}
