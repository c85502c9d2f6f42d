// Queue identifiers and stream handles in the host-only configuration.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "gantro/gantro.hpp"

namespace gantro {
namespace {

static_assert(gtn_async_kind == 4 && gtn_stream_kind == 8);
// decltype of a constant keeps its const, so these pin the declared type as well as the value. The
// calls inside decltype below are not evaluated.
static_assert(std::is_same_v<decltype(gtn_async_kind), const std::int32_t>);
static_assert(std::is_same_v<decltype(gtn_stream_kind), const std::int32_t>);
static_assert(std::is_same_v<decltype(gantro_async2stream(0)), std::int64_t>);
static_assert(std::is_same_v<decltype(gantro_device_sync()), std::int32_t>);

// Shared by both tests: zero, ordinary values, negatives and both ends of the 32-bit range.
constexpr std::int32_t ids[] = {0, 1, 12345, -7, INT32_MIN, INT32_MAX};

TEST(Queues, CreateAlwaysMakesIdentifierZero) {
  struct options {
    std::optional<std::int32_t> val;
    std::optional<logical4> default_async;
  };
  // Rows leave out both options, either one or neither; from_bits(2) is a logical with a bit
  // pattern other than 0 or 1.
  const options table[] = {{},
                           {5, {}},
                           {{}, true},
                           {{}, false},
                           {-3, logical4::from_bits(2)},
                           {INT32_MIN, false}};
  for (const options& o : table) {
    // A start value other than 0 shows that the call really writes the identifier.
    for (std::int32_t before : ids) {
      std::int32_t async_id = before;
      gantro_async_create(async_id, o.val, o.default_async);
      EXPECT_EQ(async_id, 0) << "from " << before;
      async_id = before;
      gantro_async_create(async_id, o.val, o.default_async);
      EXPECT_EQ(async_id, 0) << "second call, from " << before;
    }
  }
  // Trailing arguments left out altogether, again from a nonzero start.
  std::int32_t async_id = 99;
  gantro_async_create(async_id);
  EXPECT_EQ(async_id, 0);
  async_id = 99;
  gantro_async_create(async_id, std::nullopt, true);  // the asynchronous-copy program's call
  EXPECT_EQ(async_id, 0);
}

TEST(Queues, SynchronizeStreamAndDeviceSyncGiveFixedAnswersSilently) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Output is still captured here, so a failed check also leaves its message in the captured
  // stdout and fails the last comparison.
  for (std::int32_t id : ids) {
    gantro_async_synchronize(id);
    EXPECT_EQ(gantro_async2stream(id), std::int64_t{0}) << "id " << id;
  }
  EXPECT_EQ(gantro_device_sync(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace gantro
