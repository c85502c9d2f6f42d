// Check program of the BLAS wrappers: dot, axpy, gemv and gemm in single and
// double precision, real and complex. Each check fills host arrays with
// random numbers, copies them to device arrays, computes the result with
// BLAS on the host arrays and with the wrapper on the device arrays, and
// compares the two. Three checks mark profiling ranges around their parts.
#include <array>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "blas.hpp"
#include "gantro/gantro_async.hpp"
#include "gantro/gantro_linalg.hpp"
#include "gantro/gantro_memcpy.hpp"
#include "gantro/myprof.hpp"
#include "linalg_compare.hpp"
#include "probe_cases.hpp"
#include "probe_options.hpp"

namespace {

using namespace gantro;
using namespace gantro::probe;

// The queue every check waits for: the only one there is.
constexpr std::int32_t default_async_id = 0;

// ---- Random fills ---------------------------------------------------------

// The frame's complex fill, through a real scratch array `rtmp` of the
// array's shape that lives for the call: real parts from a first draw,
// imaginary parts from a second.
template <class R, int N> void random_number_cmplx(owned_array<std::complex<R>, N>& array) {
  std::array<std::int64_t, N> extents;
  for (int k = 0; k < N; ++k) extents[k] = array.extent(k + 1);
  owned_array<R, N> rtmp;
  rtmp.allocate(extents);
  random_fill(array, rtmp);
  rtmp.deallocate();
}

void random_number_cmplx_c1(owned_array<std::complex<float>, 1>& array) { random_number_cmplx(array); }
void random_number_cmplx_c2(owned_array<std::complex<float>, 2>& array) { random_number_cmplx(array); }
void random_number_cmplx_z1(owned_array<std::complex<double>, 1>& array) { random_number_cmplx(array); }
void random_number_cmplx_z2(owned_array<std::complex<double>, 2>& array) { random_number_cmplx(array); }

// One whole-array draw for real data, the complex fill for complex data.
template <class T, int N> void random_number(owned_array<T, N>& a) {
  if constexpr (std::is_floating_point_v<T>) {
    draw(a.data(), a.size());
  } else if constexpr (std::is_same_v<T, std::complex<float>>) {
    if constexpr (N == 1) random_number_cmplx_c1(a);
    else random_number_cmplx_c2(a);
  } else {
    if constexpr (N == 1) random_number_cmplx_z1(a);
    else random_number_cmplx_z2(a);
  }
}

// ---- The routines of each precision -----------------------------------------

template <class T> struct wrappers;
template <> struct wrappers<float> {
  static constexpr char letter = 'S';
  static constexpr auto dot = dev_sdot_gpu;
  static constexpr auto axpy = dev_saxpy_gpu;
  static constexpr auto gemv = dev_sgemv_gpu;
  static constexpr auto gemm = dev_sgemm_gpu;
};
template <> struct wrappers<double> {
  static constexpr char letter = 'D';
  static constexpr auto dot = dev_ddot_gpu;
  static constexpr auto axpy = dev_daxpy_gpu;
  static constexpr auto gemv = dev_dgemv_gpu;
  static constexpr auto gemm = dev_dgemm_gpu;
};
template <> struct wrappers<std::complex<float>> {
  static constexpr char letter = 'C';
  static constexpr auto dotu = dev_cdotu_gpu;
  static constexpr auto dotc = dev_cdotc_gpu;
  static constexpr auto axpy = dev_caxpy_gpu;
  static constexpr auto gemv = dev_cgemv_gpu;
  static constexpr auto gemm = dev_cgemm_gpu;
};
template <> struct wrappers<std::complex<double>> {
  static constexpr char letter = 'Z';
  static constexpr auto dotu = dev_zdotu_gpu;
  static constexpr auto dotc = dev_zdotc_gpu;
  static constexpr auto axpy = dev_zaxpy_gpu;
  static constexpr auto gemv = dev_zgemv_gpu;
  static constexpr auto gemm = dev_zgemm_gpu;
};

// ---- The checks ---------------------------------------------------------------

// Counts and leading dimensions of every check. BLAS takes a negative count
// as an invalid argument, and so a leading dimension below 1, even for an
// empty matrix; each BLAS reports that its own way (OpenBLAS on standard
// output, the reference BLAS on standard error). A negative setting
// therefore reaches BLAS as 0, which gives the empty arrays a negative
// extent gives anyway, and a leading dimension is at least 1.
struct sizes {
  std::int32_t m, n, k;

