// Device allocation: the size test, layouts, status, queries and release.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "device_alloc.hpp"
#include "gantro/gantro.hpp"
#include "test_util.hpp"

namespace gantro {
namespace {

// Exercises allocation on three levels: compile-time assertions fix the signatures, a
// parameterised test feeds extents straight to detail::device_bytes, and the remaining tests run
// allocate, query and release cycles. The tests expect a fixed order of decisions: an associated
// array is left alone, then the size test may refuse, then the heap may refuse. Success leaves a
// non-null base, bounds, strides and a status of 0; refusal leaves 5014 and no association. The
// status variable usually starts at a value that the expected outcome must replace or must keep,
// so a missing or stray write shows. Powers of two place requests exactly on the 64-bit limits.
constexpr std::int64_t p2(int e) { return std::int64_t{1} << e; }

// 2^63 - 1 = 7 * 7 * 73 * 127 * 337 * 92737 * 649657, split into two factors
// (edge_a * edge_b) and into three (edge_a1 * edge_a2 * edge_b).
constexpr std::int64_t edge_a1 = 7 * 7 * 73, edge_a2 = 127 * 337, edge_a = edge_a1 * edge_a2;
// The first factor is widened because the product, 60247241209, does not fit a 32-bit int.
constexpr std::int64_t edge_b = std::int64_t{92737} * 649657;
// This is evaluated at compile time, where signed overflow is an error, so a mistyped factor stops
// the build instead of weakening the limit tests.
static_assert(edge_a * edge_b == INT64_MAX);

template <int N> using bounds = std::array<std::int64_t, N>;

// The whole record of a pointer array that an allocation associated.
template <class T, int N>
void expect_record(const pointer_array<T, N>& d, const std::type_identity_t<bounds<N>>& lower,
                   const std::type_identity_t<bounds<N>>& upper, const std::type_identity_t<bounds<N>>& stride) {
  // The three expected arrays are non-deduced parameters, so callers can pass braced lists and T
  // and N come from d alone. The base is only tested for null; a test that needs the same block as
  // before must compare the base itself.
  EXPECT_NE(d.base, nullptr);
  EXPECT_EQ(d.lbound, lower);
  EXPECT_EQ(d.ubound, upper);
  EXPECT_EQ(d.stride, stride);
}

// Pastes the type tag, the kind letter and the rank into each member's name, so sp, r, float and 2
// give sp_gantro_malloc_alloc_r2d. Comparing the exact pointer type catches a changed parameter,
// reference or const that ordinary calls could hide through conversions.
#define CHECK_MALLOC_MEMBERS_(tag, kind, T, N)                                                            \
  static_assert(std::is_same_v<decltype(&tag##_gantro_malloc_allocated_##kind##N##d##_p),                 \
                               logical4 (*)(const pointer_array<T, N>&)>);                                 \
  static_assert(std::is_same_v<decltype(&tag##_gantro_malloc_allocated_##kind##N##d),                     \
                               logical4 (*)(const owned_array<T, N>&)>);                                   \
  static_assert(std::is_same_v<decltype(&tag##_gantro_malloc_free_##kind##N##d),                          \
                               void (*)(pointer_array<T, N>&, std::optional<std::int32_t>)>);              \
  static_assert(std::is_same_v<decltype(&tag##_gantro_malloc_alloc_##kind##N##d),                         \
                               void (*)(pointer_array<T, N>&, const extents_arg<N>&, std::int32_t&,        \
                                        std::optional<std::int32_t>, const std::optional<extents_arg<N>>&)>);
GANTRO_ALL_TYPES_RANKS_1_TO_6(CHECK_MALLOC_MEMBERS_)
#undef CHECK_MALLOC_MEMBERS_

// The size test, before anything is requested from the heap.
struct SizeCase {
  const char* what;
  std::vector<std::int64_t> extents;
  std::size_t elem;
  // Holds nullopt where the size must be refused. This is distinct from 0, which is a valid size
  // for an empty array.
  std::optional<std::size_t> bytes;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in SizeCase's namespace for
// failures to show the case's text instead of a dump of its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.what; }

class SizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTest, DecidesBeforeTheHeap) {
  const auto& c = GetParam();
  EXPECT_EQ(detail::device_bytes(c.extents.data(), static_cast<int>(c.extents.size()), c.elem), c.bytes);
}

// Extents are multiplied from left to right. {2^62, 4, 0} therefore fails at the second factor,
// while {0, 2^62} stays at 0 throughout. The element size is applied to the final count: 2^62 * 4
// is 2^64, one too many, but (2^62 - 1) * 4 is 2^64 - 4 and fits. Tests are named by index because
// the descriptions contain characters that test names may not, so inserting a case renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTest,
    ::testing::Values(
        SizeCase{"small", {3, 4}, 8, 96},
        SizeCase{"negative extent counts as 0", {-5}, 4, 0},
        SizeCase{"zero extent", {3, 0}, 16, 0},
        SizeCase{"2^62 elements of 4 bytes fail", {p2(62)}, 4, std::nullopt},
        SizeCase{"2^62 - 1 elements of 4 bytes pass", {p2(62) - 1}, 4, std::size_t(p2(62) - 1) * 4},
        SizeCase{"2^61 elements of 8 bytes fail", {p2(61)}, 8, std::nullopt},
        SizeCase{"2^61 - 1 elements of 8 bytes pass", {p2(61) - 1}, 8, std::size_t(p2(61) - 1) * 8},
        SizeCase{"2^60 elements of 16 bytes fail", {p2(60)}, 16, std::nullopt},
        SizeCase{"2^60 - 1 elements of 16 bytes pass", {p2(60) - 1}, 16, std::size_t(p2(60) - 1) * 16},
        SizeCase{"product 2^63 fails even for tiny elements", {p2(32), p2(31)}, 4, std::nullopt},
        SizeCase{"product 2^63 fails for 16 bytes", {p2(32), p2(31)}, 16, std::nullopt},
        SizeCase{"a later zero does not rescue", {p2(62), 4, 0}, 4, std::nullopt},
        SizeCase{"an earlier zero does", {0, p2(62)}, 4, 0},
        SizeCase{"partial product at the limit", {p2(31), p2(31), 2}, 1, std::nullopt},
        // The product test lets 2^63 - 1 elements through; the byte test
        // then takes the element size.
        SizeCase{"product of exactly 2^63 - 1", {edge_a, edge_b}, 1, std::size_t{INT64_MAX}},
        SizeCase{"2^63 - 1 elements of 4 bytes fail by bytes", {edge_a, edge_b}, 4, std::nullopt},
        SizeCase{"product 2^63 - 1, then a zero", {edge_a, edge_b, 0}, 16, 0},
        SizeCase{"three factors of 2^63 - 1, then a zero", {edge_a1, edge_a2, edge_b, 0}, 4, 0},
        SizeCase{"rank 6", {2, 3, 4, 5, 6, 7}, 8, 5040u * 8}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Alloc, LaysTheArrayOverANewBlock) {
  pointer_array<double, 2> d;
  // Starting from -1 shows that success writes 0 and does not merely leave the status as it was.
  std::int32_t ierr = -1;
  // Each upper bound is lower + extent - 1, giving -2 + 3 - 1 = 0 and 0 + 4 - 1 = 3. The second
  // stride is the first extent, 3.
  gantro_malloc_alloc(d, {3, 4}, ierr, std::nullopt, std::array<std::int64_t, 2>{-2, 0});
  ASSERT_EQ(ierr, 0);
  // This must be fatal, since the loop below writes through the base.
  ASSERT_TRUE(d.associated());
  EXPECT_EQ(d.lbound, (std::array<std::int64_t, 2>{-2, 0}));
  EXPECT_EQ(d.ubound, (std::array<std::int64_t, 2>{0, 3}));
  EXPECT_EQ(d.stride, (std::array<std::int64_t, 2>{1, 3}));
  for (int j = 0; j <= 3; ++j)
    for (int i = -2; i <= 0; ++i) d(i, j) = 10.0 * j + i;  // the whole block is ours
  // Element (i, j) lies at offset (i + 2) + 3 * j, so the last one, (0, 3), is at 2 + 9 = 11 and
  // holds 10 * 3 + 0.
  EXPECT_EQ(d.base[11], 30.0);
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 1);
  gantro_malloc_free(d, 3);
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 0);
}

TEST(Alloc, ZeroSizeAndNegativeExtentsAreAssociated) {
  pointer_array<float, 2> e2;
  std::int32_t ierr = -1;
  // Calls the specific name for float at rank 2, where most other calls use the family name.
  sp_gantro_malloc_alloc_r2d(e2, {3, 0}, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(gantro_malloc_allocated_p(e2).bits, 1);
  EXPECT_EQ(e2.ubound, (std::array<std::int64_t, 2>{3, 0}));
  // Dimensions are numbered from 1 here, whereas the bounds arrays are indexed from 0.
  EXPECT_EQ(e2.extent(2), 0);
  gantro_malloc_free(e2);

  pointer_array<logical4, 1> d1;
  ierr = -1;
  // At rank 1 the extent is a plain integer, not a list.
  gantro_malloc_alloc(d1, -5, ierr, 0);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(d1.associated());
  EXPECT_EQ(d1.lbound[0], 1);
  // The upper bound keeps the negative request, 1 + (-5) - 1 = -5; only the extent is clamped to
  // 0.
  EXPECT_EQ(d1.ubound[0], -5);
  EXPECT_EQ(d1.extent(1), 0);
  gantro_malloc_free(d1);

  pointer_array<std::int32_t, 2> z;
  ierr = -1;
  // The leading 0 keeps the running product at 0, so the huge second extent is harmless.
  gantro_malloc_alloc(z, {0, p2(62)}, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(z.associated());
  gantro_malloc_free(z);
}

// Partial products of exactly 2^63 - 1 pass the size test; a last extent of 0
// empties the array, which is laid out with the full strides.
TEST(Alloc, PartialProductsOf2To63Minus1Pass) {
  std::int32_t ierr = -1;
  pointer_array<std::complex<double>, 3> c3;
  gantro_malloc_alloc(c3, {edge_a, edge_b, 0}, ierr);
  EXPECT_EQ(ierr, 0);
  // The third stride is edge_a * edge_b, the largest value the stride type can hold. One more
  // element in the partial product would overflow it.
  expect_record(c3, {1, 1, 1}, {edge_a, edge_b, 0}, {1, edge_a, INT64_MAX});
  EXPECT_EQ(gantro_malloc_allocated_p(c3).bits, 1);
  gantro_malloc_free(c3);

  ierr = -1;
  pointer_array<float, 4> r4;
  gantro_malloc_alloc(r4, {edge_a1, edge_a2, edge_b, 0}, ierr);
  EXPECT_EQ(ierr, 0);
  // The same limit is reached in three steps: strides 1, 3577, 153092023 and then 2^63 - 1.
  expect_record(r4, {1, 1, 1, 1}, {edge_a1, edge_a2, edge_b, 0}, {1, edge_a1, edge_a, INT64_MAX});
  EXPECT_EQ(gantro_malloc_allocated_p(r4).bits, 1);
  gantro_malloc_free(r4);
}

// Negative extents give bounds as asked and strides formed from the extents
// clamped at 0, so every dimension after an empty one has stride 0.
TEST(Alloc, NegativeExtentsGiveStridesOfClampedExtents) {
  std::int32_t ierr = -1;
  pointer_array<double, 3> d3;
  gantro_malloc_alloc(d3, {3, -2, 4}, ierr);
  EXPECT_EQ(ierr, 0);
  // The extents clamp to 3, 0 and 4, so the strides run 1, 1 * 3 = 3, 3 * 0 = 0.
  expect_record(d3, {1, 1, 1}, {3, -2, 4}, {1, 3, 0});
  EXPECT_EQ(gantro_malloc_allocated_p(d3).bits, 1);
  gantro_malloc_free(d3);

  ierr = -1;
  pointer_array<std::int32_t, 4> d4;
  gantro_malloc_alloc(d4, {-1, 2, -3, 5}, ierr, 0, bounds<4>{0, -5, 7, 2});
  EXPECT_EQ(ierr, 0);
  // The upper bounds use the unclamped extents: 0 - 1 - 1 = -2, -5 + 2 - 1 = -4, 7 - 3 - 1 = 3 and
  // 2 + 5 - 1 = 6. The first extent clamps to 0, which zeroes every later stride.
  expect_record(d4, {0, -5, 7, 2}, {-2, -4, 3, 6}, {1, 0, 0, 0});
  EXPECT_EQ(gantro_malloc_allocated_p(d4).bits, 1);
  gantro_malloc_free(d4);

  ierr = -1;
  pointer_array<std::complex<float>, 4> late;  // only the last extent negative
  gantro_malloc_alloc(late, {2, 3, 4, -6}, ierr, std::nullopt, bounds<4>{-1, -1, -1, -1});
  EXPECT_EQ(ierr, 0);
  // The last extent enters no stride, so these are the ordinary 1, 2, 2 * 3 = 6 and 6 * 4 = 24,
  // although the array is empty.
  expect_record(late, {-1, -1, -1, -1}, {0, 1, 2, -8}, {1, 2, 6, 24});
  gantro_malloc_free(late);
}

TEST(Alloc, AlreadyAssociatedIsLeftAlone) {
  pointer_array<std::int64_t, 1> d;
  std::int32_t ierr = 0;
  gantro_malloc_alloc(d, 4, ierr);
  ASSERT_EQ(ierr, 0);
  d(1) = 77;
  std::int64_t* const base = d.base;
  // 7 is neither the success nor the failure status, so finding it afterwards proves that the call
  // wrote nothing. A caller cannot tell from the status alone that its request was ignored.
  ierr = 7;
  // Both the extent and the lower bound differ from the first request, so a partial update of the
  // record would show.
  gantro_malloc_alloc(d, 100, ierr, 1, std::int64_t{-3});
  EXPECT_EQ(ierr, 7);
  EXPECT_EQ(d.base, base);
  EXPECT_EQ(d.lbound[0], 1);
  EXPECT_EQ(d.ubound[0], 4);
  EXPECT_EQ(d(1), 77);
  gantro_malloc_free(d);
}

// The associated test comes first: before the size test, and for an array of
// no elements as for any other. Nothing is written and no block is taken,
// whatever the new request.
TEST(Alloc, AssociatedIsLeftAloneBeforeTheSizeTestAndWhenEmpty) {
  struct Held {
    const char* what;
    bounds<3> dims;
  };
  const Held held[] = {{"with elements", {3, 4, 2}},
                       {"empty in dimension 1", {0, 4, 2}},
                       {"empty in dimension 2", {3, 0, 2}},
                       {"empty in dimension 3", {3, 4, 0}}};
  struct Ask {
    const char* what;
    bounds<3> dims;
    std::optional<bounds<3>> lbounds;
  };
  // The third request has 2^62 elements, which passes the product test, but at 4 bytes each it
  // needs 2^64 bytes. The first two already fail on the product. None of these failures may
  // surface, because d is associated.
  const Ask asks[] = {{"product above 2^63 - 1", {p2(32), p2(31), 1}, {}},
                      {"a later zero does not rescue", {p2(62), 4, 0}, {}},
                      {"bytes above 2^64 - 1", {p2(31), p2(31), 1}, bounds<3>{-3, 0, 2}},
                      {"an ordinary request", {5, 6, 7}, bounds<3>{-1, 0, 1}},
                      {"an empty request", {0, 0, 0}, {}}};
  for (const Held& h : held) {
    for (const Ask& a : asks) {
      SCOPED_TRACE(std::string(h.what) + ", asked for " + a.what);
      pointer_array<std::int32_t, 3> d;
      std::int32_t ierr = -1;
      // Lower bounds other than 1 make a record reset to defaults visible. For {3, 4, 2} the upper
      // bounds are {4, 2, 1} and the strides {1, 3, 12}.
      gantro_malloc_alloc(d, h.dims, ierr, std::nullopt, bounds<3>{2, -1, 0});
      ASSERT_EQ(ierr, 0);
      // Kept for comparison only; the block is released through d.
      const pointer_array<std::int32_t, 3> record = d;
      ierr = 7;
      gantro_malloc_alloc(d, a.dims, ierr, 1, a.lbounds);
      EXPECT_EQ(ierr, 7);
      // Compared here because expect_record accepts any non-null base.
      EXPECT_EQ(d.base, record.base);
      expect_record(d, record.lbound, record.ubound, record.stride);
      gantro_malloc_free(d);
    }
  }
}

TEST(Alloc, RefusedSizesReport5014AndStayUnassociated) {
  std::int32_t ierr = 0;
  pointer_array<float, 1> f;
  gantro_malloc_alloc(f, p2(62), ierr);  // fails the size test
  // Checked through the named constant here and against the literal 5014 below, which together pin
  // the constant's value.
  EXPECT_EQ(ierr, gantro_alloc_failed);
  EXPECT_EQ(gantro_malloc_allocated_p(f).bits, 0);

  ierr = 0;
  // f can be reused because the refusal left it unassociated; otherwise this call would return
  // before reaching the size test.
  gantro_malloc_alloc(f, p2(62) - 1, ierr);  // passes; the heap cannot give 2^64 - 4 bytes
  EXPECT_EQ(ierr, 5014);
  EXPECT_EQ(gantro_malloc_allocated_p(f).bits, 0);

  ierr = 0;
  pointer_array<std::complex<double>, 2> c;
  gantro_malloc_alloc(c, {p2(32), p2(31)}, ierr);
  EXPECT_EQ(ierr, 5014);
  EXPECT_FALSE(c.associated());

  ierr = 0;
  pointer_array<std::int32_t, 3> i;
  // The product passes the limit at the second extent, so the request is refused although the
  // array would have no elements.
  gantro_malloc_alloc(i, {p2(62), 4, 0}, ierr);
  EXPECT_EQ(ierr, 5014);
  EXPECT_FALSE(i.associated());

  ierr = 0;
  pointer_array<double, 1> heap_refuses;
  // 2^60 * 8 = 2^63 is below 2^64, so the size test passes and the refusal comes from the heap.
  gantro_malloc_alloc(heap_refuses, p2(60), ierr);  // 2^63 bytes
  EXPECT_EQ(ierr, 5014);
  EXPECT_EQ(gantro_malloc_allocated_p(heap_refuses).bits, 0);
}

TEST(Free, ReleasesOnceAndAllocationAfterReleaseIsNew) {
  pointer_array<std::complex<float>, 3> d;
  gantro_malloc_free(d);  // not associated: nothing
  EXPECT_FALSE(d.associated());
  std::int32_t ierr = -1;
  gantro_malloc_alloc(d, {2, 2, 2}, ierr);
  ASSERT_EQ(ierr, 0);
  gantro_malloc_free(d, 0);
  // The first release ended the association, and that is what makes this repeat harmless.
  gantro_malloc_free(d, 0);  // second release: nothing
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 0);
  // If release had left d associated, this request would be ignored.
  gantro_malloc_alloc(d, {1, 1, 1}, ierr);
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 1);
  gantro_malloc_free(d);
}

template <class T> class AllocTyped : public ::testing::Test {};
TYPED_TEST_SUITE(AllocTyped, testing::AllTypes);

// Every element type and rank through the family names: the whole record of
// a contiguous, column-major layout, without lower bounds and with them, and
// the queries around it, whose answers are the logicals 1 and 0.
template <class T, int N> void alloc_at_rank() {
  SCOPED_TRACE("rank " + std::to_string(N));
  // Extents 3, 2, 4, 2, 4, 2; lower bounds -3, -1, 1, 3, 5, 7.
  bounds<N> n, lower, ones, upper, upper_shifted, stride;
  std::int64_t count = 1;
  for (int k = 0; k < N; ++k) {
    // Gives 3 for the first dimension, then 2 for odd k and 4 for even k.
    n[k] = k == 0 ? 3 : 2 + 2 * (k % 2 == 0);
    lower[k] = 2 * k - 3;
    ones[k] = 1;
    upper[k] = n[k];
    upper_shifted[k] = lower[k] + n[k] - 1;
    // Takes the product of the extents before this one, so it must precede the multiplication
    // below. At rank 6 the strides are 1, 3, 6, 24, 48 and 192, and count ends at 384, the number
    // of elements.
    stride[k] = count;
    count *= n[k];
  }
  extents_arg<N> dims, lbounds;
  // extents_arg is a single integer at rank 1 and an array above it. The constexpr branch keeps
  // the assignment for the other form from being compiled.
  if constexpr (N == 1) {
    dims = n[0];
    lbounds = lower[0];
  } else {
    dims = n;
    lbounds = lower;
  }

  pointer_array<T, N> d;
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 0);
  std::int32_t ierr = -1;
  gantro_malloc_alloc(d, dims, ierr);
  ASSERT_EQ(ierr, 0);
  expect_record(d, ones, upper, stride);
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 1);
  gantro_memset_d(d, testing::sample<T>(N));  // the whole block is writable
  // The layout has no gaps, so offset count - 1 is the last element of the block whatever the
  // lower bounds are.
  EXPECT_TRUE(testing::bits_equal(d.base[count - 1], testing::sample<T>(N)));
  gantro_malloc_free(d);
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 0);

