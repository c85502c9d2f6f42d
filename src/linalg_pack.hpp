// How an array view reaches a BLAS routine: directly when BLAS can address
// it as it stands, else through a contiguous temporary that lives for one
// call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "gantro/arrays.hpp"
#include "gantro/stop.hpp"
#include "walk.hpp"

namespace gantro::detail {

// Number of elements a BLAS routine addresses in a vector of n elements with
// increment inc (none when n < 1; a negative increment walks the same span
// backwards).
constexpr std::int64_t vector_span(std::int32_t n, std::int32_t inc) noexcept {
  if (n < 1) return 0;
  const std::int64_t step = inc < 0 ? -std::int64_t{inc} : std::int64_t{inc};
  return 1 + (std::int64_t{n} - 1) * step;
}

// Number of elements a BLAS routine addresses in a rows x cols matrix with
// leading dimension ld (none when either count is below 1). BLAS refuses a
// leading dimension below rows; the span is then taken with rows instead, so
// that it never falls short.
constexpr std::int64_t matrix_span(std::int32_t rows, std::int32_t cols, std::int32_t ld) noexcept {
  if (rows < 1 || cols < 1) return 0;
  return (std::int64_t{cols} - 1) * std::max(std::int64_t{ld}, std::int64_t{rows}) + rows;
}

// True when a BLAS transposition character selects no transposition.
constexpr bool no_transpose(char t) noexcept { return t == 'N' || t == 'n'; }

// True when BLAS can address the view directly: a vector with stride 1, a
// matrix stored column by column with its dimension-1 extent as leading
// dimension.
template <class T, int N> constexpr bool blas_direct(const array_view<T, N>& v) noexcept {
  static_assert(N == 1 || N == 2);
  if constexpr (N == 1) {
    return v.stride[0] == 1;
  } else {
    return v.stride[0] == 1 && v.stride[1] == v.extent[0];
  }
}

// Number of elements of a view; a count too large for any memory saturates.
template <class T, int N> inline std::int64_t element_count(const array_view<T, N>& v) noexcept {
  std::int64_t n = 1;
  for (int k = 0; k < N; ++k) {
    const std::int64_t e = v.extent[k] > 0 ? v.extent[k] : 0;
    if (__builtin_mul_overflow(n, e, &n)) return INT64_MAX;
  }
  return n;
}

// Copies between a view and a contiguous block holding the same elements in
// position order, dimension 1 fastest. to_block selects the direction.
template <bool to_block, class T, class E, int N>
void copy_view_block(const array_view<T, N>& v, E* block) noexcept {
  const auto b = whole_box<N>(v.extent);
  if (!b) return;
  std::array<std::int64_t, N> block_stride;
  std::int64_t s = 1;
  for (int k = 0; k < N; ++k) {
    block_stride[k] = s;
    s *= v.extent[k];
  }
  const std::int64_t n1 = v.extent[0], s1 = v.stride[0];
  for_each_run<N, 2>(b->count, {v.stride, block_stride}, {0, 0}, [&](const std::array<std::int64_t, 2>& off) {
    T* p = v.base + off[0];
    E* q = block + off[1];
    if (s1 == 1) {
      if constexpr (to_block) {
        std::memcpy(static_cast<void*>(q), static_cast<const void*>(p), static_cast<std::size_t>(n1) * sizeof(E));
      } else {
        std::memcpy(static_cast<void*>(p), static_cast<const void*>(q), static_cast<std::size_t>(n1) * sizeof(E));
      }
    } else {
      for (std::int64_t i = 0; i < n1; ++i) {
        if constexpr (to_block) {
          move_bits(q + i, p + i * s1);
        } else {
          move_bits(p + i * s1, q + i);
        }
      }
    }
  });
}

// One array argument of a BLAS call. A view that BLAS can address directly
// passes as the address of its first element. Any other view is copied into
// a temporary from the C heap, whole and in position order; the temporary
// also covers every element that BLAS addresses given the counts, increments
// or leading dimension (`span`), the ones beyond the view being zero, so that
// counts that reach past the packed copy can never make BLAS step outside
// the block. A temporary that would hold nothing is not allocated, and one
// that cannot be had ends the program (out of memory). The temporary is
// freed with this object; copy_back() returns the view's elements, and only
// those, to the caller's array.
template <class T, int N> class blas_arg {
  using E = std::remove_const_t<T>;

 public:
  blas_arg(array_view<T, N> v, std::int64_t span) : view_(v) {
    if (blas_direct(v)) {
      data_ = v.base;
      return;
    }
    size_ = element_count(v);
    capacity_ = std::max(size_, span);
    if (capacity_ == 0) {
      data_ = v.base;
      return;
    }
    temp_ = static_cast<E*>(allocate_or_die(static_cast<std::size_t>(capacity_), sizeof(E)));
    copy_view_block<true>(view_, temp_);
    std::memset(static_cast<void*>(temp_ + size_), 0, static_cast<std::size_t>(capacity_ - size_) * sizeof(E));
    data_ = temp_;
  }
  blas_arg(const blas_arg&) = delete;
  blas_arg& operator=(const blas_arg&) = delete;
  ~blas_arg() { std::free(temp_); }

  // The address BLAS receives.
  T* data() const noexcept { return data_; }
  // True when the view travels through a temporary, and the temporary's
  // number of elements.
  bool packed() const noexcept { return temp_ != nullptr; }
  std::int64_t capacity() const noexcept { return capacity_; }

  void copy_back() const noexcept
    requires(!std::is_const_v<T>)
  {
    if (temp_ != nullptr) copy_view_block<false>(view_, temp_);
  }

 private:
  array_view<T, N> view_;
  T* data_ = nullptr;
  E* temp_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t capacity_ = 0;
};

}  // namespace gantro::detail
