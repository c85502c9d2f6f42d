/*
 * Builds output fields as strings. In the numeric fields a value too wide for its column becomes
 * asterisks, which keeps the columns aligned.
 */
#include "text_fields.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace gantro::text {

std::string int_field(std::int64_t value, int width) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%" PRId64, value);
  if (n > width) return std::string(static_cast<std::size_t>(width), '*');
  std::string field(static_cast<std::size_t>(width - n), ' ');
  field.append(digits, static_cast<std::size_t>(n));
  return field;
}

std::string free_int(std::int32_t value) {
  std::string item(1, ' ');
  // Eleven columns hold every 32-bit value, the longest being -2147483648.
  item += int_field(value, 11);
  return item;
}

std::string_view trim_right(std::string_view s) noexcept {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

std::string fixed_field(double value, int width, int decimals) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  // snprintf returns the full length even when buf cuts the text, so an oversized value is caught
  // here before buf is copied. This relies on width being below 64.
  if (n < 0 || n > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string summary_block(std::initializer_list<counter_line> counters) {
  std::string out = "\n# Test SUMMARY:\n";
  for (const counter_line& c : counters) {
    out += "   ";
    out += c.label;
    out += int_field(c.count, 5);
    out += '\n';
  }
  out += '\n';
  return out;
}

}  // namespace gantro::text

namespace gantro::text {

namespace {

std::string right_aligned(std::string_view body, int width) {
  if (static_cast<int>(body.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  std::string field(static_cast<std::size_t>(width) - body.size(), ' ');
  field += body;
  return field;
}

}  // namespace

// NaN and infinities are handled first because the exponent step expects printf's numeric form.
std::string es_field(double value, int width, int decimals) {
  if (std::isnan(value)) return right_aligned("NaN", width);
  if (std::isinf(value)) {
    const char* sign = value < 0 ? "-" : "";
    std::string body = std::string(sign) + "Infinity";
    // At width 8 "Infinity" fits, but "-Infinity" needs 9 and becomes "-Inf".
    if (static_cast<int>(body.size()) > width) body = std::string(sign) + "Inf";
    return right_aligned(body, width);
  }
  char buf[64];
  // printf gives d.ddE+xx or d.ddE+xxx with a correctly rounded mantissa.
  const int n = std::snprintf(buf, sizeof buf, "%.*E", decimals, value);
  std::string body(buf, static_cast<std::size_t>(n));
  const auto e = body.find('E');
  // Subtracting the E and the sign leaves the exponent digits: "1.00E+100" has 9 - 4 - 2 = 3 and
  // loses its E, while "1.00E+10" has 2 and keeps it.
  if (e != std::string::npos && body.size() - e - 2 == 3) body.erase(e, 1);  // E+100 -> +100
  return right_aligned(body, width);
}

}  // namespace gantro::text
