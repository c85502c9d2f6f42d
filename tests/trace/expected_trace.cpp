// Writes what the recording build of an array check program (see
// recorder.cpp) is to print on one run: the parameter echo, then every one of
// the 28 cases, each with the calls its steps make, in their order and on
// their arrays, its own lines and its timing, then the summary. The cases are
// written from each program's steps below and the table of element types,
// not from the programs' code, so that a step that a program leaves out, or
// makes with another member, for one element type or one rank only shows as
// a difference.
//
//   expected_trace <out file> <program> <answers> <queue> <clock> <word>...
//
// <answers>, <queue> and <clock> are what the recording build is given as
// GANTRO_TRACE_ANSWERS, GANTRO_TRACE_QUEUE and GANTRO_TRACE_CLOCK (the
// nanoseconds by which each reading of the planted clock advances); the words
// are the program's command line: --dims and --lbound or --bounds, each with
// its comma-separated values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---- The element types, in the order of the case list ---------------------

struct element_type {
  std::string_view tag;        // type tag of the members' names
  char kind;                   // kind letter
  int bytes;                   // element size
  bool complex;                // conjugated once on each side of the chains
  bool scratch;                // draws into the real scratch a_rtmp rather than into a_hst1
  std::string_view precision;  // of the random draws, and of the scratch ("single": 4 bytes)
  std::string_view fill;       // probe_memset's fill value, as the trace writes it
};

constexpr element_type types[] = {
    {"sp", 'r', 4, false, false, "single", "4"},
    {"dp", 'r', 8, false, false, "double", "4"},
    {"sp", 'c', 8, true, true, "single", "(1, 2)"},
    {"dp", 'c', 16, true, true, "double", "(1, 2)"},
    {"i4", 'i', 4, false, true, "single", "3"},
    {"i8", 'i', 8, false, true, "double", "3"},
    {"l4", 'l', 4, false, true, "single", "T"},
};
constexpr int nranks = 4;

// ---- Settings --------------------------------------------------------------

std::vector<std::int64_t> values(const std::string& word) {
  std::vector<std::int64_t> v;
  std::stringstream in(word);
  for (std::string item; std::getline(in, item, ',');) v.push_back(std::stoll(item));
  return v;
}

struct settings {
  std::vector<std::int64_t> ndim{100, 100, 100, 100};
  std::vector<std::int64_t> lbound{1, 1, 1, 1};
  std::vector<std::int64_t> bounds{1, 100, 1, 100, 1, 100, 1, 100};
  bool has_bounds = false;  // the program takes --bounds (probe_malloc, probe_mapping)

  // The extent of dimension d (from 0) of the host arrays.
  std::int64_t extent(int d) const {
    const std::int64_t e = has_bounds ? bounds[2 * d + 1] - bounds[2 * d] + 1 : ndim[d];
    return e > 0 ? e : 0;
  }
};

std::string fields(const std::vector<std::int64_t>& v) {
  std::string s;
  char b[32];
  for (std::int64_t x : v) {
    std::snprintf(b, sizeof b, "%5lld", static_cast<long long>(x));
    s += b;
  }
  return s;
}

// ---- One run -----------------------------------------------------------------

// The texts of a program's state checks and its third counter.
struct check_texts {
  std::string_view pre, post, post2, flag, third;
};
constexpr check_texts allocation{"mem allocation check-pre FAILED", "mem allocation check-post FAILED",
                                 "mem allocation check-post2 FAILED", "Malloc FAILED", "# failed malloc: "};
constexpr check_texts mapping{"mem mapping check-pre FAILED", "mem mapping check-post FAILED",
                              "mem mapping check-post2 FAILED", "Mapping FAILED", "# failed mapping "};

struct run {
  std::ostringstream out;
  settings s;
  std::map<std::string, bool> answers;  // "<label>:<k>"
  std::int32_t queue = 0;
  double seconds = 0;  // of every case on the planted clock
  check_texts texts{};
  int npass = 0, third = 0;
};

