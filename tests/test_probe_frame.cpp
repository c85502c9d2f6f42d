// The check-program frame: the free-format reader, the option scanner, the
// comparison rule, the random fill and the program's own conjugation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "probe_cases.hpp"
#include "probe_options.hpp"
#include "text_fields.hpp"

namespace gantro::probe {
namespace {

constexpr std::int64_t kept = -7;  // the value an element holds before the read

struct list_case {
  const char* text;
  bool ok;
  std::array<std::int64_t, 4> values;  // after the read; the old values when it fails
};

// Each rule of the reader, failures included, on 4 values that start as -7.
// A refused text breaks one rule alone: it holds enough values otherwise,
// however the broken rule were read, so that a reader that let the rule go
// would accept it.
const list_case list_cases[] = {
    {"10,20,30,40", true, {10, 20, 30, 40}},
    {"10 20 30 40", true, {10, 20, 30, 40}},
    {"  10 ,20 , 30,   40  ", true, {10, 20, 30, 40}},
    {"+1,-2,0,007", true, {1, -2, 0, 7}},
    {"1,2,3,4,5", true, {1, 2, 3, 4}},           // values beyond the count are ignored
    {"1,2,3,4,junk", true, {1, 2, 3, 4}},        // ... and not even read
    {"10/", true, {10, kept, kept, kept}},       // "/" ends the list
    {"10,/", true, {10, kept, kept, kept}},
    {"10 , 20 /30", true, {10, 20, kept, kept}},
    {"/", true, {kept, kept, kept, kept}},
    {",,7,8", true, {kept, kept, 7, 8}},         // empty values keep theirs
    {"1,,3,4", true, {1, kept, 3, 4}},
    {"1, ,3,4", true, {1, kept, 3, 4}},
    {"1,2,3,,", true, {1, 2, 3, kept}},
    {"4*50", true, {50, 50, 50, 50}},            // repeat counts
    {"2*5,6,7", true, {5, 5, 6, 7}},
    {"3*9 8", true, {9, 9, 9, 8}},
    {"9*1", true, {1, 1, 1, 1}},
    {"99999999999999999999*1", true, {1, 1, 1, 1}},
    // A long count is as many values as the list still takes, whatever its
    // remainder modulo 2^64 or 2^32: here 0, or 1 where more are needed.
    {"18446744073709551616*1", true, {1, 1, 1, 1}},
    {"1,18446744073709551617*2", true, {1, 2, 2, 2}},
    {"1,18446744073709551617*,5,6", true, {1, kept, kept, kept}},
    {"2*,3,4", true, {kept, kept, 3, 4}},        // r* is r empty values
    {"1,2*/", true, {1, kept, kept, kept}},
    {"1,2*-3,4", true, {1, -3, -3, 4}},
    {"10", false, {}},                           // too few values
    {"1,2,3", false, {}},
    {"1,2,3,", false, {}},
    {"", false, {}},
    {"1,2,x,4", false, {}},                      // not an integer
    {"1,2,3.0,4", false, {}},
    {"1,2,3e1,4", false, {}},
    {"1,2,-,4", false, {}},
    {"1,2,0x10,4", false, {}},
    {"5 6 7 8x", false, {}},
    {"--dims,2,3,4,5", false, {}},               // an option word among the values
    {"--1,2,3,4", false, {}},                    // one sign at most
    {"+-1,2,3,4", false, {}},
    {"0*1,2,3,4,5", false, {}},                  // a repeat count: digits only, greater than 0
    {"00*1,2,3,4,5", false, {}},
    {"*1,2,3,4,5", false, {}},
    {"-2*1,2,3,4,5", false, {}},
    {"+2*1,2,3,4,5", false, {}},
    {"x*1,2,3,4,5", false, {}},
    {"2*3*4,5,6,7,8", false, {}},
    {"2*x,3,4,5,6", false, {}},                  // the repeated value is read like any other
    {"1\t2,3,4,5", false, {}},                   // blanks and commas separate, tabs do not
};

TEST(ReadIntList, Rules) {
  for (const list_case& c : list_cases) {
    SCOPED_TRACE(c.text);
    std::array<std::int64_t, 4> v64{kept, kept, kept, kept};
    std::array<std::int32_t, 4> v32{kept, kept, kept, kept};
    EXPECT_EQ(read_int_list(c.text, std::span(v64)), c.ok);
    EXPECT_EQ(read_int_list(c.text, std::span(v32)), c.ok);
    const auto expected = c.ok ? c.values : std::array<std::int64_t, 4>{kept, kept, kept, kept};
    EXPECT_EQ(v64, expected);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v32[k], expected[k]);
  }
}

TEST(ReadIntList, RangeOfTheTarget) {
  struct width_case {
    const char* text;
    bool ok32, ok64;
  };
  const width_case cases[] = {
      {"2147483647,-2147483648,0,0", true, true},
      {"2147483648,0,0,0", false, true},
      {"-2147483649,0,0,0", false, true},
      {"9223372036854775807,-9223372036854775808,0,0", false, true},
      {"9223372036854775808,0,0,0", false, false},
      {"-9223372036854775809,0,0,0", false, false},
      {"3*2147483648,1", false, true},
  };
  for (const width_case& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<std::int32_t, 4> v32{};
    std::array<std::int64_t, 4> v64{};
    EXPECT_EQ(read_int_list(c.text, std::span(v32)), c.ok32);
    EXPECT_EQ(read_int_list(c.text, std::span(v64)), c.ok64);
  }
  std::array<std::int64_t, 4> v64{};
  ASSERT_TRUE(read_int_list("9223372036854775807,-9223372036854775808,0,0", std::span(v64)));
  EXPECT_EQ(v64[0], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(v64[1], std::numeric_limits<std::int64_t>::min());
}

TEST(ReadIntList, EightValues) {
  std::array<std::int32_t, 8> v{1, 100, 1, 100, 1, 100, 1, 100};
  ASSERT_TRUE(read_int_list("1,10,2,20,3,30/", std::span(v)));
  EXPECT_EQ(v, (std::array<std::int32_t, 8>{1, 10, 2, 20, 3, 30, 1, 100}));
  EXPECT_FALSE(read_int_list("1,10,2,20", std::span(v)));
}

// The scan over a command line, with a table of two options.
struct scan_case {
  std::vector<std::string_view> words;
  scan_result::kind outcome;
  std::array<std::int32_t, 4> dims;
  std::array<std::int64_t, 2> pair;
};

struct scan_fixture {
  std::array<std::int32_t, 4> dims{100, 100, 100, 100};
  std::array<std::int64_t, 2> pair{1, 2};
  const option options[2] = {{"--dims", "-dims", "dims", std::span(dims)},
                             {"--pair", "-pair", "pair", std::span(pair)}};
};

TEST(ScanWords, Walk) {
  const std::string word_of_256 = std::string("--dims") + std::string(250, ' ');
  const std::string word_of_257 = std::string("--dims") + std::string(250, ' ') + "x";
  const std::string values_cut = "5,6,7," + std::string(250, ' ') + "8";  // the 8 lies past the cut
  const std::string blanks_cut = std::string(256, ' ') + "3,4";             // blank once cut
  const std::string option_256 = std::string("--dims") + std::string(249, ' ') + "x";
  // The last value with leading zeros: its 7 in column 256, then a 1 past the cut.
  const std::string value_256 = "3,2,2," + std::string(249, '0') + "7", value_257 = value_256 + "1";
  const auto done = scan_result::done, help = scan_result::help, unreadable = scan_result::unreadable;
  const std::array<std::int32_t, 4> d100{100, 100, 100, 100}, d5{5, 5, 5, 5};
  const scan_case cases[] = {
      {{"prog"}, done, d100, {1, 2}},
      {{"prog", "--dims", "10,20,30,40"}, done, {10, 20, 30, 40}, {1, 2}},
      {{"prog", "-dims", "10 20 30 40"}, done, {10, 20, 30, 40}, {1, 2}},
      {{"prog", "--dims", "10/", "-pair", "7,8"}, done, {10, 100, 100, 100}, {7, 8}},
      {{"prog", "--dims", "1,1,1,1", "--dims", "2,2/"}, done, {2, 2, 1, 1}, {1, 2}},  // read again
      {{"prog", "--foo", "--dims", "5,5,5,5"}, done, d5, {1, 2}},                     // ignored word
      {{"prog", "--dims=5,5,5,5"}, done, d100, {1, 2}},
      {{"prog", "--Dims", "5,5,5,5"}, done, d100, {1, 2}},
      // Only a whole option word matches: no prefix of one, nor a longer word.
      {{"prog", "--dim", "5,5,5,5"}, done, d100, {1, 2}},
      {{"prog", "-d", "5,5,5,5"}, done, d100, {1, 2}},
      {{"prog", "-", "5,5,5,5"}, done, d100, {1, 2}},
      {{"prog", "--dimsx", "5,5,5,5"}, done, d100, {1, 2}},
      {{"prog", "-dimsx", "5,5,5,5"}, done, d100, {1, 2}},
      {{"prog", " --dims", "5,5,5,5"}, done, d100, {1, 2}},   // a leading blank stays
      {{"prog", "--dims  ", "5,5,5,5"}, done, d5, {1, 2}},    // trailing blanks go
      {{"prog", "-dims ", "5,5,5,5"}, done, d5, {1, 2}},      // from the short form too
      {{"prog", "--dims"}, done, d100, {1, 2}},               // no value word
      {{"prog", "--dims", ""}, done, d100, {1, 2}},
      {{"prog", "", "--dims", "5,5,5,5"}, done, d100, {1, 2}},  // an empty word ends the scan
      {{"prog", "--dims", "5,5,5,5", "   ", "--pair", "3,4"}, done, d5, {1, 2}},
      // A value word of blanks ends the scan as well, not read and not passed over.
      {{"prog", "--dims", "5,5,5,5", "--pair", " ", "--dims", "6,6,6,6"}, done, d5, {1, 2}},
      {{"prog", "--pair", blanks_cut, "--dims", "5,5,5,5"}, done, d100, {1, 2}},
      {{"prog", "--dims", "5,5,5,5", "-h"}, help, d5, {1, 2}},
      {{"prog", "--help", "--dims", "5,5,5,5"}, help, d100, {1, 2}},
      {{"prog", "--help  "}, help, d100, {1, 2}},
      {{"prog", "--dims", "-h"}, unreadable, d100, {1, 2}},  // -h as a value is read as one
      {{"prog", "--pair", "--dims", "5,5,5,5"}, unreadable, d100, {1, 2}},
      {{"prog", "--dims", "5 6 7 8", "8"}, done, {5, 6, 7, 8}, {1, 2}},
      {{"prog", "--dims", "5", "6", "7", "8"}, unreadable, d100, {1, 2}},
      {{"-dims", "5,5,5,5"}, done, d5, {1, 2}},  // the program's name is a word too
      {{"prog", word_of_256, "5,5,5,5"}, done, d5, {1, 2}},
      {{"prog", word_of_257, "5,5,5,5"}, done, d5, {1, 2}},  // cut to 256: "x" is gone
      {{"prog", "--dims", values_cut}, unreadable, d100, {1, 2}},
      {{"prog", option_256, "5,5,5,5"}, done, d100, {1, 2}},  // the "x" in column 256 is kept
      {{"prog", "--dims", value_256}, done, {3, 2, 2, 7}, {1, 2}},
      {{"prog", "--dims", value_257}, done, {3, 2, 2, 7}, {1, 2}},
  };
  for (const scan_case& c : cases) {
    std::string trace;
    for (auto w : c.words) {
      trace += '[';
      trace += w;
      trace += ']';
    }
    SCOPED_TRACE(trace);
    scan_fixture f;
    const scan_result r = scan_words(c.words, f.options);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(f.dims, c.dims);
    EXPECT_EQ(f.pair, c.pair);
  }
}

TEST(ScanWords, UnreadableNamesItsOption) {
  scan_fixture f;
  const std::vector<std::string_view> words{"prog", "--dims", "1,2,3,4", "-pair", "1"};
  const scan_result r = scan_words(words, f.options);
  ASSERT_EQ(r.outcome, scan_result::unreadable);
  EXPECT_EQ(r.values_of->name, "pair");
}

TEST(Bounds, FromExtentsAndLowerBounds) {
  extent_settings s;
  s.ndim = {3, 0, -4, 1};
  s.vlbound = {-5, 7, 1000, std::numeric_limits<std::int32_t>::max()};
  const case_bounds b = s.bounds();
  EXPECT_EQ(b[0].lower, -5);
  EXPECT_EQ(b[0].upper, -3);
  EXPECT_EQ(b[1].upper, 6);
  EXPECT_EQ(b[2].upper, 995);
  EXPECT_EQ(b[3].upper, std::numeric_limits<std::int32_t>::max());
}

TEST(Bounds, FromBoundPairs) {
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  bound_settings s;
  s.bounds = {-5, -3, hi, lo, lo, lo + 1, hi - 1, hi};  // an upper bound far below its lower: empty
  const case_bounds b = s.array_bounds();
  for (int d = 0; d < nranks; ++d) {
    EXPECT_EQ(b[d].lower, s.bounds[2 * d]);
    EXPECT_EQ(b[d].upper, s.bounds[2 * d + 1]);
  }
}

TEST(Bounds, CountAndSizeStops) {
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  bound_settings s;
  // 2^63 indices do not fit a count; 2^63 - 1 do, but not their bytes.
  s.bounds = {lo, -1, 1, 1, 1, 1, 1, 1};
  EXPECT_EXIT(s.array_bounds(), ::testing::ExitedWithCode(1), "^STOP dimension 1: bounds .* hold more indices");
  s.bounds = {lo + 1, -1, 1, 1, 1, 1, 1, 1};
  EXPECT_EXIT(s.array_bounds(), ::testing::ExitedWithCode(1), "^STOP arrays of extents 9223372036854775807 cannot");
  s.bounds = {1, 1, 1, 1, 0, hi, 1, 1};
  EXPECT_EXIT(s.array_bounds(), ::testing::ExitedWithCode(1), "^STOP dimension 3: bounds 0 to");
  // 2^59 elements of 16 bytes do not fit, 2^59 - 1 do; rank 2 arrays of
  // 2^20 x 2^40 do not, though the third dimension is empty, and an empty
  // first dimension empties every rank.
  s.bounds = {1, std::int64_t{1} << 59, 1, 1, 1, 1, 1, 1};
  EXPECT_EXIT(s.array_bounds(), ::testing::ExitedWithCode(1), "^STOP arrays of extents 576460752303423488 cannot");
  s.bounds = {1, (std::int64_t{1} << 59) - 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(s.array_bounds()[0].upper, (std::int64_t{1} << 59) - 1);
  s.bounds = {1, std::int64_t{1} << 20, 1, std::int64_t{1} << 40, 1, 0, 1, 1};
  EXPECT_EXIT(s.array_bounds(), ::testing::ExitedWithCode(1), "^STOP arrays of extents 1048576 x 1099511627776 cannot");
  s.bounds = {1, 0, 1, hi - 1, 1, hi - 1, 1, hi - 1};
  EXPECT_EQ(s.array_bounds()[3].upper, hi - 1);
}

TEST(Bounds, EmptyDimensionBeforeTheLargestExtents) {
  // A negative extent empties its rank and every higher one, so the largest
  // 32-bit extents after it give no bytes at all.
  constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
  extent_settings s;
  s.ndim = {-1, big, big, big};
  const case_bounds b = s.bounds();
  EXPECT_EQ(b[0].upper, -1);
  EXPECT_EQ(b[3].upper, big);
  s.ndim = {2, -1, big, big};
  EXPECT_EQ(s.bounds()[1].upper, -1);
  constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  require_addressable({std::numeric_limits<std::int64_t>::min(), hi, hi, hi});
  require_addressable({3, -2, hi, hi});
}

TEST(Bounds, DeviceExtentsAgreeWithHostExtents) {
  // Agreeing settings, with a negative device extent against empty host
  // bounds, pass.
  const std::array<std::int64_t, 4> ndim{2, 3, 4, 5};
  const std::array<std::int64_t, 8> bounds{1, 2, 0, 2, -1, 2, 5, 9};
  bound_settings s;
  s.ndim = {3, -1, 0, -9};
  s.bounds = {1, 3, 4, 3, 9, 0, 1, -100};
  s.require_same_extents(s.array_bounds());
  s.ndim = ndim;
  s.bounds = bounds;
  s.require_same_extents(s.array_bounds());
  // Each dimension alone, the last included, disagreeing either way, and a
  // negative device extent against one index.
  for (int d = 0; d < nranks; ++d) {
    SCOPED_TRACE(d + 1);
    const std::string stop = "^STOP dimension " + std::to_string(d + 1) + ": ";
    for (std::int64_t device : {ndim[d] + 1, ndim[d] - 1, std::int64_t{-1}}) {
      s.ndim = ndim;
      s.bounds = bounds;
      s.ndim[d] = device;
      if (device < 0) s.bounds[2 * d + 1] = s.bounds[2 * d];
      EXPECT_EXIT(s.require_same_extents(s.array_bounds()), ::testing::ExitedWithCode(1), stop);
    }
  }
}

// ---- Comparison ----------------------------------------------------------

template <class T> bool same_one(T result, T source) { return same_data(&result, &source, 1); }

TEST(SameData, RealTolerance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(same_one(0.0, thr));           // a difference of thr passes
  EXPECT_FALSE(same_one(0.0, std::nextafter(thr, 1.0)));
  EXPECT_TRUE(same_one(0.0, -thr));
  EXPECT_FALSE(same_one(nan, 0.5));          // a difference that is not a number fails
  EXPECT_FALSE(same_one(nan, nan));
  EXPECT_FALSE(same_one(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()));
  // Single precision subtracts in single precision: a - b lies above thr in
  // double precision, but rounds back to a, below thr, in single precision.
  const float a = static_cast<float>(thr), b = -1.0e-14f;
  ASSERT_GT(static_cast<double>(a) - static_cast<double>(b), thr);
  EXPECT_TRUE(same_one(a, b));
  EXPECT_TRUE(same_one(0.25f, 0.25f + 2.0e-7f));
  EXPECT_FALSE(same_one(std::numeric_limits<float>::quiet_NaN(), 0.5f));
}

TEST(SameData, ComplexModulus) {
  using C = std::complex<double>;
  using F = std::complex<float>;
  // Each part within thr, the modulus beyond it.
  EXPECT_FALSE(same_one(C(0.8 * thr, 0.8 * thr), C(0, 0)));
  EXPECT_TRUE(same_one(C(0.6 * thr, 0.6 * thr), C(0, 0)));
  EXPECT_TRUE(same_one(C(0.5, 0.25), C(0.5, 0.25)));
  EXPECT_FALSE(same_one(C(0.5, 0.25), C(0.5, -0.25)));  // a lost conjugation
  EXPECT_FALSE(same_one(C(0.5, std::nan("")), C(0.5, 0.25)));
  EXPECT_FALSE(same_one(F(0.5f, std::nanf("")), F(0.5f, std::nanf(""))));
  EXPECT_TRUE(same_one(F(0.5f, 0.0f), F(0.5f, -0.0f)));  // zero differences
}

// A difference (a, b) with both parts nonzero whose modulus, as the
// comparison takes it (in the element's precision, then widened), is the
// largest one at most thr, and the same with b one step larger.
template <class R> std::array<std::complex<R>, 2> modulus_boundary() {
  const R a = static_cast<R>(0.6 * thr);
  const auto modulus = [&](R b) { return static_cast<double>(std::abs(std::complex<R>(a, b))); };
  const auto up = [](R b) { return std::nextafter(b, R(1)); };
  R b = static_cast<R>(0.8 * thr);
  while (modulus(b) > thr) b = std::nextafter(b, R(0));
  while (modulus(up(b)) <= thr) b = up(b);
  return {std::complex<R>(a, b), std::complex<R>(a, up(b))};
}

TEST(SameData, ComplexModulusAtTheTolerance) {
  // Double precision: a modulus of exactly thr passes, the next one fails.
  const auto [zd_at, zd_above] = modulus_boundary<double>();
  ASSERT_EQ(std::abs(zd_at), thr);
  ASSERT_GT(std::abs(zd_above), thr);
  // Single precision: the float modulus of the parts lies just below thr,
  // though the double modulus of the same parts lies above it.
  const auto [cf_at, cf_above] = modulus_boundary<float>();
  ASSERT_LT(static_cast<double>(std::abs(cf_at)), thr);
  ASSERT_GT(std::abs(std::complex<double>(cf_at)), thr);
  ASSERT_GT(static_cast<double>(std::abs(cf_above)), thr);

  // On either side of the difference, alone or after a block of equal
  // elements.
  const auto check = [](auto at, auto above) {
    using C = decltype(at);
    for (std::int64_t n : {1, 600}) {
      SCOPED_TRACE(n);
      std::vector<C> zero(n, C(0, 0)), got(n, C(0, 0));
      got[n - 1] = at;
      EXPECT_TRUE(same_data(got.data(), zero.data(), n));
      EXPECT_TRUE(same_data(zero.data(), got.data(), n));
      got[n - 1] = above;
      EXPECT_FALSE(same_data(got.data(), zero.data(), n));
      EXPECT_FALSE(same_data(zero.data(), got.data(), n));
    }
  };
  check(zd_at, zd_above);
  check(cf_at, cf_above);
}

TEST(SameData, ToleranceIsTheDoubleNearestTo1em6) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(thr), 0x3EB0C6F7A0B5ED8Du);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(1.0e-6), 0x3EB0C6F7A0B5ED8Du);
}

