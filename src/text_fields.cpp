#include "text_fields.hpp"

#include <cinttypes>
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
  item += int_field(value, 11);
  return item;
}

std::string_view trim_right(std::string_view s) noexcept {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

}  // namespace gantro::text
