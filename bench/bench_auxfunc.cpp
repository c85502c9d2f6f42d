// Scaled add and conjugation of contiguous arrays against std::memcpy of the
// same bytes, side by side. "traffic" counts the bytes that cross the memory
// bus per call: memcpy reads and writes S bytes (2S), scaled add reads two
// arrays of S bytes and writes one (3S), conjugation reads and writes its S
// bytes (2S). bytes_per_second is that traffic per second.
//
// Every kernel benchmark also times std::memcpy of S bytes, on buffers of its
// own, just before and just after its own timed loop, and reports
// memcpy_bytes_per_second (the mean of the two) and vs_memcpy, its own
// traffic per second over memcpy's: a ratio taken side by side, which the
// load of a shared machine moves much less than either bandwidth.
//
// The scaled-add benchmarks run once per vector instruction set of the
// unit-stride path (isa 0: the baseline SSE2; isa 1: AVX2, where the machine
// has it). Measured figures and their reading: bench_auxfunc.md.
#include <benchmark/benchmark.h>

#include <chrono>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gantro/gantro.hpp"
#include "kernel_isa.hpp"

namespace {

constexpr std::int64_t MiB = 1 << 20;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// memcpy's traffic per second over `bytes` bytes: one copy to warm up, then
// the mean over at least three copies and 50 ms.
double memcpy_rate(std::int64_t bytes) {
  std::vector<unsigned char> src(bytes, 1), dst(bytes, 0);
  std::memcpy(dst.data(), src.data(), bytes);
  std::int64_t copies = 0;
  double t = 0;
  const auto t0 = clock_type::now();
  do {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
    ++copies;
    t = seconds_since(t0);
  } while (copies < 3 || t < 0.05);
  return static_cast<double>(2 * bytes * copies) / t;
}

// Runs `call` as the timed loop and reports its traffic per second, and the
// same for memcpy of `bytes` bytes around it.
template <class Call>
void timed_against_memcpy(benchmark::State& state, std::int64_t bytes, std::int64_t traffic, Call call) {
  const double before = memcpy_rate(bytes);
  const auto t0 = clock_type::now();
  for (auto _ : state) {
    call();
    benchmark::ClobberMemory();
  }
  const double t = seconds_since(t0);
  const double memcpy_mean = (before + memcpy_rate(bytes)) / 2;
  state.SetBytesProcessed(state.iterations() * traffic);
  state.counters["traffic_MiB"] = static_cast<double>(traffic) / MiB;
  state.counters["memcpy_bytes_per_second"] = memcpy_mean;
  state.counters["vs_memcpy"] = static_cast<double>(traffic * state.iterations()) / t / memcpy_mean;
}

// Selects the instruction set of argument 1 for the benchmark's kernel calls.
bool use_isa(benchmark::State& state) {
  const auto isa = state.range(1) == 1 ? gantro::detail::vector_isa::avx2 : gantro::detail::vector_isa::baseline;
  if (!gantro::detail::kernel_isa_available(isa)) {
    state.SkipWithError("this machine does not run the instruction set");
    return false;
  }
  gantro::detail::set_kernel_isa(isa);
  return true;
}

void BM_memcpy(benchmark::State& state) {
  const std::int64_t bytes = state.range(0);
  std::vector<unsigned char> src(bytes, 1), dst(bytes, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * bytes);
  state.counters["traffic_MiB"] = static_cast<double>(2 * bytes) / MiB;
}

template <class T> void BM_addscal(benchmark::State& state) {
  if (!use_isa(state)) return;
  const std::int64_t bytes = state.range(0);
  const std::int64_t n = bytes / static_cast<std::int64_t>(sizeof(T));
  std::vector<T> out(n, T(1)), in(n, T(0.5));
  const T s = T(1);  // keeps every value finite and normal over many calls
  timed_against_memcpy(state, bytes, 3 * bytes, [&] {
    gantro::gantro_mem_addscal(gantro::array_view<T, 1>(out.data(), {n}),
                               gantro::array_view<const T, 1>(in.data(), {n}), s);
  });
}

template <class T> void BM_conjg(benchmark::State& state) {
  const std::int64_t bytes = state.range(0);
  const std::int64_t n = bytes / static_cast<std::int64_t>(sizeof(T));
  std::vector<T> a(n, T(1, 2));
  timed_against_memcpy(state, bytes, 2 * bytes, [&] { gantro::gantro_conjg(gantro::array_view<T, 1>(a.data(), {n})); });
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(1 * MiB)->Arg(256 * MiB)->UseRealTime(); }
void sizes_and_isas(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "isa"})->ArgsProduct({{1 * MiB, 256 * MiB}, {0, 1}})->UseRealTime();
}

BENCHMARK(BM_memcpy)->Apply(sizes);
BENCHMARK(BM_addscal<float>)->Apply(sizes_and_isas);
BENCHMARK(BM_addscal<double>)->Apply(sizes_and_isas);
BENCHMARK(BM_addscal<std::complex<float>>)->Apply(sizes_and_isas);
BENCHMARK(BM_addscal<std::complex<double>>)->Apply(sizes_and_isas);
BENCHMARK(BM_conjg<std::complex<float>>)->Apply(sizes);
BENCHMARK(BM_conjg<std::complex<double>>)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
