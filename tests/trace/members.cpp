// Wrappers of the library members that the array check programs call (see
// recorder.cpp): one wrapper per member, generated from the library's type
// list. Each `#define GANTRO_TRACE_<family>(tag, kind, T, N)` below wraps the
// members of one family; trace_symbols.cmake finds these lines, takes the
// mangled symbols of the family's members from the built library and writes
// them into trace_symbols.h as GANTRO_SYM_<member>, and their --wrap options.
#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>

#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_malloc.hpp"
#include "gantro/gantro_mapping.hpp"
#include "gantro/gantro_memcpy.hpp"
#include "gantro/gantro_memset.hpp"
#include "recorder.hpp"
#include "trace_symbols.h"

namespace gantro::trace::wrapped {

// The operand of # is quoted as written, without macro expansion. The outer macro therefore
// expands its argument first and hands the finished name to this one; with one step alone, a
// nested macro call would be quoted as its own source text.
#define GANTRO_TRACE_STR2_(x) #x
#define GANTRO_TRACE_STR_(x) GANTRO_TRACE_STR2_(x)
// The expansion must be a string literal, because it stands beside "__real_" and "__wrap_" inside
// an asm label and relies on the joining of adjacent literals.
#define GANTRO_TRACE_SYM_(m) GANTRO_SYM_##m

// The wrapper of member m: declares the real member and the wrapper by their
// symbols and defines the wrapper, whose body (the variadic part) sees the
// member's name as `member` and the real member as `real`.
#define GANTRO_TRACE_DEF_(m, ...) GANTRO_TRACE_DEF2_(m, __VA_ARGS__)
// The extra step through GANTRO_TRACE_DEF_ lets an m given as GANTRO_TRACE_M_(...) expand before
// ## pastes it here. The asm labels tie the declarations to symbols whatever their C++ types, so
// neither compiler nor linker compares params and ret with the real member: they must match its
// signature exactly. The object c lives until the body ends, and so spans the real call: wrapped
// functions reached from inside it find a depth above zero and stay unrecorded. A body may hold
// commas, since __VA_ARGS__ puts them back.
#define GANTRO_TRACE_DEF2_(m, ret, params, ...)                            \
  ret real_##m params asm("__real_" GANTRO_TRACE_SYM_(m));                  \
  ret wrap_##m params asm("__wrap_" GANTRO_TRACE_SYM_(m));                  \
  ret wrap_##m params {                                                     \
    [[maybe_unused]] static constexpr const char* member = GANTRO_TRACE_STR_(m); \
    [[maybe_unused]] auto& real = real_##m;                                 \
    call c;                                                                 \
    __VA_ARGS__                                                             \
  }

// Builds the one name that keys the symbol macro, both function names and the printed text: tag t,
// family gantro_mapping_map, kind k and N 3 give t_gantro_mapping_map_k3d, whose symbol is
// GANTRO_SYM_t_gantro_mapping_map_k3d.
#define GANTRO_TRACE_M_(tag, fam, kind, N) tag##_##fam##_##kind##N##d
// The suffix keeps the pointer_array overload apart from the member of the same family, kind and
// rank. Both are wrapped in this namespace for several families, so without it their real_ and
// wrap_ functions would share names.
#define GANTRO_TRACE_MP_(tag, fam, kind, N) tag##_##fam##_##kind##N##d_p

// ---- Queries -------------------------------------------------------------

#define GANTRO_TRACE_QUERY_(m, Array)                                            \
  GANTRO_TRACE_DEF_(m, logical4, (const Array& a), const logical4 r = real(a);  \
                    if (!c.recorded()) return r;                                 \
                    return logical4(answer(std::string(member) + "(" + name(a) + ")", static_cast<bool>(r)));)

// Queries call the real member first, then pass its result to answer(), which may put a planted
// one in its place; the program acts on what answer() returns. The three query families share the
// case's one counter, so adding or removing a recorded query shifts the k of those after it. An
// unrecorded query returns the real result and is not counted.
#define GANTRO_TRACE_gantro_mapping_mapped(tag, kind, T, N) \
  GANTRO_TRACE_QUERY_(GANTRO_TRACE_M_(tag, gantro_mapping_mapped, kind, N), owned_array<T GANTRO_TRACE_COMMA_ N>)
