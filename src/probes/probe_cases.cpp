/*
 * Supports check programs with timing, printed case lines, verdict counts, repeatable random data
 * and array comparison. A case_runner gathers passes, failures and a third count; its finish
 * prints them and stops the program with 1 if either of the last two is non-zero. All draws
 * advance one shared generator, so the data an array receives depends on the draws made before it.
 * same_data compares real and complex values within thr, and integers and logicals byte by byte.
 */
#include "probe_cases.hpp"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "gantro/stop.hpp"
#include "text_fields.hpp"

namespace gantro::probe {

double clock_seconds() {
  // A 64-bit count of nanoseconds and its rate, converted to seconds.
  timespec ts;
  // The monotonic clock is unaffected by changes to the system time. Its starting point is
  // arbitrary, so only the difference of two readings has a meaning.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::int64_t count = std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
  const std::int64_t count_rate = 1000000000;
  return static_cast<double>(count) / static_cast<double>(count_rate);
}

// The explicit length is needed because a string_view need not end in a null character.
void case_line(std::string_view text) { std::printf("   %.*s\n", static_cast<int>(text.size()), text.data()); }

void case_header(std::string_view label) {
  std::printf("\n   checking %.*s ...\n", static_cast<int>(label.size()), label.data());
}

void timing_line(double t0, double t1) {
  std::printf("   Timing: %s sec\n", text::fixed_field(t1 - t0, 12, 6).c_str());
}

void verdict_line(bool passed, std::int32_t& npass, std::int32_t& nfail) {
  if (passed) {
    ++npass;
    case_line("passed");
  } else {
    ++nfail;
    case_line("FAILED");
  }
}

// An empty third_label leaves the third row out of the print, but summary still passes `third` to
// stop_on_failure, where a non-zero value ends the program.
void write_summary(std::int32_t npass, std::int32_t nfail, std::string_view third_label, std::int32_t third) {
  const std::string block =
      third_label.empty()
          ? text::summary_block({{"# passed: ", npass}, {"# failed: ", nfail}})
          : text::summary_block({{"# passed: ", npass}, {"# failed: ", nfail}, {third_label, third}});
  std::fputs(block.c_str(), stdout);
}

void stop_on_failure(std::int32_t nfail, std::int32_t third) {
  if (nfail != 0 || third != 0) stop("1", 1);
}

// Printing comes first, since stop_on_failure may not return.
void summary(std::int32_t npass, std::int32_t nfail, std::string_view third_label, std::int32_t third) {
  write_summary(npass, nfail, third_label, third);
  stop_on_failure(nfail, third);
}

// The allocator is set up here, before the runner handles any case; the setting applies to the
// whole process.
case_runner::case_runner(const case_texts& texts) : texts_(texts) { keep_freed_memory(); }

// Raises the third count only; nfail_ stays as it is, yet finish still stops the program.
void case_runner::check_failed(std::string_view text) {
  ++nthird_;
  case_line(text);
}

void case_runner::verdict(bool passed) { verdict_line(passed, npass_, nfail_); }

void case_runner::finish() const { summary(npass_, nfail_, texts_.third, nthird_); }

// Freed memory stays with the process, so later allocations can reuse pages already touched
// instead of faulting in new ones, which would add to measured times. Without glibc this does
// nothing.
void keep_freed_memory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_MAX, 0);         // large blocks from the heap too
  mallopt(M_TRIM_THRESHOLD, -1);  // never give the heap's top back
#endif
}

// ---- Random fill ---------------------------------------------------------

namespace {

// xoshiro256+ state, seeded once from splitmix64 of 0.
struct xoshiro256p {
  std::uint64_t s[4];

  // Each state word is a mixed value of the running counter z, because the generator needs a state
  // that is not all zero: from zeros it would produce only zeros.
  static constexpr xoshiro256p seeded() {
    xoshiro256p g{};
    std::uint64_t z = 0;
    for (auto& w : g.s) {
      z += 0x9e3779b97f4a7c15u;
      std::uint64_t x = z;
      x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
      x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
      w = x ^ (x >> 31);
    }
    return g;
  }
};

// Every run starts from the same state and so repeats the same sequence. Access is not
// synchronised, so draws must not overlap between threads.
xoshiro256p state = xoshiro256p::seeded();

// Fills out[0..n) with f(next 64 random bits), the state kept in registers.
template <class T, class F> void draw_with(T* out, std::int64_t n, F f) noexcept {
  std::uint64_t s0 = state.s[0], s1 = state.s[1], s2 = state.s[2], s3 = state.s[3];
  for (std::int64_t i = 0; i < n; ++i) {
    const std::uint64_t result = s0 + s3;
    // t must be taken before s1 changes. The updates below also depend on their order, as later
    // ones read words that earlier ones have modified.
    const std::uint64_t t = s1 << 17;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = (s3 << 45) | (s3 >> 19);
    out[i] = f(result);
  }
  // Storing the state lets the next call continue the sequence: drawing 3 and then 5 values
  // consumes the same bits as drawing 8.
  state.s[0] = s0, state.s[1] = s1, state.s[2] = s2, state.s[3] = s3;
}

}  // namespace

