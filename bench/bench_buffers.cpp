// Scratch-buffer reuse against fresh heap memory, and the cost of the pool's
// list walk as the pool grows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gantro/gantro_buffer.hpp"

namespace {

using gantro::gantro_buffer_t;

constexpr std::int64_t page = 4096;

// Lock and release of a buffer that the pool already holds.
void BM_pool_lock_release(benchmark::State& state) {
  const std::int64_t bytes = state.range(0);
  gantro_buffer_t pool;
  std::int32_t info = 0;
  void* c = nullptr;
  pool.lock_space(bytes, c, info);
  std::memset(c, 1, static_cast<std::size_t>(bytes));  // its pages are resident from now on
  pool.release_space(c, info);
  for (auto _ : state) {
    pool.lock_space(bytes, c, info);
    benchmark::DoNotOptimize(c);
    pool.release_space(c, info);
  }
  if (info != 0) state.SkipWithError("pool request failed");
  pool.dealloc();
}

// A fresh block of the same size, each of its pages written once, freed.
void BM_malloc_touch_free(benchmark::State& state) {
  const std::int64_t bytes = state.range(0);
  for (auto _ : state) {
    auto* p = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (p == nullptr) {
      state.SkipWithError("malloc failed");
      break;
    }
    for (std::int64_t i = 0; i < bytes; i += page) p[i] = 1;
    p[bytes - 1] = 1;
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
    std::free(p);
  }
}

// Lock and release with n free buffers of different sizes in the pool: every
// request walks the whole list.
void BM_pool_lock_release_buffers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  gantro_buffer_t pool;
  std::int32_t info = 0;
  std::vector<void*> held(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) pool.lock_space(64 * (i + 1), held[static_cast<std::size_t>(i)], info);  // all lent: each new
  for (void* h : held) pool.release_space(h, info);
  void* c = nullptr;
  const std::int64_t bytes = 64 * ((n + 1) / 2);
  for (auto _ : state) {
    pool.lock_space(bytes, c, info);
    benchmark::DoNotOptimize(c);
    pool.release_space(c, info);
  }
  if (info != 0) state.SkipWithError("pool request failed");
  pool.dealloc();
}

}  // namespace

BENCHMARK(BM_pool_lock_release)->Arg(4 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_malloc_touch_free)->Arg(4 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_pool_lock_release_buffers)->Arg(1)->Arg(16)->Arg(256);

BENCHMARK_MAIN();
