// Run-time choice of the kernels' vector instructions.
#include "kernel_isa.hpp"

#include <atomic>

namespace gantro::detail {
namespace {

bool machine_runs_avx2() noexcept {
#if defined(GANTRO_KERNELS_AVX2)
  // The processor's AVX2 flag, given only when the system saves the 32-byte
  // registers too.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

struct choice {
  bool avx2_available = machine_runs_avx2();
  std::atomic<vector_isa> isa{avx2_available ? vector_isa::avx2 : vector_isa::baseline};
};

choice& current() noexcept {
  static choice c;
  return c;
}

}  // namespace

vector_isa kernel_isa() noexcept { return current().isa.load(std::memory_order_relaxed); }

bool kernel_isa_available(vector_isa isa) noexcept {
  return isa == vector_isa::baseline || current().avx2_available;
}

void set_kernel_isa(vector_isa isa) noexcept {
  if (kernel_isa_available(isa)) current().isa.store(isa, std::memory_order_relaxed);
}

}  // namespace gantro::detail