TEST(SameData, ScanStopsAtFirstFailureAnywhere) {
  // A failing element in every block position of a long array is found.
  for (std::int64_t n : {1, 511, 512, 513, 2000}) {
    for (std::int64_t bad : {std::int64_t{0}, n / 2, n - 1}) {
      std::vector<double> a(n, 0.5), b(n, 0.5);
      std::vector<std::complex<float>> c(n, {0.5f, 0.5f}), d(n, {0.5f, 0.5f});
      b[bad] = 0.75;
      d[bad] = {0.5f, 0.25f};
      EXPECT_FALSE(same_data(a.data(), b.data(), n)) << n << " " << bad;
      EXPECT_FALSE(same_data(c.data(), d.data(), n)) << n << " " << bad;
      b[bad] = 0.5;
      d[bad] = {0.5f, 0.5f};
      EXPECT_TRUE(same_data(a.data(), b.data(), n));
      EXPECT_TRUE(same_data(c.data(), d.data(), n));
    }
  }
  EXPECT_TRUE(same_data(static_cast<const double*>(nullptr), nullptr, 0));
}

TEST(SameData, IntegersAndLogicalWords) {
  EXPECT_TRUE(same_one<std::int32_t>(999, 999));
  EXPECT_FALSE(same_one<std::int32_t>(999, 998));
  EXPECT_FALSE(same_one<std::int64_t>(std::int64_t{1} << 40, 0));
  EXPECT_TRUE(same_one(logical4(true), logical4::from_bits(1)));
  EXPECT_FALSE(same_one(logical4::from_bits(2), logical4(true)));  // both read as true
}

