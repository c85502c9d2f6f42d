// Scaled add and conjugation of contiguous arrays against std::memcpy of the
// same bytes, side by side. "traffic" counts the bytes that cross the memory
// bus per call: memcpy reads and writes S bytes (2S), scaled add reads two
// arrays of S bytes and writes one (3S), conjugation reads and writes its S
// bytes (2S). bytes_per_second is that traffic per second.
#include <benchmark/benchmark.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gantro/gantro.hpp"

namespace {

constexpr std::int64_t MiB = 1 << 20;

void set_traffic(benchmark::State& state, std::int64_t traffic) {
  state.SetBytesProcessed(state.iterations() * traffic);
  state.counters["traffic_MiB"] = static_cast<double>(traffic) / MiB;
}

void BM_memcpy(benchmark::State& state) {
  const std::int64_t bytes = state.range(0);
  std::vector<unsigned char> src(bytes, 1), dst(bytes, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  set_traffic(state, 2 * bytes);
}

template <class T> void BM_addscal(benchmark::State& state) {
  const std::int64_t n = state.range(0) / static_cast<std::int64_t>(sizeof(T));
  std::vector<T> out(n, T(1)), in(n, T(0.5));
  const T s = T(1);  // keeps every value finite and normal over many calls
  for (auto _ : state) {
    gantro::gantro_mem_addscal(gantro::array_view<T, 1>(out.data(), {n}),
                               gantro::array_view<const T, 1>(in.data(), {n}), s);
    benchmark::ClobberMemory();
  }
  set_traffic(state, 3 * state.range(0));
}

template <class T> void BM_conjg(benchmark::State& state) {
  const std::int64_t n = state.range(0) / static_cast<std::int64_t>(sizeof(T));
  std::vector<T> a(n, T(1, 2));
  for (auto _ : state) {
    gantro::gantro_conjg(gantro::array_view<T, 1>(a.data(), {n}));
    benchmark::ClobberMemory();
  }
  set_traffic(state, 2 * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(1 * MiB)->Arg(256 * MiB)->UseRealTime(); }

BENCHMARK(BM_memcpy)->Apply(sizes);
BENCHMARK(BM_addscal<float>)->Apply(sizes);
BENCHMARK(BM_addscal<double>)->Apply(sizes);
BENCHMARK(BM_addscal<std::complex<float>>)->Apply(sizes);
BENCHMARK(BM_addscal<std::complex<double>>)->Apply(sizes);
BENCHMARK(BM_conjg<std::complex<float>>)->Apply(sizes);
BENCHMARK(BM_conjg<std::complex<double>>)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
