// Copy bandwidth: the copy families against std::memcpy, std::memmove and
// hand-written loops over the same bytes, registered side by side.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gantro/gantro.hpp"

namespace {

using namespace gantro;

constexpr std::int64_t MiB = std::int64_t{1} << 20;

// Two page-touched buffers of `bytes` each, reused across benchmarks.
struct buffers {
  double* a = nullptr;
  double* b = nullptr;
  std::int64_t bytes = 0;
};

buffers& pool(std::int64_t bytes) {
  static buffers p;
  if (p.bytes < bytes) {
    std::free(p.a);
    std::free(p.b);
    p.a = static_cast<double*>(std::malloc(static_cast<std::size_t>(bytes)));
    p.b = static_cast<double*>(std::malloc(static_cast<std::size_t>(bytes)));
    std::memset(p.a, 1, static_cast<std::size_t>(bytes));
    std::memset(p.b, 2, static_cast<std::size_t>(bytes));
    p.bytes = bytes;
  }
  return p;
}

// A dense shape of rank N and about `bytes`: dimension-1 extent 100 (rank 1:
// the whole count), the rest spread evenly over dimensions 2 to N.
template <int N> std::array<std::int64_t, N> dense_extent(std::int64_t bytes) {
  std::array<std::int64_t, N> e;
  const std::int64_t n = bytes / 8;
  if constexpr (N == 1) {
    e[0] = n;
  } else {
    e[0] = 100;
    const std::int64_t rest = n / 100;
    const auto f = static_cast<std::int64_t>(std::llround(std::pow(static_cast<double>(rest), 1.0 / (N - 1))));
    std::int64_t inner = 1;
    for (int k = 1; k < N - 1; ++k) e[k] = f, inner *= f;
    e[N - 1] = (rest + inner - 1) / inner;
  }
  return e;
}
template <int N> std::int64_t bytes_of(const std::array<std::int64_t, N>& e) {
  std::int64_t n = 8;
  for (std::int64_t x : e) n *= x;
  return n;
}
template <int N> std::string shape_of(const std::array<std::int64_t, N>& e) {
  std::string s = "(";
  for (int k = 0; k < N; ++k) {
    if (k > 0) s += ',';
    s += std::to_string(e[k]);
  }
  s += ')';
  return s;
}

enum fam { h2d, d2h, d2d, h2h, h2d_async, d2h_async, d2d_async };

template <int N> void plain(fam f, array_view<double, N> out, array_view<const double, N> in) {
  switch (f) {
    case h2d: gantro_memcpy_h2d(out, in); break;
    case d2h: gantro_memcpy_d2h(out, in); break;
    case d2d: gantro_memcpy_d2d(out, in); break;
    case h2h: gantro_memcpy_h2h(out, in); break;
    case h2d_async: gantro_memcpy_h2d_async(out, in, 0); break;
    case d2h_async: gantro_memcpy_d2h_async(out, in, 0); break;
    case d2d_async: gantro_memcpy_d2d_async(out, in, 0); break;
  }
}

// --- Whole dense arrays of ranks 1 to 6, every form that copies them, side
// by side with std::memcpy: a dense box moves as one block copy, so each
// should run at least at the speed of one memcpy of the same bytes. Each
// iteration times a memcpy of the same bytes between the same buffers and
// then the copy, so that both see the same load on a shared machine; the
// reported time is the copy's, memcpy_GBps is memcpy's bandwidth and
// vs_memcpy the copy's bandwidth over memcpy's. Arguments: bytes (about) and
// the family (the rank is in the name).

// Runs copy() timed beside a memcpy of `bytes` from p.a to p.b.
template <class Copy> void beside_memcpy(benchmark::State& st, const buffers& p, std::int64_t bytes, Copy copy) {
  using clock = std::chrono::steady_clock;
  double memcpy_seconds = 0, copy_seconds = 0;
  for (auto _ : st) {
    const auto t0 = clock::now();
    std::memcpy(p.b, p.a, static_cast<std::size_t>(bytes));
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    copy();
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    const double seconds = std::chrono::duration<double>(t2 - t1).count();
    memcpy_seconds += std::chrono::duration<double>(t1 - t0).count();
    copy_seconds += seconds;
    st.SetIterationTime(seconds);
  }
  st.SetBytesProcessed(st.iterations() * bytes);
  st.counters["memcpy_GBps"] = static_cast<double>(st.iterations()) * static_cast<double>(bytes) / memcpy_seconds / 1e9;
  st.counters["vs_memcpy"] = memcpy_seconds / copy_seconds;
}

template <int N> void BM_copy_dense(benchmark::State& st) {
  const fam f = static_cast<fam>(st.range(1));
  const auto e = dense_extent<N>(st.range(0));
  const std::int64_t bytes = bytes_of<N>(e);
  const buffers& p = pool(bytes);
  beside_memcpy(st, p, bytes, [&] { plain<N>(f, array_view<double, N>(p.b, e), array_view<const double, N>(p.a, e)); });
  st.SetLabel(shape_of<N>(e));
}

// The rank-3 runs moved by a hand loop of one std::memcpy per dimension-1
// run: what a copy costs that does not merge the runs of a dense box.
void BM_hand_memcpy_per_run_rank3(benchmark::State& st) {
  const auto e = dense_extent<3>(st.range(0));
  const std::int64_t bytes = bytes_of<3>(e);
  const buffers& p = pool(bytes);
  beside_memcpy(st, p, bytes, [&] {
    for (std::int64_t r = 0; r < e[1] * e[2]; ++r)
      std::memcpy(p.b + r * e[0], p.a + r * e[0], static_cast<std::size_t>(e[0]) * 8);
  });
  st.SetLabel(shape_of<3>(e));
}

void dense_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "fam"});
  for (std::int64_t bytes : {MiB, 256 * MiB})
    for (int f : {h2d, d2h, d2d, h2h, h2d_async, d2h_async, d2d_async}) b->Args({bytes, f});
}