// ---- Random fill ---------------------------------------------------------

// Checks that n values, `stride` elements apart, are uniform draws on [0, 1)
// that use every bit of their precision: each a multiple of 2^-digits below 1,
// about half of them odd multiples (so a draw of fewer bits, or a narrower
// draw widened, fails), about a quarter in each quarter of [0, 1), the
// smallest near 0 and the largest near 1.
template <class R> void expect_uniform_draws(const R* v, std::int64_t n, std::int64_t stride) {
  constexpr int digits = std::numeric_limits<R>::digits;
  std::int64_t off_grid = 0, odd = 0;
  std::array<std::int64_t, 4> quarters{};
  R lo = 1, hi = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const R x = v[i * stride];
    if (!(x >= 0 && x < 1)) {
      ++off_grid;
      continue;
    }
    const R scaled = std::ldexp(x, digits);  // exact: an integer below 2^digits on the grid
    if (scaled != std::trunc(scaled)) ++off_grid;
    odd += std::fmod(scaled, R(2)) == 1;
    ++quarters[static_cast<int>(x * 4)];
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  EXPECT_EQ(off_grid, 0);
  EXPECT_NEAR(static_cast<double>(odd) / n, 0.5, 0.01);
  for (std::int64_t q : quarters) EXPECT_NEAR(static_cast<double>(q) / n, 0.25, 0.01);
  EXPECT_LT(lo, R(1.0e-3));
  EXPECT_GT(hi, R(1 - 1.0e-3));
}

