// The pinned host scratch-buffer pool: reusable byte buffers of pinned host memory,
// lent whole and kept after they are handed back. The buffer list belongs to
// the type: every gantro_pinned_t handle lends from the same list (and never
// from the gantro_buffer_t list); a handle holds only its verbose flag. In
// the host-only configuration the buffers come from the C heap.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "gantro/arrays.hpp"
#include "gantro/pool_handle.hpp"

namespace gantro {

class gantro_pinned_t {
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

  constexpr gantro_pinned_t() noexcept = default;
  virtual ~gantro_pinned_t() = default;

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
  GANTRO_POOL_FRONT_ENDS(GANTRO_POOL_FRONT_END_DECL_, gantro_pinned_t)
};

}  // namespace gantro