// One case: its element type and rank, and what the trace knows of its
// arrays.
class case_trace {
 public:
  case_trace(run& r, const element_type& t, int rank) : r_(r), t_(t), rank_(rank) {
    label_ = std::string(t.tag) + "_" + t.kind + std::to_string(rank) + "d";
    for (int d = 0; d < rank; ++d) n_ *= r.s.extent(d);
  }

  const element_type& type() const { return t_; }

  // The member of `family` for the case's type and rank, as in
  // sp_gantro_memcpy_h2d_r1d, with `suffix` ("_p") after it.
  std::string member(std::string_view family, std::string_view suffix = "") const {
    return std::string(t_.tag) + "_" + std::string(family) + "_" + t_.kind + std::to_string(rank_) + "d" +
           std::string(suffix);
  }

  void call(const std::string& text) { r_.out << "> " << text << "\n"; }
  void message(std::string_view text) { r_.out << "   " << text << "\n"; }

  // The header, then the clock's first reading.
  void header() {
    r_.out << "\n   checking " << label_ << " ...\n";
    call("read the clock");
  }

  // A device array that the case has not allocated: before its allocation
  // it is "record?k", numbered as the case first names it; after its
  // release, "<role> (unallocated)".
  std::string unallocated(const std::string& role) {
    if (released_.count(role)) return role + " (unallocated)";
    return "record?" + std::to_string(records_.try_emplace(role, records_.size() + 1).first->second);
  }
  // The line that ties a record named before the allocation to its block.
  void tie(const std::string& role) {
    if (records_.count(role)) call("record?" + std::to_string(records_[role]) + " is " + role);
  }

  // An array that the program allocates itself, of the case's element type or
  // (a_rtmp) the scratch's.
  void allocate(const std::string& role) {
    const int bytes = role == "a_rtmp" ? (t_.precision == "single" ? 4 : 8) : t_.bytes;
    call("allocate " + role + ": " + std::to_string(n_) + " x " + std::to_string(bytes) + " bytes");
    tie(role);
  }
  void release(const std::string& role) {
    call("release " + role);
    released_.insert(role);
  }
  // A device array that the library releases (probe_malloc's).
  void released_by_library(const std::string& role) { released_.insert(role); }

  // A state query of `array` and its answer: the planted one for this query
  // of the case, where there is one, otherwise `real`.
  bool query(const std::string& member, const std::string& array, bool real) {
    const auto it = r_.answers.find(label_ + ":" + std::to_string(++queries_));
    const bool planted = it != r_.answers.end();
    const bool a = planted ? it->second : real;
    call(member + "(" + array + ") = " + (a ? "T" : "F") + (planted ? " (planted)" : ""));
    return a;
  }
  // A failed state check: its line, counted in the third counter.
  void check_failed(std::string_view text) {
    message(text);
    ++r_.third;
  }
  // The check that neither device array exists (before the allocation, after
  // the release): the first is asked and, only when it is not there, the
  // second.
  bool none_exists(const std::string& member, const std::vector<std::string>& devices, std::string_view text) {
    for (const std::string& d : devices) {
      if (query(member, unallocated(d), false)) {
        check_failed(text);
        return true;
      }
    }
    return false;
  }
  // The check that the first device array exists after the allocation.
  bool first_missing(const std::string& member, const std::string& device, std::string_view text) {
    if (query(member, device, true)) return false;
    check_failed(text);
    return true;
  }

