// The scratch-buffer pools (both types, one contract), their typed front
// ends, the process-wide handles and the scientific size field.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "gantro/gantro.hpp"
#include "text_fields.hpp"

namespace gantro {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

template <class Pool> std::string prefix() {
  return std::is_same_v<Pool, gantro_buffer_t> ? "[gantro_buffer]" : "[gantro_pinned]";
}

// Every test starts from an empty list of its pool type and frees what it
// made.
template <class Pool> class PoolTest : public ::testing::Test {
 protected:
  using node = typename Pool::node;
  void SetUp() override { ASSERT_EQ(Pool::head, nullptr) << "a previous test left buffers behind"; }
  void TearDown() override { Pool{}.dealloc(); }

  // Creates buffers of the given sizes, oldest first (so the last one is at
  // position 1), and leaves lent those whose index is listed.
  std::vector<void*> make(const std::vector<std::int64_t>& sizes, const std::vector<int>& lent = {}) {
    std::vector<void*> addr;
    std::int32_t info = -9;
    for (auto d : sizes) {
      void* c = nullptr;
      quiet.lock_space(d, c, info);
      EXPECT_EQ(info, 0);
      addr.push_back(c);
    }
    for (std::size_t i = 0; i < addr.size(); ++i)
      if (std::find(lent.begin(), lent.end(), static_cast<int>(i)) == lent.end()) quiet.release_space(addr[i], info);
    return addr;
  }
  // 1-based list position of the buffer starting at c, 0 when none does.
  static int position_of(const void* c) {
    int pos = 0;
    for (node* n = Pool::head; n != nullptr; n = n->next) {
      ++pos;
      if (n->space.base == c) return pos;
    }
    return 0;
  }
  static int buffers() {
    int k = 0;
    for (node* n = Pool::head; n != nullptr; n = n->next) ++k;
    return k;
  }
  static int lent() {
    int k = 0;
    for (node* n = Pool::head; n != nullptr; n = n->next) k += static_cast<bool>(n->locked);
    return k;
  }
  std::string verbose_init() {
    CaptureStdout();
    std::int32_t info = -9;
    loud.init(info, true);
    EXPECT_EQ(info, 0);
    return GetCapturedStdout();
  }
  std::string line(const std::string& text) const { return prefix<Pool>() + text + "\n"; }
  std::string total(const std::string& size) const {
    return line(" Currently allocated " + std::string(12 - size.size(), ' ') + size + " Mbytes");
  }

  Pool quiet;
  Pool loud;
};

using PoolTypes = ::testing::Types<gantro_buffer_t, gantro_pinned_t>;
TYPED_TEST_SUITE(PoolTest, PoolTypes);

// Which buffer a request fits. lock_space takes the best fit: the smallest
// surplus, ties to the newer buffer; prepare_space reports the last free
// buffer that fits, the oldest. Locked buffers never qualify; a buffer of
// exactly d bytes does. Nothing that fits means a new buffer at position 1.
// Either walk goes over the whole list and prints the total of every buffer
// in it, lent ones included (after a new buffer: the former total plus d).
struct FitCase {
  const char* what;
  std::vector<std::int64_t> sizes;  // oldest first
  std::vector<int> lent;            // indices into sizes
  std::int64_t d;
  int position;  // lock_space's choice; 0: a new buffer
  int prepared;  // prepare_space's report; 0: a new buffer
  const char* total;  // the "Currently allocated" figure both print
};

const FitCase fit_cases[] = {
    {"smallest surplus wins over recency", {40, 100, 48, 536}, {}, 45, 2, 3, "6.90E-04"},
    {"tie goes to the newer buffer", {64, 64, 64}, {}, 10, 1, 3, "1.83E-04"},
    {"tie skips a lent newer buffer", {64, 64, 64}, {2}, 10, 2, 3, "1.83E-04"},
    {"exact fit has surplus 0", {16, 24, 32}, {}, 24, 2, 2, "6.87E-05"},
    {"older exact fit beats newer loose fit", {24, 100}, {}, 24, 2, 2, "1.18E-04"},
    // 156 bytes; a walk that stopped at the exact fit would count 44, one
    // that skipped the lent buffer 56.
    {"the only fit is exact, older and lent buffers after it", {100, 12, 24, 20}, {0}, 24, 2, 2, "1.49E-04"},
    {"a lent buffer never qualifies", {100, 20}, {0}, 50, 0, 0, "1.62E-04"},
    {"nothing large enough", {10, 20}, {}, 21, 0, 0, "4.86E-05"},
    {"zero lends the smallest free buffer", {30, 5, 7}, {}, 0, 2, 3, "4.01E-05"},
    {"negative lends the smallest free buffer", {30, 5, 7}, {1}, -4, 1, 3, "4.01E-05"},
    {"empty pool", {}, {}, 8, 0, 0, "7.63E-06"},
};

TYPED_TEST(PoolTest, LockSpaceTakesTheBestFit) {
  this->loud.verbose = logical4(true);  // init would forget the list
  for (const auto& c : fit_cases) {
    SCOPED_TRACE(c.what);
    this->make(c.sizes, c.lent);
    const int before = this->buffers();
    void* cloc = nullptr;
    std::int32_t info = -9;
    CaptureStdout();
    this->loud.lock_space(c.d, cloc, info);
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(info, 0);
    ASSERT_NE(cloc, nullptr);
    if (c.position == 0) {
      EXPECT_EQ(out, this->line(" Created new buffer") + this->total(c.total));
      EXPECT_EQ(this->buffers(), before + 1);
      EXPECT_EQ(this->position_of(cloc), 1);
      EXPECT_EQ(TypeParam::head->space.extent(1), std::max<std::int64_t>(c.d, 0));
    } else {
      EXPECT_EQ(out, this->line(" Locked buffer   " + std::to_string(c.position)) + this->total(c.total));
      EXPECT_EQ(this->buffers(), before);
      EXPECT_EQ(this->position_of(cloc), c.position);
    }
    EXPECT_EQ(this->lent(), static_cast<int>(c.lent.size()) + 1);
    this->quiet.dealloc();
  }
}

TYPED_TEST(PoolTest, PrepareSpaceReportsTheOldestFit) {
  this->loud.verbose = logical4(true);
  for (const auto& c : fit_cases) {
    SCOPED_TRACE(c.what);
    this->make(c.sizes, c.lent);
    const int before = this->buffers();
    std::int32_t info = -9;
    CaptureStdout();
    this->loud.prepare_space(c.d, info);
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(info, 0);
    if (c.prepared == 0) {
      EXPECT_EQ(out, this->line(" Created new buffer") + this->total(c.total));
      EXPECT_EQ(this->buffers(), before + 1);
      EXPECT_EQ(TypeParam::head->space.extent(1), std::max<std::int64_t>(c.d, 0));
    } else {
      EXPECT_EQ(out, this->line(" Good buffer found:    " + std::to_string(c.prepared)) + this->total(c.total));
      EXPECT_EQ(this->buffers(), before);
    }
    EXPECT_EQ(this->lent(), static_cast<int>(c.lent.size()));  // nothing locked
    this->quiet.dealloc();
  }
}

TYPED_TEST(PoolTest, VerboseLockTraceAndTotals) {
  const std::string init = this->verbose_init();
  std::string expected = " ";  // a free-format line
  expected += prefix<TypeParam>();
  expected += " Initializing buffers\n";
  EXPECT_EQ(init, expected);
  std::int32_t info = -9;
  void* a = nullptr;
  void* b = nullptr;
  CaptureStdout();
  this->loud.lock_space(0, a, info);   // a buffer of recorded size 0, total 0
  this->loud.lock_space(1, b, info);   // 1 byte
  this->loud.release_space(b, info);
  this->loud.lock_space(1, b, info);   // found again at position 1
  this->loud.release_space(b, info);
  this->loud.lock_space(-40, b, info);  // the 1-byte buffer: smallest free
  void* c = nullptr;
  this->loud.lock_space(-40, c, info);  // none free: recorded size 0, total 1 - 40
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(out, this->line(" Created new buffer") + this->total("0.00E+00") +  //
                     this->line(" Created new buffer") + this->total("9.54E-07") +
                     this->line(" Released buffer    1") +                      //
                     this->line(" Locked buffer   1") + this->total("9.54E-07") +
                     this->line(" Released buffer    1") +                      //
                     this->line(" Locked buffer   1") + this->total("9.54E-07") +
                     this->line(" Created new buffer") + this->total("-3.72E-05"));
  EXPECT_EQ(TypeParam::head->space.extent(1), 0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(c, nullptr);
  EXPECT_NE(a, c);
}

// The lowest byte count a request can carry (a front end's -2^59 complex
// elements come to it) makes a buffer of recorded size 0 like any negative
// count; its size must stay countable on every later walk of the list.
TYPED_TEST(PoolTest, LowestByteCountGivesABufferOfSizeZero) {
  this->loud.verbose = logical4(true);
  std::int32_t info = -9;
  void* c = nullptr;
  CaptureStdout();
  this->loud.lock_space(INT64_MIN, c, info);
  EXPECT_EQ(GetCapturedStdout(), this->line(" Created new buffer") + this->total("-8.80E+12"));
  EXPECT_EQ(info, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(TypeParam::head->space.extent(1), 0);
  CaptureStdout();
  this->loud.release_space(c, info);
  void* again = nullptr;
  this->loud.lock_space(0, again, info);  // fits: surplus 0
  this->loud.dump_status();
  EXPECT_EQ(GetCapturedStdout(), this->line(" Released buffer    1") + this->line(" Locked buffer   1") +
                                     this->total("0.00E+00") +
                                     " Buffer status =================\n           n        size Locked\n"
                                     "           1           0      T\n"
                                     " -------------------------------\n");
  EXPECT_EQ(again, c);

  // The same count through a front end: -2^31 x 2^28 complex elements.
  pointer_array<std::complex<double>, 2> cm;
  this->quiet.lock_buffer_cm(cm, {INT32_MIN, 1 << 28}, info);
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(cm.associated());
  EXPECT_EQ(cm.extent(1), 0);
  EXPECT_EQ(this->buffers(), 2);
}

TYPED_TEST(PoolTest, PrepareSpaceReportsTheLastCandidateAndLocksNothing) {
  this->make({100, 40, 60, 10, 30});  // positions 1..5: 30, 10, 60, 40, 100
  this->loud.verbose = logical4(true);  // init would forget the list
  std::int32_t info = -9;
  CaptureStdout();
  this->loud.prepare_space(35, info);
  std::string out = GetCapturedStdout();
  EXPECT_EQ(info, 0);
  // Candidates 60 (3), 40 (4), 100 (5): the oldest is reported.
  EXPECT_EQ(out, this->line(" Good buffer found:    5") + this->total("2.29E-04"));
  EXPECT_EQ(this->lent(), 0);
  EXPECT_EQ(this->buffers(), 5);

  // None fits: an unlocked buffer is added, which a lock of the same size
  // then lends without creating another.
  CaptureStdout();
  this->loud.prepare_space(500, info);
  out = GetCapturedStdout();
  EXPECT_EQ(info, 0);
  EXPECT_EQ(out, this->line(" Created new buffer") + this->total("7.06E-04"));
  EXPECT_EQ(this->buffers(), 6);
  EXPECT_EQ(this->lent(), 0);
  void* c = nullptr;
  this->quiet.lock_space(500, c, info);
  EXPECT_EQ(this->position_of(c), 1);
  EXPECT_EQ(this->buffers(), 6);
}

TYPED_TEST(PoolTest, ReleaseMatchesTheFirstByteOnly) {
  const auto addr = this->make({8, 16, 24}, {0, 1, 2});
  this->loud.verbose = logical4(true);
  std::int32_t info = -9;
  struct Case {
    const char* what;
    void* cloc;
    std::int32_t info;
    std::string trace;
  };
  int stack_byte = 0;
  const Case cases[] = {
      {"first byte of the oldest", addr[0], 0, this->line(" Released buffer    3")},
      {"a second release matches again", addr[0], 0, this->line(" Released buffer    3")},
      {"first byte of the newest", addr[2], 0, this->line(" Released buffer    1")},
      {"a byte inside a buffer", static_cast<char*>(addr[1]) + 1, -1, ""},
      {"an address of no buffer", &stack_byte, -1, ""},
      {"the null address", nullptr, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    info = -9;
    CaptureStdout();
    this->loud.release_space(c.cloc, info);
    EXPECT_EQ(GetCapturedStdout(), c.trace);
    EXPECT_EQ(info, c.info);
  }
  EXPECT_EQ(this->lent(), 1);  // the middle buffer is still lent
}

// A subclass whose dealloc counts its calls, to see reinit reach it.
template <class Pool> struct CountingDealloc : Pool {
  int calls = 0;
  void dealloc() override {
    ++calls;
    Pool::dealloc();
  }
};

TYPED_TEST(PoolTest, ReinitRefusesWhileBuffersAreLent) {
  const auto addr = this->make({8, 16, 24, 32}, {1, 3});
  CountingDealloc<TypeParam> pool;
  pool.verbose = logical4(true);
  std::int32_t info = -9;
  CaptureStdout();
  pool.reinit(info);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(info, -2);
  EXPECT_EQ(pool.calls, 0);
  EXPECT_EQ(this->buffers(), 4);
  EXPECT_EQ(this->lent(), 2);

  this->quiet.release_space(addr[1], info);
  pool.reinit(info);
  EXPECT_EQ(info, -1);
  this->quiet.release_space(addr[3], info);
  CaptureStdout();
  pool.reinit(info);
  EXPECT_EQ(GetCapturedStdout(), this->line(" Cleaned  4 buffers"));
  EXPECT_EQ(info, 0);
  EXPECT_EQ(pool.calls, 1);
  EXPECT_EQ(TypeParam::head, nullptr);
}

TYPED_TEST(PoolTest, DeallocFreesEveryBufferLentOrNot) {
  this->loud.verbose = logical4(true);
  CaptureStdout();
  this->loud.dealloc();
  EXPECT_EQ(GetCapturedStdout(), this->line(" Cleaned  0 buffers"));
  this->make({1, 2, 3, 4, 5}, {0, 3});
  CaptureStdout();
  this->loud.dealloc();
  EXPECT_EQ(GetCapturedStdout(), this->line(" Cleaned  5 buffers"));
  EXPECT_EQ(TypeParam::head, nullptr);
  // An empty pool serves again from scratch.
  void* c = nullptr;
  std::int32_t info = -9;
  this->quiet.lock_space(3, c, info);
  EXPECT_EQ(this->buffers(), 1);
}

TYPED_TEST(PoolTest, InitForgetsTheListWithoutFreeingIt) {
  const auto addr = this->make({64, 64});
  auto* const forgotten = TypeParam::head;
  std::int32_t info = -9;
  this->quiet.verbose = logical4(true);
  CaptureStdout();
  this->quiet.init(info);  // verbose absent: false, and no line
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(info, 0);
  EXPECT_FALSE(static_cast<bool>(this->quiet.verbose));
  EXPECT_EQ(TypeParam::head, nullptr);
  static_cast<char*>(addr[0])[63] = 1;  // still allocated
  void* c = nullptr;
  this->quiet.lock_space(8, c, info);  // would have fitted an old buffer
  EXPECT_EQ(this->buffers(), 1);
  EXPECT_NE(c, addr[0]);
  EXPECT_NE(c, addr[1]);
  // Free the new list, then hand the forgotten one back so that the test
  // leaks nothing.
  this->quiet.dealloc();
  TypeParam::head = forgotten;
}

TYPED_TEST(PoolTest, FailedBufferBytesLeaveTheListAsItWas) {
  this->make({16}, {0});
  this->loud.verbose = logical4(true);
  void* c = &c;
  std::int32_t info = -9;
  CaptureStdout();
  this->loud.lock_space(INT64_MAX, c, info);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(info, 5014);
  EXPECT_EQ(c, nullptr);
  info = -9;
  this->loud.prepare_space(INT64_MAX, info);
  EXPECT_EQ(info, 5014);
  EXPECT_EQ(this->buffers(), 1);
  EXPECT_EQ(this->lent(), 1);
}

TYPED_TEST(PoolTest, ReportAndStatusLayouts) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  auto read_back = [f] {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int ch; (ch = std::fgetc(f)) != EOF;) s += static_cast<char>(ch);
    std::rewind(f);
    return s;
  };
  // Empty pool.
  this->quiet.print_report(f);
  EXPECT_EQ(read_back(), this->line(" Currently allocated     0.00E+00 Mbytes, locked:    0 /   0"));
  CaptureStdout();
  this->quiet.dump_status();
  const std::string head = " Buffer status =================\n           n        size Locked\n";
  const std::string tail = " -------------------------------\n";
  EXPECT_EQ(GetCapturedStdout(), head + tail);

  // 1 MiB + 40 + 1 bytes, the newest lent.
  this->make({1, 1 << 20, 40}, {2});
  CaptureStdout();
  this->quiet.print_report();  // standard output without a unit
  this->quiet.dump_status();
  EXPECT_EQ(GetCapturedStdout(), this->line(" Currently allocated     1.00E+00 Mbytes, locked:    1 /   3") + head +
                                     "           1          40      T\n"
                                     "           2     1048576      F\n"
                                     "           3           1      F\n" +
                                     tail);
  std::fclose(f);
}

// The size field goes through single precision: 16829645 bytes are
// 16.0500003 MiB, 1.61E+01 in double precision, but the count's nearest
// single-precision value is 16829644 bytes, 16.0499983 MiB, which prints
// 1.60E+01. The buffer is never touched.
TYPED_TEST(PoolTest, TotalsGoThroughSinglePrecision) {
  this->loud.verbose = logical4(true);
  std::int32_t info = -9;
  void* c = nullptr;
  CaptureStdout();
  this->loud.lock_space(16829645, c, info);
  this->loud.print_report();
  EXPECT_EQ(GetCapturedStdout(), this->line(" Created new buffer") + this->total("1.60E+01") +
                                     this->line(" Currently allocated     1.60E+01 Mbytes, locked:    1 /   1"));
  EXPECT_EQ(info, 0);
}

TYPED_TEST(PoolTest, WideCountsPrintAsAsterisks) {
  // 10000 lent buffers: positions and counts no longer fit four columns, and
  // the count of freed buffers no longer fits two.
  std::vector<void*> addr(10000);
  std::int32_t info = -9;
  for (auto& a : addr) this->quiet.lock_space(1, a, info);  // each a new buffer
  EXPECT_EQ(this->buffers(), 10000);
  this->loud.verbose = logical4(true);
  CaptureStdout();
  this->loud.print_report();
  this->loud.release_space(addr[0], info);  // the oldest: position 10000
  this->loud.release_space(addr[1], info);  // position 9999
  this->loud.lock_space(1, addr[0], info);  // the best fit: the newer of the two
  this->loud.dealloc();
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(out, this->line(" Currently allocated     9.54E-03 Mbytes, locked: **** /****") +
                     this->line(" Released buffer ****") + this->line(" Released buffer 9999") +
                     this->line(" Locked buffer9999") + this->total("9.54E-03") + this->line(" Cleaned ** buffers"));
}

TYPED_TEST(PoolTest, HandlesOfOneTypeShareOneList) {
  using Other = std::conditional_t<std::is_same_v<TypeParam, gantro_buffer_t>, gantro_pinned_t, gantro_buffer_t>;
  ASSERT_EQ(Other::head, nullptr);
  const auto addr = this->make({256});
  std::int32_t info = -9;
  void* c = nullptr;
  TypeParam second;
  second.lock_space(16, c, info);  // another handle lends the same buffer
  EXPECT_EQ(c, addr[0]);
  second.release_space(c, info);
  Other other;
  void* o = nullptr;
  other.lock_space(16, o, info);  // the other type has a list of its own
  EXPECT_NE(o, addr[0]);
  EXPECT_EQ(this->buffers(), 1);
  std::int32_t released = -9;
  other.release_space(addr[0], released);
  EXPECT_EQ(released, -1);
  other.dealloc();
}

// gpu_buffer lends from the device pools' list and pin_buffer from the
// pinned pools'. The free buffers are a 32-byte device buffer and a 64-byte
// pinned one, so on one shared list a 32-byte request would get the device
// buffer (the best fit) from either handle.
TEST(ProcessWideHandles, StartQuietAndShareTheirTypesList) {
  EXPECT_FALSE(static_cast<bool>(gpu_buffer.verbose));
  EXPECT_FALSE(static_cast<bool>(pin_buffer.verbose));
  ASSERT_EQ(gantro_buffer_t::head, nullptr);
  ASSERT_EQ(gantro_pinned_t::head, nullptr);
  std::int32_t info = -9;
  gantro_buffer_t device;
  gantro_pinned_t pinned;
  void* d = nullptr;
  void* q = nullptr;
  device.lock_space(32, d, info);
  device.release_space(d, info);
  pinned.lock_space(64, q, info);
  pinned.release_space(q, info);

  void* g = nullptr;
  gpu_buffer.lock_space(32, g, info);
  EXPECT_EQ(g, d);
  gpu_buffer.release_space(g, info);
  void* p = nullptr;
  pin_buffer.lock_space(32, p, info);
  EXPECT_EQ(p, q);
  gpu_buffer.dealloc();
  pin_buffer.dealloc();
}

// ---- Typed front ends ----

// A pool type that records the byte counts its core operations receive and
// only then serves them (or declines to allocate, for the huge ones).
template <class Pool> struct Spy : Pool {
  std::vector<std::int64_t> locks, prepares;
  std::vector<void*> releases;
  bool forward = true;
  void lock_space(std::int64_t d, void*& cloc, std::int32_t& info) override {
    locks.push_back(d);
    if (forward) Pool::lock_space(d, cloc, info);
    else cloc = nullptr, info = 77;
  }
  void prepare_space(std::int64_t d, std::int32_t& info) override {
    prepares.push_back(d);
    if (forward) Pool::prepare_space(d, info);
    else info = 77;
  }
  void release_space(void* cloc, std::int32_t& info) override {
    releases.push_back(cloc);
    Pool::release_space(cloc, info);
  }
};

template <class Pool> class FrontEndTest : public PoolTest<Pool> {};
TYPED_TEST_SUITE(FrontEndTest, PoolTypes);

TYPED_TEST(FrontEndTest, ByteCountsAndTheZeroRule) {
  Spy<TypeParam> pool;
  std::int32_t info = -9;
  pointer_array<std::int32_t, 1> iv;
  pointer_array<std::int32_t, 2> im;
  pointer_array<double, 3> rt;
  pointer_array<std::complex<double>, 1> cv;
  pointer_array<std::int32_t, 4> i4d;
  pointer_array<double, 2> rm;
  pool.lock_buffer_iv(iv, 0, info);
  pool.lock_buffer(im, {2, 0}, info);
  pool.lock_buffer_rt(rt, {2, 3, 4}, info);
  pool.lock_buffer_cv(cv, 10, info);
  pool.lock_buffer_if(i4d, {1, 2, 3, 4}, info);
  pool.lock_buffer_rm(rm, {-3, 5}, info);  // a negative count asks for a negative size
  EXPECT_EQ(pool.locks, (std::vector<std::int64_t>{1, 1, 192, 160, 96, -120}));

  // prepare has no zero rule and leaves p alone.
  const pointer_array<std::int32_t, 1> before = iv;
  pool.prepare_buffer_iv(iv, 0, info);
  pool.prepare_buffer(rt, {2, 3, 5}, info);
  pool.prepare_buffer_cm(pointer_array<std::complex<double>, 2>{}, {3, 3}, info);
  EXPECT_EQ(pool.prepares, (std::vector<std::int64_t>{0, 240, 144}));
  EXPECT_EQ(iv.base, before.base);
  EXPECT_EQ(iv.ubound, before.ubound);
  pool.dealloc();
}

TYPED_TEST(FrontEndTest, LaysAColumnMajorArrayOverTheBuffer) {
  TypeParam& pool = this->quiet;
  std::int32_t info = -9;
  pointer_array<double, 3> rt;
  pool.lock_buffer_rt(rt, {2, 3, 4}, info);
  ASSERT_EQ(info, 0);
  ASSERT_TRUE(rt.associated());
  EXPECT_EQ(this->position_of(rt.base), 1);
  EXPECT_EQ(TypeParam::head->space.extent(1), 192);
  EXPECT_EQ(rt.lbound, (std::array<std::int64_t, 3>{1, 1, 1}));
  EXPECT_EQ(rt.ubound, (std::array<std::int64_t, 3>{2, 3, 4}));
  EXPECT_EQ(&rt(1, 1, 1), rt.base);
  EXPECT_EQ(&rt(1, 1, 2), rt.base + 6);
  EXPECT_EQ(&rt(2, 3, 4), rt.base + 23);
  for (int k = 1; k <= 4; ++k)  // the whole array lies in the buffer
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 2; ++i) rt(i, j, k) = i + 10 * j + 100 * k;

  // An empty array still starts at its buffer's first byte and hands it
  // back.
  pointer_array<std::int32_t, 2> im;
  pool.lock_buffer_im(im, {2, 0}, info);
  ASSERT_TRUE(im.associated());
  EXPECT_EQ(im.extent(1), 2);
  EXPECT_EQ(im.extent(2), 0);
  EXPECT_EQ(TypeParam::head->space.base, reinterpret_cast<std::int8_t*>(im.base));
  pool.release_buffer_im(im, info);
  EXPECT_EQ(info, 0);
  pool.release_buffer(im, info);  // twice: matched again, p stays associated
  EXPECT_EQ(info, 0);
  EXPECT_TRUE(im.associated());

  // Locking into a p that holds another loan replaces p and leaves that loan
  // lent.
  double* const first = rt.base;
  pool.lock_buffer_rt(rt, {1, 1, 1}, info);
  EXPECT_NE(rt.base, first);
  EXPECT_EQ(this->lent(), 2);
  pool.dealloc();
}

// The array a front end lays over its buffer, at every rank: lower bounds 1,
// upper bounds the entries, column-major strides (dimension k's the product
// of the entries before it), the base at the buffer's first byte. Each row
// runs with all three element types, so every lock_buffer member is seen.
struct LayoutCase {
  const char* what;
  int rank;
  std::array<std::int32_t, 4> shape;  // the first `rank` entries are used
  std::array<std::int64_t, 4> stride;
  std::int64_t elements;
};

const LayoutCase layout_cases[] = {
    {"rank 1", 1, {7}, {1}, 7},
    {"rank 1, empty", 1, {0}, {1}, 0},
    {"rank 2", 2, {3, 5}, {1, 3}, 15},
    {"rank 3", 3, {2, 3, 4}, {1, 2, 6}, 24},
    {"rank 4", 4, {2, 3, 5, 7}, {1, 2, 6, 30}, 210},
    {"rank 4, a negative last entry", 4, {2, 3, 4, -1}, {1, 2, 6, 24}, -24},
    // A negative entry before the last enters the later strides as it
    // stands, sign and all.
    {"rank 2, a negative first entry", 2, {-3, 5}, {1, -3}, -15},
    {"rank 3, a negative middle entry", 3, {2, -3, 4}, {1, 2, -6}, -24},
    {"rank 4, a negative third entry", 4, {2, 3, -4, 5}, {1, 2, 6, -24}, -120},
    // Strides of 2^32 and more, past the 32-bit range; the last entry of 0
    // keeps the array empty.
    {"rank 3, 65536 x 65536 x 0", 3, {65536, 65536, 0}, {1, 65536, std::int64_t{1} << 32}, 0},
    {"rank 4, 65536 x 65536 x 2 x 0", 4, {65536, 65536, 2, 0},
     {1, 65536, std::int64_t{1} << 32, std::int64_t{1} << 33}, 0},
    {"rank 4, 65536 x 1 x 65536 x 0", 4, {65536, 1, 65536, 0}, {1, 65536, 65536, std::int64_t{1} << 32}, 0},
};

template <class T, int N, class Pool> void check_layout(Spy<Pool>& pool, const LayoutCase& c) {
  pool_shape<N> shape{};
  if constexpr (N == 1) shape = c.shape[0];
  else std::copy_n(c.shape.begin(), N, shape.begin());
  const std::int64_t bytes = c.elements * static_cast<std::int64_t>(sizeof(T));
  pointer_array<T, N> p;
  std::int32_t info = -9;
  pool.lock_buffer(p, shape, info);
  ASSERT_EQ(info, 0);
  ASSERT_EQ(pool.locks.size(), 1u);
  EXPECT_EQ(pool.locks[0], c.elements == 0 ? 1 : bytes);
  EXPECT_EQ(static_cast<void*>(p.base), static_cast<void*>(Pool::head->space.base));
  for (int k = 0; k < N; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(p.lbound[k], 1);
    EXPECT_EQ(p.ubound[k], c.shape[k]);
    EXPECT_EQ(p.stride[k], c.stride[k]);
  }
  if (c.elements > 0) {  // the last element is the buffer's last
    T& last = std::apply([&p](auto... u) -> T& { return p(u...); }, p.ubound);
    EXPECT_EQ(&last, p.base + (c.elements - 1));
    last = T{};
  }
  pool.release_buffer(p, info);
  EXPECT_EQ(info, 0);
  pool.prepare_buffer(p, shape, info);
  EXPECT_EQ(pool.prepares, (std::vector<std::int64_t>{bytes}));
  pool.dealloc();
  pool.locks.clear();
  pool.prepares.clear();
}

template <int N, class Pool> void check_layout_all_types(Spy<Pool>& pool, const LayoutCase& c) {
  {
    SCOPED_TRACE("8-byte real");
    check_layout<double, N>(pool, c);
  }
  {
    SCOPED_TRACE("complex");
    check_layout<std::complex<double>, N>(pool, c);
  }
  {
    SCOPED_TRACE("4-byte integer");
    check_layout<std::int32_t, N>(pool, c);
  }
}

TYPED_TEST(FrontEndTest, LayoutAtEveryRank) {
  Spy<TypeParam> pool;
  for (const auto& c : layout_cases) {
    SCOPED_TRACE(c.what);
    switch (c.rank) {
      case 1: check_layout_all_types<1>(pool, c); break;
      case 2: check_layout_all_types<2>(pool, c); break;
      case 3: check_layout_all_types<3>(pool, c); break;
      case 4: check_layout_all_types<4>(pool, c); break;
      default: FAIL() << "rank " << c.rank;
    }
  }
}

TYPED_TEST(FrontEndTest, ReleaseFindsTheBufferByItsFirstElement) {
  Spy<TypeParam> pool;
  std::int32_t info = -9;
  pointer_array<std::complex<double>, 2> cm;
  pool.lock_buffer_cm(cm, {4, 4}, info);
  pointer_array<std::complex<double>, 2> section = cm;  // starts at element (2, 1)
  section.base += 1;
  pool.release_buffer_cm(section, info);
  EXPECT_EQ(info, -1);
  pool.release_buffer_cm(pointer_array<std::complex<double>, 2>{}, info);  // not associated
  EXPECT_EQ(info, -1);
  pool.release_buffer_cm(cm, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(pool.releases, (std::vector<void*>{section.base, nullptr, cm.base}));
  EXPECT_EQ(this->lent(), 0);
  pool.dealloc();
}

// A shape whose element count wraps in 32 bits asks for its true size; one
// whose byte count does not fit in 64 bits is refused before the pool is
// asked.
TYPED_TEST(FrontEndTest, ByteCountsDoNotWrap) {
  Spy<TypeParam> pool;
  pool.forward = false;  // the sizes here are not to be allocated
  std::int32_t info = -9;
  pointer_array<double, 2> rm;
  pool.lock_buffer_rm(rm, {65536, 65536}, info);  // 2^32 elements: 0 in 32 bits
  pointer_array<std::int32_t, 3> it;
  pool.lock_buffer_it(it, {1 << 20, 1 << 20, 4}, info);
  EXPECT_EQ(pool.locks, (std::vector<std::int64_t>{std::int64_t{1} << 35, std::int64_t{1} << 44}));

  struct Refused {
    const char* what;
    std::array<std::int32_t, 4> shape;
  };
  const Refused refused[] = {
      {"count above 2^63", {INT32_MAX, INT32_MAX, INT32_MAX, 2}},
      {"bytes of 2^64", {1 << 30, 1 << 30, 1, 1}},
      {"negative count below -2^63", {INT32_MIN, INT32_MAX, INT32_MAX, 1}},
      {"count of 2^124", {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    pointer_array<std::complex<double>, 4> cf;
    cf.base = reinterpret_cast<std::complex<double>*>(&info);  // must be replaced
    info = -9;
    pool.lock_buffer_cf(cf, r.shape, info);
    EXPECT_EQ(info, 5014);
    EXPECT_FALSE(cf.associated());
    EXPECT_EQ(cf.ubound[3], r.shape[3]);
    info = -9;
    pool.prepare_buffer_cf(cf, r.shape, info);
    EXPECT_EQ(info, 5014);
  }
  EXPECT_EQ(pool.locks.size(), 2u);
  EXPECT_TRUE(pool.prepares.empty());
}

TYPED_TEST(FrontEndTest, FailedBytesGiveAnArrayThatIsNotAssociated) {
  TypeParam& pool = this->quiet;
  std::int32_t info = -9;
  // 2^59 elements of 8 bytes: countable, but no heap serves 2^62 bytes.
  pointer_array<double, 4> rf;
  pool.lock_buffer_rf(rf, {1 << 30, 1 << 29, 1, 1}, info);
  EXPECT_EQ(info, 5014);
  EXPECT_FALSE(rf.associated());
  EXPECT_EQ(rf.extent(2), 1 << 29);
  EXPECT_EQ(rf.extent(4), 1);
  EXPECT_EQ(this->buffers(), 0);
}

// ---- Scientific size field ----

TEST(EsField, ScientificLayout) {
  struct Case {
    double v;
    int w, d;
    const char* text;
  };
  const Case cases[] = {
      {static_cast<float>(1) * 0x1p-20f, 12, 2, "    9.54E-07"},
      {static_cast<float>(41) * 0x1p-20f, 12, 2, "    3.91E-05"},
      {static_cast<float>(669) * 0x1p-20f, 12, 2, "    6.38E-04"},
      {1.0, 12, 2, "    1.00E+00"},
      {0.0, 12, 2, "    0.00E+00"},
      {-3.719e-5, 12, 2, "   -3.72E-05"},
      {9.996, 12, 2, "    1.00E+01"},  // rounding carries into the exponent
      {1e100, 12, 2, "    1.00+100"},
      {-1e-100, 12, 2, "   -1.00-100"},
      {123456.0, 8, 2, "1.23E+05"},
      {-123456.0, 8, 2, "********"},
      {std::nan(""), 12, 2, "         NaN"},
      {-INFINITY, 12, 2, "   -Infinity"},
      {INFINITY, 4, 2, " Inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::es_field(c.v, c.w, c.d), c.text) << c.v;
}

}  // namespace
}  // namespace gantro
