/*
 * Counts the outcome of assertions on scalars and one-dimensional arrays. Each assertion reduces
 * its arguments to one boolean, and count_check turns that into a test and perhaps an error on the
 * tester. Macros generate the member functions for each type, while the templates before them do
 * the comparing. init resets the counters as well as the tolerances, so calling it midway discards
 * earlier results; print writes the totals and may end the program.
 */
#include "gantro/gantro_tester_brel.hpp"

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <type_traits>

#include "gantro/stop.hpp"
#include "text_fields.hpp"

namespace gantro::gantro_tester_brel {

namespace {

template <class T> struct is_complex : std::false_type {};
template <class R> struct is_complex<std::complex<R>> : std::true_type {};

// |a - b| in the element precision (the modulus for complex values).
template <class T> auto distance(const T& a, const T& b) {
  if constexpr (is_complex<T>::value) return std::abs(a - b);
  else return std::fabs(a - b);
}

// Exact comparison: a NaN on either side gives false, while 0.0 and -0.0 are equal.
template <class T> bool equal(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, logical4>) return a.bits == b.bits;  // stored bits, not truth values
  else if constexpr (is_complex<T>::value) return a.real() == b.real() && a.imag() == b.imag();
  else return a == b;
}

// Tolerance of a value type's precision.
template <class T> auto tolerance_of(const tester_t& t) {
  // Any type other than float and complex<float> falls through to the double-precision tolerance.
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::complex<float>>) return t.tolerance32;
  else return t.tolerance64;
}

// A negative extent counts as zero elements, so loops over the view do not run.
template <class T> std::int64_t count(const array_view<const T, 1>& a) { return a.extent[0] > 0 ? a.extent[0] : 0; }
// k counts from 0 whatever the view's bounds are, and the stride is in elements, not bytes.
template <class T> const T& at(const array_view<const T, 1>& a, std::int64_t k) { return a.base[k * a.stride[0]]; }

// Every pair by position holds `pass`; arrays of different sizes fail.
template <class T, class Pass>
bool all_pairs(const array_view<const T, 1>& a, const array_view<const T, 1>& b, Pass pass) {
  const std::int64_t n = count(a);
  // Sizes are compared before any element is read, so the shorter array is never overrun. Two
  // empty arrays pass.
  if (n != count(b)) return false;
  for (std::int64_t k = 0; k < n; ++k)
    if (!pass(at(a, k), at(b, k))) return false;
  return true;
}

template <class T> bool equal_1(const array_view<const T, 1>& a, const array_view<const T, 1>& b) {
  // Unlike equal(), this branch rejects a pair of equal infinities, because inf - inf is NaN.
  if constexpr (std::is_floating_point_v<T> || is_complex<T>::value) {
    // Real and complex arrays compare their differences: a NaN difference
    // fails.
    return all_pairs(a, b, [](const T& x, const T& y) { return distance(x, y) <= 0; });
  } else {
    return all_pairs(a, b, [](const T& x, const T& y) { return equal(x, y); });
  }
}

// With `fail` true the check still counts as a test but never as an error, whichever way it went.
// A failed check with `fail` true therefore gives n_tests + 1 and n_errors unchanged, and print
// lists it as passed.
void count_check(tester_t& t, bool passed, std::optional<bool> fail) {
  ++t.n_tests;
  if (!passed && !fail.value_or(false)) ++t.n_errors;
}

}  // namespace

void tester_t::init(std::optional<float> tolerance32_, std::optional<double> tolerance64_) {
  *this = tester_t{};
  n_errors = 0;
  n_tests = 0;
  // The defaults are twice the machine epsilon of each precision: 2 x 2^-52 for double and 2 x
  // 2^-23 for float.
  tolerance64 = tolerance64_.value_or(0x1p-51);
  tolerance32 = tolerance32_.value_or(0x1p-22f);
}

void tester_t::print(std::optional<bool> errorstop) {
  // Passes are not counted separately: 5 tests with 2 errors print as 3 passed.
  const std::string out = text::summary_block(
      {{"# passed: ", static_cast<std::int64_t>(n_tests) - n_errors}, {"# failed: ", n_errors}});
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Errors end the program unless the caller passes false, so the summary has to be written first.
  if (n_errors != 0 && errorstop.value_or(true)) stop("1", 1);
}

// Generates a scalar assertion and its `_1` array form. The array form makes one count_check call,
// so an array of any length adds a single test.
#define GANTRO_TESTER_EQUAL_DEF_(fam, sfx, T, a, b)                                                      \
  void tester_t::fam##_##sfx(T a, T b, std::optional<bool> fail) { count_check(*this, equal(a, b), fail); } \
  void tester_t::fam##_##sfx##_1(array_view<const T, 1> a, array_view<const T, 1> b, std::optional<bool> fail) { \
    count_check(*this, equal_1(a, b), fail);                                                              \
  }
GANTRO_TESTER_EQUAL_(GANTRO_TESTER_EQUAL_DEF_)
#undef GANTRO_TESTER_EQUAL_DEF_

#define GANTRO_TESTER_CLOSE_DEF_(fam, sfx, T, a, b)                                                       \
  void tester_t::fam##_##sfx(T a, T b, std::optional<bool> fail) {                                       \
    count_check(*this, distance(a, b) <= tolerance_of<T>(*this), fail);                                   \
  }                                                                                                       \
  void tester_t::fam##_##sfx##_1(array_view<const T, 1> a, array_view<const T, 1> b, std::optional<bool> fail) { \
    const auto tol = tolerance_of<T>(*this);                                                              \
    count_check(*this, all_pairs(a, b, [tol](const T& x, const T& y) { return distance(x, y) <= tol; }), fail); \
  }
GANTRO_TESTER_CLOSE_(GANTRO_TESTER_CLOSE_DEF_)
#undef GANTRO_TESTER_CLOSE_DEF_

#define GANTRO_TESTER_POSITIVE_DEF_(fam, sfx, T, a)                                                     \
  void tester_t::fam##_##sfx(T a, std::optional<bool> fail) { count_check(*this, a >= 0, fail); }       \
  void tester_t::fam##_##sfx##_1(array_view<const T, 1> a, std::optional<bool> fail) {                 \
    bool passed = true;                                                                                 \
    for (std::int64_t k = 0, n = count(a); k < n && passed; ++k) passed = at(a, k) >= 0;                \
    count_check(*this, passed, fail);                                                                   \
  }
GANTRO_TESTER_POSITIVE_(GANTRO_TESTER_POSITIVE_DEF_)
#undef GANTRO_TESTER_POSITIVE_DEF_

}  // namespace gantro::gantro_tester_brel
