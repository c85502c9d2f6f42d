// Windows written the two ways a caller writes them: a pair as a braced
// pair, {.range1 = {0, 1}}, or as a named range, {.range1 = range{0, 1}}.
// Most of this file is checked by compiling it.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "gantro/gantro.hpp"

namespace gantro {
namespace {

// Every field of the largest window and of the largest mapping window, in
// both forms.
constexpr window<6> nested{.range1 = {1, 2}, .lbound1 = {0}, .range2 = {3, 4}, .lbound2 = {-1},
                           .range3 = {5, 6}, .lbound3 = {2}, .range4 = {7, 8}, .lbound4 = {3},
                           .range5 = {9, 10}, .lbound5 = {4}, .range6 = {11, 12}, .lbound6 = {5}};
constexpr window<6> named{.range1 = range{1, 2}, .lbound1 = 0, .range2 = range{3, 4}, .lbound2 = -1,
                          .range3 = range{5, 6}, .lbound3 = 2, .range4 = range{7, 8}, .lbound4 = 3,
                          .range5 = range{9, 10}, .lbound5 = 4, .range6 = range{11, 12}, .lbound6 = 5};
constexpr map_window<6> map_nested{.range1 = {1, 2}, .range2 = {3, 4}, .range3 = {5, 6},
                                   .range4 = {7, 8}, .range5 = {9, 10}, .range6 = {11, 12}};
constexpr map_window<6> map_named{.range1 = range{1, 2}, .range2 = range{3, 4}, .range3 = range{5, 6},
                                  .range4 = range{7, 8}, .range5 = range{9, 10}, .range6 = range{11, 12}};

constexpr bool same_pair(const std::optional<range>& a, const std::optional<range>& b) {
  return a.has_value() && b.has_value() && a->first == b->first && a->last == b->last;
}
constexpr bool same_windows(const window<6>& a, const window<6>& b) {
  return same_pair(a.range1, b.range1) && same_pair(a.range2, b.range2) && same_pair(a.range3, b.range3) &&
         same_pair(a.range4, b.range4) && same_pair(a.range5, b.range5) && same_pair(a.range6, b.range6) &&
         a.lbound1 == b.lbound1 && a.lbound2 == b.lbound2 && a.lbound3 == b.lbound3 && a.lbound4 == b.lbound4 &&
         a.lbound5 == b.lbound5 && a.lbound6 == b.lbound6;
}
static_assert(same_windows(nested, named));
static_assert(nested.range6->first == 11 && nested.range6->last == 12 && *nested.lbound2 == -1);
static_assert(same_pair(map_nested.range1, map_named.range1) && same_pair(map_nested.range6, map_named.range6));

// Absent stays absent, in either spelling; a braced empty pair is absent too.
constexpr window<2> partly{.range2 = {2, 3}};
static_assert(!partly.range1 && !partly.lbound1 && !partly.lbound2 && partly.range2->last == 3);
static_assert(!window<1>{.range1 = {}}.range1 && !window<1>{.range1 = std::nullopt}.range1);

// The windows stay plain records.
static_assert(std::is_trivially_copyable_v<window<6>> && std::is_trivially_copyable_v<map_window<6>>);
static_assert(std::is_aggregate_v<window<3>> && std::is_aggregate_v<map_window<3>>);

// A pair whose values do not fit 32 bits is refused in both spellings.
template <class P> concept braced_pair_from = requires(P a) { window<1>{.range1 = {a, a}}; };
template <class P> concept named_pair_from = requires(P a) { window<1>{.range1 = range{a, a}}; };
static_assert(braced_pair_from<std::int32_t> && named_pair_from<std::int32_t>);
static_assert(!braced_pair_from<std::int64_t> && !named_pair_from<std::int64_t>);

// Every family shape takes a braced pair at the call: a fill (array and
// value before the window), a copy and its asynchronous form (a queue
// identifier before the window), a kernel (an optional factor before it)
// and the mapping family (pairs only).
TEST(WindowForms, BracedPairsAtTheCall) {
  owned_array<double, 2> a;
  a.allocate({0, 1}, {3, 2});  // indices 0..3 by 1..2
  gantro_memset_h(a, 1.0);
  gantro_memset_h(a, 0.0, {.range1 = {0, 1}, .lbound1 = 0});
  gantro_memset_d(a, 2.0, {.range1 = {4, 4}, .range2 = {2, 2}});
  EXPECT_EQ(a(0, 1), 0.0);
  EXPECT_EQ(a(1, 2), 0.0);
  EXPECT_EQ(a(2, 1), 1.0);
  EXPECT_EQ(a(3, 1), 1.0);
  EXPECT_EQ(a(3, 2), 2.0);

  owned_array<double, 2> b;
  b.allocate({4, 2});
  gantro_memset_h(b, -1.0);
  gantro_memcpy_h2h(b, a, {.range1 = {3, 4}, .range2 = {1, 1}});
  gantro_memcpy_d2d_async(b, a, 0, {.range1 = {1, 1}, .lbound2 = {1}});
  gantro_mem_addscal(b, a, 2.0, {.range1 = {2, 2}, .range2 = {2, 2}});
  EXPECT_EQ(b(1, 1), 0.0);
  EXPECT_EQ(b(2, 1), -1.0);
  EXPECT_EQ(b(3, 1), 1.0);
  EXPECT_EQ(b(4, 1), 1.0);
  EXPECT_EQ(b(1, 2), 0.0);
  EXPECT_EQ(b(2, 2), -1.0 + 2.0 * 0.0);
  EXPECT_EQ(b(4, 2), -1.0);

  gantro_mapping_map(a, {.range1 = {0, 3}, .range2 = {1, 2}});
  EXPECT_TRUE(gantro_mapping_mapped(a));
}

}  // namespace
}  // namespace gantro
