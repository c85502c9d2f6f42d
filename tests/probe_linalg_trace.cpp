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

// The parameter and argument lists are blas.hpp's, so each stand-in has the
// routine's own signature.
#define GANTRO_TRACE_DOT_(name, T, R)                                                                   \
  R __real_##name##_ GANTRO_BLAS_DOT_PARAMS(T);                                                         \
  R __wrap_##name##_ GANTRO_BLAS_DOT_PARAMS(T) {                                                        \
    tr::call call;                                                                                      \
    if (call.recorded()) record(#name "_", text(n), tr::array(x), text(incx), tr::array(y), text(incy)); \
    return __real_##name##_ GANTRO_BLAS_DOT_ARGS;                                                       \
  }
#define GANTRO_TRACE_AXPY_(p, T)                                                                   \
  void __real_##p##axpy_ GANTRO_BLAS_AXPY_PARAMS(T);                                               \
  void __wrap_##p##axpy_ GANTRO_BLAS_AXPY_PARAMS(T) {                                              \
    tr::call call;                                                                                 \
    if (call.recorded())                                                                           \
      record(#p "axpy_", text(n), text(a), tr::array(x), text(incx), tr::array(y), text(incy));    \
    __real_##p##axpy_ GANTRO_BLAS_AXPY_ARGS;                                                       \
  }
#define GANTRO_TRACE_GEMV_(p, T)                                                                            \
  void __real_##p##gemv_ GANTRO_BLAS_GEMV_PARAMS(T);                                                        \
  void __wrap_##p##gemv_ GANTRO_BLAS_GEMV_PARAMS(T) {                                                       \
    tr::call call;                                                                                          \
    if (call.recorded())                                                                                    \
      record(#p "gemv_", text(trans, trans_len), text(m), text(n), text(alpha), tr::array(a), text(lda),    \
             tr::array(x), text(incx), text(beta), tr::array(y), text(incy));                               \
    __real_##p##gemv_ GANTRO_BLAS_GEMV_ARGS;                                                                \
  }
#define GANTRO_TRACE_GEMM_(p, T)                                                                              \
  void __real_##p##gemm_ GANTRO_BLAS_GEMM_PARAMS(T);                                                          \
  void __wrap_##p##gemm_ GANTRO_BLAS_GEMM_PARAMS(T) {                                                         \
    tr::call call;                                                                                            \
    if (call.recorded())                                                                                      \
      record(#p "gemm_", text(transa, transa_len), text(transb, transb_len), text(m), text(n), text(k),       \
             text(alpha), tr::array(a), text(lda), tr::array(b), text(ldb), text(beta), tr::array(c), text(ldc)); \
    __real_##p##gemm_ GANTRO_BLAS_GEMM_ARGS;                                                                  \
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
