// The array records, the window rule, the run walk and the program ends.
#include <gtest/gtest.h>

#include <climits>
#include <type_traits>
#include <vector>

#include "gantro/arrays.hpp"
#include "gantro/stop.hpp"
#include "gantro/window.hpp"
#include "text_fields.hpp"
#include "test_util.hpp"
#include "walk.hpp"

namespace gantro {
namespace {

// A bool converts implicitly but an int does not, so a stored value such as 2 has to come in
// through from_bits.
static_assert(sizeof(logical4) == 4 && std::is_trivially_copyable_v<logical4>);
static_assert(std::is_convertible_v<bool, logical4> && !std::is_convertible_v<int, logical4>);
// Bounds are inclusive, so -2..0 gives 0 - (-2) + 1 = 3, and an upper bound below the lower one
// gives 0 rather than a negative count.
static_assert(extent_of(-2, 0) == 3 && extent_of(1, 0) == 0 && extent_of(1, -5) == 0);
// The full 64-bit range holds 2^64 values, which no int64_t can express, so the extent saturates
// at INT64_MAX; the reversed range must give 0 without wrapping round.
static_assert(extent_of(INT64_MAX, INT64_MIN) == 0 && extent_of(INT64_MIN, INT64_MAX) == INT64_MAX);
static_assert(std::is_trivially_copyable_v<array_view<double, 3>>);
static_assert(std::is_trivially_copyable_v<pointer_array<float, 2>>);
// One pointer, three extents and three strides with no padding: a view has no room for lower
// bounds.
static_assert(sizeof(array_view<double, 3>) == sizeof(void*) + 6 * sizeof(std::int64_t));
// Conversion may add const to the elements but not remove it.
static_assert(std::is_convertible_v<array_view<double, 2>, array_view<const double, 2>>);
static_assert(!std::is_convertible_v<array_view<const double, 2>, array_view<double, 2>>);
// The array owns its block, so it can be moved but not copied.
static_assert(!std::is_copy_constructible_v<owned_array<double, 1>>);
static_assert(std::is_nothrow_move_constructible_v<owned_array<double, 1>>);

TEST(Logical4, HoldsAnyBitPattern) {
  EXPECT_EQ(logical4(true).bits, 1);
  EXPECT_EQ(logical4(false).bits, 0);
  // The raw pattern 2 reads as true yet compares unequal to logical4(true), which stores 1:
  // comparison goes by the bits, not by truth value.
  const logical4 two = logical4::from_bits(2);
  EXPECT_EQ(two.bits, 2);
  EXPECT_TRUE(static_cast<bool>(two));
  EXPECT_NE(two, logical4(true));
}

TEST(OwnedArray, LayoutAndIndicesFollowTheDeclaredBounds) {
  owned_array<int, 2> a;
  EXPECT_FALSE(a.allocated());
  // The first list holds the lower bounds and the second the upper ones: -2..0 is 3 elements and
  // 0..3 is 4.
  a.allocate({-2, 0}, {0, 3});  // 3 x 4
  ASSERT_TRUE(a.allocated());
  EXPECT_EQ(a.extent(1), 3);
  EXPECT_EQ(a.extent(2), 4);
  EXPECT_EQ(a.stride(1), 1);
  EXPECT_EQ(a.stride(2), 3);
  a(-2, 0) = 11;
  a(0, 3) = 22;
  EXPECT_EQ(a.data()[0], 11);
  // Dimension 1 is contiguous, so (0, 3) lies at (0 + 2) * 1 + (3 - 0) * 3 = 11, the last of the
  // 12 elements.
  EXPECT_EQ(a.data()[11], 22);
  const array_view<int, 2> v = a;
  EXPECT_EQ(v.base, a.data());
  EXPECT_EQ(v.extent, (std::array<std::int64_t, 2>{3, 4}));
  a.deallocate();
  EXPECT_FALSE(a.allocated());
}

TEST(OwnedArray, EmptyArrayIsStillAllocated) {
  owned_array<double, 3> a;
  // One zero extent makes the size 0, so allocated() cannot be derived from size(). The move below
  // must carry that state over and clear it in the source.
  a.allocate({2, 0, 5});
  EXPECT_TRUE(a.allocated());
  EXPECT_EQ(a.size(), 0);
  owned_array<double, 3> b = std::move(a);
  EXPECT_FALSE(a.allocated());
  EXPECT_TRUE(b.allocated());
  // Empty in dimension 1, or at rank 1: a block all the same.
  owned_array<float, 2> first;
  first.allocate({0, 3});
  EXPECT_TRUE(first.allocated());
  EXPECT_NE(first.data(), nullptr);
  EXPECT_EQ(first.size(), 0);
  owned_array<std::int32_t, 1> v;
  v.allocate({4}, {-3});
  EXPECT_TRUE(v.allocated());
  EXPECT_EQ(v.extent(1), 0);
}

TEST(PointerArray, ViewTakesExtentsFromBounds) {
  std::vector<float> mem(20);
  // After the base pointer come lower bounds, upper bounds and strides. The extents are 4 - 0 + 1
  // = 5 and 7 - 5 + 1 = 3, and element (1, 6) lies at (1 - 0) * 2 + (6 - 5) * 10 = 12.
  pointer_array<float, 2> p{mem.data(), {0, 5}, {4, 7}, {2, 10}};
  const array_view<float, 2> v = p;
  EXPECT_EQ(v.extent, (std::array<std::int64_t, 2>{5, 3}));
  EXPECT_EQ(v.stride, (std::array<std::int64_t, 2>{2, 10}));
  EXPECT_EQ(&p(1, 6), &mem[2 + 10]);
  p.ubound[0] = -3;  // upper below lower: extent 0, never negative
  EXPECT_EQ(p.extent(1), 0);
}

// One dimension of the window rule: pair, lower bound, extent -> 0-based
// first position and count, or empty.
struct WindowDimCase {
  const char* what;
  std::optional<range> pair;
  // When absent, the pair counts from 1, so (3,3) starts at 0-based position 2.
  std::optional<std::int32_t> lbound;
  std::int64_t extent;
  bool nonempty;
  std::int64_t first, count;
};

// GoogleTest calls this to describe a parameter; the generated test names carry just an index, so
// this text is what identifies a failing row.
void PrintTo(const WindowDimCase& c, std::ostream* os) { *os << c.what; }

class WindowDim : public ::testing::TestWithParam<WindowDimCase> {};

TEST_P(WindowDim, GivesPositions) {
  const auto& c = GetParam();
  // The outputs are checked only for a non-empty dimension; what they hold after a false return is
  // left open.
  std::int64_t first = -1, count = -1;
  ASSERT_EQ(detail::window_dim(c.pair, c.lbound, c.extent, first, count), c.nonempty);
  if (c.nonempty) {
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(count, c.count);
  }
}

// With a pair, first is its lower end minus the lower bound and count is upper - lower + 1:
// (11,13) with lbound 10 gives 1 and 3. The extreme lbound row needs 64 bits, as 2^31 - 1 + 2^31 =
// 2^32 - 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowDim,
    ::testing::Values(
        WindowDimCase{"no arguments: whole extent", {}, {}, 10, true, 0, 10},
        WindowDimCase{"extent 0 without a pair is empty", {}, {}, 0, false, 0, 0},
        WindowDimCase{"pair alone is read as positions", range{3, 3}, {}, 10, true, 2, 1},
        WindowDimCase{"(0,0) with lbound 0 is position 1", range{0, 0}, 0, 10, true, 0, 1},
        WindowDimCase{"(-2,0) with lbound -2 is positions 1..3", range{-2, 0}, -2, 10, true, 0, 3},
        WindowDimCase{"(-3,-1) with lbound -5 is positions 3..5", range{-3, -1}, -5, 10, true, 2, 3},
        WindowDimCase{"(0,1) with lbound 0 is positions 1..2", range{0, 1}, 0, 10, true, 0, 2},
        WindowDimCase{"(11,13) with lbound 10 is positions 2..4", range{11, 13}, 10, 10, true, 1, 3},
        WindowDimCase{"reversed pair is empty", range{5, 4}, {}, 10, false, 0, 0},
        WindowDimCase{"reversed pair is empty whatever the lbound", range{1, 0}, -7, 10, false, 0, 0},
        WindowDimCase{"a pair is never compared with the extent", range{4, 9}, {}, 0, true, 3, 6},
        // A lower bound without its pair only re-bases a pair that is given:
        // the dimension still spans its whole extent.
        WindowDimCase{"lbound without pair: whole extent", {}, 0, 10, true, 0, 10},
        WindowDimCase{"lbound without pair: whole extent (negative)", {}, -5, 10, true, 0, 10},
        // 64-bit arithmetic: no overflow at the ends of the 32-bit range.
        WindowDimCase{"extent of 2^31 spans whole", {}, {}, std::int64_t{1} << 31, true, 0, std::int64_t{1} << 31},
        WindowDimCase{"extreme pair", range{INT32_MIN, INT32_MAX}, INT32_MIN, 1, true, 0, std::int64_t{1} << 32},
        WindowDimCase{"extreme lbound", range{INT32_MAX, INT32_MAX}, INT32_MIN, 1, true,
                      (std::int64_t{1} << 32) - 1, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(WindowBox, EmptyInOneDimensionIsEmptyEverywhere) {
  EXPECT_FALSE(detail::window_box(window<3>{.range2 = range{5, 4}}, {4, 4, 4}));
  EXPECT_FALSE(detail::window_box(window<3>{}, {4, 0, 4}));
  // Only dimension 2 is restricted: the pair 2..3 becomes first 1, count 2, while the others span
  // their extents of 4 and 6.
  const auto b = detail::window_box(window<3>{.range2 = range{2, 3}}, {4, 5, 6});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->first, (std::array<std::int64_t, 3>{0, 1, 0}));
  EXPECT_EQ(b->count, (std::array<std::int64_t, 3>{4, 2, 6}));
}

TEST(ForEachRun, VisitsRunsWithDimensionTwoFastest) {
  // Box of 4 x 3 x 2 over two arrays with different strides.
  std::vector<std::array<std::int64_t, 2>> seen;
  // The arguments are the counts, each array's strides and each array's starting offset. Dimension
  // 1 belongs to the run itself, so its strides 1 and 2 never show up in the offsets. The second
  // array steps 50, 40, 30 along dimension 2, then restarts at 50 + 100 = 150 for the next step of
  // dimension 3.
  detail::for_each_run<3, 2>({4, 3, 2}, {{{1, 4, 12}, {2, -10, 100}}}, {0, 50},
                             [&](const std::array<std::int64_t, 2>& off) { seen.push_back(off); });
  const std::vector<std::array<std::int64_t, 2>> expected = {
      {0, 50}, {4, 40}, {8, 30}, {12, 150}, {16, 140}, {20, 130}};
  EXPECT_EQ(seen, expected);
}

TEST(ForEachRun, RankOneIsOneRun) {
  int runs = 0;
  // With no outer dimension to step through, the callback runs once, at the starting offset.
  detail::for_each_run<1, 1>({7}, {{{3}}}, {5}, [&](const std::array<std::int64_t, 1>& off) {
    EXPECT_EQ(off[0], 5);
    ++runs;
  });
  EXPECT_EQ(runs, 1);
}

TEST(TextFields, IntegerFieldsAndFreeFormat) {
  EXPECT_EQ(text::int_field(42, 5), "   42");
  EXPECT_EQ(text::int_field(-42, 3), "-42");
  // A number that does not fit, sign included, fills its field with asterisks instead of being cut
  // short or widening the field.
  EXPECT_EQ(text::int_field(-42, 2), "**");
  EXPECT_EQ(text::int_field(123456, 5), "*****");
  EXPECT_EQ(text::free_int(10), "          10");
  // The free format is 12 columns wide, so even the longest 32-bit value, 11 characters with its
  // sign, keeps a leading blank.
  EXPECT_EQ(text::free_int(INT32_MIN), " -2147483648");
  EXPECT_EQ(text::trim_right("  ab  "), "  ab");
  EXPECT_EQ(text::trim_right("   "), "");
}

TEST(ProgramEnds, StopWritesItsMessage) {
  // Without a second argument the exit status is 0. EXPECT_EXIT matches its pattern against
  // standard error, so the message must go there.
  EXPECT_EXIT(stop("reading cmd-line args: dims"), ::testing::ExitedWithCode(0),
              "^STOP reading cmd-line args: dims\n$");
  EXPECT_EXIT(stop("1", 1), ::testing::ExitedWithCode(1), "^STOP 1\n$");
}

// One line on standard error: the place in the source, the byte count and
// the system's text for the error.
TEST(ProgramEnds, AllocationFailureNamesPlaceBytesAndErrorOnOneLine) {
  EXPECT_EXIT(allocation_failed(1234, ENOMEM), ::testing::ExitedWithCode(1),
              "^[^\n]*test_records.cpp:[0-9]+: [^\n]*Error allocating 1234 bytes: Cannot allocate memory\n$");
  // 2^62 * 2 = 2^63 bytes still fits in size_t, so the exact product is reported; the error text
  // is left open.
  EXPECT_EXIT(allocate_or_die(std::size_t{1} << 62, 2), ::testing::ExitedWithCode(1),
              "Error allocating 9223372036854775808 bytes: ");
  // Here the product overflows size_t: the reported count is SIZE_MAX and the error is the
  // overflow one, not a wrapped, smaller request.
  EXPECT_EXIT(allocate_or_die(SIZE_MAX, 2), ::testing::ExitedWithCode(1),
              "Error allocating 18446744073709551615 bytes: Value too large");
  owned_array<double, 2> a;
  // 2^31 * 2^31 elements of 8 bytes come to 2^65 bytes, beyond 64 bits. The message must name this
  // file, the place of the allocate call, not the header that does the work.
  EXPECT_EXIT(a.allocate({std::int64_t{1} << 31, std::int64_t{1} << 31}), ::testing::ExitedWithCode(1),
              "^[^\n]*test_records.cpp:[0-9]+: [^\n]*Error allocating [0-9]+ bytes: [^\n]*\n$");
}

}  // namespace
}  // namespace gantro
