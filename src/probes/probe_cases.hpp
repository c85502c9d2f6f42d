// Cases of the array check programs: the case list, the case runner with its
// state checks, timing line and summary, the random fill of a source array
// and the comparison of a result with it.
#pragma once

#include <complex>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "gantro/arrays.hpp"
#include "gantro/families.hpp"
#include "gantro/gantro_mapping.hpp"
#include "probe_options.hpp"

namespace gantro::probe {

// The 28 cases: every element type of the library's one type list, in its
// order, at ranks 1 to 4. X(tag, kind, T, N) is called for each.
#define GANTRO_PROBE_RANKS_(X, tag, kind, T) X(tag, kind, T, 1) X(tag, kind, T, 2) X(tag, kind, T, 3) X(tag, kind, T, 4)
#define GANTRO_PROBE_CASE_LIST(X)                                                     \
  GANTRO_REAL_TYPES_(GANTRO_PROBE_RANKS_, X) GANTRO_COMPLEX_TYPES_(GANTRO_PROBE_RANKS_, X) \
  GANTRO_OTHER_TYPES_(GANTRO_PROBE_RANKS_, X)

// Calls f.template operator()<T, N>(label) for each case in order; the label
// is the type tag, an underscore, the kind letter, the rank and "d" (sp_r1d).
template <class F> void for_each_case(F&& f) {
#define GANTRO_PROBE_CASE_(tag, kind, T, N) f.template operator()<T, N>(#tag "_" #kind #N "d");
  GANTRO_PROBE_CASE_LIST(GANTRO_PROBE_CASE_)
#undef GANTRO_PROBE_CASE_
}

// Seconds on the monotonic clock.
double clock_seconds();

// Case lines: an empty line and "   checking <label> ...", and
// "   Timing: <seconds in F12.6> sec".
void case_header(std::string_view label);
void timing_line(double t0, double t1);
// A line of three blanks and the text.
void case_line(std::string_view text);

// The verdict line of a case, "passed" or "FAILED", counted in `npass` or
// `nfail`.
void verdict_line(bool passed, std::int32_t& npass, std::int32_t& nfail);

// The summary block with "# passed: " and "# failed: " and, when `third_label`
// is not empty, the third counter.
void write_summary(std::int32_t npass, std::int32_t nfail, std::string_view third_label = {},
                   std::int32_t third = 0);
// The end of a run with a failure, or a third count that is not 0: "STOP 1"
// on standard error and exit status 1. Returns otherwise.
void stop_on_failure(std::int32_t nfail, std::int32_t third = 0);
// write_summary, then stop_on_failure.
void summary(std::int32_t npass, std::int32_t nfail, std::string_view third_label = {}, std::int32_t third = 0);

// The texts of a program's state checks; an empty `post2` means the program
// has no check after the release.
struct case_texts {
  std::string_view pre;    // a device array exists before the allocation
  std::string_view post;   // the first device array is missing after it
  std::string_view post2;  // a device array still exists after the release
  std::string_view flag;   // once, before the verdict, when pre or post failed
  std::string_view third;  // label of the summary's third counter
};

// Runs the cases of a program and keeps its counters. A case is an object
// with:
//   bool devices_exist()        the query of the first device array and, only
//                               when it does not exist, of the second
//   void allocate()             every array of the case, in the program's order
//   bool first_device_exists()  the query of the first device array
//   void body()                 the fill and the chain of the case
//   bool matches()              the verdict's comparison
//   void release()              every array of the case
class case_runner {
 public:
  // Also makes memory that a case releases serve the next case's arrays
  // instead of going back to the system (see keep_freed_memory).
  explicit case_runner(const case_texts& texts);

  template <class Case> void run(std::string_view label, Case& c) {
    case_header(label);
    const double t0 = clock_seconds();
    bool flag = c.devices_exist();
    if (flag) check_failed(texts_.pre);
    c.allocate();
    if (!c.first_device_exists()) {
      flag = true;
      check_failed(texts_.post);
    }
    c.body();
    if (flag) case_line(texts_.flag);
    verdict(c.matches());
    c.release();
    if (!texts_.post2.empty() && c.devices_exist()) check_failed(texts_.post2);
    timing_line(t0, clock_seconds());
  }

  // The summary block and the exit status of the run.
  void finish() const;

 private:
  void check_failed(std::string_view text);
  void verdict(bool passed);

