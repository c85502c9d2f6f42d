// Fills: every member by family name, windows, empty windows, strided and
// reversed views, bit-exact stores on every lane loop and string store, the
// path each size takes, and the cache sizes that decide it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "cache_size.hpp"
#include "fill.hpp"
#include "gantro/gantro.hpp"
#include "test_util.hpp"

namespace gantro {
namespace {

using testing::bits_equal;
using testing::sample;
using testing::sentinel;

// Every member exists under its name with the member signature.
#define CHECK_MEMSET_MEMBER_(tag, kind, T, N)                                                               \
  static_assert(std::is_same_v<decltype(&tag##_gantro_memset_d_##kind##N##d),                               \
                               void (*)(array_view<T, N>, const T&, const window<N>&)>);                     \
  static_assert(std::is_same_v<decltype(&tag##_gantro_memset_h_##kind##N##d),                               \
                               void (*)(array_view<T, N>, const T&, const window<N>&)>);
GANTRO_ALL_TYPES_RANKS_1_TO_6(CHECK_MEMSET_MEMBER_)
#undef CHECK_MEMSET_MEMBER_

// A logical fill takes a logical (or a bool), never an integer that would
// quietly become true.
template <class V>
concept fills_logical_with = requires(owned_array<logical4, 1>& a, V v) { gantro_memset_h(a, v); };
static_assert(fills_logical_with<logical4> && fills_logical_with<bool>);
static_assert(!fills_logical_with<int> && !fills_logical_with<std::int64_t>);

template <class T> class FillTyped : public ::testing::Test {};
TYPED_TEST_SUITE(FillTyped, testing::AllTypes);

// Whole-array fills at every rank, reached through the family name from an
// owned array, a pointer array and a view, in both families. The arrays are
// declared with lower bounds other than 1.
template <class T, int N> void whole_fill_at_rank() {
  std::array<std::int64_t, N> lower, upper;
  for (int k = 0; k < N; ++k) {
    lower[k] = k % 2 == 0 ? 0 : -5;
    upper[k] = lower[k] + 1 + (k == 0 ? 2 : 0);  // extent 4 in dimension 1, 2 elsewhere
  }
  owned_array<T, N> a;
  a.allocate(lower, upper);
  const std::size_t n = static_cast<std::size_t>(a.size());
  auto all_hold = [&](const T& v) {
    for (std::size_t i = 0; i < n; ++i)
      if (!testing::same_bits(a.data()[i], v)) return false;
    return true;
  };
  gantro_memset_h(a, sample<T>(1));
  EXPECT_TRUE(all_hold(sample<T>(1))) << "rank " << N << " owned, host";
  pointer_array<T, N> p{a.data(), lower, upper, a.view().stride};
  gantro_memset_d(p, sample<T>(2));
  EXPECT_TRUE(all_hold(sample<T>(2))) << "rank " << N << " pointer, device";
  array_view<T, N> v = a;
  gantro_memset_h(v, sample<T>(3));
  EXPECT_TRUE(all_hold(sample<T>(3))) << "rank " << N << " view, host";
}

TYPED_TEST(FillTyped, WholeArrayAtEveryRankThroughTheFamilyName) {
  [&]<int... N>(std::integer_sequence<int, N...>) {
    (whole_fill_at_rank<TypeParam, N + 1>(), ...);
  }(std::make_integer_sequence<int, 6>{});
}

// A rank-2 view with a stride of 2 in dimension 1 and a gap between columns,
// over a sentinel-filled buffer: exactly the window elements change.
TYPED_TEST(FillTyped, StridedViewWritesExactlyTheWindow) {
  using T = TypeParam;
  std::vector<T> mem = testing::sentinel_buffer<T>(64);
  const array_view<T, 2> v(mem.data() + 1, {5, 4}, {2, 13});
  gantro_memset_d(v, sample<T>(7), {.range1 = range{2, 4}, .range2 = range{3, 4}});
  for (std::int64_t i = 0; i < 64; ++i) {
    const std::int64_t p1 = (i - 1) % 13, p2 = (i - 1) / 13;
    const bool in = i >= 1 && p1 % 2 == 0 && p1 / 2 >= 1 && p1 / 2 <= 3 && p2 >= 2 && p2 <= 3;
    EXPECT_TRUE(bits_equal(mem[i], in ? sample<T>(7) : sentinel<T>())) << "element " << i;
  }
}

// The array and the value lie in memory that can be neither read nor
// written, so an element stored, or the value read, ends the test with a
// fault.
TYPED_TEST(FillTyped, EmptyWindowTouchesNothing) {
  using T = TypeParam;
  const testing::no_access_memory mem;
  const array_view<T, 3> v(mem.middle<T>(), {3, 3, 3});
  const array_view<T, 3> reversed(mem.middle<T>(), {4, 4, 4}, {-3, 20, -100});
  const T& val = mem.middle<T>()[-1000];
  gantro_memset_h(v, val, {.range2 = {5, 4}});
  gantro_memset_d(v, val, {.range1 = {1, 3}, .range3 = {0, -1}, .lbound3 = 0});
  gantro_memset_h(reversed, val, {.range1 = {2, 3}, .range2 = {1, 4}, .range3 = {4, 1}});
  gantro_memset_d(array_view<T, 3>(mem.middle<T>(), {4, 0, 4}), val);
  // No elements and a null base: nothing may be dereferenced, nor an
  // address formed from the base.
  gantro_memset_d(array_view<T, 3>(nullptr, {4, 0, 4}), val);
  gantro_memset_h(array_view<T, 1>(nullptr, {5}), val, {.range1 = {2, 1}});
}

// One dimension's window over a 10-element array (sentinel-filled), as
// positions filled.
struct FillWindowCase {
  const char* what;
  window<1> w;
  std::int64_t first, last;  // positions filled, 1-based
};
void PrintTo(const FillWindowCase& c, std::ostream* os) { *os << c.what; }

class FillWindow : public ::testing::TestWithParam<FillWindowCase> {};

TEST_P(FillWindow, FillsThesePositions) {
  const auto& c = GetParam();
  owned_array<double, 1> a;
  a.allocate({0}, {9});  // indices 0..9
  for (int i = 0; i <= 9; ++i) a(i) = -1.0;
  gantro_memset_h(a, 4.0, c.w);
  for (int p = 1; p <= 10; ++p) EXPECT_EQ(a(p - 1), p >= c.first && p <= c.last ? 4.0 : -1.0) << "position " << p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillWindow,
    ::testing::Values(FillWindowCase{"whole", {}, 1, 10},
                      FillWindowCase{"(3,3) alone is position 3", {.range1 = range{3, 3}}, 3, 3},
                      FillWindowCase{"(-2,0) lb -2", {.range1 = range{-2, 0}, .lbound1 = -2}, 1, 3},
                      FillWindowCase{"(-3,-1) lb -5", {.range1 = range{-3, -1}, .lbound1 = -5}, 3, 5},
                      FillWindowCase{"(0,1) lb 0: indices 0 and 1", {.range1 = range{0, 1}, .lbound1 = 0}, 1, 2},
                      FillWindowCase{"(1,2) alone: indices 0 and 1", {.range1 = range{1, 2}}, 1, 2},
                      FillWindowCase{"lbound alone: whole", {.lbound1 = 0}, 1, 10},
                      FillWindowCase{"lbound alone, far off: whole", {.lbound1 = -100}, 1, 10},
                      FillWindowCase{"reversed: nothing", {.range1 = range{4, 3}}, 1, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Fill, WindowInSomeDimensionsOnly) {
  owned_array<std::int32_t, 3> a;
  a.allocate({3, 4, 2});
  gantro_memset_h(a, 0);
  gantro_memset_h(a, 1, {.range2 = range{2, 3}});
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j)
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(a(i, j, k), j == 2 || j == 3 ? 1 : 0);

  owned_array<std::int32_t, 6> b;
  b.allocate({2, 1, 2, 1, 2, 3});
  gantro_memset_d(b, 0);
  gantro_memset_d(b, 5, {.range6 = range{2, 2}});
  for (std::int64_t i = 0; i < b.size(); ++i) EXPECT_EQ(b.data()[i], i / 8 == 1 ? 5 : 0) << i;
  // (0,0) with lbound 0 in dimension 2 is position 1 there.
  gantro_memset_d(b, 9, {.range2 = range{0, 0}, .lbound2 = 0, .range6 = range{3, 3}});
  for (std::int64_t i = 16; i < 24; ++i) EXPECT_EQ(b.data()[i], 9);
}

TEST(Fill, ReversedViewTakesPositionOneAsItsFirstElement) {
  std::vector<std::int64_t> mem(8, -1);
  const array_view<std::int64_t, 1> rev(mem.data() + 6, {4}, {-2});  // elements 6, 4, 2, 0
  gantro_memset_h(rev, 3, {.range1 = range{1, 2}});
  EXPECT_EQ(mem, (std::vector<std::int64_t>{-1, -1, -1, -1, 3, -1, 3, -1}));
}

TEST(Fill, ValueThatIsAnElementOfTheWindow) {
  std::vector<double> mem = {1, 2, 3, 4, 5};
  gantro_memset_h(array_view<double, 1>(mem.data(), {5}), mem[2]);
  EXPECT_EQ(mem, (std::vector<double>(5, 3.0)));
}

TEST(Fill, StoresEveryBit) {
  double nan_payload;
  const std::uint64_t nan_bits = 0x7ff4000000000123u;  // signalling NaN with a payload
  std::memcpy(&nan_payload, &nan_bits, 8);
  std::vector<double> d(3);
  gantro_memset_h(array_view<double, 1>(d.data(), {3}, {1}), nan_payload);
  for (double x : d) EXPECT_TRUE(bits_equal(x, nan_payload));
  gantro_memset_d(array_view<double, 1>(d.data(), {3}, {1}), -0.0);
  for (double x : d) EXPECT_TRUE(std::signbit(x) && x == 0.0);

  std::vector<logical4> l(4);
  gantro_memset_h(array_view<logical4, 1>(l.data(), {4}, {1}), logical4::from_bits(2));
  for (logical4 x : l) EXPECT_EQ(x.bits, 2);

  std::vector<std::int64_t> i8(4);
  gantro_memset_d(array_view<std::int64_t, 1>(i8.data(), {2}, {2}), std::int64_t{0x123456789abcdef0});
  EXPECT_EQ(i8, (std::vector<std::int64_t>{0x123456789abcdef0, 0, 0x123456789abcdef0, 0}));

  std::vector<std::complex<float>> c(3);
  gantro_memset_h(array_view<std::complex<float>, 1>(c.data(), {3}), {1.0f, 2.0f});
  for (auto x : c) {
    EXPECT_EQ(x.real(), 1.0f);
    EXPECT_EQ(x.imag(), 2.0f);
  }
}

// Windows of several MiB (whose runs of 4.5 MiB take the string stores where
// the core's cache is smaller), and values of one repeated byte (the memset
// path): both must
// store the same bits as the element loop, with unaligned starts and ends and
// nothing written outside the window.
template <class T> void large_fill(const T& v, std::size_t misalign) {
  const std::int64_t n = (std::int64_t{9} << 20) / static_cast<std::int64_t>(sizeof(T)) + 3;
  std::vector<unsigned char> mem((n + 4) * sizeof(T) + 16, 0xA5);
  auto* base = mem.data() + (16 - reinterpret_cast<std::uintptr_t>(mem.data()) % 16) % 16 + misalign;
  T* first = reinterpret_cast<T*>(base) + 1;
  gantro_memset_h(array_view<T, 2>(first, {n / 2, 2}, {1, n / 2 + 1}), v, {.range2 = range{1, 2}});
  std::int64_t wrong = 0;
  for (std::int64_t i = -1; i < n + 2; ++i) {
    const bool in = i >= 0 && i != n / 2 && i <= n / 2 * 2;
    T expected;
    if (in) expected = v;
    else std::memset(static_cast<void*>(&expected), 0xA5, sizeof(T));
    wrong += !testing::same_bits(first[i], expected);
  }
  EXPECT_EQ(wrong, 0) << sizeof(T) << "-byte elements, start " << misalign << " bytes past 16";
}

TEST(Fill, LargeWindowsStoreEveryBit) {
  large_fill<float>(1.5f, 4);
  large_fill<std::int64_t>(0x0102030405060708, 8);
  large_fill<std::complex<double>>({1.0, -2.0}, 8);
  large_fill<std::complex<double>>({3.0, 4.0}, 0);
  large_fill<std::int32_t>(-1, 12);  // one repeated byte
  large_fill<double>(0.0, 8);
}

// --- The lane loops and the string stores. Every unit-stride run of a value
// that is not one repeated byte goes through them: in lanes of the
// baseline's 16 bytes or of AVX2's 32, with plain stores or with streaming
// stores, or by string instructions (words of 8 bytes, or copies of a block
// filled in lanes). The tests below run each instruction set this machine
// has, each with the thresholds set so that every run streams (from 256
// bytes), so that every run takes the string stores, and so that neither
// happens, over runs that start at every offset within two lanes that the
// element's alignment allows and that end anywhere within the lanes.

// Sets one of the fill's thresholds while it lives.
class forced_threshold {
 public:
  forced_threshold(std::atomic<std::size_t>& threshold, std::size_t bytes)
      : threshold_(threshold), before_(threshold.load()) {
    threshold_.store(bytes);
  }
  forced_threshold(const forced_threshold&) = delete;
  forced_threshold& operator=(const forced_threshold&) = delete;
  ~forced_threshold() { threshold_.store(before_); }

 private:
  std::atomic<std::size_t>& threshold_;
  std::size_t before_;
};

// Runs body() with every path: each instruction set's plain lanes, its
// streaming lanes and its string stores.
template <class F> void for_each_fill_path(F body) {
  struct path {
    const char* name;
    std::size_t streaming, string;
  };
  testing::for_each_kernel_isa([&] {
    for (const path p : {path{"plain stores", SIZE_MAX, SIZE_MAX}, path{"streaming stores", 0, SIZE_MAX},
                         path{"string stores", SIZE_MAX, 0}}) {
      forced_threshold streaming(detail::streaming_fill_bytes(), p.streaming), string(detail::string_fill_bytes(), p.string);
      SCOPED_TRACE(p.name);
      body();
    }
  });
}

// Values whose bytes differ, with the bits that a fill through floating-point
// registers or a normalising store would lose: NaN payloads, negative zeros,
// a logical that is neither true nor false, the two halves of a 64-bit
// integer, and complex values whose two parts differ.
template <class T> T odd_bits_value() {
  auto from = [](auto bits) {
    T v;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(static_cast<void*>(&v), &bits, sizeof v);
    return v;
  };
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, logical4>) {
    return from(std::uint32_t{0xffa01234u});  // a float NaN with a payload and the sign set
  } else if constexpr (sizeof(T) == 8) {
    return from(std::array<std::uint32_t, 2>{0x00000001u, 0x7ff40000u});  // signalling NaN; lo != hi
  } else {
    // (-0.0, NaN with a payload)
    return from(std::array<std::uint64_t, 2>{0x8000000000000000u, 0x7ff8000000abcdefu});
  }
}

// Stores n elements from byte offset `at` of a sentinel-filled buffer that
// starts on a 64-byte boundary, by store(first element, n), and checks every
// byte of the buffer: the run holds the value's bytes, everything else is
// untouched.
template <class T, class Store>
::testing::AssertionResult stores_exactly(std::vector<unsigned char>& mem, std::size_t at, std::int64_t n, const T& v,
                                          Store store) {
  constexpr unsigned char guard = 0xA5;
  std::fill(mem.begin(), mem.end(), guard);
  unsigned char* base = mem.data() + (64 - reinterpret_cast<std::uintptr_t>(mem.data()) % 64) % 64;
  store(reinterpret_cast<T*>(base + at), n);
  unsigned char value[sizeof(T)];
  std::memcpy(value, &v, sizeof(T));
  const std::size_t end = at + static_cast<std::size_t>(n) * sizeof(T);
  for (std::size_t i = 0; base + i < mem.data() + mem.size(); ++i) {
    const unsigned char want = i >= at && i < end ? value[(i - at) % sizeof(T)] : guard;
    if (base[i] != want)
      return ::testing::AssertionFailure() << n << " elements from byte " << at << ": byte " << i << " is "
                                           << int{base[i]} << ", not " << int{want};
  }
  return ::testing::AssertionSuccess();
}

// The same through a rank-1 view's fill.
template <class T>
::testing::AssertionResult fills_exactly(std::vector<unsigned char>& mem, std::size_t at, std::int64_t n, const T& v) {
  return stores_exactly(mem, at, n, v, [&](T* first, std::int64_t count) {
    gantro_memset_h(array_view<T, 1>(first, {count}), v);
  });
}

TYPED_TEST(FillTyped, EveryLaneLoopStoresExactlyTheRun) {
  using T = TypeParam;
  const T v = odd_bits_value<T>();
  ASSERT_LT(detail::uniform_byte(v), 0);
  // Runs up to 10 lanes of 32 bytes and a part: the head, four lanes a step,
  // single lanes and the tail all occur, and from 256 bytes on the streaming
  // path takes them.
  static_assert(detail::streaming_fill_run_min < 10 * 32);
  const std::int64_t longest = (10 * 32 + 24) / static_cast<std::int64_t>(sizeof(T));
  std::vector<unsigned char> mem(64 + 64 + static_cast<std::size_t>(longest) * sizeof(T) + 64);
  for_each_fill_path([&] {
    for (std::size_t at = 0; at < 64; at += alignof(T))
      for (std::int64_t n = 1; n <= longest; ++n) ASSERT_TRUE(fills_exactly(mem, at, n, v));
  });
}

// The string stores of 16-byte elements copy a block filled in lanes over
// the rest of the run: runs a little shorter and longer than one block and
// than several, from every offset; for the other sizes these are long runs
// of 8-byte words, with every head and tail.
TYPED_TEST(FillTyped, StringStoresAcrossTheirBlocks) {
  using T = TypeParam;
  const T v = odd_bits_value<T>();
  constexpr std::int64_t block = detail::string_fill_block / sizeof(T), size = sizeof(T);
  static_assert(detail::string_fill_block % 64 == 0);
  std::vector<unsigned char> mem(64 + 64 + (3 * block + 8) * size + 64);
  testing::for_each_kernel_isa([&] {
    forced_threshold string(detail::string_fill_bytes(), 0);
    for (std::size_t at = 0; at < 64; at += alignof(T))
      for (const std::int64_t n : {block - 1, block, block + 1, 2 * block + 3, 3 * block + 8 - static_cast<std::int64_t>(at) / size})
        ASSERT_TRUE(fills_exactly(mem, at, n, v));
  });
}

// The streaming lanes store whole lines only and the partial lines at either
// end of a run plainly: runs from every offset within a line, from one
// element to three lines and more, so that the run ends within its first
// line, on its boundary, just past it, and so on for the next lines. A fill
// streams only runs of 256 bytes and more, so the lanes are called here
// directly, and fenced as a fill does.
TYPED_TEST(FillTyped, StreamingLanesAtLineBoundaries) {
  using T = TypeParam;
  const T v = odd_bits_value<T>();
  const detail::fill_pattern<T> pattern(v);
  constexpr std::int64_t size = sizeof(T), longest = (3 * 64 + 2 * 16) / size;
  std::vector<unsigned char> mem(64 + 64 + longest * size + 64);
  testing::for_each_kernel_isa([&] {
    const detail::vector_isa isa = detail::kernel_isa();
    for (std::size_t at = 0; at < 64; at += alignof(T))
      for (std::int64_t n = 1; n <= longest; ++n)
        ASSERT_TRUE(stores_exactly(mem, at, n, v, [&](T* first, std::int64_t count) {
          detail::fill_bytes(reinterpret_cast<unsigned char*>(first), static_cast<std::size_t>(count) * size,
                             pattern.bytes, true, isa);
          detail::fill_fence(isa);
        }));
  });
}

// The block copies of 16-byte elements start at the run's first line
// boundary: runs that end one element short of, at and one past the end of
// the first and of the second copy, from every offset within a line.
TEST(Fill, StringCopiesFromTheFirstLineBoundary) {
  using T = std::complex<double>;
  const T v = odd_bits_value<T>();
  constexpr std::int64_t block = detail::string_fill_block / sizeof(T);
  std::vector<unsigned char> mem(64 + 64 + (3 * block + 8) * sizeof(T) + 64);
  testing::for_each_kernel_isa([&] {
    forced_threshold string(detail::string_fill_bytes(), 0);
    for (std::size_t at = 0; at < 64; at += alignof(T)) {
      const std::int64_t head = static_cast<std::int64_t>((64 - at) % 64 / sizeof(T));
      for (const std::int64_t copies : {1, 2})
        for (const std::int64_t d : {-1, 0, 1}) ASSERT_TRUE(fills_exactly(mem, at, head + (copies + 1) * block + d, v));
    }
  });
}

// Which path a fill takes at the thresholds: string stores from their
// threshold on (each run), ahead of streaming for elements of up to 8 bytes
// and behind it for 16-byte ones; streaming from its threshold on (whole
// fill) for runs of 256 bytes and more; plain lanes otherwise.
TEST(Fill, PathAtEachThreshold) {
  using detail::fill_path;
  forced_threshold streaming(detail::streaming_fill_bytes(), 1000), string(detail::string_fill_bytes(), 600);
  struct path_case {
    std::size_t run, total, size;
    fill_path path;
  } const cases[] = {
      {599, 999, 8, fill_path::lanes},        {600, 999, 8, fill_path::string},
      {600, 999, 16, fill_path::string},      {600, 1000, 4, fill_path::string},
      {600, 1000, 8, fill_path::string},      {600, 1000, 16, fill_path::streaming},
      {599, 1000, 8, fill_path::streaming},   {256, 1000, 16, fill_path::streaming},
      {255, 1000, 4, fill_path::lanes},       {255, 1u << 30, 16, fill_path::lanes},
      {1u << 30, 1u << 30, 4, fill_path::string}, {1u << 30, 1u << 30, 16, fill_path::streaming},
  };
  for (const path_case& c : cases)
    EXPECT_EQ(detail::choose_fill_path(c.run, c.total, c.size), c.path)
        << c.run << "-byte runs of " << c.size << "-byte elements, " << c.total << " bytes in all";
}

// A rank-3 interior window over a sentinel buffer, every run starting off a
// lane boundary: the runs take the lane loops one by one, and exactly the
// window changes.
TYPED_TEST(FillTyped, InteriorWindowOfEveryLaneLoop) {
  using T = TypeParam;
  const T v = odd_bits_value<T>();
  constexpr std::int64_t e1 = 150, e2 = 4, e3 = 3;
  for_each_fill_path([&] {
    std::vector<T> mem = testing::sentinel_buffer<T>(e1 * e2 * e3);
    gantro_memset_d(array_view<T, 3>(mem.data(), {e1, e2, e3}), v,
                    {.range1 = range{2, 148}, .range2 = range{2, 3}, .range3 = range{2, 2}});
    for (std::int64_t i = 0; i < e1 * e2 * e3; ++i) {
      const std::int64_t p1 = i % e1 + 1, p2 = i / e1 % e2 + 1, p3 = i / (e1 * e2) + 1;
      const bool in = p1 >= 2 && p1 <= 148 && p2 >= 2 && p2 <= 3 && p3 == 2;
      ASSERT_TRUE(bits_equal(mem[i], in ? v : testing::sentinel<T>())) << "element " << i;
    }
  });
}

// A value of one repeated byte goes to memset on every path, with the same
// bits and bounds.
TEST(Fill, ValueOfOneRepeatedByteOnEveryPath) {
  for_each_fill_path([&] {
    std::vector<logical4> l(300, logical4::from_bits(-1));
    gantro_memset_h(array_view<logical4, 1>(l.data() + 1, {298}), logical4::from_bits(0x5a5a5a5a));
    for (std::size_t i = 0; i < l.size(); ++i) ASSERT_EQ(l[i].bits, i == 0 || i == 299 ? -1 : 0x5a5a5a5a) << i;
  });
}

// A build for x86-64 has the AVX2 fill, and a processor with AVX2 gets it.
TEST(Fill, AvxLanesWhereTheProcessorHasThem) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the processor has no AVX2";
  EXPECT_EQ(detail::kernel_isa(), detail::vector_isa::avx2);
#else
  GTEST_SKIP() << "not x86-64";
#endif
}

// Values of a given byte pattern.
template <class T> T from_bytes(const unsigned char (&bytes)[sizeof(T)]) {
  T v;
  std::memcpy(static_cast<void*>(&v), bytes, sizeof v);
  return v;
}
template <class T> T repeated_byte_value(unsigned char byte) {
  unsigned char bytes[sizeof(T)];
  std::memset(bytes, byte, sizeof bytes);
  return from_bytes<T>(bytes);
}

// Values one byte away from a value of one repeated byte, at every byte
// position of the element: only a value whose bytes are all the same may go
// to memset, so a test of that which skipped a byte would store the repeated
// byte in its place. The repeated values themselves go to memset.
TYPED_TEST(FillTyped, ValuesOneByteAwayFromARepeatedByte) {
  using T = TypeParam;
  constexpr std::int64_t n = 5;
  std::vector<unsigned char> mem(64 + 64 + n * sizeof(T) + 64);
  for (const unsigned char repeated : {0x00, 0xff, 0x5a}) {
    SCOPED_TRACE(int{repeated});
    EXPECT_TRUE(fills_exactly(mem, alignof(T), n, repeated_byte_value<T>(repeated)));
    for (std::size_t k = 0; k < sizeof(T); ++k) {
      unsigned char bytes[sizeof(T)];
      std::memset(bytes, repeated, sizeof bytes);
      bytes[k] ^= 0x01;
      EXPECT_TRUE(fills_exactly(mem, alignof(T), n, from_bytes<T>(bytes))) << "byte " << k << " differs";
    }
  }
}

// Strided runs: stride 2 and others, forwards and backwards, every element
// size, over a sentinel buffer, with a value of one repeated byte too (the
// memset path). A stride of -1 is no unit stride: the run goes down from its
// first element, and the elements above it, which a block from there would
// fill, keep their sentinels.
TYPED_TEST(FillTyped, StridedRunsOfEveryStep) {
  using T = TypeParam;
  for (const T v : {odd_bits_value<T>(), repeated_byte_value<T>(0x5a)}) {
    for (const std::int64_t s : {2, 3, -2, -1}) {
      std::vector<T> mem = testing::sentinel_buffer<T>(100);
      T* first = s > 0 ? mem.data() + 1 : mem.data() + 1 + 29 * -s;
      gantro_memset_h(array_view<T, 1>(first, {30}, {s}), v);
      for (std::int64_t i = 0; i < 100; ++i) {
        const std::int64_t d = i - (first - mem.data());
        const bool in = d % s == 0 && d / s >= 0 && d / s < 30;
        ASSERT_TRUE(bits_equal(mem[i], in ? v : testing::sentinel<T>())) << "stride " << s << ", element " << i;
      }
    }
  }
}

TEST(Fill, BothFamiliesLeaveTheSameMemory) {
  std::vector<std::complex<double>> a(40, {-1, -1}), b(40, {-1, -1});
  const window<2> w{.range1 = range{0, 2}, .lbound1 = 0, .range2 = range{2, 3}};
  gantro_memset_d(array_view<std::complex<double>, 2>(a.data(), {4, 5}, {2, 8}), {3, 4}, w);
  gantro_memset_h(array_view<std::complex<double>, 2>(b.data(), {4, 5}, {2, 8}), {3, 4}, w);
  EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof(a[0]) * a.size()), 0);
}

// The cache sizes that set where fills take the string stores and where
// they stream are the operating system's figures for this core (Linux: the
// largest data or unified cache of level 2 and of the highest level of
// cpu0), which both take from the processor; the C library's figure can be
// the whole package's.
std::size_t reported_cache_bytes(int want_level) {
  std::size_t expected = 0;
  int expected_level = 0;
  for (int index = 0;; ++index) {
    const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
    std::ifstream level_file(dir + "level"), type_file(dir + "type"), size_file(dir + "size");
    int level = 0;
    std::string type, size;
    if (!(level_file >> level) || !(type_file >> type) || !(size_file >> size)) break;
    if (type == "Instruction" || (want_level != 0 && level != want_level)) continue;
    std::size_t bytes = std::stoull(size);
    if (size.back() == 'K') bytes <<= 10;
    if (size.back() == 'M') bytes <<= 20;
    if (level > expected_level || (level == expected_level && bytes > expected)) expected = bytes, expected_level = level;
  }
  return expected;
}

TEST(Fill, CacheSizesAreTheOperatingSystemsFigures) {
  const std::size_t last = reported_cache_bytes(0), core = reported_cache_bytes(2);
  if (last == 0 || core == 0) GTEST_SKIP() << "no cache report from the operating system";
  EXPECT_EQ(detail::last_level_cache_bytes(), last);
  EXPECT_EQ(detail::core_cache_bytes(), core);
}

}  // namespace
}  // namespace gantro
