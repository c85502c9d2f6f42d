/*
 * Asynchronous-queue calls for a build where nothing is queued: ids, streams and statuses are 0,
 * and synchronizing returns at once.
 */
#include "gantro/gantro_async.hpp"

namespace gantro {

void gantro_async_create(std::int32_t& async_id, std::optional<std::int32_t>, std::optional<logical4>) noexcept {
  async_id = 0;
}

void gantro_async_synchronize(std::int32_t) noexcept {}

std::int64_t gantro_async2stream(std::int32_t) noexcept { return 0; }

std::int32_t gantro_device_sync() noexcept { return 0; }

}  // namespace gantro
