// Whole-array fill of 64 MiB against std::memset and std::fill of the same
// bytes, side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "gantro/gantro.hpp"

namespace {

constexpr std::int64_t bytes = std::int64_t{64} << 20;

template <class T> gantro::owned_array<T, 1>& buffer() {
  static gantro::owned_array<T, 1> a = [] {
    gantro::owned_array<T, 1> b;
    b.allocate({bytes / static_cast<std::int64_t>(sizeof(T))});
    std::memset(static_cast<void*>(b.data()), 1, bytes);  // fault every page in
    return b;
  }();
  return a;
}

// Fills with 4.0, whose bytes differ, or with 0.0, whose bytes memset stores.
void BM_gantro_memset_h_r1d(benchmark::State& state) {
  auto& a = buffer<double>();
  const double v = state.range(0) == 0 ? 0.0 : 4.0;
  for (auto _ : state) {
    gantro::gantro_memset_h(a, v);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_gantro_memset_d_r3d(benchmark::State& state) {
  auto& a = buffer<double>();
  const gantro::array_view<double, 3> v(a.data(), {1024, 1024, bytes / 8 / (1024 * 1024)});
  for (auto _ : state) {
    gantro::gantro_memset_d(v, 4.0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_gantro_memset_h_c1d(benchmark::State& state) {
  auto& a = buffer<std::complex<double>>();
  for (auto _ : state) {
    gantro::gantro_memset_h(a, {1.0, 2.0});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

// memset of zero bytes, and of a byte that is not zero (the two run at
// different speeds on some processors).
void BM_std_memset(benchmark::State& state) {
  auto& a = buffer<double>();
  const int byte = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::memset(static_cast<void*>(a.data()), byte, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_std_fill(benchmark::State& state) {
  auto& a = buffer<double>();
  const double v = state.range(0) == 0 ? 0.0 : 4.0;
  for (auto _ : state) {
    std::fill(a.data(), a.data() + a.size(), v);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

BENCHMARK(BM_std_memset)->Arg(0)->Arg(0x40);
BENCHMARK(BM_std_fill)->Arg(0)->Arg(4);
BENCHMARK(BM_gantro_memset_h_r1d)->Arg(0)->Arg(4);
BENCHMARK(BM_gantro_memset_d_r3d);
BENCHMARK(BM_gantro_memset_h_c1d);

}  // namespace

BENCHMARK_MAIN();