#define GANTRO_TRACE_gantro_malloc_allocated(tag, kind, T, N) \
  GANTRO_TRACE_QUERY_(GANTRO_TRACE_M_(tag, gantro_malloc_allocated, kind, N), owned_array<T GANTRO_TRACE_COMMA_ N>)
// The family is passed without _p, because GANTRO_TRACE_MP_ adds the suffix after the rank:
// t_gantro_malloc_allocated_k3d_p.
#define GANTRO_TRACE_gantro_malloc_allocated_p(tag, kind, T, N) \
  GANTRO_TRACE_QUERY_(GANTRO_TRACE_MP_(tag, gantro_malloc_allocated, kind, N), pointer_array<T GANTRO_TRACE_COMMA_ N>)
// Angle brackets do not group macro arguments, so a plain comma in owned_array<T, N> would split
// it in two. This name becomes a comma only after the arguments have been separated. The type must
// then land inside a parenthesised parameter list, as it does in the macros that take it, or the
// comma would split the next macro call.
#define GANTRO_TRACE_COMMA_ ,

// ---- Mapping ---------------------------------------------------------------

#define GANTRO_TRACE_gantro_mapping_map(tag, kind, T, N)                                       \
  GANTRO_TRACE_DEF_(GANTRO_TRACE_M_(tag, gantro_mapping_map, kind, N), void,                  \
                    (const owned_array<T, N>& a, const map_window<N>& w),                      \
                    if (c.recorded()) line(std::string(member) + "(" + name(a) + window_text(w) + ")"); \
                    real(a, w);)
// Only the presence of ierr is shown, not its value: the line is written before the real call,
// when no result has been stored yet. A null pointer prints as a call without it.
#define GANTRO_TRACE_gantro_mapping_unmap(tag, kind, T, N)                                                    \
  GANTRO_TRACE_DEF_(GANTRO_TRACE_M_(tag, gantro_mapping_unmap, kind, N), void,                               \
                    (const owned_array<T, N>& a, std::int32_t* ierr),                                         \
                    if (c.recorded()) line(std::string(member) + "(" + name(a) + (ierr ? ", ierr)" : ")")); \
                    real(a, ierr);)

// ---- Copies ----------------------------------------------------------------

#define GANTRO_TRACE_COPY_(fam, tag, kind, T, N)                                                              \
  GANTRO_TRACE_DEF_(GANTRO_TRACE_M_(tag, fam, kind, N), void,                                                 \
                    (array_view<T, N> out, array_view<const T, N> in, const window<N>& w),                    \
                    if (c.recorded()) line(std::string(member) + "(" + name(out) + ", " + name(in) + window_text(w) + ")"); \
                    real(out, in, w);)
// The identifier is a plain integer here, so it is shown even when it is 0, as ", queue 0". The
// line marks where the copy was requested and says nothing of when it completes.
#define GANTRO_TRACE_COPY_ASYNC_(fam, tag, kind, T, N)                                                        \
  GANTRO_TRACE_DEF_(GANTRO_TRACE_M_(tag, fam, kind, N), void,                                                 \
                    (array_view<T, N> out, array_view<const T, N> in, std::int32_t id, const window<N>& w),   \
                    if (c.recorded()) line(std::string(member) + "(" + name(out) + ", " + name(in) +         \
                                           queue(id) + window_text(w) + ")");                                 \
                    real(out, in, id, w);)
// These overloads take no window, so none is printed. Out and In are the complete parameter types,
// references included, and N serves only to build the name.
#define GANTRO_TRACE_COPY_P_(fam, tag, kind, N, Out, In)                                            \
  GANTRO_TRACE_DEF_(GANTRO_TRACE_MP_(tag, fam, kind, N), void, (Out out, In in),                   \
                    if (c.recorded()) line(std::string(member) + "(" + name(out) + ", " + name(in) + ")"); \
                    real(out, in);)

// The family name passed on selects both the symbol and the printed member name. The type list
// calls each of these macros with the same four arguments, which is why T is accepted even where a
// body has no use for it.
#define GANTRO_TRACE_gantro_memcpy_h2d(tag, kind, T, N) GANTRO_TRACE_COPY_(gantro_memcpy_h2d, tag, kind, T, N)
#define GANTRO_TRACE_gantro_memcpy_d2h(tag, kind, T, N) GANTRO_TRACE_COPY_(gantro_memcpy_d2h, tag, kind, T, N)
#define GANTRO_TRACE_gantro_memcpy_d2d(tag, kind, T, N) GANTRO_TRACE_COPY_(gantro_memcpy_d2d, tag, kind, T, N)
#define GANTRO_TRACE_gantro_memcpy_h2h(tag, kind, T, N) GANTRO_TRACE_COPY_(gantro_memcpy_h2h, tag, kind, T, N)
// The asynchronous forms need their own body because the identifier stands between the source and
// the window in the parameter list.
#define GANTRO_TRACE_gantro_memcpy_h2d_async(tag, kind, T, N) \
  GANTRO_TRACE_COPY_ASYNC_(gantro_memcpy_h2d_async, tag, kind, T, N)
