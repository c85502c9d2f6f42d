// The scratch-buffer pool algorithm, written once for both pool types. A
// pool type's list is a singly linked list of records from the newest buffer
// (position 1) to the oldest; buffers are only ever added at the head and
// freed all together. A pool type's source includes this file and
// instantiates scratch_pool for its kind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "gantro/arrays.hpp"
#include "gantro/scratch_pool.hpp"
#include "gantro/stop.hpp"
#include "text_fields.hpp"

namespace gantro::detail {

// Status of a request whose buffer bytes cannot be had.
inline constexpr std::int32_t pool_alloc_failed = 5014;

template <class Node> std::int64_t recorded_size(const Node& n) noexcept { return n.space.extent(1); }

// The "Currently allocated" size: the byte total rounded to single precision
// and scaled to units of 2^20 bytes in single precision.
inline std::string pool_size_field(std::int64_t total) {
  const float mbytes = static_cast<float>(total) * 0x1p-20f;
  return text::es_field(mbytes, 12, 2);
}

inline void pool_line(std::string_view prefix, std::string_view text, std::string_view tail = {}) {
  std::string line(prefix);
  line += text;
  line += tail;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

inline void pool_total_line(std::string_view prefix, std::int64_t total) {
  pool_line(prefix, " Currently allocated ", pool_size_field(total) + " Mbytes");
}

// Pushes a new buffer of d bytes (recorded size max(0, d), max(d, 1) bytes
// allocated) at the head. A record that cannot be allocated ends the
// program; bytes that cannot be allocated give null and leave the list as it
// was.
template <class Node> Node* pool_push(Node*& head, std::int64_t d) {
  void* rec = allocate_or_die(1, sizeof(Node));
  const std::uint64_t bytes = d > 1 ? static_cast<std::uint64_t>(d) : 1u;
  void* space = std::malloc(static_cast<std::size_t>(bytes));
  if (space == nullptr) {
    std::free(rec);
    return nullptr;
  }
  Node* n = new (rec) Node{};
  n->space.base = static_cast<std::int8_t*>(space);
  n->space.lbound[0] = 1;
  n->space.ubound[0] = d;
  n->space.stride[0] = 1;
  n->locked = logical4(false);
  n->next = head;
  head = n;
  return n;
}

// Creates a buffer for a request that no free buffer fits; `total` is the
// size of the buffers already in the list.
template <class Node>
Node* pool_create(Node*& head, std::string_view prefix, bool verbose, std::int64_t d, std::int64_t total,
                  std::int32_t& info) {
  Node* n = pool_push(head, d);
  if (n == nullptr) {
    info = pool_alloc_failed;
    return nullptr;
  }
  info = 0;
  if (verbose) {
    pool_line(prefix, " Created new buffer");
    // The former total plus the request as asked (so a negative request
    // lowers the figure, though the new buffer's recorded size is 0).
    pool_total_line(prefix, total + d);
  }
  return n;
}

template <class Node>
void pool_lock_space(Node*& head, std::string_view prefix, bool verbose, std::int64_t d, void*& cloc,
                     std::int32_t& info) {
  // Best fit over the whole list: the smallest surplus wins, and among equal
  // surpluses the first met, which is the newer buffer. For one request the
  // surplus is the size minus d, so comparing sizes compares surpluses
  // without overflow for any d.
  Node* best = nullptr;
  std::int32_t best_pos = 0, pos = 0;
  std::int64_t total = 0;
  for (Node* n = head; n != nullptr; n = n->next) {
    ++pos;
    const std::int64_t size = recorded_size(*n);
    total += size;
    if (!static_cast<bool>(n->locked) && size >= d) {
      info = 0;
      if (best == nullptr || size < recorded_size(*best)) {
        best = n;
        best_pos = pos;
      }
    }
  }
  if (best != nullptr) {
    if (verbose) {
      pool_line(prefix, " Locked buffer", text::int_field(best_pos, 4));
      pool_total_line(prefix, total);
    }
  } else {
    best = pool_create(head, prefix, verbose, d, total, info);
    if (best == nullptr) {
      cloc = nullptr;
      return;
    }
  }
  best->locked = logical4(true);
  cloc = best->space.base;
}

template <class Node>
void pool_prepare_space(Node*& head, std::string_view prefix, bool verbose, std::int64_t d, std::int32_t& info) {
  // Every candidate becomes the reported one: the last, that is the oldest
  // free buffer that fits.
  std::int32_t found = 0, pos = 0;
  std::int64_t total = 0;
  for (Node* n = head; n != nullptr; n = n->next) {
    ++pos;
    const std::int64_t size = recorded_size(*n);
    total += size;
    if (!static_cast<bool>(n->locked) && size >= d) {
      info = 0;
      found = pos;
    }
  }
  if (found != 0) {
    if (verbose) {
      pool_line(prefix, " Good buffer found: ", text::int_field(found, 4));
      pool_total_line(prefix, total);
    }
    return;
  }
  pool_create(head, prefix, verbose, d, total, info);
}

template <class Node>
void pool_release_space(Node* head, std::string_view prefix, bool verbose, const void* cloc, std::int32_t& info) {
  info = -1;
  if (cloc == nullptr) return;
  std::int32_t pos = 0;
  for (Node* n = head; n != nullptr; n = n->next) {
    ++pos;
    if (n->space.base == cloc) {
      n->locked = logical4(false);
      info = 0;
      if (verbose) pool_line(prefix, " Released buffer ", text::int_field(pos, 4));
      return;
    }
  }
}

template <class Node> void pool_dealloc(Node*& head, std::string_view prefix, bool verbose) {
  std::int32_t count = 0;
  while (head != nullptr) {
    Node* n = head;
    std::free(n->space.base);
    head = n->next;
    n->~Node();
    std::free(n);
    ++count;
  }
  head = nullptr;
  if (verbose) pool_line(prefix, " Cleaned ", text::int_field(count, 2) + " buffers");
}

template <class Node> std::int32_t pool_locked_count(const Node* head) noexcept {
  std::int32_t count = 0;
  for (const Node* n = head; n != nullptr; n = n->next) count += static_cast<bool>(n->locked) ? 1 : 0;
  return count;
}

template <class Node> void pool_print_report(const Node* head, std::string_view prefix, std::FILE* unit) {
  std::int64_t total = 0;
  std::int32_t buffers = 0, locked = 0;
  for (const Node* n = head; n != nullptr; n = n->next) {
    total += recorded_size(*n);
    ++buffers;
    locked += static_cast<bool>(n->locked) ? 1 : 0;
  }
  std::string line(prefix);
  line += " Currently allocated ";
  line += pool_size_field(total);
  line += " Mbytes, locked: ";
  line += text::int_field(locked, 4);
  line += " /";
  line += text::int_field(buffers, 4);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), unit != nullptr ? unit : stdout);
}

