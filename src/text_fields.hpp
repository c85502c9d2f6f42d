// Fixed-layout and free-format text fields of the library's and the check
// programs' output.
#pragma once

#include <cstdint>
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

}  // namespace gantro::text
