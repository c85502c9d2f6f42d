// Fill bandwidth against std::memset, side by side in one run: every element
// type's whole-array fill of a value that is not one repeated byte (1.5, 7,
// (1, 2), true) at sizes from 256 KiB to 1 GiB, and of one that is (all bits
// zero, which the fill hands to memset) at 1 MiB, 64 MiB and 1 GiB; then a
// windowed rank-3 fill against memset of its runs, and a stride-2 fill
// against a hand loop over the same elements, at 1, 8, 24 and 64 MiB; then
// a window of 64 MiB of doubles at every base offset within a line, and
// complex double fills around the last-level cache's size by each of the two
// paths that meet there.
//
// Each iteration times memset of the same bytes of the same buffer and then
// the fill, so that both see the same load on a shared machine. A repetition
// reports the best time of each (vs_memset: best memset time over best fill
// time); run with --benchmark_repetitions=5 and read the median of vs_memset
// for the large sizes. Run it on one core: taskset -c <core> bench_memset.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "fill.hpp"
#include "gantro/gantro.hpp"

namespace {

using namespace gantro;

constexpr std::int64_t MiB = std::int64_t{1} << 20;

// One page-touched buffer of the largest size asked for, reused by every
// benchmark; from malloc, so that it starts where a user's array would.
unsigned char* buffer(std::int64_t bytes) {
  static unsigned char* p = nullptr;
  static std::int64_t have = 0;
  if (have < bytes) {
    std::free(p);
    p = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (p == nullptr) std::abort();
    std::memset(p, 1, static_cast<std::size_t>(bytes));
    have = bytes;
  }
  return p;
}

// The value of type T that is not one repeated byte.
template <class T> T mixed_value() {
  if constexpr (std::is_same_v<T, logical4>) {
    return logical4(true);
  } else if constexpr (std::is_integral_v<T>) {
    return T(7);
  } else if constexpr (std::is_floating_point_v<T>) {
    return T(1.5);
  } else {
    return T(1, 2);
  }
}

template <class T> const char* type_name() {
  if constexpr (std::is_same_v<T, float>) return "sp_r";
  if constexpr (std::is_same_v<T, double>) return "dp_r";
  if constexpr (std::is_same_v<T, std::complex<float>>) return "sp_c";
  if constexpr (std::is_same_v<T, std::complex<double>>) return "dp_c";
  if constexpr (std::is_same_v<T, std::int32_t>) return "i4_i";
  if constexpr (std::is_same_v<T, std::int64_t>) return "i8_i";
  if constexpr (std::is_same_v<T, logical4>) return "l4_l";
}

// The best times of reference() and of fill(), both timed in every iteration,
// the reference first; the reported time of an iteration is the fill's.
struct best_times {
  double reference, fill;
};
template <class Reference, class Fill> best_times beside(benchmark::State& st, Reference reference, Fill fill) {
  using clock = std::chrono::steady_clock;
  best_times best{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  for (auto _ : st) {
    const auto t0 = clock::now();
    reference();
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    fill();
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    const double seconds = std::chrono::duration<double>(t2 - t1).count();
    best.reference = std::min(best.reference, std::chrono::duration<double>(t1 - t0).count());
    best.fill = std::min(best.fill, seconds);
    st.SetIterationTime(seconds);
  }
  return best;
}

// Whole-array fill of `bytes` (argument 0); argument 1 is 0 for the value of
// one repeated byte (all bits zero), 1 for the other. memset stores the same
// byte, zero, for the first, and 0x40 for the second: this processor stores
// zero bytes faster than others in memory, so the value that is not one
// repeated byte is measured against memset of a byte other than zero.
template <class T> void BM_fill_vs_memset(benchmark::State& st) {
  const std::int64_t bytes = st.range(0);
  const bool mixed = st.range(1) != 0;
  unsigned char* p = buffer(bytes);
  const T v = mixed ? mixed_value<T>() : T{};
  const array_view<T, 1> a(reinterpret_cast<T*>(p), {bytes / static_cast<std::int64_t>(sizeof(T))});
  const int byte = mixed ? 0x40 : 0;
  const best_times best = beside(
      st, [&] { std::memset(p, byte, static_cast<std::size_t>(bytes)); }, [&] { gantro_memset_h(a, v); });
  st.SetBytesProcessed(st.iterations() * bytes);
  st.counters["fill_GBps"] = static_cast<double>(bytes) / best.fill / 1e9;
  st.counters["memset_GBps"] = static_cast<double>(bytes) / best.reference / 1e9;
  st.counters["vs_memset"] = best.reference / best.fill;
  st.SetLabel(std::string(type_name<T>()) + (mixed ? " mixed" : " byte"));
}

// The value that is not one repeated byte over the sweep of sizes, from
// inside the core's own cache to far beyond the last-level cache; the value
// of one repeated byte (memset itself) at three of them.
void size_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "mixed"});
  for (std::int64_t bytes : {MiB / 4, MiB, 2 * MiB, 4 * MiB, 8 * MiB, 12 * MiB, 16 * MiB, 24 * MiB, 32 * MiB, 64 * MiB,
                             1024 * MiB})
    b->Args({bytes, 1});
  for (std::int64_t bytes : {MiB, 64 * MiB, 1024 * MiB}) b->Args({bytes, 0});
  b->UseManualTime();
}

