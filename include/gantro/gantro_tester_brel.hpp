// The assertion-counting harness of the pool check programs. Each assertion
// counts one check and, when its comparison does not hold, one error; the
// assertions never print and never stop. print writes the summary block and
// ends the program with STOP 1 when an error was counted.
//
// A check passes only when its comparison holds as a true comparison: a NaN
// value, difference or tolerance fails it.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>

#include "gantro/arrays.hpp"

namespace gantro::gantro_tester_brel {

// The assertions, one list: X(family, suffix, T, a, b) for the two-value
// families and X(family, suffix, T, a) for assert_positive.
#define GANTRO_TESTER_EQUAL_(X)                                                               \
  X(assert_equal, i8, std::int8_t, i1, i2) X(assert_equal, i16, std::int16_t, i1, i2)         \
  X(assert_equal, i32, std::int32_t, i1, i2) X(assert_equal, i64, std::int64_t, i1, i2)       \
  X(assert_equal, r32, float, r1, r2) X(assert_equal, r64, double, r1, r2)                    \
  X(assert_equal, c32, std::complex<float>, c1, c2) X(assert_equal, c64, std::complex<double>, c1, c2) \
  X(assert_equal, l, ::gantro::logical4, l1, l2)
#define GANTRO_TESTER_CLOSE_(X)                                                                 \
  X(assert_close, r32, float, r1, r2) X(assert_close, r64, double, r1, r2)                      \
  X(assert_close, c32, std::complex<float>, c1, c2) X(assert_close, c64, std::complex<double>, c1, c2)
#define GANTRO_TESTER_POSITIVE_(X)                                                                       \
  X(assert_positive, i8, std::int8_t, i) X(assert_positive, i16, std::int16_t, i)                        \
  X(assert_positive, i32, std::int32_t, i) X(assert_positive, i64, std::int64_t, i)                      \
  X(assert_positive, r32, float, r) X(assert_positive, r64, double, r)

// Scalar member, rank-1 member (_1), and the family's two overloads.
#define GANTRO_TESTER_DECL2_(fam, sfx, T, a, b)                                                         \
  virtual void fam##_##sfx(T a, T b, std::optional<bool> fail = {});                                   \
  virtual void fam##_##sfx##_1(::gantro::array_view<const T, 1> a, ::gantro::array_view<const T, 1> b, \
                               std::optional<bool> fail = {});                                         \
  void fam(T a, T b, std::optional<bool> fail = {}) { fam##_##sfx(a, b, fail); }                       \
  void fam(::gantro::array_view<const T, 1> a, ::gantro::array_view<const T, 1> b,                     \
           std::optional<bool> fail = {}) {                                                            \
    fam##_##sfx##_1(a, b, fail);                                                                       \
  }
#define GANTRO_TESTER_DECL1_(fam, sfx, T, a)                                                             \
  virtual void fam##_##sfx(T a, std::optional<bool> fail = {});                                         \
  virtual void fam##_##sfx##_1(::gantro::array_view<const T, 1> a, std::optional<bool> fail = {});      \
  void fam(T a, std::optional<bool> fail = {}) { fam##_##sfx(a, fail); }                                \
  void fam(::gantro::array_view<const T, 1> a, std::optional<bool> fail = {}) { fam##_##sfx##_1(a, fail); }

class tester_t {
 public:
  std::int32_t n_errors = 0;          // failed checks counted as errors
  std::int32_t n_tests = 0;           // checks made
  float tolerance32 = 0x1p-22f;       // absolute, single-precision closeness
  double tolerance64 = 0x1p-51;       // absolute, double-precision closeness

  constexpr tester_t() noexcept = default;
  virtual ~tester_t() = default;

  // A new tester's state, with the tolerances given (stored as they are).
  virtual void init(std::optional<float> tolerance32 = {}, std::optional<double> tolerance64 = {});
  // The summary block on standard output; then STOP 1 when an error was
  // counted and errorstop is absent or true.
  virtual void print(std::optional<bool> errorstop = {});

  // When fail is given and true, a failed check is not counted as an error.
  GANTRO_TESTER_EQUAL_(GANTRO_TESTER_DECL2_)
  GANTRO_TESTER_CLOSE_(GANTRO_TESTER_DECL2_)
  GANTRO_TESTER_POSITIVE_(GANTRO_TESTER_DECL1_)
};

#undef GANTRO_TESTER_DECL2_
#undef GANTRO_TESTER_DECL1_

}  // namespace gantro::gantro_tester_brel