  // m, n and k from the first three settings.
  static sizes of(const std::array<std::int32_t, nranks>& ndim) {
    const auto count = [](std::int32_t v) { return v > 0 ? v : 0; };
    return {count(ndim[0]), count(ndim[1]), count(ndim[2])};
  }
  std::int32_t lda() const { return m > 1 ? m : 1; }  // A and C: m rows
  std::int32_t ldb() const { return k > 1 ? k : 1; }  // B: k rows
};

constexpr blas::blas_int inc = 1;
constexpr char op_n = 'N';

template <class T, int N> void allocate_all(std::initializer_list<owned_array<T, N>*> arrays,
                                            const std::array<std::int64_t, N>& extents) {
  for (auto* a : arrays) a->allocate(extents);
}
template <class T, int N> void release_all(std::initializer_list<owned_array<T, N>*> arrays) {
  for (auto* a : arrays) a->deallocate();
}

// A check is an object with allocate(), fill() (the host arrays 1 and their
// device copies), reference(), wrapper(), copy_back(), matches() and
// release(), which checks::run calls in this order.

// sdot, ddot against the wrappers; cdotu and cdotc, zdotu and zdotc.
template <class T> struct dot_check {
  static constexpr std::string_view family = is_complex_v<T> ? "xDOTU/C" : "xDOT";
  sizes s{};
  owned_array<T, 1> vx_h1, vy_h1, vx_d1, vy_d1;
  T scal_h1{}, scal_h2{}, scal_h3{}, scal_h4{};

  void allocate() { allocate_all({&vx_h1, &vy_h1, &vx_d1, &vy_d1}, {s.m}); }
  void fill() {
    random_number(vx_h1);
    random_number(vy_h1);
    gantro_memcpy_h2d(vx_d1, vx_h1);
    gantro_memcpy_h2d(vy_d1, vy_h1);
  }
  void reference() {
    if constexpr (is_complex_v<T>) {
      scal_h1 = blas::dotu(&s.m, vx_h1.data(), &inc, vy_h1.data(), &inc);
      scal_h2 = blas::dotc(&s.m, vx_h1.data(), &inc, vy_h1.data(), &inc);
    } else {
      scal_h1 = blas::dot(&s.m, vx_h1.data(), &inc, vy_h1.data(), &inc);
    }
  }
  void wrapper() {
    if constexpr (is_complex_v<T>) {
      scal_h3 = wrappers<T>::dotu(s.m, vx_d1, inc, vy_d1, inc);
      scal_h4 = wrappers<T>::dotc(s.m, vx_d1, inc, vy_d1, inc);
    } else {
      scal_h2 = wrappers<T>::dot(s.m, vx_d1, inc, vy_d1, inc);
    }
  }
  void copy_back() {}
  bool matches() const {
    if constexpr (is_complex_v<T>) {
      return dots_match(s.m, scal_h1, scal_h2, scal_h3, scal_h4, thr_of<T>);
    } else {
      return dot_matches(s.m, scal_h1, scal_h2, thr_of<T>);
    }
  }
  void release() {
    release_all({&vx_h1, &vy_h1});
    release_all({&vx_d1, &vy_d1});
  }
};

// y := alpha x + y.
template <class T> struct axpy_check {
  static constexpr std::string_view family = "xAXPY";
  sizes s{};
  owned_array<T, 1> vx_h1, vy_h1, vy_h2, vx_d1, vy_d1;
  T alpha{1};

  void allocate() { allocate_all({&vx_h1, &vy_h1, &vy_h2, &vx_d1, &vy_d1}, {s.m}); }
  void fill() {
    random_number(vx_h1);
    random_number(vy_h1);
    gantro_memcpy_h2d(vx_d1, vx_h1);
    gantro_memcpy_h2d(vy_d1, vy_h1);
  }
  void reference() { blas::axpy(&s.m, &alpha, vx_h1.data(), &inc, vy_h1.data(), &inc); }
  void wrapper() { wrappers<T>::axpy(s.m, alpha, vx_d1, inc, vy_d1, inc); }
  void copy_back() { gantro_memcpy_d2h(vy_h2, vy_d1); }
  bool matches() const { return axpy_matches(vy_h2.data(), vy_h1.data(), s.m, thr_of<T>); }
  void release() {
    release_all({&vx_h1, &vy_h1, &vy_h2});
    release_all({&vx_d1, &vy_d1});
  }
};

// y := alpha A x + beta y, A m x n.
template <class T> struct gemv_check {
  static constexpr std::string_view family = "xGEMV";
  sizes s{};
  owned_array<T, 1> vx_h1, vy_h1, vy_h2, vx_d1, vy_d1;
  owned_array<T, 2> ma_h1, ma_d1;
  T alpha{1}, beta{1};

  void allocate() {
    vx_h1.allocate({s.n});
    vy_h1.allocate({s.m});
    ma_h1.allocate({s.m, s.n});
    vy_h2.allocate({s.m});
    vx_d1.allocate({s.n});
    vy_d1.allocate({s.m});
    ma_d1.allocate({s.m, s.n});
  }
  void fill() {
    random_number(vx_h1);
    random_number(vy_h1);
    random_number(ma_h1);
    gantro_memcpy_h2d(vx_d1, vx_h1);
    gantro_memcpy_h2d(vy_d1, vy_h1);
    gantro_memcpy_h2d(ma_d1, ma_h1);
  }
  void reference() {
    const blas::blas_int lda = s.lda();
    blas::gemv(&op_n, &s.m, &s.n, &alpha, ma_h1.data(), &lda, vx_h1.data(), &inc, &beta, vy_h1.data(), &inc);
  }
  void wrapper() { wrappers<T>::gemv(op_n, s.m, s.n, alpha, ma_d1, s.lda(), vx_d1, inc, beta, vy_d1, inc); }
  void copy_back() { gantro_memcpy_d2h(vy_h2, vy_d1); }
  bool matches() const { return gemv_matches(vy_h2.data(), vy_h1.data(), s.m, thr_of<T>); }
  void release() {
    release_all({&vx_h1, &vy_h1});
    ma_h1.deallocate();
    vy_h2.deallocate();
    release_all({&vx_d1, &vy_d1});
    ma_d1.deallocate();
  }
};

// C := alpha A B + beta C, A m x k, B k x n, C m x n.
template <class T> struct gemm_check {
  static constexpr std::string_view family = "xGEMM";
  sizes s{};
  owned_array<T, 2> mc_h1, ma_h1, mb_h1, mc_h2, mc_d1, ma_d1, mb_d1;
  T alpha{1}, beta{1};

  void allocate() {
    mc_h1.allocate({s.m, s.n});
    ma_h1.allocate({s.m, s.k});
    mb_h1.allocate({s.k, s.n});
    mc_h2.allocate({s.m, s.n});
    mc_d1.allocate({s.m, s.n});
    ma_d1.allocate({s.m, s.k});
    mb_d1.allocate({s.k, s.n});
  }
  void fill() {
    random_number(ma_h1);
    random_number(mb_h1);
    random_number(mc_h1);
    gantro_memcpy_h2d(ma_d1, ma_h1);
    gantro_memcpy_h2d(mb_d1, mb_h1);
    gantro_memcpy_h2d(mc_d1, mc_h1);
  }
  void reference() {
    const blas::blas_int lda = s.lda(), ldb = s.ldb(), ldc = s.lda();
    blas::gemm(&op_n, &op_n, &s.m, &s.n, &s.k, &alpha, ma_h1.data(), &lda, mb_h1.data(), &ldb, &beta,
               mc_h1.data(), &ldc);
  }
  void wrapper() {
    wrappers<T>::gemm(op_n, op_n, s.m, s.n, s.k, alpha, ma_d1, s.lda(), mb_d1, s.ldb(), beta, mc_d1, s.lda());
  }
  void copy_back() { gantro_memcpy_d2h(mc_h2, mc_d1); }
  bool matches() const { return gemm_matches(mc_h2.data(), mc_h1.data(), mc_h1.size(), thr_of<T>); }
  void release() {
    release_all({&mc_h1, &ma_h1, &mb_h1, &mc_h2});
    release_all({&mc_d1, &ma_d1, &mb_d1});
  }
};

// Profiling ranges of a check, none where a label is empty: `cpu` around the
// BLAS call, `gpu` from before the wrapper to after the synchronisation,
// `check` from before the comparison to after the verdict.
struct ranges {
  std::string_view cpu = {}, gpu = {}, check = {};
};
void start_range(std::string_view label) {
  if (!label.empty()) myprof::start_prof(label);
}
void stop_range(std::string_view label) {
  if (!label.empty()) myprof::stop_prof(label);
}

class checks {
 public:
  explicit checks(const sizes& s) : sizes_(s) {}

