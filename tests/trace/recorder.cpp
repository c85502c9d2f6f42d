// The recorder of the check programs' recording builds.
//
// A recording build links a check program's own source unchanged with this
// recorder and the wrappers of members.cpp, and has the linker send every
// call of a wrapped function to its wrapper (`-Wl,--wrap=<symbol>`): the
// wrapper writes one line on standard output, through C stdio like the
// program's own lines, so that each call stands where the program made it,
// and calls the real function (`__real_<symbol>`). Trace lines start with
// "> ". Wrapped are:
//   - every member of the families that members.cpp wraps (mapping,
//     allocation, copies, fills, conjugations): their wrappers are generated
//     there from the library's one type list, and their mangled symbols come
//     from the built library, listed with nm by trace_symbols.cmake;
//   - the functions defined below with `asm("__wrap_...")` labels (found by
//     the same script): the heap allocation of the program's own arrays
//     (gantro::allocate_or_die) and `free`, the queue routines, and the
//     frame's case header and timing line (which open and close a case), its
//     random draws, comparisons and host conjugation;
//   - `clock_gettime`, the frame's clock, which a test can plant.
// A call made while another wrapped call is in progress (the library inside
// itself: staging buffers, one member calling another) is not recorded. A
// line names the member called and its arguments by role, then the optional
// arguments given (queue, window pairs and lower bounds); a call without
// them shows none.
//
// Arrays are named by role. The blocks a case allocates (its own arrays, and
// the device arrays that the allocation family hands out) take, in the order
// of their allocation, the roles of GANTRO_TRACE_ROLES ("a_hst1,a_hst2,...");
// a call's array is named by the block its base address starts. A record
// that is not allocated has no base: it is named by its address, from an
// earlier call of the case, or else "record?k", and the line
// "record?k is <role>" follows as soon as that record holds a block of the
// case. So a query before the allocation is told apart from one of another
// record, and shows which array it was.
//
// Environment of a recording build:
//   GANTRO_TRACE_ROLES    roles of the blocks of a case, in allocation order
//   GANTRO_TRACE_ANSWERS  planted answers of state queries: "<label>:<k>=T"
//                         or "=F", comma-separated; k counts the queries of
//                         the case from 1
//   GANTRO_TRACE_QUEUE    the identifier that gantro_async_create hands out
//                         instead of its own
//   GANTRO_TRACE_CLOCK    a planted monotonic clock: its k-th reading gives
//                         k times this many nanoseconds, so that every case
//                         (read at its start and its end) lasts exactly that;
//                         each reading is a line of the trace
//
// A program adds calls of its own to the same trace (probe_linalg, with the
// BLAS routines the library calls): a source of its own defines, for each
// routine, the wrapper and declares the real routine, e.g.
//     extern "C" void __real_dgemm_(const char*, ..., int, int);
//     extern "C" void __wrap_dgemm_(const char* transa, ..., int la, int lb) {
//       gantro::trace::call c;   // nested calls (none here) pass through
//       if (c.recorded()) gantro::trace::line("dgemm_(" + std::string(1, *transa) + ", ...)");
//       __real_dgemm_(transa, ..., la, lb);
//     }
// and names the symbols in the WRAP list of gantro_traced_probe (CMake),
// with that source in its SOURCES. A BLAS routine reached from inside a
// library member that is wrapped too is a nested call, whose c.recorded() is
// false: to record it all the same, write its line without that test.
// Arrays are named with trace::array(pointer), which also names a pointer
// into an array ("a_x+8B").
#include "recorder.hpp"

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <source_location>
#include <string>
#include <vector>

#include <time.h>