#define GANTRO_TRACE_gantro_memcpy_d2h_async(tag, kind, T, N) \
  GANTRO_TRACE_COPY_ASYNC_(gantro_memcpy_d2h_async, tag, kind, T, N)
#define GANTRO_TRACE_gantro_memcpy_d2d_async(tag, kind, T, N) \
  GANTRO_TRACE_COPY_ASYNC_(gantro_memcpy_d2d_async, tag, kind, T, N)
#define GANTRO_TRACE_gantro_memcpy_h2h_async(tag, kind, T, N) \
  GANTRO_TRACE_COPY_ASYNC_(gantro_memcpy_h2h_async, tag, kind, T, N)
// Host to device: the destination is the pointer_array record and the source a view of const
// elements.
#define GANTRO_TRACE_gantro_memcpy_h2d_p(tag, kind, T, N) \
  GANTRO_TRACE_COPY_P_(gantro_memcpy_h2d, tag, kind, N, const pointer_array<T GANTRO_TRACE_COMMA_ N>&, array_view<const T GANTRO_TRACE_COMMA_ N>)
// Here the sides are swapped: the view is the destination, so its elements are not const, and the
// record is the source.
#define GANTRO_TRACE_gantro_memcpy_d2h_p(tag, kind, T, N) \
  GANTRO_TRACE_COPY_P_(gantro_memcpy_d2h, tag, kind, N, array_view<T GANTRO_TRACE_COMMA_ N>, const pointer_array<T GANTRO_TRACE_COMMA_ N>&)
#define GANTRO_TRACE_gantro_memcpy_d2d_p(tag, kind, T, N) \
  GANTRO_TRACE_COPY_P_(gantro_memcpy_d2d, tag, kind, N, const pointer_array<T GANTRO_TRACE_COMMA_ N>&, const pointer_array<T GANTRO_TRACE_COMMA_ N>&)

// ---- Fills and conjugations --------------------------------------------------

#define GANTRO_TRACE_FILL_(fam, tag, kind, T, N)                                                           \
  GANTRO_TRACE_DEF_(GANTRO_TRACE_M_(tag, fam, kind, N), void, (array_view<T, N> out, const T& val, const window<N>& w), \
                    if (c.recorded()) line(std::string(member) + "(" + name(out) + ", " + text(val) + window_text(w) + ")"); \
                    real(out, val, w);)
// The value is printed by the text() overload for its type. Floating-point values go through %g
// and keep six significant digits, so 0.1234567 shows as 0.123457 and close values can look alike.
// A logical4 whose word is neither 0 nor 1 shows the word itself.
#define GANTRO_TRACE_gantro_memset_d(tag, kind, T, N) GANTRO_TRACE_FILL_(gantro_memset_d, tag, kind, T, N)
#define GANTRO_TRACE_gantro_memset_h(tag, kind, T, N) GANTRO_TRACE_FILL_(gantro_memset_h, tag, kind, T, N)

// The queue is optional here, so a call without one prints none. N is passed beside Array because
// the window's type needs the rank, which cannot be taken out of the type's text.
#define GANTRO_TRACE_CONJG_(m, N, Array)                                                                      \
  GANTRO_TRACE_DEF_(m, void, (Array a, std::optional<std::int32_t> id, const window<N>& w),                  \
                    if (c.recorded()) line(std::string(member) + "(" + name(a) + queue(id) + window_text(w) + ")"); \
                    real(a, id, w);)
#define GANTRO_TRACE_gantro_conjg(tag, kind, T, N) \
  GANTRO_TRACE_CONJG_(GANTRO_TRACE_M_(tag, gantro_conjg, kind, N), N, array_view<T GANTRO_TRACE_COMMA_ N>)
