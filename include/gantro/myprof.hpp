// Named profiling ranges. A fixed table of 64 slots, one per distinct label,
// each holding a 12-character label and a state (running or not running).
// In the host-only configuration the state is all that is kept: no clock is
// read. Two situations write one line each on standard output: a new label
// started while the table is full, and a stop of a label no slot holds.
//
// Labels are compared by their 12-character key: the first 12 characters,
// or the label padded with blanks to 12. Labels that differ only in trailing
// blanks or after their 12th character name the same range.
//
// The module data is one unprotected set per process, meant for one thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace gantro::myprof {

// Number of slots.
inline constexpr std::int32_t maxevent = 64;
// State of a slot whose range is running, and of one whose range is not.
inline constexpr double running = -2.0;
inline constexpr double notrunning = -1.0;
// Output unit number of standard output, where the messages go (the plain
// name is taken by the C library's macro).
inline constexpr std::int32_t stdout_unit = 6;

// Slot states and labels; slot k (1-based) is element k - 1. Slots 1 to
// `nprof` are in use; the others are never read.
extern std::array<double, maxevent> prof;
extern std::array<std::array<char, 12>, maxevent> prof_label;
// Number of slots in use: 0 at program start, raised by start_prof only,
// never lowered.
extern std::int32_t nprof;

// Blanks every label and sets every state to not running; `nprof` stays.
void init_prof() noexcept;

// Marks the range of `label` running, taking a new slot for a new key. With
// the table full a new key is refused with a line on standard output. With
// `ncl` given (its value is never read) the call does nothing.
void start_prof(std::string_view label, std::optional<std::int32_t> ncl = {}) noexcept;

// Marks the range of `label` not running; a key that no slot holds gets a
// line on standard output. With `ncl` given the call does nothing.
void stop_prof(std::string_view label, std::optional<std::int32_t> ncl = {}) noexcept;

}  // namespace gantro::myprof
