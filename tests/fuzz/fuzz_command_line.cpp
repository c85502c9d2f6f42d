// Fuzz target of the check programs' command line: the free-format reader of
// integer lists and the option scanner as a whole.
//
// An input is a command line, one word per line: the bytes up to the first
// '\n' are the program's name, and so on. Each word is first read on its own
// as a list of 4 and 8 values of both widths, then the whole line is scanned
// with an option table of both widths, as the array check programs have.
//
// What is checked, beyond running without a sanitizer report:
// - the reader agrees with a simple model written independently of it (the
//   text cut into value, comma and slash tokens first, then interpreted);
// - a failed read leaves its values as they were;
// - the values of a successful read, formatted as a list in three styles
//   (commas, the free-format output items, repeat counts) and read again,
//   come back unchanged;
// - the scan ends as a model of the word walk says, with the settings the
//   model has at that point: after a refused word, every setting holds what
//   it held before the word was read;
// - the scan reads no byte of a word past its 256th: each word lies in a heap
//   block of its own size, and the bytes past the 256th are poisoned.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "probe_options.hpp"
#include "text_fields.hpp"

#if !defined(__SANITIZE_ADDRESS__) && !(defined(__has_feature) && __has_feature(address_sanitizer))
#error "the fuzz target checks reads past a word's cut with AddressSanitizer: build it with -fsanitize=address"
#endif

namespace {

using gantro::probe::option;
using gantro::probe::read_int_list;
using gantro::probe::scan_result;
using gantro::probe::scan_words;
using gantro::probe::word_length;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "property violated: %s [%.*s]\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// ---- Model of the reader -------------------------------------------------

struct token {
  enum kind { value, comma, slash } what;
  std::string_view text;  // a value's characters
};

// Blanks separate tokens and are dropped; a value is a run of characters
// other than blank, comma and slash.
std::vector<token> tokens_of(std::string_view s) {
  std::vector<token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ') {
      ++i;
    } else if (c == ',' || c == '/') {
      out.push_back({c == ',' ? token::comma : token::slash, {}});
      ++i;
    } else {
      const std::size_t start = i;
      while (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '/') ++i;
      out.push_back({token::value, s.substr(start, i - start)});
    }
  }
  return out;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An optional sign and digits, within [lo, hi]; the magnitude is kept in 128
// bits and stops growing past every 64-bit value.
bool model_integer(std::string_view s, __int128 lo, __int128 hi, __int128& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (!all_digits(s)) return false;
  __int128 m = 0;
  for (char c : s) m = std::min<__int128>(m * 10 + (c - '0'), __int128{1} << 70);
  m = negative ? -m : m;
  if (m < lo || m > hi) return false;
  out = m;
  return true;
}

// The read: a comma right after a value is that value's separator, any other
// comma an empty value; "r*v" is r values v, "r*" r empty values; "/" ends
// the list; tokens after the last value needed are not looked at.
template <class T> bool model_read(std::string_view text, std::span<T> values) {
  std::vector<T> v(values.begin(), values.end());
  const std::size_t n = v.size();
  std::size_t k = 0;
  bool after_value = false;
  for (const token& t : tokens_of(text)) {
    if (k >= n) break;
    if (t.what == token::slash) {
      k = n;
      break;
    }
    if (t.what == token::comma) {
      if (!after_value) ++k;
      after_value = false;
      continue;
    }
    std::string_view item = t.text;
    std::size_t repeat = 1;
    if (const std::size_t star = item.find('*'); star != std::string_view::npos) {
      const std::string_view count = item.substr(0, star);
      if (!all_digits(count)) return false;
      std::size_t r = 0;
      for (char c : count) r = std::min<std::size_t>(r * 10 + static_cast<std::size_t>(c - '0'), n + 1);
      if (r == 0) return false;
      repeat = r;
      item.remove_prefix(star + 1);
    }
    if (item.empty()) {
      k += repeat;
    } else {
      __int128 x;
      if (!model_integer(item, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), x)) return false;
      for (; repeat > 0 && k < n; --repeat) v[k++] = static_cast<T>(x);
    }
    after_value = true;
  }
  if (k < n) return false;
  std::copy(v.begin(), v.end(), values.begin());
  return true;
}

// ---- Formatting a list ---------------------------------------------------

enum class style { commas, free_items, repeats };

// The values as a list: "1,2,3", "           1           2" (free-format
// output items: one blank and the value right-aligned in 11 columns, 20 for
// 64-bit values) or "2*1, 3 /" (runs as repeat counts, the list closed by a
// slash that the read no longer reaches).
template <class T> std::string list_text(std::span<const T> values, style s) {
  std::string out;
  for (std::size_t k = 0; k < values.size();) {
    std::size_t run = 1;
    if (s == style::repeats)
      while (k + run < values.size() && values[k + run] == values[k]) ++run;
    if (s == style::free_items) {
      if constexpr (sizeof(T) == 4)
        out += gantro::text::free_int(values[k]);
      else
        out += ' ' + gantro::text::int_field(values[k], 20);
    } else {
      if (k > 0) out += s == style::commas ? "," : ", ";
      if (run > 1) out += std::to_string(run) + "*";
      out += std::to_string(values[k]);
    }
    k += run;
  }
  if (s == style::repeats) out += " /";
  return out;
}

// ---- The reader on one word ----------------------------------------------