#define GANTRO_TRACE_gantro_conjg_h(tag, kind, T, N) \
  GANTRO_TRACE_CONJG_(GANTRO_TRACE_M_(tag, gantro_conjg_h, kind, N), N, array_view<T GANTRO_TRACE_COMMA_ N>)
// Unlike the pointer form of the copies, this one keeps the queue and the window, so it shares the
// body of the view forms.
#define GANTRO_TRACE_gantro_conjg_p(tag, kind, T, N) \
  GANTRO_TRACE_CONJG_(GANTRO_TRACE_MP_(tag, gantro_conjg, kind, N), N, const pointer_array<T GANTRO_TRACE_COMMA_ N>&)

// ---- Device allocation and release ----------------------------------------------

template <class E> std::int64_t element_count(const E& e) {
  // An extent may be a bare integer, which a range-based for cannot walk; if constexpr drops the
  // loop for that type. The count times sizeof(T) becomes the block's size, which array() uses as
  // its limit: 6 doubles make 48 bytes, so offset 40 is named "+40B" and offset 48 is "unknown".
  if constexpr (std::is_same_v<E, std::int64_t>) {
    return e > 0 ? e : 0;
  } else {
    std::int64_t n = 1;
    // Clamping each extent makes one empty dimension empty the whole array: {4, -2, 3} gives 4, 0,
    // 0. Without it, {-2, -3} would count 6 elements.
    for (std::int64_t k : e) n *= k > 0 ? k : 0;
    return n;
  }
}

// The block of an allocation is the case's next one: it takes the next role.
#define GANTRO_TRACE_gantro_malloc_alloc(tag, kind, T, N)                                                    \
  GANTRO_TRACE_DEF_(GANTRO_TRACE_M_(tag, gantro_malloc_alloc, kind, N), void,                               \
                    (pointer_array<T, N> & p, const extents_arg<N>& dims, std::int32_t& ierr,                \
                     std::optional<std::int32_t> device_id, const std::optional<extents_arg<N>>& lbounds),   \
                    const bool was = p.associated(); const std::string who = c.recorded() ? name(p) : "";  \
                    real(p, dims, ierr, device_id, lbounds);                                                 \
                    if (!c.recorded()) return;                                                               \
                    std::string s = std::string(member) + "(" + who + ", " + text(dims) + ", ierr";  \
                    if (device_id) s += ", device_id " + text(*device_id);                                   \
                    if (lbounds) s += ", lbounds " + text(*lbounds);                                 \
                    s += ") ierr " + text(ierr);                                                             \
                    if (!was && p.associated())                                                              \
                      s += ": " + add_block(p.base, static_cast<std::size_t>(element_count(dims)) * sizeof(T)) + \
                           ", " + text(element_count(dims)) + " x " + std::to_string(sizeof(T)) + " bytes";  \
                    line(s);)
// The name and the release both read p.base, so they come before the real call, which receives p
// by non-const reference and may change it. release_block() keeps the entry and only marks it
// dead, so a later use of that address prints "released" and the role until a new block starts
// there. A null or unknown base changes nothing. If the real member calls free(), that nested call
// adds no second release line.
#define GANTRO_TRACE_gantro_malloc_free(tag, kind, T, N)                                                       \
  GANTRO_TRACE_DEF_(GANTRO_TRACE_M_(tag, gantro_malloc_free, kind, N), void,                                  \
                    (pointer_array<T, N> & p, std::optional<std::int32_t> device_id),                          \
                    if (c.recorded()) {                                                                        \
                      line(std::string(member) + "(" + name(p) +                                               \
                           (device_id ? ", device_id " + text(*device_id) : std::string()) + ")");            \
                      release_block(p.base);                                                                   \
                    } real(p, device_id);)

// ---- The wrapped families ------------------------------------------------------

GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_mapping_mapped)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_mapping_map)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_mapping_unmap)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_malloc_alloc)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_malloc_allocated)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_malloc_allocated_p)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_malloc_free)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_h2d)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_d2h)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_d2d)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_h2h)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_h2d_async)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_d2h_async)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_d2d_async)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_h2h_async)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_h2d_p)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_d2h_p)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memcpy_d2d_p)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memset_d)
GANTRO_ALL_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_memset_h)
GANTRO_COMPLEX_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_conjg)
GANTRO_COMPLEX_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_conjg_h)
GANTRO_COMPLEX_TYPES_RANKS_1_TO_6(GANTRO_TRACE_gantro_conjg_p)

}  // namespace gantro::trace::wrapped
