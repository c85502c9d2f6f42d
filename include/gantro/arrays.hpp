// Element types and the three array records shared by every family.
#pragma once

#include <array>
#include <complex>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <source_location>
#include <type_traits>

#include "gantro/stop.hpp"

namespace gantro {

// 32-bit logical. It holds any bit pattern and is never normalised: true is
// stored as 1, false as 0, and a value holding 2 stays 2 through every copy
// and fill. Equality compares the bits.
struct logical4 {
  std::int32_t bits = 0;

  constexpr logical4() noexcept = default;
  // From bool only: an integer such as 2 does not quietly become true (1);
  // a bit pattern goes through from_bits.
  template <class B>
    requires std::same_as<B, bool>
  constexpr logical4(B b) noexcept : bits(b ? 1 : 0) {}
  static constexpr logical4 from_bits(std::int32_t b) noexcept {
    logical4 l;
    l.bits = b;
    return l;
  }
  constexpr explicit operator bool() const noexcept { return bits != 0; }
  friend constexpr bool operator==(logical4, logical4) noexcept = default;
};

// Number of indices lower..upper: 0 whenever upper lies below lower, however
// far, and INT64_MAX where the count does not fit; bounds at the ends of the
// 64-bit range never overflow.
constexpr std::int64_t extent_of(std::int64_t lower, std::int64_t upper) noexcept {
  if (upper < lower) return 0;
  std::int64_t e;
  if (__builtin_sub_overflow(upper, lower, &e) || __builtin_add_overflow(e, 1, &e))
    return std::numeric_limits<std::int64_t>::max();
  return e;
}

template <class T, int N> class owned_array;
template <class T, int N> struct pointer_array;

// Base address plus, per dimension, an extent and a stride in elements.
// Positions run from 1 to the extent whatever bounds the caller declared;
// strides may be negative. A view never owns its memory.
template <class T, int N> struct array_view {
  static_assert(N >= 1 && N <= 6);
  using value_type = std::remove_const_t<T>;

  T* base = nullptr;
  std::array<std::int64_t, N> extent{};
  std::array<std::int64_t, N> stride{};

  constexpr array_view() noexcept = default;
  constexpr array_view(T* base_, const std::array<std::int64_t, N>& extent_,
                       const std::array<std::int64_t, N>& stride_) noexcept
      : base(base_), extent(extent_), stride(stride_) {}
  // Contiguous, column-major (dimension 1 fastest).
  constexpr array_view(T* base_, const std::array<std::int64_t, N>& extent_) noexcept
      : base(base_), extent(extent_) {
    std::int64_t s = 1;
    for (int k = 0; k < N; ++k) {
      stride[k] = s;
      s *= extent[k] > 0 ? extent[k] : 0;
    }
  }

  // view<T> -> view<const T>
  template <class U>
    requires(std::is_const_v<T> && std::is_same_v<U, value_type>)
  constexpr array_view(const array_view<U, N>& v) noexcept : base(v.base), extent(v.extent), stride(v.stride) {}

  array_view(owned_array<value_type, N>& a) noexcept
    requires(!std::is_const_v<T>)
      : array_view(a.view()) {}
  array_view(const owned_array<value_type, N>& a) noexcept
    requires std::is_const_v<T>
      : array_view(a.view()) {}
  // A pointer array designates memory it does not own, so even a const
  // record gives a writable view.
  constexpr array_view(const pointer_array<value_type, N>& p) noexcept
      : base(p.base), stride(p.stride) {
    for (int k = 0; k < N; ++k) extent[k] = p.extent(k + 1);
  }
};

// A record over memory it does not own: base address, and per dimension the
// lower and upper index bound and the stride in elements. Associated exactly
// when the base is set.
template <class T, int N> struct pointer_array {
  static_assert(N >= 1 && N <= 6);
  T* base = nullptr;
  std::array<std::int64_t, N> lbound{};
  std::array<std::int64_t, N> ubound{};
  std::array<std::int64_t, N> stride{};

  constexpr bool associated() const noexcept { return base != nullptr; }
  // Extent of dimension k (1-based), never negative.
  constexpr std::int64_t extent(int k) const noexcept { return extent_of(lbound[k - 1], ubound[k - 1]); }
  // Element at the caller's indices.
  template <class... I>
    requires(sizeof...(I) == N)
  constexpr T& operator()(I... idx) const noexcept {
    const std::int64_t i[] = {static_cast<std::int64_t>(idx)...};
    std::int64_t off = 0;
    for (int k = 0; k < N; ++k) off += (i[k] - lbound[k]) * stride[k];
    return base[off];
  }
};

// The caller's own allocatable array: contiguous, column-major, from the C
// heap. Allocated exactly when the base is set; an empty array still gets a
// block of its own. Move-only.
template <class T, int N> class owned_array {
  static_assert(N >= 1 && N <= 6);
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  owned_array() noexcept = default;
  owned_array(const owned_array&) = delete;
  owned_array& operator=(const owned_array&) = delete;
  owned_array(owned_array&& o) noexcept { *this = static_cast<owned_array&&>(o); }
  owned_array& operator=(owned_array&& o) noexcept {
    if (this != &o) {
      deallocate();
      base_ = o.base_;
      lbound_ = o.lbound_;
      ubound_ = o.ubound_;
      stride_ = o.stride_;
      o.base_ = nullptr;
    }
    return *this;
  }
  ~owned_array() { deallocate(); }

  // Allocates indices lower(k)..upper(k) in every dimension. An array that is
  // already allocated is released first. A heap failure ends the program.
  void allocate(const std::array<std::int64_t, N>& lower, const std::array<std::int64_t, N>& upper,
                std::source_location where = std::source_location::current()) {
    deallocate();
    std::size_t count = 1;
    bool overflow = false;
    for (int k = 0; k < N; ++k) {
      const std::int64_t e = extent_of(lower[k], upper[k]);
      stride_[k] = static_cast<std::int64_t>(count);
      overflow |= __builtin_mul_overflow(count, static_cast<std::size_t>(e), &count);
    }
    lbound_ = lower;
    ubound_ = upper;
    base_ = static_cast<T*>(allocate_or_die(overflow ? SIZE_MAX : count, sizeof(T), where));
  }
  // Allocates indices 1..extent(k).
  void allocate(const std::array<std::int64_t, N>& extents,
                std::source_location where = std::source_location::current()) {
    std::array<std::int64_t, N> lower;
    lower.fill(1);
    allocate(lower, extents, where);
  }
  void deallocate() noexcept {
    std::free(base_);
    base_ = nullptr;
  }

  bool allocated() const noexcept { return base_ != nullptr; }
  T* data() noexcept { return base_; }
  const T* data() const noexcept { return base_; }
  std::int64_t lbound(int k) const noexcept { return lbound_[k - 1]; }
  std::int64_t ubound(int k) const noexcept { return ubound_[k - 1]; }
  std::int64_t stride(int k) const noexcept { return stride_[k - 1]; }
  std::int64_t extent(int k) const noexcept { return extent_of(lbound_[k - 1], ubound_[k - 1]); }
  std::int64_t size() const noexcept {
    std::int64_t s = 1;
    for (int k = 1; k <= N; ++k) s *= extent(k);
    return s;
  }

  template <class... I>
    requires(sizeof...(I) == N)
  T& operator()(I... idx) noexcept {
    return base_[offset({static_cast<std::int64_t>(idx)...})];
  }
  template <class... I>
    requires(sizeof...(I) == N)
  const T& operator()(I... idx) const noexcept {
    return base_[offset({static_cast<std::int64_t>(idx)...})];
  }

  array_view<T, N> view() noexcept { return {base_, extents(), stride_}; }
  array_view<const T, N> view() const noexcept { return {base_, extents(), stride_}; }

 private:
  std::array<std::int64_t, N> extents() const noexcept {
    std::array<std::int64_t, N> e;
    for (int k = 0; k < N; ++k) e[k] = extent(k + 1);
    return e;
  }
  std::int64_t offset(const std::array<std::int64_t, N>& i) const noexcept {
    std::int64_t off = 0;
    for (int k = 0; k < N; ++k) off += (i[k] - lbound_[k]) * stride_[k];
    return off;
  }

  T* base_ = nullptr;
  std::array<std::int64_t, N> lbound_{};
  std::array<std::int64_t, N> ubound_{};
  std::array<std::int64_t, N> stride_{};
};

}  // namespace gantro
