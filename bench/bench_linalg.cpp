// Each BLAS wrapper on contiguous data (every view passes directly) side by
// side with a direct call of the same BLAS routine on the same data: the
// pair's ratio is the wrapper's own cost. axpy and dot run at n = 10^6, gemv
// at 1024 x 1024, gemm at n = 512, and dgemm also at n = 1024 (run that one
// in a build against each BLAS to compare the libraries).
#include <benchmark/benchmark.h>

#include <complex>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "blas.hpp"
#include "gantro/gantro_linalg.hpp"

namespace {

using namespace gantro;
using cf = std::complex<float>;
using cd = std::complex<double>;

// Lets values() choose its complex branch at compile time: T::value_type exists for std::complex
// but not for float or double, so the branch must not be instantiated for those.
template <class T> struct is_complex : std::false_type {};
template <class R> struct is_complex<std::complex<R>> : std::true_type {};

// Deterministic values in [-0.5, 0.5).
template <class T> std::vector<T> values(std::int64_t n, std::uint32_t seed) {
  std::vector<T> v(static_cast<std::size_t>(n));
  // Unsigned arithmetic wraps modulo 2^32, so a given seed yields the same sequence in every run.
  std::uint32_t s = seed * 2654435761u + 1;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits give 0 to 16777215. Dividing by 2^24 and subtracting 0.5 maps 0 to -0.5 and
    // 8388608 to 0. Each result fits a float exactly, so float and double arrays hold equal
    // numbers.
    return static_cast<double>(s >> 8) / 16777216.0 - 0.5;
  };
  for (auto& e : v) {
    if constexpr (is_complex<T>::value) {
      // The real part is drawn in its own statement because the evaluation order of constructor
      // arguments is unspecified; two next() calls there could swap the parts.
      const double re = next();
      e = T(static_cast<typename T::value_type>(re), static_cast<typename T::value_type>(next()));
    } else {
      e = static_cast<T>(next());
    }
  }
  return v;
}
// The same arrays for a wrapper and its direct call, so that both run on
// the very same memory.
template <class T> std::vector<T>& data(std::int64_t n, std::uint32_t seed) {
  // There is one map per T, kept until the program ends. Map references survive later insertions,
  // so a benchmark can hold several arrays at once. The seed is part of the key: operands of equal
  // length need different seeds, or they would be the same array.
  static std::map<std::pair<std::int64_t, std::uint32_t>, std::vector<T>> arrays;
  auto& v = arrays[{n, seed}];
  if (v.empty()) v = values<T>(n, seed);
  return v;
}
// The output arrays are updated in place and never reset, so a small factor slows their growth:
// one real axpy call moves an element by at most 0.0005.
template <class T> T small() { return T(1e-3f); }

// Left undefined, so a type without a specialization fails to compile. The members are
// compile-time constants that name the wrapper to call.
template <class T> struct wrap;
template <> struct wrap<float> {
  static constexpr auto axpy = dev_saxpy_gpu;
  static constexpr auto gemv = dev_sgemv_gpu;
  static constexpr auto gemm = dev_sgemm_gpu;
};
template <> struct wrap<double> {
  static constexpr auto axpy = dev_daxpy_gpu;
  static constexpr auto gemv = dev_dgemv_gpu;
  static constexpr auto gemm = dev_dgemm_gpu;
};
template <> struct wrap<cf> {
  static constexpr auto axpy = dev_caxpy_gpu;
  static constexpr auto gemv = dev_cgemv_gpu;
  static constexpr auto gemm = dev_cgemm_gpu;
};
template <> struct wrap<cd> {
  static constexpr auto axpy = dev_zaxpy_gpu;
  static constexpr auto gemv = dev_zgemv_gpu;
  static constexpr auto gemm = dev_zgemm_gpu;
};

