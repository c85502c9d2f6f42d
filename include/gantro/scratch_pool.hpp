// The scratch-buffer pool handle that both pools are made of: reusable byte
// buffers lent whole and kept after they are handed back. Its buffer list
// belongs to the type, not to a handle: every handle of one pool type lends
// from the same list, and never from the other type's; a handle holds only
// its verbose flag. In the host-only configuration the buffers come from the
// C heap. Kind names the pool and gives its message prefix.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <type_traits>

#include "gantro/arrays.hpp"

namespace gantro {

// Shape of a typed front end's array: one extent at rank 1, N otherwise.
template <int N>
using pool_shape = std::conditional_t<N == 1, std::int32_t, std::array<std::int32_t, N>>;

}  // namespace gantro

// The front ends of a pool handle C, generated from one list. A list entry
// calls X(C, elem, shape, T, N, size) with the element letter (r 8-byte
// real, c complex of two 8-byte reals, i 4-byte integer), the shape letter
// (v, m, t, f for ranks 1 to 4), the C++ element type, the rank and the name
// of the shape argument; the member names paste the two letters
// (lock_buffer_cm).
#define GANTRO_POOL_SHAPES_(X, C, e, T) \
  X(C, e, v, T, 1, vsize_) X(C, e, m, T, 2, msize) X(C, e, t, T, 3, tsize) X(C, e, f, T, 4, fsize)
#define GANTRO_POOL_FRONT_ENDS(X, C)                                                               \
  GANTRO_POOL_SHAPES_(X, C, r, double) GANTRO_POOL_SHAPES_(X, C, c, ::std::complex<double>) \
  GANTRO_POOL_SHAPES_(X, C, i, ::std::int32_t)

// Inside a handle's class body: each member as an overridable operation, and
// the family names lock_buffer, prepare_buffer and release_buffer as overload
// sets forwarding to them.
#define GANTRO_POOL_FRONT_END_DECL_(C, e, s, T, N, sz)                                                        \
  virtual void lock_buffer_##e##s(::gantro::pointer_array<T, N>& p, const ::gantro::pool_shape<N>& sz,       \
                                  ::std::int32_t& info);                                                     \
  virtual void prepare_buffer_##e##s(const ::gantro::pointer_array<T, N>& p,                                 \
                                     const ::gantro::pool_shape<N>& sz, ::std::int32_t& info);               \
  virtual void release_buffer_##e##s(const ::gantro::pointer_array<T, N>& p, ::std::int32_t& info);          \
  void lock_buffer(::gantro::pointer_array<T, N>& p, const ::gantro::pool_shape<N>& sz, ::std::int32_t& info) { \
    lock_buffer_##e##s(p, sz, info);                                                                          \
  }                                                                                                           \
  void prepare_buffer(const ::gantro::pointer_array<T, N>& p, const ::gantro::pool_shape<N>& sz,             \
                      ::std::int32_t& info) {                                                                 \
    prepare_buffer_##e##s(p, sz, info);                                                                       \
  }                                                                                                           \
  void release_buffer(const ::gantro::pointer_array<T, N>& p, ::std::int32_t& info) {                        \
    release_buffer_##e##s(p, info);                                                                           \
  }

namespace gantro {

template <class Kind> class scratch_pool {
 public:
  // Record of one pooled buffer. space holds the bytes with bounds 1 to the
  // byte count asked for; its extent is the buffer's recorded size. next is
  // the next older buffer.
  struct node {
    pointer_array<std::int8_t, 1> space;
    logical4 locked;
    node* next = nullptr;
  };
  // Byte width of the pool's byte counts.
  static constexpr int lli = 8;
  // The newest buffer of the type's list; null when the list is empty.
  static constinit inline node* head = nullptr;

  // When true, the pool writes its progress messages on standard output.
  logical4 verbose{};

  constexpr scratch_pool() noexcept = default;
  virtual ~scratch_pool() = default;

  // Sets verbose (false when absent) and forgets the list without freeing
  // its buffers; info = 0.
  virtual void init(std::int32_t& info, std::optional<bool> verbose = {});
  // Lends the free buffer of at least d bytes with the smallest surplus (the
  // newer one on a tie), or a new one; cloc = its first byte. info = 0, or
  // 5014 with cloc null when the bytes of a new buffer cannot be allocated.
  virtual void lock_space(std::int64_t d, void*& cloc, std::int32_t& info);
  // Makes sure a free buffer of at least d bytes exists, adding an unlocked
  // one when none does; info = 0 or 5014.
  virtual void prepare_space(std::int64_t d, std::int32_t& info);
  // Marks the buffer whose first byte is at cloc free; info = 0, or -1 when
  // no buffer starts there.
  virtual void release_space(void* cloc, std::int32_t& info);
  // Frees every buffer and record, lent or not.
  virtual void dealloc();
  // dealloc and info = 0 when no buffer is lent; otherwise nothing changes
  // and info = minus the number of lent buffers.
  virtual void reinit(std::int32_t& info);
  // One line: total size, lent buffers, buffers; to unit, else standard
  // output.
  virtual void print_report(std::FILE* unit = nullptr);
  // The table of buffers, on standard output.
  virtual void dump_status();

  // Typed front ends: lock_buffer_rv ... release_buffer_if, and the overload
  // sets lock_buffer, prepare_buffer, release_buffer.
  GANTRO_POOL_FRONT_ENDS(GANTRO_POOL_FRONT_END_DECL_, scratch_pool)
};


}  // namespace gantro
