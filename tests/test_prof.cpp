// Profiling ranges: the slot table, the keys and the two messages on
// standard output.
//
// The table only ever grows (no call lowers the count of slots in use), so
// every test runs its sequence in a new run of this test program, which
// starts from the program-start state: no slot in use.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "gantro/myprof.hpp"

namespace gantro::myprof {
namespace {

// Runs `body` in a new run of this program and fails the test with every
// failure that the body's assertions report there.
template <class Body> void in_fresh_program(Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [&body] {
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      body();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); ++i) {
      const ::testing::TestPartResult& r = results.GetTestPartResult(i);
      if (!r.failed()) continue;
      ++failed;
      std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    std::exit(failed == 0 ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// What a sequence of calls writes on standard output.
template <class Calls> std::string stdout_of(Calls calls) {
  ::testing::internal::CaptureStdout();
  calls();
  return ::testing::internal::GetCapturedStdout();
}

std::string label_of(int slot) { return std::string(prof_label[slot - 1].data(), 12); }
double state_of(int slot) { return prof[slot - 1]; }

// "range_slot01" ... : 12 characters each, all distinct.
std::string slot_name(int k) {
  char name[24];
  std::snprintf(name, sizeof name, "range_slot%02d", k);
  return name;
}

void start_distinct(int count) {
  for (int k = 1; k <= count; ++k) start_prof(slot_name(k));
}

// The module's public constants and the table they size: callers see these
// values, so they are pinned as values, not through the names.
static_assert(std::is_same_v<decltype(maxevent), const std::int32_t>);
static_assert(std::is_same_v<decltype(stdout_unit), const std::int32_t>);
static_assert(std::is_same_v<decltype(running), const double> && std::is_same_v<decltype(notrunning), const double>);
static_assert(std::is_same_v<decltype(prof), std::array<double, maxevent>>);
static_assert(std::is_same_v<decltype(prof_label), std::array<std::array<char, 12>, maxevent>>);

TEST(ProfRanges, PublicConstants) {
  EXPECT_EQ(maxevent, 64);
  EXPECT_EQ(stdout_unit, 6);
  EXPECT_EQ(running, -2.0);
  EXPECT_EQ(notrunning, -1.0);
}

const std::string table_full_tail = "): Too many events! call ignored\n";
const std::string stop_head = "stop_prof: no range starter for ";

TEST(ProfRanges, ProgramStartHasNoSlotInUse) {
  in_fresh_program([] {
    EXPECT_EQ(nprof, 0);
    EXPECT_EQ(stdout_of([] { init_prof(); }), "");
    EXPECT_EQ(nprof, 0);
    EXPECT_EQ(stdout_of([] { start_prof("dgemm"); }), "");
    EXPECT_EQ(nprof, 1);
    EXPECT_EQ(label_of(1), "dgemm       ");
    EXPECT_EQ(state_of(1), running);
  });
  // init_prof need not come first.
  in_fresh_program([] {
    EXPECT_EQ(stdout_of([] { start_prof("zaxpy"); }), "");
    EXPECT_EQ(nprof, 1);
    EXPECT_EQ(label_of(1), "zaxpy       ");
    EXPECT_EQ(state_of(1), running);
  });
}

TEST(ProfRanges, KeysNameOneSlotAndStatesMoveSilently) {
  in_fresh_program([] {
    init_prof();
    const std::string out = stdout_of([] {
      start_prof("alpha");
      start_prof("alpha");
      EXPECT_EQ(nprof, 1) << "a second start counts the label once";
      EXPECT_EQ(state_of(1), running);
      stop_prof("alpha");
      stop_prof("alpha");
      EXPECT_EQ(state_of(1), notrunning) << "a second stop changes nothing";
      start_prof("alpha     ");  // the same label followed by blanks
      EXPECT_EQ(state_of(1), running);
      start_prof("Alpha");  // case counts
      EXPECT_EQ(nprof, 2);
      start_prof("thirteen_chrA");
      start_prof("thirteen_chrB");  // the same first 12 characters
      EXPECT_EQ(nprof, 3);
      EXPECT_EQ(label_of(3), "thirteen_chr");
      stop_prof("thirteen_chr and more");
      EXPECT_EQ(state_of(3), notrunning);
      stop_prof("alpha ");
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(nprof, 3);
    EXPECT_EQ(label_of(1), "alpha       ");
    EXPECT_EQ(label_of(2), "Alpha       ");
    EXPECT_EQ(state_of(1), notrunning);
    EXPECT_EQ(state_of(2), running);
    EXPECT_EQ(state_of(3), notrunning);
  });
}

TEST(ProfRanges, StopOfUnknownLabelShowsItInTwelveColumns) {
  struct stop_case {
    std::string_view label;
    std::string line;
  };
  static const stop_case table[] = {
      {"abcde", stop_head + "       abcde found !\n"},  // 8 blanks after "for"
      {"twenty_characters_ab", stop_head + "twenty_chara found !\n"},
      {"exactly12chr", stop_head + "exactly12chr found !\n"},
      {"ab  ", stop_head + "        ab   found !\n"},  // trailing blanks are part of the label
      {"", stop_head + "             found !\n"},
      {"Alpha", stop_head + "       Alpha found !\n"},
  };
  in_fresh_program([] {
    EXPECT_EQ(stdout_of([] { stop_prof("abcde"); }), table[0].line) << "before any start";
    start_prof("alpha");
    stop_prof("alpha");
    start_prof("beta");
    for (const stop_case& c : table) {
      EXPECT_EQ(stdout_of([&c] { stop_prof(c.label); }), c.line) << "label \"" << c.label << '"';
      EXPECT_EQ(nprof, 2) << "a stop never takes a slot";
      EXPECT_EQ(state_of(1), notrunning);
      EXPECT_EQ(state_of(2), running);
    }
  });
}

TEST(ProfRanges, FullTableRefusesNewKeysOnly) {
  in_fresh_program([] {
    init_prof();
    EXPECT_EQ(stdout_of([] { start_distinct(maxevent); }), "");
    ASSERT_EQ(nprof, maxevent);
    stop_prof(slot_name(10));
    const auto labels = prof_label;
    const auto states = prof;

    // The 65th key: the whole label, trailing blanks included, not its key.
    EXPECT_EQ(stdout_of([] { start_prof("one_more_range_label  "); }),
              "start_prof(one_more_range_label  " + table_full_tail);
    EXPECT_EQ(nprof, maxevent);
    EXPECT_EQ(prof_label, labels);
    EXPECT_EQ(prof, states);
    // A refused label is not remembered.
    EXPECT_EQ(stdout_of([] { stop_prof("one_more_range_label"); }), stop_head + "one_more_ran found !\n");
    // The empty label has the key of 12 blanks, which no slot holds.
    EXPECT_EQ(stdout_of([] { start_prof(""); }), "start_prof(" + table_full_tail);
    EXPECT_EQ(stdout_of([] { start_prof("   "); }), "start_prof(   " + table_full_tail);
    EXPECT_EQ(nprof, maxevent);
    EXPECT_EQ(prof, states);

    // The stored keys still work, without output.
    const std::string out = stdout_of([] {
      start_prof(slot_name(10));
      stop_prof(slot_name(64));
      start_prof(slot_name(1) + "X");  // 13 characters, the first 12 stored
      start_prof(slot_name(1) + "   ");
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(state_of(10), running);
    EXPECT_EQ(state_of(64), notrunning);
    EXPECT_EQ(state_of(1), running);
    EXPECT_EQ(nprof, maxevent);

    // With ncl given nothing happens, not even the table-full line.
    EXPECT_EQ(stdout_of([] {
                start_prof("brand_new_label", 1);
                stop_prof("never_started", 0);
              }),
              "");
    EXPECT_EQ(nprof, maxevent);
  });
}

class ProfInitAfterStarts : public ::testing::TestWithParam<int> {};

TEST_P(ProfInitAfterStarts, BlanksEveryLabelAndKeepsTheCount) {
  const int k = GetParam();
  in_fresh_program([k] {
    start_distinct(k);
    for (int s = 1; s <= k; s += 2) stop_prof(slot_name(s));
    ASSERT_EQ(nprof, k);

    EXPECT_EQ(stdout_of([] { init_prof(); }), "");
    EXPECT_EQ(nprof, k);
    for (int s = 1; s <= maxevent; ++s) {
      EXPECT_EQ(label_of(s), std::string(12, ' ')) << "slot " << s;
      EXPECT_EQ(state_of(s), notrunning) << "slot " << s;
    }

    // A label stored before finds no slot: a stop writes the stop line, a
    // start takes a new slot.
    EXPECT_EQ(stdout_of([k] { stop_prof(slot_name(k)); }), stop_head + slot_name(k) + " found !\n");
    EXPECT_EQ(nprof, k);
    const std::string first = slot_name(1);
    if (k < maxevent) {
      EXPECT_EQ(stdout_of([&first] { start_prof(first); }), "");
      EXPECT_EQ(nprof, k + 1);
      EXPECT_EQ(label_of(k + 1), first);
      EXPECT_EQ(state_of(k + 1), running);
    } else {
      EXPECT_EQ(stdout_of([&first] { start_prof(first); }), "start_prof(" + first + table_full_tail);
      EXPECT_EQ(nprof, maxevent);
    }
    const int count = nprof;

    // An empty or blank label finds slot 1, now blank.
    EXPECT_EQ(stdout_of([] { start_prof(""); }), "");
    EXPECT_EQ(state_of(1), running);
    EXPECT_EQ(stdout_of([] { stop_prof("    "); }), "");
    EXPECT_EQ(state_of(1), notrunning);
    EXPECT_EQ(nprof, count);
  });
}

INSTANTIATE_TEST_SUITE_P(Counts, ProfInitAfterStarts, ::testing::Values(1, 3, 63, maxevent));

TEST(ProfRanges, NclGivenMakesBothCallsDoNothing) {
  in_fresh_program([] {
    init_prof();
    start_prof("alpha");
    const std::string out = stdout_of([] {
      start_prof("gamma", 7);
      EXPECT_EQ(nprof, 1) << "no slot taken";
      stop_prof("alpha", 0);
      EXPECT_EQ(state_of(1), running);
      stop_prof("alpha");
      start_prof("alpha", -1);
      EXPECT_EQ(state_of(1), notrunning);
      stop_prof("never_started", 3);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(nprof, 1);
  });
}

}  // namespace
}  // namespace gantro::myprof
