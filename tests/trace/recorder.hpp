// The recorder of a recording build: what its wrappers share (see
// recorder.cpp for the design and for how a program adds wrappers of its
// own). Every function here is for the wrappers of one thread.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gantro/arrays.hpp"
#include "gantro/window.hpp"

namespace gantro::trace {

// One recorded call, from the wrapper's entry to its return. Calls made
// while another is in progress (the library calling itself, its staging
// buffers) are nested: they pass through unrecorded.
class call {
 public:
  call() noexcept;
  ~call();
  call(const call&) = delete;
  call& operator=(const call&) = delete;
  // True for a call from the program itself, which the wrapper records.
  bool recorded() const noexcept { return outer_; }

 private:
  bool outer_;
};

// Writes "> " and the text as one line on standard output.
void line(std::string_view text);

// The name of the array that starts at `p`: its role ("a_hst1"), the role and
// a byte offset into it ("a_hst1+8B"), "released <role>" for a block of the
// case that was released, "null", or "unknown".
std::string array(const void* p);

// A new block of the case, given the next role of the program's list
// (GANTRO_TRACE_ROLES); returns the role.
std::string add_block(const void* p, std::size_t bytes);
// Marks the block that starts at `p` released; returns its role, or an empty
// string when `p` starts no live block of the case.
std::string release_block(const void* p);

// The name of an array record: the role of the block its base points to;
// for an unallocated record the role it had earlier in the case, or else a
// name of its own ("record?1"), which a later line "record?1 is a_dev1" ties
// to the block the record comes to hold. `base_of` reads the record's base.
std::string record(const void* rec, const void* base, const void* (*base_of)(const void*));

template <class T, int N> std::string name(const owned_array<T, N>& a) {
  return record(&a, a.data(), [](const void* r) -> const void* { return static_cast<const owned_array<T, N>*>(r)->data(); });
}
template <class T, int N> std::string name(const pointer_array<T, N>& a) {
  return record(&a, a.base, [](const void* r) -> const void* { return static_cast<const pointer_array<T, N>*>(r)->base; });
}
template <class T, int N> std::string name(array_view<T, N> v) { return array(v.base); }

// A state query's answer: the planted answer of GANTRO_TRACE_ANSWERS for this
// query of the case where there is one, otherwise `real`. Writes the line
// "<text> = T" or "= F", with " (planted)" after a planted answer.
bool answer(std::string_view text, bool real);

// The planted queue identifier of GANTRO_TRACE_QUEUE, if set.
std::optional<std::int32_t> planted_queue();

// Texts of arguments.
std::string text(float v);
std::string text(double v);
std::string text(std::complex<float> v);
std::string text(std::complex<double> v);
std::string text(std::int32_t v);
std::string text(std::int64_t v);
std::string text(logical4 v);
template <std::size_t M> std::string text(const std::array<std::int64_t, M>& v) {
  std::string s;
  for (std::size_t k = 0; k < M; ++k) s += (k ? " " : "") + text(v[k]);
  return s;
}

// ", queue <id>" when the optional queue identifier is present.
std::string queue(std::optional<std::int32_t> id);

// The window arguments given, as ", range1 (a, b), lbound1 c, ..."; nothing
// for the whole array.
template <int N> std::string window_text(const window<N>& w) {
  std::string s;
  [&]<int... K>(std::integer_sequence<int, K...>) {
    auto one = [&]<int k>() {
      if (const auto& r = range_of<k>(w))
        s += ", range" + std::to_string(k) + " (" + text(r->first) + ", " + text(r->last) + ")";
      if (const auto& l = lbound_of<k>(w)) s += ", lbound" + std::to_string(k) + " " + text(*l);
    };
    (one.template operator()<K + 1>(), ...);
  }(std::make_integer_sequence<int, N>{});
  return s;
}
template <int N> std::string window_text(const map_window<N>& w) {
  std::string s;
  auto add = [&](int k, const optional_range& p) {
    if (p) s += ", range" + std::to_string(k) + " (" + text(p->first) + ", " + text(p->last) + ")";
  };
  add(1, w.range1);
  if constexpr (N >= 2) add(2, w.range2);
  if constexpr (N >= 3) add(3, w.range3);
  if constexpr (N >= 4) add(4, w.range4);
  if constexpr (N >= 5) add(5, w.range5);
  if constexpr (N >= 6) add(6, w.range6);
  return s;
}

}  // namespace gantro::trace