  // One check of family Check on element type T: header, clock, arrays,
  // fill and copies, BLAS, wrapper and synchronisation, copy back, verdict,
  // release, Timing line.
  template <template <class> class Check, class T> void run(const ranges& r = {}) {
    Check<T> c;
    c.s = sizes_;
    case_header(std::string(Check<T>::family) + " (" + wrappers<T>::letter + ")");
    const double t0 = clock_seconds();
    c.allocate();
    c.fill();
    start_range(r.cpu);
    c.reference();
    stop_range(r.cpu);
    start_range(r.gpu);
    c.wrapper();
    gantro_async_synchronize(default_async_id);
    stop_range(r.gpu);
    c.copy_back();
    start_range(r.check);
    verdict_line(c.matches(), npass_, nfail_);
    stop_range(r.check);
    c.release();
    timing_line(t0, clock_seconds());
  }

  // The four precisions of one family, then an empty line; only the real
  // checks have profiling ranges.
  template <template <class> class Check> void run_family(const ranges& s_ranges = {}, const ranges& d_ranges = {}) {
    run<Check, float>(s_ranges);
    run<Check, double>(d_ranges);
    run<Check, std::complex<float>>();
    run<Check, std::complex<double>>();
    std::fputs("\n", stdout);
  }

  std::int32_t npass() const { return npass_; }
  std::int32_t nfail() const { return nfail_; }