  // The random fill of a_hst1: real types draw into it, the others into the
  // scratch, complex twice (real parts, then imaginary parts).
  void fill() {
    const std::string into = t_.scratch ? "a_rtmp" : "a_hst1";
    for (int k = 0; k < (t_.complex ? 2 : 1); ++k)
      call("draw " + std::to_string(n_) + " " + std::string(t_.precision) + " into " + into);
  }
  void flip(const std::string& role) {
    call("flip imaginary signs of " + role + ": " + std::to_string(n_) + " elements");
  }
  void compare(const std::string& result, const std::string& source) {
    call("compare " + result + " with " + source + ": " + std::to_string(n_) + " elements, same");
  }
  void passed() {
    message("passed");
    ++r_.npass;
  }
  // The clock's second reading, then the timing line.
  void timing() {
    call("read the clock");
    char b[64];
    std::snprintf(b, sizeof b, "%12.6f", r_.seconds);
    r_.out << "   Timing: " << b << " sec\n";
  }

  // The extents that probe_malloc hands to the allocation: ndim(1) alone at
  // rank 1, ndim(1) to ndim(rank) otherwise.
  std::string device_extents() const {
    std::string s;
    for (int d = 0; d < rank_; ++d) s += (d ? " " : "") + std::to_string(r_.s.ndim[d]);
    return s;
  }
  std::int64_t device_elements() const {
    std::int64_t m = 1;
    for (int d = 0; d < rank_; ++d) m *= r_.s.ndim[d] > 0 ? r_.s.ndim[d] : 0;
    return m;
  }

 private:
  run& r_;
  const element_type& t_;
  int rank_;
  std::string label_;
  std::int64_t n_ = 1;
  int queries_ = 0;
  std::map<std::string, std::size_t> records_;
  std::set<std::string> released_;
};

// ---- The programs' cases -------------------------------------------------------

const std::vector<std::string> devices{"a_dev1", "a_dev2"};
const std::vector<std::string> hosts{"a_hst1", "a_hst2", "a_hst3"};

// The plain copies and the library's two conjugations of probe_memcpy and
// probe_mapping, up to the host-to-host copy.
void plain_chain(case_trace& c) {
  const bool cx = c.type().complex;
  c.call(c.member("gantro_memcpy_h2d") + "(a_dev1, a_hst1)");
  c.call(c.member("gantro_memcpy_d2d") + "(a_dev2, a_dev1)");
  if (cx) c.call(c.member("gantro_conjg") + "(a_dev2)");
  c.call(c.member("gantro_memcpy_d2h") + "(a_hst2, a_dev2)");
  if (cx) c.call(c.member("gantro_conjg_h") + "(a_hst2)");
}

// The flag line of a case whose state checks failed, and the verdict of a
// chain: a_hst3 compared with a_hst1.
void chain_verdict(case_trace& c, const run& r, bool flag) {
  if (flag) c.message(r.texts.flag);
  c.compare("a_hst3", "a_hst1");
  c.passed();
}

// probe_memcpy (plain copies) and probe_memcpy_async (on a queue).
void copy_case(case_trace& c, run& r, bool queued) {
  const bool cx = c.type().complex;
  const std::string q = c.member("gantro_mapping_mapped");
  c.header();
  bool flag = c.none_exists(q, devices, r.texts.pre);
  for (const auto& a : hosts) c.allocate(a);
  for (const auto& a : devices) c.allocate(a);
  if (c.type().scratch) c.allocate("a_rtmp");
  flag |= c.first_missing(q, "a_dev1", r.texts.post);
  c.fill();
  if (!queued) {
    plain_chain(c);
  } else {
    c.call("gantro_async_synchronize(" + std::to_string(r.queue) + ")");  // the default queue
    c.call("gantro_async_synchronize(0)");
    c.call(c.member("gantro_memcpy_h2d_async") + "(a_dev1, a_hst1, queue 0)");
    c.call(c.member("gantro_memcpy_d2d_async") + "(a_dev2, a_dev1, queue 0)");
    if (cx) c.call(c.member("gantro_conjg") + "(a_dev2, queue 0)");
    c.call(c.member("gantro_memcpy_d2h_async") + "(a_hst2, a_dev2, queue 0)");
    c.call("gantro_async_synchronize(0)");
    if (cx) c.flip("a_hst2");
  }
  c.call(c.member("gantro_memcpy_h2h") + "(a_hst3, a_hst2)");
  chain_verdict(c, r, flag);
  for (const auto& a : hosts) c.release(a);
  for (const auto& a : devices) c.release(a);
  if (c.type().scratch) c.release("a_rtmp");
  c.timing();
}