namespace gantro::trace {

namespace {

struct block {
  std::size_t bytes;
  std::string role;
  bool live;
};

struct pending_record {
  const void* rec;
  const void* (*base_of)(const void*);
  std::string name;
};

std::vector<std::string> split(const char* s) {
  std::vector<std::string> out;
  std::string cur;
  for (; s != nullptr && *s != '\0'; ++s) {
    if (*s == ',' || *s == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *s;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

struct state {
  std::vector<std::string> roles = split(std::getenv("GANTRO_TRACE_ROLES"));
  std::map<std::string, bool> answers;  // "<label>:<k>"
  std::optional<std::int32_t> queue;
  std::int64_t clock_step = 0;  // 0: the real clock
  std::int64_t clock_readings = 0;

  int depth = 0;
  std::string label;
  int queries = 0;
  std::size_t next_role = 0;
  int records_named = 0;
  std::map<const char*, block> blocks;  // by start address
  std::map<const void*, std::string> records;
  std::vector<pending_record> pending;

  state() {
    for (const std::string& a : split(std::getenv("GANTRO_TRACE_ANSWERS"))) {
      const auto eq = a.find('=');
      if (eq == std::string::npos || eq + 1 >= a.size()) continue;
      answers[a.substr(0, eq)] = a[eq + 1] == 'T';
    }
    if (const char* q = std::getenv("GANTRO_TRACE_QUEUE")) queue = static_cast<std::int32_t>(std::atoi(q));
    if (const char* c = std::getenv("GANTRO_TRACE_CLOCK")) clock_step = std::atoll(c);
  }

  // Ties every record still unnamed to the block it now holds.
  void name_pending() {
    for (auto it = pending.begin(); it != pending.end();) {
      const auto b = blocks.find(static_cast<const char*>(it->base_of(it->rec)));
      if (b != blocks.end() && b->second.live) {
        records[it->rec] = b->second.role;
        line(it->name + " is " + b->second.role);
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A new case: nothing of the last one is known any more.
  void start_case(std::string_view l) {
    label = l;
    queries = 0;
    next_role = 0;
    records_named = 0;
    blocks.clear();
    records.clear();
    pending.clear();
  }
  // The case object goes away after its timing line: its records are not read
  // again.
  void end_case() { pending.clear(); }
};

// Never destroyed: free() may be called after static destruction began.
state& st() {
  static state* s = new state;
  return *s;
}

}  // namespace

call::call() noexcept : outer_(st().depth++ == 0) {
  if (outer_) st().name_pending();
}
call::~call() { --st().depth; }

void line(std::string_view text) {
  std::printf("> %.*s\n", static_cast<int>(text.size()), text.data());
}

std::string array(const void* p) {
  if (p == nullptr) return "null";
  const char* c = static_cast<const char*>(p);
  auto it = st().blocks.upper_bound(c);
  if (it == st().blocks.begin()) return "unknown";
  --it;
  const std::size_t off = static_cast<std::size_t>(c - it->first);
  if (off != 0 && off >= it->second.bytes) return "unknown";
  std::string s = it->second.live ? it->second.role : "released " + it->second.role;
  if (off != 0) s += "+" + std::to_string(off) + "B";
  return s;
}

std::string add_block(const void* p, std::size_t bytes) {
  state& s = st();
  const std::string role =
      s.next_role < s.roles.size() ? s.roles[s.next_role] : "block" + std::to_string(s.next_role + 1);
  ++s.next_role;
  s.blocks[static_cast<const char*>(p)] = block{bytes, role, true};
  return role;
}

std::string release_block(const void* p) {
  auto it = st().blocks.find(static_cast<const char*>(p));
  if (p == nullptr || it == st().blocks.end() || !it->second.live) return {};
  it->second.live = false;
  return it->second.role;
}

std::string record(const void* rec, const void* base, const void* (*base_of)(const void*)) {
  state& s = st();
  if (base != nullptr) {
    const std::string n = array(base);
    if (n != "unknown") s.records[rec] = n;
    return n;
  }
  if (auto it = s.records.find(rec); it != s.records.end()) return it->second + " (unallocated)";
  for (const auto& p : s.pending)
    if (p.rec == rec) return p.name;
  s.pending.push_back({rec, base_of, "record?" + std::to_string(++s.records_named)});
  return s.pending.back().name;
}

bool answer(std::string_view what, bool real) {
  state& s = st();
  const auto it = s.answers.find(s.label + ":" + std::to_string(++s.queries));
  const bool planted = it != s.answers.end();
  const bool a = planted ? it->second : real;
  line(std::string(what) + (a ? " = T" : " = F") + (planted ? " (planted)" : ""));
  return a;
}

std::optional<std::int32_t> planted_queue() { return st().queue; }

// The next reading of the planted clock, if there is one.
bool planted_clock(timespec& ts) {
  state& s = st();
  if (s.clock_step == 0) return false;
  line("read the clock");
  const std::int64_t ns = ++s.clock_readings * s.clock_step;
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  return true;
}

std::string text(float v) { return text(static_cast<double>(v)); }
std::string text(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}
std::string text(std::complex<float> v) { return "(" + text(v.real()) + ", " + text(v.imag()) + ")"; }
std::string text(std::complex<double> v) { return "(" + text(v.real()) + ", " + text(v.imag()) + ")"; }
std::string text(std::int32_t v) { return std::to_string(v); }
std::string text(std::int64_t v) { return std::to_string(v); }
std::string text(logical4 v) {
  return v.bits == 1 ? "T" : v.bits == 0 ? "F" : "word " + std::to_string(v.bits);
}

std::string queue(std::optional<std::int32_t> id) { return id ? ", queue " + text(*id) : std::string(); }

}  // namespace gantro::trace

// ---- Wrappers of the heap, the queue routines and the frame ----------------

using namespace gantro;
namespace tr = gantro::trace;

extern "C" void __real_free(void*);
extern "C" void __wrap_free(void* p) {
  tr::call c;
  if (c.recorded()) {
    const std::string role = tr::release_block(p);
    if (!role.empty()) tr::line("release " + role);
  }
  __real_free(p);
}

extern "C" int __real_clock_gettime(clockid_t, timespec*);
extern "C" int __wrap_clock_gettime(clockid_t id, timespec* ts) {
  if (id == CLOCK_MONOTONIC && tr::planted_clock(*ts)) return 0;
  return __real_clock_gettime(id, ts);
}

namespace gantro::trace::wrapped {

void* real_allocate_or_die(std::size_t, std::size_t, std::source_location) asm(
    "__real__ZN6gantro15allocate_or_dieEmmSt15source_location");
void* allocate_or_die(std::size_t, std::size_t, std::source_location) asm(
    "__wrap__ZN6gantro15allocate_or_dieEmmSt15source_location");
// The program's own arrays (and, nested, the library's staging buffers).
void* allocate_or_die(std::size_t count, std::size_t size, std::source_location where) {
  call c;
  void* p = real_allocate_or_die(count, size, where);
  if (!c.recorded() && st().depth > 1) return p;
  const std::string role = add_block(p, count * size);
  if (c.recorded()) line("allocate " + role + ": " + std::to_string(count) + " x " + std::to_string(size) + " bytes");
  return p;
}

void real_async_create(std::int32_t&, std::optional<std::int32_t>, std::optional<logical4>) noexcept asm(
    "__real__ZN6gantro19gantro_async_createERiSt8optionalIiES1_INS_8logical4EE");
void async_create(std::int32_t&, std::optional<std::int32_t>, std::optional<logical4>) noexcept asm(
    "__wrap__ZN6gantro19gantro_async_createERiSt8optionalIiES1_INS_8logical4EE");
void async_create(std::int32_t& async_id, std::optional<std::int32_t> val, std::optional<logical4> default_async) noexcept {
  call c;
  real_async_create(async_id, val, default_async);
  const auto planted = planted_queue();
  if (planted) async_id = *planted;
  if (!c.recorded()) return;
  std::string args;
  if (val) args += ", val " + text(*val);
  if (default_async) args += ", default_async " + text(*default_async);
  line("gantro_async_create(async_id" + args + ") sets " + text(async_id) + (planted ? " (planted)" : ""));
}

void real_async_synchronize(std::int32_t) noexcept asm("__real__ZN6gantro24gantro_async_synchronizeEi");
void async_synchronize(std::int32_t) noexcept asm("__wrap__ZN6gantro24gantro_async_synchronizeEi");
void async_synchronize(std::int32_t async_id) noexcept {
  call c;
  if (c.recorded()) line("gantro_async_synchronize(" + text(async_id) + ")");
  real_async_synchronize(async_id);
}

void real_case_header(std::string_view) asm(
    "__real__ZN6gantro5probe11case_headerESt17basic_string_viewIcSt11char_traitsIcEE");
void case_header(std::string_view) asm(
    "__wrap__ZN6gantro5probe11case_headerESt17basic_string_viewIcSt11char_traitsIcEE");
void case_header(std::string_view label) {
  st().start_case(label);
  real_case_header(label);
}

void real_timing_line(double, double) asm("__real__ZN6gantro5probe11timing_lineEdd");
void timing_line(double, double) asm("__wrap__ZN6gantro5probe11timing_lineEdd");
void timing_line(double t0, double t1) {
  st().end_case();
  real_timing_line(t0, t1);
}

// The frame's random draws, comparisons and host conjugation.
#define GANTRO_TRACE_FRAME_(ret, name, symbol, params, ...) \
  ret real_##name params asm("__real_" symbol);                   \
  ret name params asm("__wrap_" symbol);                          \
  ret name params {                                               \
    call c;                                                       \
    __VA_ARGS__                                                   \
  }

#define GANTRO_TRACE_DRAW_(name, R, symbol, precision)                                                    \
  GANTRO_TRACE_FRAME_(void, name, symbol, (R * out, std::int64_t n), if (c.recorded()) line( \
      "draw " + text(n) + " " precision " into " + array(out));                                           \
                      real_##name(out, n);)
GANTRO_TRACE_DRAW_(draw_single, float, "_ZN6gantro5probe4drawEPfl", "single")
GANTRO_TRACE_DRAW_(draw_double, double, "_ZN6gantro5probe4drawEPdl", "double")

#define GANTRO_TRACE_SAME_(name, T, symbol)                                                              \
  GANTRO_TRACE_FRAME_(bool, name, symbol, (const T* r, const T* s, std::int64_t n),            \
                      const bool same = real_##name(r, s, n);                                             \
                      if (c.recorded()) line("compare " + array(r) + " with " + array(s) + ": " + text(n) + \
                                             (same ? " elements, same" : " elements, differ"));          \
                      return same;)
GANTRO_TRACE_SAME_(same_sp_r, float, "_ZN6gantro5probe9same_dataEPKfS2_l")
GANTRO_TRACE_SAME_(same_dp_r, double, "_ZN6gantro5probe9same_dataEPKdS2_l")
GANTRO_TRACE_SAME_(same_sp_c, std::complex<float>, "_ZN6gantro5probe9same_dataEPKSt7complexIfES4_l")
GANTRO_TRACE_SAME_(same_dp_c, std::complex<double>, "_ZN6gantro5probe9same_dataEPKSt7complexIdES4_l")
GANTRO_TRACE_SAME_(same_i4, std::int32_t, "_ZN6gantro5probe9same_dataEPKiS2_l")
GANTRO_TRACE_SAME_(same_i8, std::int64_t, "_ZN6gantro5probe9same_dataEPKlS2_l")
GANTRO_TRACE_SAME_(same_l4, logical4, "_ZN6gantro5probe9same_dataEPKNS_8logical4ES3_l")

#define GANTRO_TRACE_FLIP_(name, T, symbol)                                                            \
  GANTRO_TRACE_FRAME_(void, name, symbol, (T * p, std::int64_t n), if (c.recorded()) line(  \
      "flip imaginary signs of " + array(p) + ": " + text(n) + " elements");                          \
                      real_##name(p, n);)
GANTRO_TRACE_FLIP_(flip_sp, std::complex<float>, "_ZN6gantro5probe20flip_imaginary_signsEPSt7complexIfEl")
GANTRO_TRACE_FLIP_(flip_dp, std::complex<double>, "_ZN6gantro5probe20flip_imaginary_signsEPSt7complexIdEl")

}  // namespace gantro::trace::wrapped
