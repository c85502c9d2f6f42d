// The largest case of the copy check program (double-precision complex,
// rank 4, 100 x 100 x 100 x 100: five arrays of 1.6 GB and a scratch of
// 0.8 GB), phase by phase, on fresh memory and then again on the memory the
// first run released, in units of one memcpy of a touched 1.6 GB array
// measured in the same run.
//
//   bench_probe_case [extent] [--no-reuse]
//
// The first run is on fresh memory only in a new process. With --no-reuse the
// program keeps the C library's allocator policy (large blocks mapped and
// unmapped one by one), so the second run gets fresh memory too.
//
// Measured on the development machine (a VM, 2026-12), unit 0.135-0.140 s:
// on reused memory the case takes 9.6-9.7 units (fill 3.6, copy chain 4.5,
// comparison 1.2, allocation 0.3); on fresh memory 43-54 units, of which
// allocation and first touch are 34-44: the kernel zeroes every page, and
// this machine's host takes freed memory back within seconds, so that
// touching it again costs the full price. A whole default run of
// probe_memcpy took 12.0 s against 7.6 s for this case alone on fresh memory
// (8.1 s for a process running it alone).
#include <unistd.h>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "copy_chains.hpp"
#include "probe_cases.hpp"

namespace {

using namespace gantro::probe;
using C = std::complex<double>;

// Writes one byte per page of the array, which makes the kernel provide it.
template <class A> void touch(A& a) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  auto* p = reinterpret_cast<volatile unsigned char*>(a.data());
  const std::size_t bytes = static_cast<std::size_t>(a.size()) * sizeof(*a.data());
  for (std::size_t i = 0; i < bytes; i += page) p[i] = 0;
}

struct phases {
  double alloc_touch, fill, chain, compare, release;
  bool passed;
};

phases run_case(const case_bounds& b) {
  chain_arrays<C, 4> a;
  phases t{};
  double t0 = clock_seconds();
  a.allocate(b);
  for (auto* x : {&a.a_hst1, &a.a_hst2, &a.a_hst3, &a.a_dev1, &a.a_dev2}) touch(*x);
  touch(a.a_rtmp);
  double t1 = clock_seconds();
  t.alloc_touch = t1 - t0;
  a.fill();
  t0 = clock_seconds();
  t.fill = t0 - t1;
  plain_chain{}(a);
  t1 = clock_seconds();
  t.chain = t1 - t0;
  t.passed = a.matches();
  t0 = clock_seconds();
  t.compare = t0 - t1;
  a.release();
  t.release = clock_seconds() - t0;
  return t;
}

// One memcpy of a touched array of `bytes` bytes, the fastest of three.
double memcpy_unit(std::size_t bytes) {
  auto* src = static_cast<unsigned char*>(std::malloc(bytes));
  auto* dst = static_cast<unsigned char*>(std::malloc(bytes));
  if (src == nullptr || dst == nullptr) {
    std::fprintf(stderr, "cannot allocate 2 x %zu bytes\n", bytes);
    std::exit(1);
  }
  std::memset(src, 1, bytes);
  std::memset(dst, 2, bytes);
  double best = 1e30;
  for (int r = 0; r < 3; ++r) {
    const double t0 = clock_seconds();
    std::memcpy(dst, src, bytes);
    best = std::min(best, clock_seconds() - t0);
  }
  std::free(src);
  std::free(dst);
  return best;
}

void report(const char* what, const phases& t, double unit) {
  const double total = t.alloc_touch + t.fill + t.chain + t.compare + t.release;
  std::printf("%-14s %s\n", what, t.passed ? "passed" : "FAILED");
  const std::pair<const char*, double> rows[] = {{"alloc+touch", t.alloc_touch}, {"fill", t.fill},
                                                 {"copy chain", t.chain},        {"compare", t.compare},
                                                 {"release", t.release},         {"case", total}};
  for (const auto& [name, s] : rows) std::printf("  %-12s %9.3f s %8.2f units\n", name, s, s / unit);
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t extent = 100;
  bool reuse = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--no-reuse")
      reuse = false;
    else
      extent = std::atoll(argv[i]);
  }
  if (reuse) keep_freed_memory();
  case_bounds b;
  for (auto& d : b) d = {1, extent};

  const phases fresh = run_case(b);
  const phases again = run_case(b);
  // The unit comes last, so that its arrays take no memory the runs reuse.
  const std::size_t bytes = static_cast<std::size_t>(extent * extent * extent * extent) * sizeof(C);
  const double unit = memcpy_unit(bytes);
  std::printf("dp_c4d, extent %lld, %s; unit: one memcpy of %.2f GB = %.3f s\n", static_cast<long long>(extent),
              reuse ? "released memory reused" : "allocator's own policy", bytes / 1e9, unit);
  report("fresh memory", fresh, unit);
  report(reuse ? "reused memory" : "second run", again, unit);
  return fresh.passed && again.passed ? 0 : 1;
}