// The fill of one element family over rank-2 bounds that start at 0 and -3,
// checked against the draws behind it: real elements are the draws; complex
// elements take their real parts from a first draw and their imaginary parts
// from a second, which the scratch keeps; integers are 1000 times the draw in
// the scratch's precision, truncated (0 to 999); a logical is the word 1
// exactly when its draw is at least 0.5. The draws are single precision for
// sp real, sp complex, i4 and l4, double precision for dp real, dp complex
// and i8.
template <class T, int N> void check_fill() {
  static_assert(N == 2);
  const case_bounds b{{{0, 99}, {-3, 1996}, {1, 1}, {1, 1}}};  // 200000 elements
  owned_array<T, N> a;
  scratch_array<T, N> s;
  allocate_with(a, b);
  allocate_with(s, b);
  random_fill(a, s);
  const std::int64_t n = a.size();
  ASSERT_EQ(n, 200000);
  const T* p = a.data();
  if constexpr (std::is_floating_point_v<T>) {
    expect_uniform_draws(p, n, 1);
  } else if constexpr (is_complex_v<T>) {
    using R = typename T::value_type;
    static_assert(std::is_same_v<typename scratch_of<T>::type, R>);
    const R* parts = reinterpret_cast<const R*>(p);
    {
      SCOPED_TRACE("real parts");
      expect_uniform_draws(parts, n, 2);
    }
    {
      SCOPED_TRACE("imaginary parts");
      expect_uniform_draws(parts + 1, n, 2);
    }
    std::int64_t not_second = 0, same = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      not_second += std::memcmp(&parts[2 * i + 1], &s.data()[i], sizeof(R)) != 0;
      same += p[i].real() == p[i].imag();
    }
    EXPECT_EQ(not_second, 0);
    EXPECT_LT(same, 10);  // two draws, not one
  } else if constexpr (std::is_same_v<T, logical4>) {
    const float* d = s.data();
    std::int64_t wrong = 0, trues = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      wrong += p[i].bits != (d[i] >= 0.5f ? 1 : 0);
      trues += p[i].bits;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_NEAR(static_cast<double>(trues) / n, 0.5, 0.01);
    expect_uniform_draws(d, n, 1);
  } else {
    using R = typename scratch_of<T>::type;
    const R* d = s.data();
    std::int64_t wrong = 0;
    T lo = 1000, hi = -1;
    for (std::int64_t i = 0; i < n; ++i) {
      wrong += p[i] != static_cast<T>(R(1000) * d[i]);
      lo = std::min(lo, p[i]), hi = std::max(hi, p[i]);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 999);
    expect_uniform_draws(d, n, 1);
  }
}