template <class Node> void pool_dump_status(const Node* head) {
  std::string out = " Buffer status =================\n";
  out += "           n        size Locked\n";
  std::int32_t pos = 0;
  for (const Node* n = head; n != nullptr; n = n->next) {
    out += text::int_field(++pos, 12);
    out += text::int_field(recorded_size(*n), 12);
    out += static_cast<bool>(n->locked) ? "      T\n" : "      F\n";
  }
  out += " -------------------------------\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Byte count of a front end's request: the exact product of the shape's
// entries times the element size, or nothing when that does not fit in a
// signed 64-bit count.
template <int N> std::optional<std::int64_t> pool_bytes(const std::array<std::int32_t, N>& e, std::int64_t elem) {
  __int128 count = 1;  // |count| <= 2^124 for four 32-bit entries
  for (int k = 0; k < N; ++k) count *= e[k];
  if (count > INT64_MAX || count < INT64_MIN) return std::nullopt;
  const __int128 bytes = count * elem;
  if (bytes > INT64_MAX || bytes < INT64_MIN) return std::nullopt;
  return static_cast<std::int64_t>(bytes);
}

template <int N> std::array<std::int32_t, N> shape_entries(const pool_shape<N>& s) noexcept {
  if constexpr (N == 1) return {s};
  else return s;
}

// Lays p over cloc: lower bounds 1, upper bounds the entries, column-major.
// Strides are the products of the leading entries; they can only leave the
// 64-bit range for an empty array, where they are never used, so they wrap.
template <class T, int N> void lay_over(pointer_array<T, N>& p, void* cloc, const std::array<std::int32_t, N>& e) {
  p.base = static_cast<T*>(cloc);
  std::uint64_t stride = 1;
  for (int k = 0; k < N; ++k) {
    p.lbound[k] = 1;
    p.ubound[k] = e[k];
    p.stride[k] = static_cast<std::int64_t>(stride);
    stride *= static_cast<std::uint64_t>(static_cast<std::int64_t>(e[k]));
  }
}

// lock_buffer: a zero-element request asks for 1 byte so that the array
// still gets a first byte of its own; a request too large to count is
// refused with 5014 and an array that is not associated.
template <class Pool, class T, int N>
void lock_buffer_body(Pool& pool, pointer_array<T, N>& p, const pool_shape<N>& size, std::int32_t& info) {
  const auto e = shape_entries<N>(size);
  void* cloc = nullptr;
  if (const auto d = pool_bytes<N>(e, sizeof(T))) pool.lock_space(*d == 0 ? 1 : *d, cloc, info);
  else info = pool_alloc_failed;
  lay_over<T, N>(p, cloc, e);
}

template <class Pool, class T, int N>
void prepare_buffer_body(Pool& pool, const pool_shape<N>& size, std::int32_t& info) {
  if (const auto d = pool_bytes<N>(shape_entries<N>(size), sizeof(T))) pool.prepare_space(*d, info);
  else info = pool_alloc_failed;
}

}  // namespace gantro::detail

