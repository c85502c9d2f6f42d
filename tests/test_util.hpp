// Shared test fixtures: the element types, distinct sample values, bit
// comparison, sentinel-filled buffers and memory that may not be touched.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gantro/arrays.hpp"
#include "kernel_isa.hpp"

namespace gantro::testing {

using AllTypes = ::testing::Types<float, double, std::complex<float>, std::complex<double>, std::int32_t,
                                  std::int64_t, logical4>;
using FloatTypes = ::testing::Types<float, double, std::complex<float>, std::complex<double>>;
using ComplexTypes = ::testing::Types<std::complex<float>, std::complex<double>>;

// A value whose bits differ for every i (and from the sentinel).
template <class T> T sample(std::int64_t i) {
  if constexpr (std::is_same_v<T, logical4>) {
    return logical4::from_bits(static_cast<std::int32_t>(i * 3 + 2));
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return (i << 33) + i + 1;
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(i * 7 + 1);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(i) + static_cast<T>(0.5);
  } else {
    using R = typename T::value_type;
    return T(static_cast<R>(i) + R(0.25), -static_cast<R>(i) - R(0.75));
  }
}

// The value that marks memory a call must not touch.
template <class T> T sentinel() { return sample<T>(-999); }

template <class T> bool same_bits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// Bit-pattern equality as a gtest assertion, printing both values' bytes.
template <class T>
::testing::AssertionResult bits_equal(const T& actual, const T& expected) {
  if (same_bits(actual, expected)) return ::testing::AssertionSuccess();
  auto hex = [](const T& v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      std::snprintf(buf, sizeof buf, "%02x", b[sizeof(T) - 1 - i]);
      s += buf;
    }
    return s;
  };
  return ::testing::AssertionFailure() << "bits " << hex(actual) << " != expected " << hex(expected);
}

// A buffer of n elements, every one the sentinel.
template <class T> std::vector<T> sentinel_buffer(std::size_t n) { return std::vector<T>(n, sentinel<T>()); }

// Pages mapped with no access at all: an array laid over them, or a value
// held in them, shows that a call addresses none of its elements, since the
// first read or write ends the test with a fault.
class no_access_memory {
 public:
  static constexpr std::size_t bytes = std::size_t{1} << 20;
  no_access_memory() : p_(mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
    if (p_ == MAP_FAILED) std::abort();
  }
  no_access_memory(const no_access_memory&) = delete;
  no_access_memory& operator=(const no_access_memory&) = delete;
  ~no_access_memory() { munmap(p_, bytes); }
  // An element in the middle: offsets of up to half a MiB either way stay
  // inside the pages.
  template <class T> T* middle() const { return reinterpret_cast<T*>(static_cast<char*>(p_) + bytes / 2); }

 private:
  void* p_;
};

// While it lives, the pages that hold [p, p + n) can be neither read nor
// written; read and write access comes back when it ends. The pages may hold
// other bytes of the heap, so only the call under test may run meanwhile.
class no_access_while {
 public:
  no_access_while(const void* p, std::size_t n) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    first_ = at & ~(page - 1);
    size_ = ((at + n + page - 1) & ~(page - 1)) - first_;
    if (mprotect(reinterpret_cast<void*>(first_), size_, PROT_NONE) != 0) std::abort();
  }
  no_access_while(const no_access_while&) = delete;
  no_access_while& operator=(const no_access_while&) = delete;
  ~no_access_while() {
    if (mprotect(reinterpret_cast<void*>(first_), size_, PROT_READ | PROT_WRITE) != 0) std::abort();
  }

 private:
  std::uintptr_t first_;
  std::size_t size_;
};

// Runs `body` once with the kernels set to each vector instruction set that
// this build and machine can run, then restores the one they had. Each
// request must take effect: the kernels read the set they run from the same
// query, so a request that were ignored would run one set twice and the
// other never, and the tests would pass with the other set untried. The
// baseline is always there.
template <class F> void for_each_kernel_isa(F body) {
  using detail::vector_isa;
  const vector_isa before = detail::kernel_isa();
  EXPECT_TRUE(detail::kernel_isa_available(vector_isa::baseline)) << "the baseline lanes are not offered";
  for (const vector_isa isa : {vector_isa::baseline, vector_isa::avx2}) {
    if (!detail::kernel_isa_available(isa)) continue;
    const char* name = isa == vector_isa::avx2 ? "AVX2 lanes" : "baseline lanes";
    detail::set_kernel_isa(isa);
    if (detail::kernel_isa() != isa) {
      ADD_FAILURE() << "the request for the " << name << " did not take effect";
      continue;
    }
    SCOPED_TRACE(name);
    body();
  }
  detail::set_kernel_isa(before);
  EXPECT_EQ(detail::kernel_isa(), before) << "the instruction set the kernels had is not restored";
}

}  // namespace gantro::testing
