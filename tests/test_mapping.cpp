// Mapping: the query follows the array's allocation and nothing else.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "gantro/gantro.hpp"
#include "test_util.hpp"

namespace gantro {
namespace {

#define CHECK_MAPPING_MEMBERS_(tag, kind, T, N)                                                              \
  static_assert(std::is_same_v<decltype(&tag##_gantro_mapping_map_##kind##N##d),                             \
                               void (*)(const owned_array<T, N>&, const map_window<N>&)>);                   \
  static_assert(std::is_same_v<decltype(&tag##_gantro_mapping_mapped_##kind##N##d),                          \
                               logical4 (*)(const owned_array<T, N>&)>);                                     \
  static_assert(std::is_same_v<decltype(&tag##_gantro_mapping_unmap_##kind##N##d),                           \
                               void (*)(const owned_array<T, N>&, std::int32_t*)>);
GANTRO_ALL_TYPES_RANKS_1_TO_6(CHECK_MAPPING_MEMBERS_)
#undef CHECK_MAPPING_MEMBERS_

TEST(Mapping, QueryFollowsAllocationOnly) {
  owned_array<std::complex<double>, 2> a;
  gantro_mapping_map(a);  // not allocated: accepted, nothing changes
  EXPECT_EQ(gantro_mapping_mapped(a).bits, 0);
  a.allocate({3, 0});  // allocated with no elements still counts
  EXPECT_EQ(gantro_mapping_mapped(a).bits, 1);
  gantro_mapping_map(a, {.range1 = range{5, 4}, .range2 = range{-100, 100}});
  gantro_mapping_map(a);
  EXPECT_EQ(dp_gantro_mapping_mapped_c2d(a).bits, 1);
  std::int32_t ierr = 5014;
  gantro_mapping_unmap(a, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(a.allocated());
  EXPECT_EQ(gantro_mapping_mapped(a).bits, 1);  // unmap does not release
  gantro_mapping_unmap(a);                // without status, never mapped: accepted
  a.deallocate();
  EXPECT_EQ(gantro_mapping_mapped(a).bits, 0);
}

// Every element type and rank through the family names: the query answers
// with the logicals 1 and 0 as the array is allocated or not, and unmap sets
// a status it is given to 0 whatever it held, allocated array or not.
template <class T, int N> void mapping_at_rank() {
  SCOPED_TRACE("rank " + std::to_string(N));
  owned_array<T, N> a;
  std::int32_t ierr = 5014;
  gantro_mapping_unmap(a, &ierr);  // never allocated
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(gantro_mapping_mapped(a).bits, 0);
  std::array<std::int64_t, N> n;
  n.fill(2);
  a.allocate(n);
  EXPECT_EQ(gantro_mapping_mapped(a).bits, 1);
  gantro_mapping_map(a);
  ierr = -1;
  gantro_mapping_unmap(a, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(gantro_mapping_mapped(a).bits, 1);
  a.deallocate();
  EXPECT_EQ(gantro_mapping_mapped(a).bits, 0);
  ierr = INT32_MIN;
  gantro_mapping_unmap(a, &ierr);  // released
  EXPECT_EQ(ierr, 0);
}

template <class T> class MappingTyped : public ::testing::Test {};
TYPED_TEST_SUITE(MappingTyped, testing::AllTypes);

TYPED_TEST(MappingTyped, EveryRankThroughTheFamilyNames) {
  [&]<int... N>(std::integer_sequence<int, N...>) {
    (mapping_at_rank<TypeParam, N + 1>(), ...);
  }(std::make_integer_sequence<int, 6>{});
}

// The array's memory can be neither read nor written during the calls, so
// a map or a query that touched an element would end the test with a fault.
// The array is large, so that the heap normally gives it pages of its own.
TEST(Mapping, MapReadsNothingOfTheArray) {
  constexpr int n = 1 << 16;
  owned_array<logical4, 1> a;
  a.allocate({0}, {n - 1});
  for (int i = 0; i < n; ++i) a(i) = logical4::from_bits(i + 1);
  logical4 mapped;
  {
    const testing::no_access_while untouchable(a.data(), n * sizeof(logical4));
    gantro_mapping_map(a);
    gantro_mapping_map(a, {.range1 = {10, 20}});
    gantro_mapping_map(a, {.range1 = {1, n}});
    mapped = l4_gantro_mapping_mapped_l1d(a);
  }
  EXPECT_EQ(mapped.bits, 1);
  for (int i = 0; i < n; ++i) ASSERT_EQ(a(i).bits, i + 1) << i;
}

}  // namespace
}  // namespace gantro