 private:
  sizes sizes_;
  std::int32_t npass_ = 0, nfail_ = 0;
};

// An empty line, three blanks and the text, the action, an empty line.
template <class F> void announced(std::string_view text, F action) {
  std::fputs("\n", stdout);
  case_line(text);
  action();
  std::fputs("\n", stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::array<std::int32_t, nranks> ndim{100, 200, 300, 400};
  const option options[] = {{"--dims", "-dims", "dims", std::span(ndim)}};
  scan_command_line(argc, argv, options, "   ./probe_linalg.x [--dims <vals>] ");
  echo_heading();
  echo_values("  ndim: ", std::span<const std::int32_t>(ndim));
  echo_end();

  const sizes s = sizes::of(ndim);
  // The matrices, m x n, m x k and k x n, must be addressable.
  require_addressable({s.m, s.n, 0, 0});
  require_addressable({s.m, s.k, 0, 0});
  require_addressable({s.k, s.n, 0, 0});

  checks run(s);
  announced("Initialize LinAlg ...", dev_linalg_setup);
  announced("Initialize profiling ...", myprof::init_prof);

  run.run_family<dot_check>({}, {.cpu = "xDOT_cpu", .gpu = "xDOT_gpu"});
  run.run_family<axpy_check>();
  run.run_family<gemv_check>({.gpu = "xGEMV_gpu", .check = "check"});
  run.run_family<gemm_check>({.cpu = "xGEMM_cpu", .gpu = "xGEMM_gpu"});

  write_summary(run.npass(), run.nfail());
  announced("Shutdown LinAlg ...", dev_linalg_shutdown);
  stop_on_failure(run.nfail());
  return 0;
}