BENCHMARK(BM_fill_vs_memset<float>)->Apply(size_args);
BENCHMARK(BM_fill_vs_memset<double>)->Apply(size_args);
BENCHMARK(BM_fill_vs_memset<std::complex<float>>)->Apply(size_args);
BENCHMARK(BM_fill_vs_memset<std::complex<double>>)->Apply(size_args);
BENCHMARK(BM_fill_vs_memset<std::int32_t>)->Apply(size_args);
BENCHMARK(BM_fill_vs_memset<std::int64_t>)->Apply(size_args);
BENCHMARK(BM_fill_vs_memset<logical4>)->Apply(size_args);

// A rank-3 window of a 1 GiB-class array: dimension-1 runs of 1000 of the
// 1024 elements of each column, every run filled as its own block, against
// memset of the same runs. Argument: total bytes of the array.
template <class T> void BM_window_fill_vs_memset_runs(benchmark::State& st) {
  const std::int64_t bytes = st.range(0), e1 = 1024, w1 = 1000;
  const std::int64_t e2 = 64, e3 = bytes / static_cast<std::int64_t>(sizeof(T)) / e1 / e2;
  unsigned char* p = buffer(bytes);
  const array_view<T, 3> a(reinterpret_cast<T*>(p), {e1, e2, e3});
  const T v = mixed_value<T>();
  const std::size_t run = static_cast<std::size_t>(w1) * sizeof(T);
  const best_times best = beside(
      st,
      [&] {
        for (std::int64_t c = 0; c < e2 * e3; ++c) std::memset(static_cast<void*>(a.base + c * e1 + 13), 0x40, run);
      },
      [&] { gantro_memset_h(a, v, {.range1 = range{14, 13 + static_cast<std::int32_t>(w1)}}); });
  const std::int64_t moved = w1 * e2 * e3 * static_cast<std::int64_t>(sizeof(T));
  st.SetBytesProcessed(st.iterations() * moved);
  st.counters["fill_GBps"] = static_cast<double>(moved) / best.fill / 1e9;
  st.counters["vs_memset"] = best.reference / best.fill;
  st.SetLabel(type_name<T>());
}

void few_sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("bytes")->Arg(MiB)->Arg(8 * MiB)->Arg(24 * MiB)->Arg(64 * MiB)->UseManualTime();
}

BENCHMARK(BM_window_fill_vs_memset_runs<double>)->Apply(few_sizes);
BENCHMARK(BM_window_fill_vs_memset_runs<std::complex<double>>)->Apply(few_sizes);

// A view of every second element of an array of `bytes` (argument), filled
// with the mixed value, against a hand loop storing the same elements; each
// iteration times the loop, then the fill.
template <class T> void BM_stride2_fill_vs_hand_loop(benchmark::State& st) {
  const std::int64_t bytes = st.range(0), n = bytes / static_cast<std::int64_t>(sizeof(T)) / 2;
  T* const p = reinterpret_cast<T*>(buffer(bytes));
  const array_view<T, 1> a(p, {n}, {2});
  const T v = mixed_value<T>();
  const best_times best = beside(
      st, [&] { for (std::int64_t i = 0; i < n; ++i) p[2 * i] = v; }, [&] { gantro_memset_h(a, v); });
  st.SetItemsProcessed(st.iterations() * n);
  st.counters["vs_hand_loop"] = best.reference / best.fill;
  st.SetLabel(type_name<T>());
}

BENCHMARK(BM_stride2_fill_vs_hand_loop<float>)->Apply(few_sizes);
BENCHMARK(BM_stride2_fill_vs_hand_loop<double>)->Apply(few_sizes);
BENCHMARK(BM_stride2_fill_vs_hand_loop<std::complex<float>>)->Apply(few_sizes);
BENCHMARK(BM_stride2_fill_vs_hand_loop<std::complex<double>>)->Apply(few_sizes);
BENCHMARK(BM_stride2_fill_vs_hand_loop<std::int32_t>)->Apply(few_sizes);
BENCHMARK(BM_stride2_fill_vs_hand_loop<std::int64_t>)->Apply(few_sizes);
BENCHMARK(BM_stride2_fill_vs_hand_loop<logical4>)->Apply(few_sizes);

