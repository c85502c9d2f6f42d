// Queue identifiers and stream handles. In the host-only configuration there
// are no queues: every operation is complete when its call returns, so the
// queue procedures give fixed answers and read none of their inputs.
#pragma once

#include <cstdint>
#include <optional>

#include "gantro/arrays.hpp"

namespace gantro {

// Width in bytes of a queue identifier (every `async_id` argument).
inline constexpr std::int32_t gtn_async_kind = 4;
// Width in bytes of a stream handle.
inline constexpr std::int32_t gtn_stream_kind = 8;

static_assert(sizeof(std::int32_t) == gtn_async_kind);
static_assert(sizeof(std::int64_t) == gtn_stream_kind);

// Sets `async_id` to 0, the only queue there is. `val` and `default_async`
// are accepted and not read.
void gantro_async_create(std::int32_t& async_id, std::optional<std::int32_t> val = {},
                         std::optional<logical4> default_async = {}) noexcept;

// Waits for the work queued on `async_id`: there never is any.
void gantro_async_synchronize(std::int32_t async_id) noexcept;

// The stream behind `async_id`: always 0.
std::int64_t gantro_async2stream(std::int32_t async_id) noexcept;

// Waits for the whole device and returns its status: always 0.
std::int32_t gantro_device_sync() noexcept;

}  // namespace gantro