TEST(RandomFill, ValuesOfEachFamily) {
#define GANTRO_CHECK_FILL_(tag, kind, T, N) \
  {                                         \
    SCOPED_TRACE(#tag "_" #kind #N "d");    \
    check_fill<T, N>();                     \
  }
  GANTRO_REAL_TYPES_(GANTRO_RANK_2_, GANTRO_CHECK_FILL_)
  GANTRO_COMPLEX_TYPES_(GANTRO_RANK_2_, GANTRO_CHECK_FILL_)
  GANTRO_OTHER_TYPES_(GANTRO_RANK_2_, GANTRO_CHECK_FILL_)
#undef GANTRO_CHECK_FILL_
}

TEST(RandomFill, StreamRunsOn) {
  double a[4], b[4];
  draw(a, 4);
  draw(b, 4);
  EXPECT_NE(std::vector<double>(a, a + 4), std::vector<double>(b, b + 4));
}

TEST(FlipImaginarySigns, SignBitsOnly) {
  const float nan_payload = std::bit_cast<float>(0x7fc12345u);
  std::complex<float> v[] = {{1.5f, 0.0f}, {-2.0f, -0.0f}, {nan_payload, nan_payload}, {0.25f, -3.0f}};
  flip_imaginary_signs(v, 4);
  const std::uint32_t expected[4][2] = {{std::bit_cast<std::uint32_t>(1.5f), 0x80000000u},
                                        {std::bit_cast<std::uint32_t>(-2.0f), 0x00000000u},
                                        {0x7fc12345u, 0xffc12345u},
                                        {std::bit_cast<std::uint32_t>(0.25f), 0x40400000u}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v[i].real()), expected[i][0]) << i;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v[i].imag()), expected[i][1]) << i;
  }
  std::complex<double> w[] = {{0.5, 0.0}, {0.5, -0.25}};
  flip_imaginary_signs(w, 2);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(w[0].imag()), 0x8000000000000000u);
  EXPECT_EQ(w[1], std::complex<double>(0.5, 0.25));
}

TEST(TextFields, TimingAndSummary) {
  EXPECT_EQ(text::fixed_field(0.5, 12, 6), "    0.500000");
  EXPECT_EQ(text::fixed_field(0.0000004, 12, 6), "    0.000000");
  EXPECT_EQ(text::fixed_field(0.0000005000001, 12, 6), "    0.000001");
  EXPECT_EQ(text::fixed_field(12345.25, 12, 6), "12345.250000");
  EXPECT_EQ(text::fixed_field(123456.25, 12, 6), "************");
  EXPECT_EQ(text::summary_block({{"# passed: ", 28}, {"# failed: ", 0}, {"# failed mapping ", 123456}}),
            "\n# Test SUMMARY:\n   # passed:    28\n   # failed:     0\n   # failed mapping *****\n\n");
}

}  // namespace
}  // namespace gantro::probe