template <class T, std::size_t N> void check_read(std::string_view word) {
  std::array<T, N> values, before;
  for (std::size_t k = 0; k < N; ++k) values[k] = static_cast<T>(k % 2 ? 100 : -7);  // old values, some of them kept
  before = values;
  std::array<T, N> modelled = values;

  const bool ok = read_int_list(word, std::span(values));
  const bool model_ok = model_read(word, std::span<T>(modelled));
  if (ok != model_ok) fail(ok ? "read succeeded, the model refuses" : "read refused, the model succeeds", word);
  if (!ok) {
    if (values != before) fail("a refused read changed its values", word);
    return;
  }
  if (values != modelled) fail("read values differ from the model's", word);

  for (style s : {style::commas, style::free_items, style::repeats}) {
    const std::string text = list_text(std::span<const T>(values), s);
    std::array<T, N> again;
    for (std::size_t k = 0; k < N; ++k) again[k] = values[k] ^ T{1};  // every element must be written
    if (!read_int_list(text, std::span(again))) fail("a formatted list was refused", text);
    if (again != values) fail("a formatted list read back different values", text);
  }
}

// ---- The scan ------------------------------------------------------------

struct settings {
  std::array<std::int32_t, 4> ndim{100, 100, 100, 100};
  std::array<std::int32_t, 8> vrange{1, 100, 1, 100, 1, 100, 1, 100};
  std::array<std::int32_t, 4> vlbound{1, 1, 1, 1};
  std::array<std::int64_t, 8> bounds{1, 100, 1, 100, 1, 100, 1, 100};
  bool operator==(const settings&) const = default;

  // The option table over these settings: the copy programs' three 32-bit
  // options and a 64-bit one.
  std::array<option, 4> table() {
    return {{{"--dims", "-dims", "dims", std::span(ndim)},
             {"--range", "-range", "range", std::span(vrange)},
             {"--lbound", "-lbound", "lbound", std::span(vlbound)},
             {"--bounds", "-bounds", "bounds", std::span(bounds)}}};
  }
};

struct model_outcome {
  scan_result::kind kind;
  std::size_t option_index;  // of the refused option
};

// The walk: each word in turn is a candidate option, the next one its value;
// a blank word ends it; the options' values are read into copies and kept
// only when the read succeeds.
model_outcome model_scan(const std::vector<std::string_view>& words, settings& s) {
  auto cut = [&](std::size_t i) { return i < words.size() ? words[i].substr(0, word_length) : std::string_view{}; };
  auto blank = [](std::string_view w) { return std::all_of(w.begin(), w.end(), [](char c) { return c == ' '; }); };
  for (std::size_t i = 0;; ++i) {
    std::string_view arg = cut(i);
    if (blank(arg)) return {scan_result::done, 0};
    while (arg.back() == ' ') arg.remove_suffix(1);
    if (arg == "--help" || arg == "-h") return {scan_result::help, 0};
    const std::string_view value = cut(i + 1);
    if (blank(value)) return {scan_result::done, 0};
    const std::array<option, 4> table = s.table();
    for (std::size_t o = 0; o < table.size(); ++o) {
      if (arg != table[o].word && arg != table[o].short_word) continue;
      settings trial = s;
      const bool ok = std::visit([&](auto target) { return model_read(value, target); }, trial.table()[o].target);
      if (!ok) return {scan_result::unreadable, o};
      s = trial;
    }
  }
}

// A word in a heap block of its own size (one byte for an empty word), the
// bytes past the cut poisoned (the one byte of an empty word too).
class guarded_word {
 public:
  explicit guarded_word(std::string_view w)
      : size_(w.size()), capacity_(std::max<std::size_t>(size_, 1)), bytes_(new char[capacity_]) {
    std::copy(w.begin(), w.end(), bytes_.get());
    ASAN_POISON_MEMORY_REGION(bytes_.get() + kept(), capacity_ - kept());
  }
  ~guarded_word() {
    if (bytes_) ASAN_UNPOISON_MEMORY_REGION(bytes_.get() + kept(), capacity_ - kept());
  }
  guarded_word(guarded_word&&) = default;
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::size_t kept() const { return std::min(size_, word_length); }
  std::size_t size_, capacity_;
  std::unique_ptr<char[]> bytes_;
};

std::string trace_of(const std::vector<std::string_view>& words) {
  std::string t;
  for (std::string_view w : words) t += "[" + std::string(w.substr(0, 40)) + (w.size() > 40 ? "...]" : "]");
  return t;
}

void check_scan(const std::vector<std::string_view>& words) {
  std::vector<guarded_word> guarded;
  guarded.reserve(words.size());
  for (std::string_view w : words) guarded.emplace_back(w);
  std::vector<std::string_view> views;
  for (const guarded_word& g : guarded) views.push_back(g.view());

  settings scanned, modelled;
  const std::array<option, 4> table = scanned.table();
  const scan_result r = scan_words(views, table);
  const model_outcome m = model_scan(words, modelled);

  if (r.outcome != m.kind) fail("the scan ended otherwise than the model", trace_of(words));
  if (r.outcome == scan_result::unreadable && r.values_of != &table[m.option_index])
    fail("the scan refused another option than the model", trace_of(words));
  if (scanned != modelled)
    fail(r.outcome == scan_result::unreadable ? "settings after a refusal differ from those before the refused word"
                                              : "settings differ from the model's",
         trace_of(words));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    words.push_back(input.substr(start, end - start));
    if (end == input.size()) break;
    start = end + 1;
  }

  for (std::string_view w : words) {
    check_read<std::int32_t, 4>(w);
    check_read<std::int32_t, 8>(w);
    check_read<std::int64_t, 4>(w);
    check_read<std::int64_t, 8>(w);
  }
  check_scan(words);
  return 0;
}