// probe_memset: one device array, filled on the device, a host array filled
// on the host, both compared with a reference filled by assignment.
void fill_case(case_trace& c, run& r) {
  const std::string q = c.member("gantro_mapping_mapped");
  const std::string value = std::string(c.type().fill);
  c.header();
  bool flag = c.none_exists(q, {"a_dev"}, r.texts.pre);
  for (const char* a : {"a_hst0", "a_hst1", "a_hst2", "a_dev"}) c.allocate(a);
  flag |= c.first_missing(q, "a_dev", r.texts.post);
  c.call(c.member("gantro_memset_h") + "(a_hst1, " + value + ")");
  c.call(c.member("gantro_memset_d") + "(a_dev, " + value + ")");
  c.call(c.member("gantro_memcpy_d2h") + "(a_hst2, a_dev)");
  if (flag) c.message(r.texts.flag);
  c.compare("a_hst1", "a_hst0");
  c.compare("a_hst2", "a_hst0");
  c.passed();
  for (const char* a : {"a_hst0", "a_hst1", "a_hst2", "a_dev"}) c.release(a);
  c.timing();
}

// probe_malloc: the device arrays from the allocation family, the pointer
// forms of the copies and of the device conjugation, the program's own host
// conjugation, a check after the release.
void malloc_case(case_trace& c, run& r) {
  const bool cx = c.type().complex;
  const std::string q = c.member("gantro_malloc_allocated", "_p");
  c.header();
  bool flag = c.none_exists(q, devices, r.texts.pre);
  for (const auto& a : hosts) c.allocate(a);
  for (const auto& a : devices) {
    c.call(c.member("gantro_malloc_alloc") + "(" + c.unallocated(a) + ", " + c.device_extents() + ", ierr) ierr 0: " +
           a + ", " + std::to_string(c.device_elements()) + " x " + std::to_string(c.type().bytes) + " bytes");
    c.tie(a);
  }
  if (c.type().scratch) c.allocate("a_rtmp");
  flag |= c.first_missing(q, "a_dev1", r.texts.post);
  c.fill();
  c.call(c.member("gantro_memcpy_h2d", "_p") + "(a_dev1, a_hst1)");
  c.call(c.member("gantro_memcpy_d2d", "_p") + "(a_dev2, a_dev1)");
  if (cx) c.call(c.member("gantro_conjg", "_p") + "(a_dev2)");
  c.call(c.member("gantro_memcpy_d2h", "_p") + "(a_hst2, a_dev2)");
  if (cx) c.flip("a_hst2");
  c.call(c.member("gantro_memcpy_h2h") + "(a_hst3, a_hst2)");
  chain_verdict(c, r, flag);
  for (const auto& a : hosts) c.release(a);
  if (c.type().scratch) c.release("a_rtmp");
  for (const auto& a : devices) {
    c.call(c.member("gantro_malloc_free") + "(" + a + ")");
    c.released_by_library(a);
  }
  c.none_exists(q, devices, r.texts.post2);
  c.timing();
}

