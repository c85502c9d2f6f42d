// Command line of the array check programs: the option scanner, the reader of
// free-format integer lists, and the parameter echo.
//
// A program's whole configuration is a few options, each followed by one
// word holding a list of integers. The scanner walks the words one by one,
// starting with the program's own name, so a value word is itself examined as
// an option word in the next pass.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace gantro::probe {

// Longest command-line word the scanner keeps; longer words are cut.
inline constexpr std::size_t word_length = 256;

// Reads `values.size()` integers from `text` in free format into `values`:
// values separated by commas or blanks; "/" ends the list and keeps the
// remaining values; an empty value between two commas (or before a first
// comma) keeps its value; `r*v` stands for r values v and `r*` for r empty
// values; values beyond the count are ignored. The read fails, and `values`
// is left as it was, when the text ends before the count is reached, or when a
// value is not an integer or lies outside the range of the values' type.
bool read_int_list(std::string_view text, std::span<std::int32_t> values);
bool read_int_list(std::string_view text, std::span<std::int64_t> values);

// One entry of a program's option table.
struct option {
  std::string_view word;        // long form, as "--dims"
  std::string_view short_word;  // short form, as "-dims"
  std::string_view name;        // named in the read-failure message, as "dims"
  std::variant<std::span<std::int32_t>, std::span<std::int64_t>> target;
};

// What a scan found; `values_of` names the option whose value word could not
// be read.
struct scan_result {
  enum kind { done, help, unreadable };
  kind outcome = done;
  const option* values_of = nullptr;
};

// Scans `words` (words[0] is the program's name) into the options' targets:
// a blank word ends the scan, "--help" or "-h" ends it with `help`, a word
// that matches no option is ignored, an option given twice is read twice.
// Matching is exact once trailing blanks are removed.
scan_result scan_words(std::span<const std::string_view> words, std::span<const option> options);

// The program's scan: on a help request writes "Usage: " and `usage_line`
// and exits with status 0; on a value word that cannot be read writes
// "STOP reading cmd-line args: <name>" on standard error and exits with
// status 1.
void scan_command_line(int argc, const char* const* argv, std::span<const option> options,
                       std::string_view usage_line);

// Parameter echo: the heading, then the program's lines (three blanks, the
// label and each value right-aligned in 5 columns), then an empty line.
void echo_heading();
void echo_values(std::string_view label, std::span<const std::int32_t> values);
void echo_values(std::string_view label, std::span<const std::int64_t> values);
void echo_end();

// Number of dimensions the options configure, and the highest rank of a case.
inline constexpr int nranks = 4;

// Index bounds of one dimension of every array of a case.
struct dim_bounds {
  std::int64_t lower;
  std::int64_t upper;
};
using case_bounds = std::array<dim_bounds, nranks>;

// Settings of the programs configured by extents and lower bounds (the copy
// programs and the fill program): `--dims`, `--range` (echoed only) and
// `--lbound`, 32-bit values.
struct extent_settings {
  std::array<std::int32_t, nranks> ndim{100, 100, 100, 100};
  std::array<std::int32_t, nranks> vlbound{1, 1, 1, 1};
  std::array<std::int32_t, 2 * nranks> vrange{1, 100, 1, 100, 1, 100, 1, 100};

  // Scans the command line and echoes the settings.
  void read_and_echo(int argc, const char* const* argv, std::string_view usage_line);
  // lower = vlbound, upper = vlbound + ndim - 1 in every dimension. Settings
  // whose arrays cannot be addressed (an upper bound outside the 32-bit range,
  // an array whose byte size does not fit) stop the program.
  case_bounds bounds() const;
};

// Settings of the programs configured by index bounds (the allocation and
// mapping programs): `--dims` and `--bounds`, 64-bit values. `bounds` holds
// the lower and upper bound of dimension k at positions 2k - 2 and 2k - 1.
struct bound_settings {
  std::array<std::int64_t, nranks> ndim{100, 100, 100, 100};
  std::array<std::int64_t, 2 * nranks> bounds{1, 100, 1, 100, 1, 100, 1, 100};

  // Scans the command line and echoes the settings.
  void read_and_echo(int argc, const char* const* argv, std::string_view usage_line);
  // The bounds as the cases' bounds. Settings whose arrays cannot be
  // addressed (a dimension with more indices than a 64-bit count holds, an
  // array whose byte size does not fit) stop the program.
  case_bounds array_bounds() const;
  // Stops the program unless, in every dimension, the device arrays' extent
  // (ndim, 0 where negative) equals the host arrays' extent in `host`: the
  // pointer-form copies take the number of elements from one side and write
  // or read as many on the other.
  void require_same_extents(const case_bounds& host) const;
};

// Stops the program when an array of the widest element type (16 bytes) with
// the extents of dimensions 1 to r, for any rank r of the cases, has a byte
// size that does not fit a signed 64-bit count. Negative extents count as 0.
void require_addressable(const std::array<std::int64_t, nranks>& extents);

}  // namespace gantro::probe