void draw(float* out, std::int64_t n) noexcept {
  // The top 24 bits fit a float's significand exactly, so nothing rounds up to 1 and results lie
  // in [0, 1). For x = 2^63 the shift gives 2^23, and the result is 0.5.
  draw_with(out, n, [](std::uint64_t x) { return static_cast<float>(x >> 40) * 0x1.0p-24f; });
}

void draw(double* out, std::int64_t n) noexcept {
  // Same scheme with the 53 bits a double holds; the largest result is 1 - 2^-53.
  draw_with(out, n, [](std::uint64_t x) { return static_cast<double>(x >> 11) * 0x1.0p-53; });
}

// ---- Comparison ----------------------------------------------------------

namespace {

// The elements go by in blocks whose test has no branch, so that it runs in
// vector registers; the first block with a failing element ends the scan.
constexpr std::int64_t block = 512;

template <class R> bool same_real(const R* r, const R* s, std::int64_t n) noexcept {
  for (std::int64_t i = 0; i < n; i += block) {
    // The last block may be short: n = 1000 gives blocks of 512 and 488.
    const std::int64_t m = std::min(block, n - i);
    bool ok = true;
    for (std::int64_t k = 0; k < m; ++k) {
      const R d = r[i + k] - s[i + k];
      ok &= std::fabs(static_cast<double>(d)) <= thr;  // false for a NaN
    }
    if (!ok) return false;
  }
  return true;
}

// A difference of (0, 0) has modulus 0; only blocks with another difference
// take the modulus, element by element (cabsf or cabs).
template <class R> bool same_complex(const std::complex<R>* r, const std::complex<R>* s, std::int64_t n) noexcept {
  // std::complex guarantees that its real and imaginary parts can be read as two adjacent R
  // values.
  const R* rp = reinterpret_cast<const R*>(r);
  const R* sp = reinterpret_cast<const R*>(s);
  // Indices count reals here, two per element. For n = 600 the 1200 reals split into 1024 and 176,
  // both even, so no pair is cut.
  for (std::int64_t i = 0; i < 2 * n; i += 2 * block) {
    const std::int64_t m = std::min(2 * block, 2 * n - i);
    bool zero = true;
    // A NaN difference is not equal to 0, so its block goes on to the modulus test.
    for (std::int64_t k = 0; k < m; ++k) zero &= rp[i + k] - sp[i + k] == R(0);
    if (zero) continue;
    for (std::int64_t k = 0; k < m; k += 2) {
      const std::complex<R> d(rp[i + k] - sp[i + k], rp[i + k + 1] - sp[i + k + 1]);
      // Written as a negated <= so that a NaN modulus fails.
      if (!(static_cast<double>(std::abs(d)) <= thr)) return false;
    }
  }
  return true;
}

template <class T> bool same_words(const T* r, const T* s, std::int64_t n) noexcept {
  // The guard keeps a negative n from becoming a huge byte count. For logicals, two true values
  // stored with different bits count as different.
  return n <= 0 || std::memcmp(r, s, static_cast<std::size_t>(n) * sizeof(T)) == 0;
}

}  // namespace

bool same_data(const float* r, const float* s, std::int64_t n) noexcept { return same_real(r, s, n); }
bool same_data(const double* r, const double* s, std::int64_t n) noexcept { return same_real(r, s, n); }
bool same_data(const std::complex<float>* r, const std::complex<float>* s, std::int64_t n) noexcept {
  return same_complex(r, s, n);
}
bool same_data(const std::complex<double>* r, const std::complex<double>* s, std::int64_t n) noexcept {
  return same_complex(r, s, n);
}
bool same_data(const std::int32_t* r, const std::int32_t* s, std::int64_t n) noexcept { return same_words(r, s, n); }
bool same_data(const std::int64_t* r, const std::int64_t* s, std::int64_t n) noexcept { return same_words(r, s, n); }
bool same_data(const logical4* r, const logical4* s, std::int64_t n) noexcept { return same_words(r, s, n); }

namespace {

// Flips only the top bit of each imaginary part, so zeros and NaNs change sign too and a second
// call restores the exact bits. For float the mask is 1 << 31 and the parts lie at byte offsets 4,
// 12, 20 and so on.
template <class U, class R> void flip_signs(std::complex<R>* p, std::int64_t n) noexcept {
  static_assert(sizeof(U) == sizeof(R));
  constexpr U sign = U{1} << (8 * sizeof(U) - 1);
  unsigned char* imag = reinterpret_cast<unsigned char*>(p) + sizeof(R);
  for (std::int64_t i = 0; i < n; ++i, imag += 2 * sizeof(R)) {
    U v;
    // Copying through memcpy gives access to the bits without breaking the aliasing rules.
    std::memcpy(&v, imag, sizeof v);
    v ^= sign;
    std::memcpy(imag, &v, sizeof v);
  }
}

}  // namespace

void flip_imaginary_signs(std::complex<float>* p, std::int64_t n) noexcept { flip_signs<std::uint32_t>(p, n); }
void flip_imaginary_signs(std::complex<double>* p, std::int64_t n) noexcept { flip_signs<std::uint64_t>(p, n); }

}  // namespace gantro::probe