template <class T, bool wrapped> void bm_axpy(benchmark::State& st) {
  const std::int32_t n = static_cast<std::int32_t>(st.range(0)), one = 1;
  const auto& x = data<T>(n, 1);
  auto& y = data<T>(n, 2);
  const T a = small<T>();
  for (auto _ : st) {
    if constexpr (wrapped) {
      wrap<T>::axpy(n, a, array_view<const T, 1>(x.data(), {n}), 1, array_view<T, 1>(y.data(), {n}), 1);
    } else {
      // The BLAS routine takes its scalars by address, hence the named variable for the increment
      // of 1.
      blas::axpy(&n, &a, x.data(), &one, y.data(), &one);
    }
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
}

// One of wrapper and routine is nullptr in each registration. The test on wrapper is a constant,
// so the branch that would call nullptr is discarded.
template <class T, auto wrapper, auto routine> void bm_dot(benchmark::State& st) {
  const std::int32_t n = static_cast<std::int32_t>(st.range(0)), one = 1;
  const auto& x = data<T>(n, 3);
  const auto& y = data<T>(n, 4);
  for (auto _ : st) {
    if constexpr (wrapper != nullptr) {
      // The dot product writes no array, so its result must be kept alive here or the call could
      // be optimized away.
      benchmark::DoNotOptimize(
          wrapper(n, array_view<const T, 1>(x.data(), {n}), 1, array_view<const T, 1>(y.data(), {n}), 1));
    } else {
      benchmark::DoNotOptimize(routine(&n, x.data(), &one, y.data(), &one));
    }
  }
  st.SetItemsProcessed(st.iterations() * n);
}

template <class T, bool wrapped> void bm_gemv(benchmark::State& st) {
  const std::int32_t n = static_cast<std::int32_t>(st.range(0)), one = 1;
  // Widened before multiplying, so the element count is computed in 64 bits.
  const auto& a = data<T>(std::int64_t{n} * n, 5);
  const auto& x = data<T>(n, 6);
  auto& y = data<T>(n, 7);
  const T alpha = small<T>(), beta = T(1);
  const char trans = 'N';
  for (auto _ : st) {
    if constexpr (wrapped) {
      wrap<T>::gemv(trans, n, n, alpha, array_view<const T, 2>(a.data(), {n, n}), n,
                    array_view<const T, 1>(x.data(), {n}), 1, beta, array_view<T, 1>(y.data(), {n}), 1);
    } else {
      blas::gemv(&trans, &n, &n, &alpha, a.data(), &n, x.data(), &one, &beta, y.data(), &one);
    }
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n * n);
}

template <class T, bool wrapped> void bm_gemm(benchmark::State& st) {
  const std::int32_t n = static_cast<std::int32_t>(st.range(0));
  const auto& a = data<T>(std::int64_t{n} * n, 8);
  const auto& b = data<T>(std::int64_t{n} * n, 9);
  auto& c = data<T>(std::int64_t{n} * n, 10);
  // With beta 1 each call adds to c, so the result accumulates over iterations and across both
  // halves of the pair.
  const T alpha = small<T>(), beta = T(1);
  const char no = 'N';
  for (auto _ : st) {
    if constexpr (wrapped) {
      wrap<T>::gemm(no, no, n, n, n, alpha, array_view<const T, 2>(a.data(), {n, n}), n,
                    array_view<const T, 2>(b.data(), {n, n}), n, beta, array_view<T, 2>(c.data(), {n, n}), n);
    } else {
      blas::gemm(&no, &no, &n, &n, &n, &alpha, a.data(), &n, b.data(), &n, &beta, c.data(), &n);
    }
    benchmark::ClobberMemory();
  }
  // Counts n^3 multiply-adds per call, 134217728 at n = 512.
  st.SetItemsProcessed(st.iterations() * std::int64_t{n} * n * n);
}

constexpr std::int64_t vec_n = 1000000, gemv_n = 1024, gemm_n = 512;

// Pairs: the wrapper first, then the direct call.
#define PAIR_(p, T)                                                                  \
  BENCHMARK(bm_axpy<T, true>)->Name("dev_" #p "axpy_gpu")->Arg(vec_n);                \
  BENCHMARK(bm_axpy<T, false>)->Name(#p "axpy")->Arg(vec_n);                          \
  BENCHMARK(bm_gemv<T, true>)->Name("dev_" #p "gemv_gpu")->Arg(gemv_n);               \
  BENCHMARK(bm_gemv<T, false>)->Name(#p "gemv")->Arg(gemv_n);                         \
  BENCHMARK(bm_gemm<T, true>)->Name("dev_" #p "gemm_gpu")->Arg(gemm_n)->Unit(benchmark::kMillisecond); \
  BENCHMARK(bm_gemm<T, false>)->Name(#p "gemm")->Arg(gemm_n)->Unit(benchmark::kMillisecond);
// The prefix is stringized and joined to the literals, so s gives "dev_saxpy_gpu" and "saxpy".
PAIR_(s, float)
PAIR_(d, double)
PAIR_(c, cf)
PAIR_(z, cd)
#undef PAIR_

#define DOT_PAIR_(name, T, wrapper)                                                                 \
  BENCHMARK(bm_dot<T, wrapper, nullptr>)->Name("dev_" #name "_gpu")->Arg(vec_n);                    \
  BENCHMARK(bm_dot<T, nullptr, GANTRO_FORTRAN_NAME(name)>)->Name(#name)->Arg(vec_n);
DOT_PAIR_(sdot, float, dev_sdot_gpu)
DOT_PAIR_(ddot, double, dev_ddot_gpu)
DOT_PAIR_(cdotu, cf, dev_cdotu_gpu)
DOT_PAIR_(zdotu, cd, dev_zdotu_gpu)
DOT_PAIR_(cdotc, cf, dev_cdotc_gpu)
DOT_PAIR_(zdotc, cd, dev_zdotc_gpu)
#undef DOT_PAIR_

// dgemm at n = 1024: the figure to compare between BLAS builds.
BENCHMARK(bm_gemm<double, true>)->Name("dev_dgemm_gpu")->Arg(1024)->Unit(benchmark::kMillisecond);
// Shares its name with the n = 512 run; the argument appended to the name tells them apart. Its
// arrays are separate too, since the element count is part of the key in data().
BENCHMARK(bm_gemm<double, false>)->Name("dgemm")->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
