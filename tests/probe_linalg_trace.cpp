// The calls of the BLAS-wrapper check program that its recording build adds
// to the trace (see trace/recorder.cpp):
//   - the 18 BLAS routines, the program's own reference calls and those the
//     wrappers make: the linker's --wrap=<routine>_ sends every call to the
//     functions below, which write one trace line with the call's arguments
//     in the routine's order (arrays by role) and then call BLAS;
//   - the linear-algebra layer's set-up and shut-down and the profiling
//     table's reset, range starts and range stops, each a line where the
//     program makes the call, with the label it gives (so that every range
//     stands among the fills, copies, BLAS calls, synchronisations and
//     verdicts of its check).
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "blas.hpp"
#include "recorder.hpp"

namespace {

namespace tr = gantro::trace;

// A character argument by its hidden length; a count, increment, leading
// dimension or scale factor by its value.
std::string text(const char* c, gantro_blas_len len) { return std::string(c, len); }
template <class T> std::string text(const T* v) { return tr::text(*v); }

// "<routine>(<first>, <second>, ...)".
template <class... A> void record(const char* routine, const A&... args) {
  std::string s = std::string(routine) + "(";
  bool first = true;
  ((s += (first ? "" : ", ") + args, first = false), ...);
  tr::line(s + ")");
}

}  // namespace

extern "C" {

#define GANTRO_TRACE_DOT_(name, T, R)                                                                       \
  R __real_##name##_(const gantro_blas_int*, const T*, const gantro_blas_int*, const T*,                  \
                     const gantro_blas_int*);                                                             \
  R __wrap_##name##_(const gantro_blas_int* n, const T* x, const gantro_blas_int* incx, const T* y,       \
                     const gantro_blas_int* incy) {                                                       \
    tr::call c;                                                                                           \
    if (c.recorded()) record(#name "_", text(n), tr::array(x), text(incx), tr::array(y), text(incy));    \
    return __real_##name##_(n, x, incx, y, incy);                                                         \
  }
#define GANTRO_TRACE_AXPY_(p, T)                                                                            \
  void __real_##p##axpy_(const gantro_blas_int*, const T*, const T*, const gantro_blas_int*, T*,           \
                         const gantro_blas_int*);                                                        \
  void __wrap_##p##axpy_(const gantro_blas_int* n, const T* a, const T* x, const gantro_blas_int* incx,    \
                         T* y, const gantro_blas_int* incy) {                                            \
    tr::call c;                                                                                          \
    if (c.recorded())                                                                                    \
      record(#p "axpy_", text(n), text(a), tr::array(x), text(incx), tr::array(y), text(incy));          \
    __real_##p##axpy_(n, a, x, incx, y, incy);                                                           \
  }
#define GANTRO_TRACE_GEMV_(p, T)                                                                                \
  void __real_##p##gemv_(const char*, const gantro_blas_int*, const gantro_blas_int*, const T*, const T*,     \
                         const gantro_blas_int*, const T*, const gantro_blas_int*, const T*, T*,              \
                         const gantro_blas_int*, gantro_blas_len);                                           \
  void __wrap_##p##gemv_(const char* trans, const gantro_blas_int* m, const gantro_blas_int* n, const T* alpha, \
                         const T* a, const gantro_blas_int* lda, const T* x, const gantro_blas_int* incx,     \
                         const T* beta, T* y, const gantro_blas_int* incy, gantro_blas_len trans_len) {       \
    tr::call c;                                                                                              \
    if (c.recorded())                                                                                        \
      record(#p "gemv_", text(trans, trans_len), text(m), text(n), text(alpha), tr::array(a), text(lda),     \
             tr::array(x), text(incx), text(beta), tr::array(y), text(incy));                                \
    __real_##p##gemv_(trans, m, n, alpha, a, lda, x, incx, beta, y, incy, trans_len);                        \
  }
#define GANTRO_TRACE_GEMM_(p, T)                                                                                \
  void __real_##p##gemm_(const char*, const char*, const gantro_blas_int*, const gantro_blas_int*,             \
                         const gantro_blas_int*, const T*, const T*, const gantro_blas_int*, const T*,        \
                         const gantro_blas_int*, const T*, T*, const gantro_blas_int*, gantro_blas_len,       \
                         gantro_blas_len);                                                                    \
  void __wrap_##p##gemm_(const char* transa, const char* transb, const gantro_blas_int* m,                    \
                         const gantro_blas_int* n, const gantro_blas_int* k, const T* alpha, const T* a,      \
                         const gantro_blas_int* lda, const T* b, const gantro_blas_int* ldb, const T* beta,   \
                         T* c_, const gantro_blas_int* ldc, gantro_blas_len transa_len,                        \
                         gantro_blas_len transb_len) {                                                        \
    tr::call c;                                                                                              \
    if (c.recorded())                                                                                        \
      record(#p "gemm_", text(transa, transa_len), text(transb, transb_len), text(m), text(n), text(k),      \
             text(alpha), tr::array(a), text(lda), tr::array(b), text(ldb), text(beta), tr::array(c_), text(ldc)); \
    __real_##p##gemm_(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c_, ldc, transa_len, transb_len);  \
  }

GANTRO_BLAS_DOTS_(GANTRO_TRACE_DOT_)
GANTRO_BLAS_PRECISIONS_(GANTRO_TRACE_AXPY_)
GANTRO_BLAS_PRECISIONS_(GANTRO_TRACE_GEMV_)
GANTRO_BLAS_PRECISIONS_(GANTRO_TRACE_GEMM_)

}  // extern "C"

// ---- Set-up, shut-down and the profiling ranges ---------------------------

namespace gantro::trace::wrapped {

#define GANTRO_TRACE_PLAIN_(name, symbol)            \
  void real_##name() noexcept asm("__real_" symbol); \
  void name() noexcept asm("__wrap_" symbol);        \
  void name() noexcept {                             \
    call c;                                          \
    if (c.recorded()) line(#name "()");              \
    real_##name();                                   \
  }
GANTRO_TRACE_PLAIN_(dev_linalg_setup, "_ZN6gantro16dev_linalg_setupEv")
GANTRO_TRACE_PLAIN_(dev_linalg_shutdown, "_ZN6gantro19dev_linalg_shutdownEv")
GANTRO_TRACE_PLAIN_(init_prof, "_ZN6gantro6myprof9init_profEv")

// The label in quotes, so that a blank in it shows; ncl when it is given.
#define GANTRO_TRACE_RANGE_(name, symbol)                                                          \
  void real_##name(std::string_view, std::optional<std::int32_t>) noexcept asm("__real_" symbol); \
  void name(std::string_view, std::optional<std::int32_t>) noexcept asm("__wrap_" symbol);        \
  void name(std::string_view label, std::optional<std::int32_t> ncl) noexcept {                   \
    call c;                                                                                       \
    if (c.recorded())                                                                             \
      line(#name "(\"" + std::string(label) + "\"" + (ncl ? ", ncl " + text(*ncl) : "") + ")");    \
    real_##name(label, ncl);                                                                      \
  }
GANTRO_TRACE_RANGE_(start_prof, "_ZN6gantro6myprof10start_profESt17basic_string_viewIcSt11char_traitsIcEESt8optionalIiE")
GANTRO_TRACE_RANGE_(stop_prof, "_ZN6gantro6myprof9stop_profESt17basic_string_viewIcSt11char_traitsIcEESt8optionalIiE")

}  // namespace gantro::trace::wrapped