BENCHMARK(BM_copy_dense<1>)->Apply(dense_args)->UseManualTime();
BENCHMARK(BM_copy_dense<2>)->Apply(dense_args)->UseManualTime();
BENCHMARK(BM_copy_dense<3>)->Apply(dense_args)->UseManualTime();
BENCHMARK(BM_copy_dense<4>)->Apply(dense_args)->UseManualTime();
BENCHMARK(BM_copy_dense<5>)->Apply(dense_args)->UseManualTime();
BENCHMARK(BM_copy_dense<6>)->Apply(dense_args)->UseManualTime();
BENCHMARK(BM_hand_memcpy_per_run_rank3)->ArgName("bytes")->Arg(MiB)->Arg(256 * MiB)->UseManualTime();

// --- Where copies start to stream. A dense block of 4 to 32 MiB (one block
// copy: streamed at and above the copy engine's threshold, else memcpy), and
// a rank-2 copy of 256 MiB whose dimension-1 runs of 256 KiB to 8 MiB are
// separated by a gap of one element (so the box moves run by run), each
// beside memcpy of the same bytes as one block.

void BM_copy_block_near_threshold(benchmark::State& st) {
  const std::int64_t bytes = st.range(0);
  const buffers& p = pool(bytes);
  const std::array<std::int64_t, 1> e{bytes / 8};
  beside_memcpy(st, p, bytes, [&] { gantro_memcpy_h2h(array_view<double, 1>(p.b, e), array_view<const double, 1>(p.a, e)); });
}
BENCHMARK(BM_copy_block_near_threshold)->ArgName("bytes")->Arg(4 * MiB)->Arg(8 * MiB)->Arg(12 * MiB)->Arg(16 * MiB)->Arg(32 * MiB)->UseManualTime();

void BM_copy_long_runs(benchmark::State& st) {
  const std::int64_t run = st.range(0) / 8, total = 256 * MiB, columns = total / 8 / run;
  const buffers& p = pool(total + columns * 8);
  const std::array<std::int64_t, 2> e{run, columns}, gap{1, run + 1};
  beside_memcpy(st, p, total, [&] {
    gantro_memcpy_h2h(array_view<double, 2>(p.b, e, gap), array_view<const double, 2>(p.a, e, gap));
  });
}
BENCHMARK(BM_copy_long_runs)->ArgName("run_bytes")->Arg(MiB / 4)->Arg(MiB)->Arg(2 * MiB)->Arg(8 * MiB)->UseManualTime();

// --- A window with stride 2 in dimension 1 of the source, against a hand
// loop over the same elements. 1000 x 1000 doubles out of a 2000 x 1000 array.

constexpr std::int64_t S1 = 1000, S2 = 1000;

void BM_stride2_hand_loop(benchmark::State& st) {
  buffers& p = pool(2 * S1 * S2 * 8);
  for (auto _ : st) {
    for (std::int64_t j = 0; j < S2; ++j)
      for (std::int64_t i = 0; i < S1; ++i) p.b[i + j * S1] = p.a[2 * i + j * 2 * S1];
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * S1 * S2 * 8);
}

