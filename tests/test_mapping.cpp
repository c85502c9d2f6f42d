// Mapping: the query follows the array's allocation and nothing else.
#include <gtest/gtest.h>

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
  EXPECT_FALSE(gantro_mapping_mapped(a));
  a.allocate({3, 0});  // allocated with no elements still counts
  EXPECT_TRUE(gantro_mapping_mapped(a));
  gantro_mapping_map(a, {.range1 = range{5, 4}, .range2 = range{-100, 100}});
  gantro_mapping_map(a);
  EXPECT_TRUE(dp_gantro_mapping_mapped_c2d(a));
  std::int32_t ierr = 5014;
  gantro_mapping_unmap(a, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(a.allocated());
  EXPECT_TRUE(gantro_mapping_mapped(a));  // unmap does not release
  gantro_mapping_unmap(a);                // without status, never mapped: accepted
  a.deallocate();
  EXPECT_FALSE(gantro_mapping_mapped(a));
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
