// Fixed-layout and free-format text fields of the library's and the check
// programs' output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace gantro::text {

// Integer right-aligned in w columns; w asterisks when it needs more.
std::string int_field(std::int64_t value, int width);

// A free-format integer item: one blank and the value right-aligned in 11
// columns.
std::string free_int(std::int32_t value);

// The text without its trailing blanks.
std::string_view trim_right(std::string_view s) noexcept;

// A real in fixed-point form, right-aligned in w columns with d decimals,
// rounded to nearest, with a 0 before the point when the value is below 1;
// w asterisks when it needs more columns.
std::string fixed_field(double value, int width, int decimals);

// The summary block: an empty line, "# Test SUMMARY:", one line per counter
// (three blanks, the label, the count right-aligned in 5 columns), an empty
// line.
struct counter_line {
  std::string_view label;
  std::int64_t count;
};
std::string summary_block(std::initializer_list<counter_line> counters);

}  // namespace gantro::text

namespace gantro::text {

// A real in scientific form, right-aligned in w columns with d decimals: one
// non-zero digit before the point (0 only for a zero value), the point, d
// decimals, the letter E, the exponent's sign and two digits. An exponent of
// three digits takes the letter's place (1.00+100). Rounding is to nearest
// from the value's exact binary form. A value that needs more than w columns
// prints as w asterisks; NaN and infinities print as NaN, Infinity or Inf.
std::string es_field(double value, int width, int decimals);

}  // namespace gantro::text