void BM_stride2_gantro(benchmark::State& st) {
  const fam f = static_cast<fam>(st.range(0));
  buffers& p = pool(2 * S1 * S2 * 8);
  for (auto _ : st) {
    plain<2>(f, array_view<double, 2>(p.b, {S1, S2}), array_view<const double, 2>(p.a, {S1, S2}, {2, 2 * S1}));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * S1 * S2 * 8);
}

BENCHMARK(BM_stride2_hand_loop);
BENCHMARK(BM_stride2_gantro)->ArgName("fam")->Arg(h2d)->Arg(d2h)->Arg(d2d)->Arg(h2h);

// --- Staged forms at 64 MiB against the plain form of the same layout.
// layout 0: both arrays dense over the same shape (one memmove).
// layout 1: rank 3, dimension-1 extent 100 in columns of 101 elements, two
//           separate arrays (their memory does not meet: direct copy).
// layout 2: as 1, the destination over the source shifted by one element
//           (the copy must stage: gather, then scatter).
// The direct forms run layouts 0 and 1 only (they do not take overlap).

constexpr std::int64_t G1 = 100, G2 = 512, G3 = 164;  // 100 * 512 * 164 * 8 bytes: 64.06 MiB
constexpr std::int64_t staged_bytes = G1 * G2 * G3 * 8;

struct staged_pair {
  array_view<double, 3> out, in;
};

staged_pair staged_layout(int layout) {
  buffers& p = pool((G1 + 1) * G2 * G3 * 8 + 64);
  const std::array<std::int64_t, 3> gap{1, G1 + 1, (G1 + 1) * G2};
  switch (layout) {
    case 0: return {{p.b, {G1, G2, G3}}, {p.a, {G1, G2, G3}}};
    case 1: return {{p.b, {G1, G2, G3}, gap}, {p.a, {G1, G2, G3}, gap}};
    default: return {{p.a + 1, {G1, G2, G3}, gap}, {p.a, {G1, G2, G3}, gap}};
  }
}

void BM_staged(benchmark::State& st) {
  const fam f = static_cast<fam>(st.range(0));
  const staged_pair v = staged_layout(static_cast<int>(st.range(1)));
  for (auto _ : st) {
    plain<3>(f, v.out, v.in);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * staged_bytes);
}

pointer_array<double, 3> pointer_over(const array_view<double, 3>& v) {
  pointer_array<double, 3> p{v.base, {1, 1, 1}, {}, v.stride};
  for (int k = 0; k < 3; ++k) p.ubound[k] = v.extent[k];
  return p;
}

// form 0: h2d_p, 1: d2h_p, 2: d2d_p.
void BM_staged_pointer(benchmark::State& st) {
  const int form = static_cast<int>(st.range(0));
  const staged_pair v = staged_layout(static_cast<int>(st.range(1)));
  const pointer_array<double, 3> pout = pointer_over(v.out), pin = pointer_over(v.in);
  for (auto _ : st) {
    switch (form) {
      case 0: gantro_memcpy_h2d_p(pout, v.in); break;
      case 1: gantro_memcpy_d2h_p(v.out, pin); break;
      default: gantro_memcpy_d2d_p(pout, pin); break;
    }
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * staged_bytes);
}

void BM_std_memmove_staged_bytes(benchmark::State& st) {
  const staged_pair v = staged_layout(0);
  for (auto _ : st) {
    std::memmove(v.out.base, v.in.base, static_cast<std::size_t>(staged_bytes));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * staged_bytes);
}

BENCHMARK(BM_std_memmove_staged_bytes);
BENCHMARK(BM_staged)->ArgNames({"fam", "layout"})->Args({h2d, 0})->Args({h2d, 1})->Args({d2d, 0})->Args({d2d, 1});
BENCHMARK(BM_staged)->ArgNames({"fam", "layout"})->ArgsProduct({{h2d_async, d2h_async}, {0, 1, 2}});
// The asynchronous same-side forms copy directly, like the plain forms.
BENCHMARK(BM_staged)->ArgNames({"fam", "layout"})->Args({d2d_async, 0})->Args({d2d_async, 1});
BENCHMARK(BM_staged_pointer)->ArgNames({"form", "layout"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}});

}  // namespace

BENCHMARK_MAIN();