  ierr = -1;
  gantro_malloc_alloc(d, dims, ierr, 2, lbounds);
  ASSERT_EQ(ierr, 0);
  expect_record(d, lower, upper_shifted, stride);
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 1);
  gantro_memset_d(d, testing::sample<T>(N + 1));
  EXPECT_TRUE(testing::bits_equal(d.base[count - 1], testing::sample<T>(N + 1)));
  gantro_malloc_free(d, 2);
  EXPECT_EQ(gantro_malloc_allocated_p(d).bits, 0);

  // Owned arrays are queried by the name without _p, and allocate and release through their own
  // members.
  owned_array<T, N> a;
  EXPECT_EQ(gantro_malloc_allocated(a).bits, 0);
  a.allocate(n);
  EXPECT_EQ(gantro_malloc_allocated(a).bits, 1);
  a.deallocate();
  EXPECT_EQ(gantro_malloc_allocated(a).bits, 0);
}

TYPED_TEST(AllocTyped, EveryRankThroughTheFamilyNames) {
  // The rank is a template argument, so a run-time loop cannot supply it. The sequence 0 to 5 is
  // expanded with N + 1, running ranks 1 to 6 in order.
  [&]<int... N>(std::integer_sequence<int, N...>) {
    (alloc_at_rank<TypeParam, N + 1>(), ...);
  }(std::make_integer_sequence<int, 6>{});
}