namespace gantro {

#define GANTRO_POOL_FRONT_END_DEF_(C, e, s, T, N, sz)                                                        \
  template <class Kind>                                                                                     \
  void scratch_pool<Kind>::lock_buffer_##e##s(pointer_array<T, N>& p, const pool_shape<N>& sz,              \
                                              std::int32_t& info) {                                         \
    detail::lock_buffer_body<scratch_pool, T, N>(*this, p, sz, info);                                       \
  }                                                                                                         \
  template <class Kind>                                                                                     \
  void scratch_pool<Kind>::prepare_buffer_##e##s(const pointer_array<T, N>&, const pool_shape<N>& sz,       \
                                                 std::int32_t& info) {                                      \
    detail::prepare_buffer_body<scratch_pool, T, N>(*this, sz, info);                                       \
  }                                                                                                         \
  template <class Kind>                                                                                     \
  void scratch_pool<Kind>::release_buffer_##e##s(const pointer_array<T, N>& p, std::int32_t& info) {       \
    release_space(p.base, info);                                                                            \
  }
GANTRO_POOL_FRONT_ENDS(GANTRO_POOL_FRONT_END_DEF_, scratch_pool)
#undef GANTRO_POOL_FRONT_END_DEF_

// The front ends and reinit call the core operations through the class's
// virtual dispatch, so a derived class's override is reached from them too.
template <class Kind> void scratch_pool<Kind>::init(std::int32_t& info, std::optional<bool> verbose_) {
  verbose = logical4(verbose_.value_or(false));
  if (static_cast<bool>(verbose)) detail::pool_line(" ", Kind::prefix, " Initializing buffers");
  head = nullptr;  // forgotten, not freed
  info = 0;
}
template <class Kind> void scratch_pool<Kind>::lock_space(std::int64_t d, void*& cloc, std::int32_t& info) {
  detail::pool_lock_space(head, Kind::prefix, static_cast<bool>(verbose), d, cloc, info);
}
template <class Kind> void scratch_pool<Kind>::prepare_space(std::int64_t d, std::int32_t& info) {
  detail::pool_prepare_space(head, Kind::prefix, static_cast<bool>(verbose), d, info);
}
template <class Kind> void scratch_pool<Kind>::release_space(void* cloc, std::int32_t& info) {
  detail::pool_release_space(head, Kind::prefix, static_cast<bool>(verbose), cloc, info);
}
template <class Kind> void scratch_pool<Kind>::dealloc() {
  detail::pool_dealloc(head, Kind::prefix, static_cast<bool>(verbose));
}
template <class Kind> void scratch_pool<Kind>::reinit(std::int32_t& info) {
  const std::int32_t lent = detail::pool_locked_count(head);
  if (lent != 0) {
    info = -lent;
    return;
  }
  dealloc();
  info = 0;
}
template <class Kind> void scratch_pool<Kind>::print_report(std::FILE* unit) {
  detail::pool_print_report(head, Kind::prefix, unit);
}
template <class Kind> void scratch_pool<Kind>::dump_status() { detail::pool_dump_status(head); }

}  // namespace gantro
