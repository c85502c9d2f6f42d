/*
 * Turns the command line into array bounds for the check programs and stops the program on
 * settings it cannot use. A settings object builds a table of options whose targets are spans over
 * its own members, so the scan writes the values straight into that object and they are echoed
 * afterwards. Bounds are derived in a separate step, which checks ranges and byte sizes. Callers
 * therefore scan first and ask for bounds second; asking earlier gives the bounds of the defaults.
 */
#include "probe_options.hpp"

#include <algorithm>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "gantro/arrays.hpp"
#include "gantro/stop.hpp"
#include "text_fields.hpp"

namespace gantro::probe {

namespace {

// The slash counts as a separator so that it also ends an item written directly before it: "7/"
// yields 7 and then ends the list.
bool is_separator(char c) { return c == ' ' || c == ',' || c == '/'; }

// An optional sign and at least one digit, within the range of T.
template <class T> bool parse_integer(std::string_view s, T& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Rejects both an empty string and a sign with no digit after it.
  if (i == s.size()) return false;
  // Accumulated as a negative number, whose range holds the most negative T.
  T value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    if (__builtin_mul_overflow(value, T{10}, &value) || __builtin_sub_overflow(value, T(s[i] - '0'), &value))
      return false;
  }
  // The positive range is one shorter than the negative one. For 32 bits, "-2147483648" is
  // accepted as accumulated, while "2147483648" reaches the same value and fails here when its
  // sign is turned.
  if (!negative && __builtin_mul_overflow(value, T{-1}, &value)) return false;
  out = value;
  return true;
}

// A repeat count: digits only, greater than 0. Counts beyond `limit` are
// taken as `limit`, since values beyond the list's end are ignored anyway.
bool parse_repeat(std::string_view s, std::size_t limit, std::size_t& out) {
  if (s.empty()) return false;
  std::size_t r = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    // Once r exceeds the limit it stops growing, so a long digit string cannot overflow it, yet
    // the loop still checks the remaining characters. With limit 4, "999" stays at 9 and is cut to
    // 4 below.
    r = r > limit ? r : r * 10 + static_cast<std::size_t>(c - '0');
  }
  if (r == 0) return false;
  out = r < limit ? r : limit;
  return true;
}

template <class T> bool read_list(std::string_view text, std::span<T> values) {
  // Works on a copy that starts with the current values: skipped entries keep them, and a failure
  // halfway leaves the caller's values untouched.
  std::vector<T> read(values.begin(), values.end());
  std::size_t k = 0, pos = 0;
  auto skip_blanks = [&] {
    while (pos < text.size() && text[pos] == ' ') ++pos;
  };
  // Each pass handles one value, empty value or repeat group. With 1,1,1,1 as current values,
  // "5,,2*7" stores 5, skips the second entry at the second comma, then stores 7 twice, giving
  // 5,1,7,7.
  while (k < read.size()) {
    skip_blanks();
    if (pos == text.size()) return false;  // the text ended first
    if (text[pos] == '/') break;           // the list ends here
    if (text[pos] == ',') {                // an empty value
      ++pos;
      ++k;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !is_separator(text[end])) ++end;
    std::string_view item = text.substr(pos, end - pos);
    pos = end;

    std::size_t repeat = 1;
    if (const auto star = item.find('*'); star != std::string_view::npos) {
      // The loop condition keeps the limit at 1 or more, and the count is cut to the entries left,
      // so adding it to k cannot pass the end.
      if (!parse_repeat(item.substr(0, star), read.size() - k, repeat)) return false;
      item.remove_prefix(star + 1);
    }
    if (item.empty()) {  // r*: r empty values
      k += repeat;
    } else {
      T v;
      if (!parse_integer(item, v)) return false;
      for (; repeat > 0 && k < read.size(); --repeat) read[k++] = v;
    }
    // The value's separator: blanks, with at most one comma among them. A
    // "/" stays for the next pass to end the list.
    skip_blanks();
    // Taking the comma here keeps it from being counted as an empty value in the next pass; only a
    // second comma is.
    if (pos < text.size() && text[pos] == ',') ++pos;
  }
  std::copy(read.begin(), read.end(), values.begin());
  return true;
}