  case_texts texts_;
  std::int32_t npass_ = 0, nfail_ = 0, nthird_ = 0;
};

// The state-check texts of the programs whose third counter counts failed
// allocation checks.
inline constexpr case_texts allocation_texts{
    .pre = "mem allocation check-pre FAILED",
    .post = "mem allocation check-post FAILED",
    .post2 = {},
    .flag = "Malloc FAILED",
    .third = "# failed malloc: ",
};

// Keeps the heap's freed memory in the process: large blocks come from the
// heap rather than from mappings of their own, and the heap is never trimmed,
// so a released array's pages, already touched, serve the next allocation
// instead of being zeroed again by the kernel.
void keep_freed_memory();

template <class T> inline constexpr bool is_complex_v = false;
template <class R> inline constexpr bool is_complex_v<std::complex<R>> = true;

// ---- Random fill ---------------------------------------------------------

// Uniform numbers on [0, 1) from one deterministic stream (xoshiro256+),
// in its default state at program start and never reseeded: a float is made
// from 24 random bits, a double from 53, so 1 never occurs.
void draw(float* out, std::int64_t n) noexcept;
void draw(double* out, std::int64_t n) noexcept;

// The real scratch array of a case: single precision for sp complex, i4 and
// l4, double precision for dp complex and i8; real cases draw straight into
// their source and have none.
template <class T> struct scratch_of { using type = void; };
template <class R> struct scratch_of<std::complex<R>> { using type = R; };
template <> struct scratch_of<std::int32_t> { using type = float; };
template <> struct scratch_of<std::int64_t> { using type = double; };
template <> struct scratch_of<logical4> { using type = float; };

struct no_scratch {
  void deallocate() noexcept {}
};
template <class T, int N>
using scratch_array = std::conditional_t<std::is_void_v<typename scratch_of<T>::type>, no_scratch,
                                         owned_array<typename scratch_of<T>::type, N>>;

// Allocates `a` with the case's bounds of dimensions 1 to N.
template <class T, int N> void allocate_with(owned_array<T, N>& a, const case_bounds& b) {
  std::array<std::int64_t, N> lower, upper;
  for (int d = 0; d < N; ++d) lower[d] = b[d].lower, upper[d] = b[d].upper;
  a.allocate(lower, upper);
}
inline void allocate_with(no_scratch&, const case_bounds&) {}

// Fills `a` with random data of its element family: real draws straight into
// `a`; complex takes its real parts from a first draw into the scratch and
// its imaginary parts from a second; i4 and i8 take 1000 times a draw
// truncated toward zero (0 to 999), in the scratch's precision; l4 is true
// (the word 1) exactly when the draw is at least 0.5, false (0) otherwise.
template <class T, int N, class S> void random_fill(owned_array<T, N>& a, S& scratch) {
  const std::int64_t n = a.size();
  T* p = a.data();
  if constexpr (std::is_floating_point_v<T>) {
    draw(p, n);
  } else {
    auto* s = scratch.data();
    draw(s, n);
    if constexpr (is_complex_v<T>) {
      for (std::int64_t i = 0; i < n; ++i) p[i] = T(s[i], 0);
      draw(s, n);
      for (std::int64_t i = 0; i < n; ++i) p[i].imag(s[i]);
    } else if constexpr (std::is_same_v<T, logical4>) {
      for (std::int64_t i = 0; i < n; ++i) p[i] = logical4(s[i] >= 0.5f);
    } else {
      using R = typename scratch_of<T>::type;
      for (std::int64_t i = 0; i < n; ++i) p[i] = static_cast<T>(R(1000) * s[i]);
    }
  }
}

// ---- Comparison ----------------------------------------------------------

// Tolerance of the real and complex comparisons, in double precision.
inline constexpr double thr = 1.0e-6;

// True when every element of `result` equals the element of `source` at the
// same position: for real elements the absolute difference, for complex ones
// the modulus of the difference, computed in the element's precision and
// widened to double, is at most thr (a difference that is not a number
// fails); integers must be equal and logicals have the same stored word.
bool same_data(const float* result, const float* source, std::int64_t n) noexcept;
bool same_data(const double* result, const double* source, std::int64_t n) noexcept;
bool same_data(const std::complex<float>* result, const std::complex<float>* source, std::int64_t n) noexcept;
bool same_data(const std::complex<double>* result, const std::complex<double>* source, std::int64_t n) noexcept;
bool same_data(const std::int32_t* result, const std::int32_t* source, std::int64_t n) noexcept;
bool same_data(const std::int64_t* result, const std::int64_t* source, std::int64_t n) noexcept;
bool same_data(const logical4* result, const logical4* source, std::int64_t n) noexcept;

// Two arrays of one shape, element by element in array element order.
template <class T, int N> bool same_data(const owned_array<T, N>& result, const owned_array<T, N>& source) {
  return same_data(result.data(), source.data(), source.size());
}

// The program's own conjugation of a whole complex array: the sign bit of
// every imaginary part is flipped; real parts are neither read nor written.
void flip_imaginary_signs(std::complex<float>* p, std::int64_t n) noexcept;
void flip_imaginary_signs(std::complex<double>* p, std::int64_t n) noexcept;

// ---- The arrays of a copy chain ------------------------------------------

// Source, device and result arrays of a case, with the scratch of its
// element family. The host arrays and the scratch take the case's bounds; the
// device arrays are owned arrays with the same bounds, or pointer arrays that
// the program has the library allocate.
template <class T, int N, class Device = owned_array<T, N>> struct chain_arrays {
  owned_array<T, N> a_hst1, a_hst2, a_hst3;
  Device a_dev1, a_dev2;
  scratch_array<T, N> a_rtmp;

  // a_hst1, a_hst2 and a_hst3, in this order.
  void allocate_hosts(const case_bounds& b) {
    for (auto* a : {&a_hst1, &a_hst2, &a_hst3}) allocate_with(*a, b);
  }
  // a_dev1, then a_dev2 (owned device arrays).
  void allocate_devices(const case_bounds& b) {
    allocate_with(a_dev1, b);
    allocate_with(a_dev2, b);
  }
  // a_hst1, a_hst2, a_hst3, a_dev1, a_dev2 in this order, then the scratch.
  void allocate(const case_bounds& b) {
    allocate_hosts(b);
    allocate_devices(b);
    allocate_with(a_rtmp, b);
  }
  void fill() { random_fill(a_hst1, a_rtmp); }
  bool matches() const { return same_data(a_hst3, a_hst1); }
  // a_hst1, a_hst2 and a_hst3, in this order.
  void release_hosts() {
    for (auto* a : {&a_hst1, &a_hst2, &a_hst3}) a->deallocate();
  }
  // a_dev1, then a_dev2 (owned device arrays).
  void release_devices() {
    a_dev1.deallocate();
    a_dev2.deallocate();
  }
  void release_scratch() { a_rtmp.deallocate(); }
  // a_hst1, a_hst2, a_hst3, a_dev1, a_dev2 in this order, then the scratch.
  void release() {
    release_hosts();
    release_devices();
    release_scratch();
  }
};

// Runs the 28 cases of a program, each on a fresh case object made by
// make.template operator()<T, N>() (see case_runner), and ends the run with
// the summary.
template <class Make> void run_cases(const case_texts& texts, Make&& make) {
  case_runner runner(texts);
  for_each_case([&]<class T, int N>(std::string_view label) {
    auto c = make.template operator()<T, N>();
    runner.run(label, c);
  });
  runner.finish();
}

// ---- The copy programs ---------------------------------------------------

// A case of a copy program: its chain arrays, the state checks through the
// mapping query, the random fill of a_hst1 and the program's copy chain,
// chain(arrays), which leaves in a_hst3 what came back.
template <class T, int N, class Chain> struct copy_case : chain_arrays<T, N> {
  const case_bounds& bounds;
  const Chain& chain;

  copy_case(const case_bounds& b, const Chain& c) : bounds(b), chain(c) {}
  bool devices_exist() const {
    return static_cast<bool>(gantro_mapping_mapped(this->a_dev1)) ||
           static_cast<bool>(gantro_mapping_mapped(this->a_dev2));
  }
  void allocate() { chain_arrays<T, N>::allocate(bounds); }
  bool first_device_exists() const { return static_cast<bool>(gantro_mapping_mapped(this->a_dev1)); }
  void body() {
    this->fill();
    chain(static_cast<chain_arrays<T, N>&>(*this));
  }
};

// The 28 cases of a copy program and its summary.
template <class Chain> void run_copy_cases(const case_bounds& bounds, const Chain& chain) {
  run_cases(allocation_texts, [&]<class T, int N>() { return copy_case<T, N, Chain>(bounds, chain); });
}

}  // namespace gantro::probe