// A buffer of at least `bytes` past `offset` bytes from the start of a page
// (so from a 64-byte line too), page-touched, reused by the cases below that
// place an array at a chosen distance from a line.
unsigned char* placed_buffer(std::int64_t bytes, std::int64_t offset) {
  static unsigned char* p = nullptr;
  static std::int64_t have = 0;
  constexpr std::int64_t page = 4096;
  if (have < bytes + page) {
    std::free(p);
    have = (bytes + 2 * page) / page * page;
    p = static_cast<unsigned char*>(std::aligned_alloc(page, static_cast<std::size_t>(have)));
    if (p == nullptr) std::abort();
    std::memset(p, 1, static_cast<std::size_t>(have));
  }
  return p + offset;
}

// The window 2..e1-1 x 2..127 x all of an array of e1 x 128 x e3 doubles of
// 64 MiB (e1 = 128: runs of 126 elements, 1008 bytes), whose first element
// lies `offset` bytes past a line (argument 1), against memset of the same
// runs. Past the streaming threshold, so its runs stream; where a run's
// first and last lines fall moves with the offset.
void BM_window_fill_line_offset(benchmark::State& st) {
  const std::int64_t e1 = st.range(0), offset = st.range(1), e2 = 128;
  const std::int64_t e3 = 64 * MiB / 8 / e1 / e2;
  double* const p = reinterpret_cast<double*>(placed_buffer(e1 * e2 * e3 * 8, offset));
  const array_view<double, 3> a(p, {e1, e2, e3});
  const std::size_t run = static_cast<std::size_t>(e1 - 2) * 8;
  const best_times best = beside(
      st,
      [&] {
        for (std::int64_t k = 0; k < e3; ++k)
          for (std::int64_t j = 1; j < e2; ++j) std::memset(static_cast<void*>(p + (k * e2 + j) * e1 + 1), 0x40, run);
      },
      [&] {
        gantro_memset_h(a, 1.5,
                        {.range1 = range{2, static_cast<std::int32_t>(e1 - 1)}, .range2 = range{2, 128}});
      });
  const std::int64_t moved = static_cast<std::int64_t>(run) * (e2 - 1) * e3;
  st.SetBytesProcessed(st.iterations() * moved);
  st.counters["fill_GBps"] = static_cast<double>(moved) / best.fill / 1e9;
  st.counters["memset_GBps"] = static_cast<double>(moved) / best.reference / 1e9;
  st.counters["vs_memset"] = best.reference / best.fill;
}

void line_offset_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"e1", "offset"});
  for (std::int64_t e1 : {128, 40, 64, 256})
    for (std::int64_t offset = 0; offset < 64; offset += 8) b->Args({e1, offset});
  b->UseManualTime();
}

BENCHMARK(BM_window_fill_line_offset)->Apply(line_offset_args);

// Whole-array fills of complex double around the last-level cache's size
// (argument 0, MiB), the array `offset` bytes past a line (argument 1: 0, or
// 16 as gantro_malloc_alloc's arrays are), by the block copies (argument 2:
// 0) or by streaming stores (1), each forced through the streaming
// threshold: where the one overtakes the other. With argument 3 at 0 against
// memset of the same bytes, each fill right after memset; at 1 the fill
// alone, each right after the one before (vs_memset is then meaningless; read
// fill_GBps), so that each path meets the cache as it leaves it.
void BM_complex_fill_crossover(benchmark::State& st) {
  const std::int64_t bytes = st.range(0) * MiB, offset = st.range(1);
  const bool streaming = st.range(2) != 0, alone = st.range(3) != 0;
  unsigned char* const p = placed_buffer(bytes, offset);
  const array_view<std::complex<double>, 1> a(reinterpret_cast<std::complex<double>*>(p), {bytes / 16});
  auto& threshold = detail::streaming_fill_bytes();
  const std::size_t before = threshold.load();
  threshold.store(streaming ? 0 : SIZE_MAX);
  const best_times best = beside(
      st,
      [&] {
        if (!alone) std::memset(p, 0x40, static_cast<std::size_t>(bytes));
      },
      [&] { gantro_memset_h(a, std::complex<double>(1, 2)); });
  threshold.store(before);
  st.SetBytesProcessed(st.iterations() * bytes);
  st.counters["fill_GBps"] = static_cast<double>(bytes) / best.fill / 1e9;
  if (!alone) {
    st.counters["memset_GBps"] = static_cast<double>(bytes) / best.reference / 1e9;
    st.counters["vs_memset"] = best.reference / best.fill;
  }
  st.SetLabel(std::string(streaming ? "streaming" : "block copies") + (alone ? ", alone" : ""));
}

void crossover_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"MiB", "offset", "stream", "alone"});
  for (std::int64_t alone : {0, 1})
    for (std::int64_t mib : {16, 20, 24, 28, 32, 40, 48, 64, 128})
      for (std::int64_t offset : {0, 16})
        for (std::int64_t stream : {0, 1}) b->Args({mib, offset, stream, alone});
  b->UseManualTime();
}

BENCHMARK(BM_complex_fill_crossover)->Apply(crossover_args);

}  // namespace

BENCHMARK_MAIN();