// An empty view counts as blank too, which is how running out of words ends the scan.
bool is_blank(std::string_view w) { return w.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

bool read_int_list(std::string_view text, std::span<std::int32_t> values) { return read_list(text, values); }
bool read_int_list(std::string_view text, std::span<std::int64_t> values) { return read_list(text, values); }

scan_result scan_words(std::span<const std::string_view> words, std::span<const option> options) {
  auto word = [&](std::size_t i) {
    return i < words.size() ? words[i].substr(0, std::min(words[i].size(), word_length)) : std::string_view{};
  };
  for (std::size_t i = 0;;) {
    const std::string_view arg = word(i);
    if (is_blank(arg)) return {};
    const std::string_view key = text::trim_right(arg);
    if (key == "--help" || key == "-h") return {scan_result::help};
    // The index advances by one word per pass, so this word becomes the next key. That is how the
    // first pass, whose key is the program's name, moves on to the first real option.
    const std::string_view str = word(++i);
    if (is_blank(str)) return {};
    for (const option& o : options) {
      if (key != o.word && key != o.short_word) continue;
      // The type held by the target selects the 32-bit or 64-bit reader, and with it the range a
      // value may have.
      const bool ok = std::visit([&](auto target) { return read_int_list(str, target); }, o.target);
      // The result points into the caller's option table, which must outlive it. Options read
      // before the failure keep their new values.
      if (!ok) return {scan_result::unreadable, &o};
    }
  }
}

void scan_command_line(int argc, const char* const* argv, std::span<const option> options,
                       std::string_view usage_line) {
  std::vector<std::string_view> words(argv, argv + argc);
  const scan_result r = scan_words(words, options);
  if (r.outcome == scan_result::help) {
    std::printf("Usage: \n%.*s\n", static_cast<int>(usage_line.size()), usage_line.data());
    std::fflush(stdout);
    std::exit(0);
  }
  if (r.outcome == scan_result::unreadable) stop("reading cmd-line args: " + std::string(r.values_of->name), 1);
}

void echo_heading() { std::fputs("\nRunning test with params: \n\n", stdout); }

namespace {

template <class T> void echo_line(std::string_view label, std::span<const T> values) {
  std::string line = "   ";
  line += label;
  for (T v : values) line += text::int_field(v, 5);
  line += '\n';
  std::fputs(line.c_str(), stdout);
}

}  // namespace

void echo_values(std::string_view label, std::span<const std::int32_t> values) { echo_line(label, values); }
void echo_values(std::string_view label, std::span<const std::int64_t> values) { echo_line(label, values); }
void echo_end() { std::fputs("\n", stdout); }

void extent_settings::read_and_echo(int argc, const char* const* argv, std::string_view usage_line) {
  const option options[] = {
      {"--dims", "-dims", "dims", std::span(ndim)},
      {"--range", "-range", "range", std::span(vrange)},
      {"--lbound", "-lbound", "lbound", std::span(vlbound)},
  };
  scan_command_line(argc, argv, options, usage_line);

  echo_heading();
  echo_values("  ndim: ", std::span<const std::int32_t>(ndim));
  echo_values("lbound: ", std::span<const std::int32_t>(vlbound));
  for (int d = 0; d < nranks; ++d) {
    std::string label = " range: " + text::int_field(d + 1, 2) + "   ";
    // Dimension d + 1 owns the pair at 2d and 2d + 1, so the second line shows elements 2 and 3.
    echo_values(label, std::span<const std::int32_t>(vrange).subspan(2 * d, 2));
  }
  echo_end();
}

case_bounds extent_settings::bounds() const {
  case_bounds b;
  std::array<std::int64_t, nranks> extents;
  for (int d = 0; d < nranks; ++d) {
    // Computed in 64 bits so that a sum beyond 32 bits is seen rather than overflowing: lower
    // bound 2147483647 with extent 100 gives 2147483746 and stops. An extent of 0 at lower bound 1
    // gives upper bound 0, an empty dimension.
    const std::int64_t lower = vlbound[d], upper = lower + ndim[d] - 1;
    if (upper < std::numeric_limits<std::int32_t>::min() || upper > std::numeric_limits<std::int32_t>::max())
      stop("dimension " + std::to_string(d + 1) + ": upper bound lbound + dims - 1 = " + std::to_string(upper) +
               " lies outside the 32-bit range",
           1);
    b[d] = {lower, upper};
    extents[d] = ndim[d];
  }
  require_addressable(extents);
  return b;
}

void bound_settings::read_and_echo(int argc, const char* const* argv, std::string_view usage_line) {
  const option options[] = {
      {"--dims", "-dims", "dims", std::span(ndim)},
      {"--bounds", "-bounds", "bounds", std::span(bounds)},
  };
  scan_command_line(argc, argv, options, usage_line);

  echo_heading();
  echo_values("  ndim: ", std::span<const std::int64_t>(ndim));
  echo_values("bounds: ", std::span<const std::int64_t>(bounds));
  echo_end();
}

case_bounds bound_settings::array_bounds() const {
  case_bounds b;
  std::array<std::int64_t, nranks> extents;
  for (int d = 0; d < nranks; ++d) {
    // The largest accepted span holds 2^63 - 1 indices: 1 to 2^63 - 1 passes, while 0 to 2^63 - 1
    // has one index more and stops.
    const std::int64_t lower = bounds[2 * d], upper = bounds[2 * d + 1];
    // upper - lower, taken modulo 2^64, is exact when upper >= lower; the
    // count is one more.
    if (upper >= lower &&
        static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower) >=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      stop("dimension " + std::to_string(d + 1) + ": bounds " + std::to_string(lower) + " to " +
               std::to_string(upper) + " hold more indices than a 64-bit count holds",
           1);
    b[d] = {lower, upper};
    extents[d] = extent_of(lower, upper);
  }
  require_addressable(extents);
  return b;
}

// Expects bounds that came through array_bounds(), which has already ruled out dimensions whose
// index count does not fit.
void bound_settings::require_same_extents(const case_bounds& host) const {
  for (int d = 0; d < nranks; ++d) {
    const std::int64_t device_extent = std::max<std::int64_t>(ndim[d], 0);
    const std::int64_t host_extent = extent_of(host[d].lower, host[d].upper);
    if (device_extent != host_extent)
      stop("dimension " + std::to_string(d + 1) + ": the device arrays' extent " + std::to_string(device_extent) +
               " (--dims " + std::to_string(ndim[d]) + ") differs from the host arrays' extent " +
               std::to_string(host_extent) + " (--bounds " + std::to_string(host[d].lower) + " to " +
               std::to_string(host[d].upper) + ")",
           1);
  }
}

void require_addressable(const std::array<std::int64_t, nranks>& extents) {
  constexpr std::int64_t widest = sizeof(std::complex<double>);
  std::int64_t bytes = widest;
  // The running product is the byte size at each rank in turn; extents of 100 give 1600, 160000,
  // 16000000 and 1600000000 bytes.
  for (int d = 0; d < nranks; ++d) {
    // Tested in dimension order, because a zero in a later dimension does not empty the lower
    // ranks: their sizes have been checked by then.
    if (extents[d] <= 0) return;  // this rank and every higher one are empty
    if (__builtin_mul_overflow(bytes, extents[d], &bytes)) {
      std::string dims;
      for (int k = 0; k <= d; ++k) dims += (k ? " x " : "") + std::to_string(extents[k]);
      stop("arrays of extents " + dims + " cannot be addressed: their size in bytes does not fit 64 bits", 1);
    }
  }
}

}  // namespace gantro::probe
