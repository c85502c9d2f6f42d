#include "gantro/myprof.hpp"

#include <cstdio>
#include <cstring>

namespace gantro::myprof {

std::array<double, maxevent> prof{};
std::array<std::array<char, 12>, maxevent> prof_label{};
std::int32_t nprof = 0;

namespace {

using key_type = std::array<char, 12>;
constexpr std::size_t key_length = std::tuple_size_v<key_type>;

// The first 12 characters of the label, or the label padded with blanks.
key_type key_of(std::string_view label) noexcept {
  key_type key;
  const std::size_t n = label.size() < key_length ? label.size() : key_length;
  if (n > 0) std::memcpy(key.data(), label.data(), n);
  std::memset(key.data() + n, ' ', key_length - n);
  return key;
}

// The 0-based index of the first slot in use that holds `key`, or -1.
int slot_of(const key_type& key) noexcept {
  for (int i = 0; i < nprof; ++i)
    if (prof_label[static_cast<std::size_t>(i)] == key) return i;
  return -1;
}

void put(std::string_view text) noexcept {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

void init_prof() noexcept {
  prof.fill(notrunning);
  for (auto& label : prof_label) label.fill(' ');
}

void start_prof(std::string_view label, std::optional<std::int32_t> ncl) noexcept {
  const key_type key = key_of(label);
  if (ncl.has_value()) return;
  const int slot = slot_of(key);
  if (slot >= 0) {
    prof[static_cast<std::size_t>(slot)] = running;
    return;
  }
  if (nprof == maxevent) {
    // The whole label, as passed, not its key.
    put("start_prof(");
    put(label);
    put("): Too many events! call ignored\n");
    return;
  }
  const auto fresh = static_cast<std::size_t>(nprof);
  ++nprof;
  prof_label[fresh] = key;
  prof[fresh] = running;
}

void stop_prof(std::string_view label, std::optional<std::int32_t> ncl) noexcept {
  const key_type key = key_of(label);
  if (ncl.has_value()) return;
  const int slot = slot_of(key);
  if (slot >= 0) {
    prof[static_cast<std::size_t>(slot)] = notrunning;
    return;
  }
  // The label in a 12-column field: right-aligned when shorter, its first
  // 12 characters when longer.
  char field[key_length];
  const std::size_t n = label.size() < key_length ? label.size() : key_length;
  std::memset(field, ' ', key_length - n);
  if (n > 0) std::memcpy(field + (key_length - n), label.data(), n);
  put("stop_prof: no range starter for ");
  put(std::string_view(field, key_length));
  put(" found !\n");
}

}  // namespace gantro::myprof
