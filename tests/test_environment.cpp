// The error reporter's line on standard error.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "gantro/gantro_environment.hpp"

namespace gantro {
namespace {

// Capturing has to start before the call, and fetching the text also ends the capture, so each use
// returns only what its own call wrote.
std::string error_line_of(std::string_view routine, std::string_view message, std::int32_t ierr) {
  ::testing::internal::CaptureStderr();
  gantro_error(routine, message, ierr);
  return ::testing::internal::GetCapturedStderr();
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

struct error_line_case {
  // Doubles as the test's name suffix through the lambda at the end of the list, so it takes only
  // letters, digits and underscores and must be unique there.
  const char* what;
  std::string_view routine;
  std::string_view message;
  std::int32_t ierr;
  std::string line;    // without its newline
  // Counted separately from the text as a check on the blanks() arithmetic: the worked example has
  // 1 leading blank, 18 characters of routine, 15 of message and 12 columns of code, 46 in all.
  std::size_t length;  // of `line`
};

// GoogleTest finds this overload through the argument's namespace and prints the case name when a
// test fails, instead of a dump of the struct's bytes.
void PrintTo(const error_line_case& c, std::ostream* os) { *os << c.what; }

class ErrorLine : public ::testing::TestWithParam<error_line_case> {};

TEST_P(ErrorLine, LaysOutRoutineMessageAndCode) {
  const error_line_case& c = GetParam();
  ASSERT_EQ(c.line.size(), c.length) << "the expected line itself is miswritten";
  EXPECT_EQ(error_line_of(c.routine, c.message, c.ierr), c.line + "\n");
}

// Texts that are slices of longer buffers: only the given lengths may be read.
constexpr std::string_view routine_slice("dp_mat_upd_dMd_r2dTRAILING", 18);
// The view ends after "op2" with no terminator there, so code that looked for a null would print "
// and more" as well.
constexpr std::string_view message_slice("invalid op1/op2 and more", 15);

// The code is right-aligned in 12 columns: 10 follows ten blanks, -1 also ten, and INT32_MIN with
// its 11 characters leaves one.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ErrorLine,
    ::testing::Values(
        error_line_case{"worked_example", "dp_mat_upd_dMd_r2d", "invalid op1/op2", 10,
                        " dp_mat_upd_dMd_r2dinvalid op1/op2" + blanks(10) + "10", 46},
        error_line_case{"empty_message", "dp_mat_upd_dMd_r2d", "", 10,
                        " dp_mat_upd_dMd_r2d" + blanks(10) + "10", 31},
        error_line_case{"blank_message", "dp_mat_upd_dMd_r2d", "      ", 10,
                        " dp_mat_upd_dMd_r2d" + blanks(10) + "10", 31},
        error_line_case{"both_empty", "", "", 10, blanks(11) + "10", 13},
        error_line_case{"both_blank_code_zero", "   ", " ", 0, blanks(12) + "0", 13},
        error_line_case{"trailing_blanks_dropped", "sp_mat_upd_dMd_r2d   ", "invalid op1/op2    ", 10,
                        " sp_mat_upd_dMd_r2dinvalid op1/op2" + blanks(10) + "10", 46},
        error_line_case{"leading_blanks_kept", "  routine", "   msg  ", 7,
                        "   routine   msg" + blanks(11) + "7", 28},
        error_line_case{"blank_routine_before_message", "    ", "invalid op1/op2", 10,
                        " invalid op1/op2" + blanks(10) + "10", 28},
        error_line_case{"minus_one", "r", "m", -1, " rm" + blanks(10) + "-1", 15},
        error_line_case{"most_negative", "r", "m", INT32_MIN, " rm -2147483648", 15},
        error_line_case{"most_positive", "r", "m", INT32_MAX, " rm  2147483647", 15},
        error_line_case{"lengths_not_terminators", routine_slice, message_slice, 10,
                        " dp_mat_upd_dMd_r2dinvalid op1/op2" + blanks(10) + "10", 46}),
    [](const auto& info) { return std::string(info.param.what); });

// Reaching the second call shows that the first one returned rather than ending the program.
TEST(ErrorReporter, TwoCallsWriteTwoLinesInOrderAndReturn) {
  ::testing::internal::CaptureStderr();
  gantro_error("zp_mat_upd_dMd_r2d", "invalid op1/op2", 10);
  gantro_error("cp_vec_upd_v_remap_v_x_c1d", "invalid op1/op2", -10);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, " zp_mat_upd_dMd_r2dinvalid op1/op2" + blanks(10) + "10\n" +
                     " cp_vec_upd_v_remap_v_x_c1dinvalid op1/op2" + blanks(9) + "-10\n");
}

}  // namespace
}  // namespace gantro