// An empty owned array is allocated too, wherever its extent of 0 lies.
TEST(Allocated, FollowsTheOwnedArraysAllocation) {
  struct Shape {
    const char* what;
    bounds<4> lower, upper;
  };
  // The last shape has -4 - 5 + 1 = -8 in dimension 1, which counts as extent 0, so the array is
  // empty yet must still report as allocated.
  const Shape shapes[] = {{"no extent 0", {1, 1, 1, 1}, {2, 4, 3, 1}},
                          {"extent 0 in dimension 1", {1, 1, 1, 1}, {0, 4, 3, 1}},
                          {"extent 0 in dimension 2", {1, 1, 1, 1}, {2, 0, 3, 1}},
                          {"extent 0 in dimension 4", {1, 1, 1, 1}, {2, 4, 3, 0}},
                          {"upper bound far below the lower in dimension 1", {5, -2, 0, 1}, {-4, 1, 2, 1}}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.what);
    owned_array<std::int64_t, 4> a;
    EXPECT_EQ(gantro_malloc_allocated(a).bits, 0);
    a.allocate(s.lower, s.upper);
    EXPECT_EQ(gantro_malloc_allocated(a).bits, 1);
    a.deallocate();
    // Asks through the specific name after asking through the family name, so both are seen to
    // follow the array's state.
    EXPECT_EQ(i8_gantro_malloc_allocated_i4d(a).bits, 0);
  }
  owned_array<std::complex<float>, 1> v;
  // The list holds an extent here, not a bound, so v is allocated with no elements.
  v.allocate({0});
  EXPECT_EQ(sp_gantro_malloc_allocated_c1d(v).bits, 1);
}

}  // namespace
}  // namespace gantro