// probe_mapping: the device arrays mapped between their allocation and the
// scratch's, unmapped between the release of the host arrays and the
// scratch and their own, and asked about once more after the release.
void mapping_case(case_trace& c, run& r) {
  const std::string q = c.member("gantro_mapping_mapped");
  c.header();
  bool flag = c.none_exists(q, devices, r.texts.pre);
  for (const auto& a : hosts) c.allocate(a);
  for (const auto& a : devices) c.allocate(a);
  for (const auto& a : devices) c.call(c.member("gantro_mapping_map") + "(" + a + ")");
  if (c.type().scratch) c.allocate("a_rtmp");
  flag |= c.first_missing(q, "a_dev1", r.texts.post);
  c.fill();
  plain_chain(c);
  c.call(c.member("gantro_memcpy_h2h") + "(a_hst3, a_hst2)");
  chain_verdict(c, r, flag);
  for (const auto& a : hosts) c.release(a);
  if (c.type().scratch) c.release("a_rtmp");
  for (const auto& a : devices) c.call(c.member("gantro_mapping_unmap") + "(" + a + ", ierr)");
  for (const auto& a : devices) c.release(a);
  c.none_exists(q, devices, r.texts.post2);
  c.timing();
}

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "expected_trace: %s\n", why);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) usage("expected_trace <out file> <program> <answers> <queue> <clock> <word>...");
  const std::string program = argv[2];
  run r;
  std::stringstream plants(argv[3]);
  for (std::string a; std::getline(plants, a, ',');) {
    const auto eq = a.find('=');
    if (eq == std::string::npos) usage("an answer is <label>:<k>=T or =F");
    r.answers[a.substr(0, eq)] = a.substr(eq + 1) == "T";
  }
  r.queue = static_cast<std::int32_t>(std::stol(argv[4]));
  r.seconds = static_cast<double>(std::stoll(argv[5])) / 1e9;
  r.s.has_bounds = program == "probe_malloc" || program == "probe_mapping";
  for (int i = 6; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option != "--dims" && option != (r.s.has_bounds ? "--bounds" : "--lbound")) usage("an unknown option");
    auto& target = option == "--dims" ? r.s.ndim : option == "--lbound" ? r.s.lbound : r.s.bounds;
    target = values(argv[i + 1]);
    if (target.size() != (option == "--bounds" ? 2u : 1u) * nranks) usage("a wrong number of values");
  }

  void (*body)(case_trace&, run&) = nullptr;
  if (program == "probe_memcpy") body = [](case_trace& c, run& in) { copy_case(c, in, false); };
  if (program == "probe_memcpy_async") body = [](case_trace& c, run& in) { copy_case(c, in, true); };
  if (program == "probe_memset") body = fill_case;
  if (program == "probe_malloc") body = malloc_case;
  if (program == "probe_mapping") body = mapping_case;
  if (body == nullptr) usage("an unknown program");
  r.texts = program == "probe_mapping" ? mapping : allocation;

  // The parameter echo.
  r.out << "\nRunning test with params: \n\n";
  r.out << "     ndim: " << fields(r.s.ndim) << "\n";
  if (r.s.has_bounds) {
    r.out << "   bounds: " << fields(r.s.bounds) << "\n";
  } else {
    r.out << "   lbound: " << fields(r.s.lbound) << "\n";
    for (int d = 1; d <= nranks; ++d) {
      char b[32];
      std::snprintf(b, sizeof b, "%2d", d);
      r.out << "    range: " << b << "   " << fields({1, 100}) << "\n";
    }
  }
  r.out << "\n";
  if (program == "probe_memcpy_async")
    r.out << "> gantro_async_create(async_id, default_async T) sets " << r.queue << " (planted)\n";

  for (const element_type& t : types)
    for (int rank = 1; rank <= nranks; ++rank) {
      case_trace c(r, t, rank);
      body(c, r);
    }

  char b[32];
  r.out << "\n# Test SUMMARY:\n";
  std::snprintf(b, sizeof b, "%5d", r.npass);
  r.out << "   # passed: " << b << "\n";
  r.out << "   # failed:     0\n";
  std::snprintf(b, sizeof b, "%5d", r.third);
  r.out << "   " << r.texts.third << b << "\n\n";

  std::ofstream file(argv[1], std::ios::binary);
  file << r.out.str();
  return file ? 0 : 1;
}
