// The accelerator back-end handles, status constant, operation letters and
// range hooks in the host-only configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "gantro/cublas_core_m.hpp"
#include "gantro/cublas_m.hpp"
#include "gantro/gantro_cublas.hpp"
#include "gantro/gantro_rocblas.hpp"
#include "gantro/nvtx.hpp"
#include "gantro/rocblas_m.hpp"
#include "gantro/roctx.hpp"

namespace gantro {
namespace {

// These three checks run at compile time, so a mismatch stops the build instead of failing a test.
static_assert(rocblas_m::rocblas_status_success == 0);
// The comparison is exact: an enum or a wider integer holding the same codes would not pass.
static_assert(std::is_same_v<decltype(rocblas_m::rocblas_get_operation('N')), std::int32_t>);
static_assert(sizeof(cublas_core_m::cublashandle) == sizeof(void*));

TEST(RocblasOperation, OnlyUpperCaseLettersSelect) {
  struct letter_case {
    char op;
    std::int32_t code;
  };
  // A lower-case 't' gives 111, the code of 'N', and not the 112 of 'T'.
  const letter_case table[] = {{'N', 111}, {'T', 112}, {'C', 113}, {'n', 111}, {'t', 111},
                               {'c', 111}, {' ', 111}, {'\0', 111}, {'H', 111}, {'x', 111}};
  for (const letter_case& c : table)
    EXPECT_EQ(rocblas_m::rocblas_get_operation(c.op), c.code) << "op '" << c.op << "'";
}

TEST(RocblasOperation, EveryOtherCharacterIsNoTranspose) {
  // The counter is an int because a char can't exceed CHAR_MAX, so the loop would never end.
  for (int v = CHAR_MIN; v <= CHAR_MAX; ++v) {
    const char op = static_cast<char>(v);
    if (op == 'T' || op == 'C') continue;
    EXPECT_EQ(rocblas_m::rocblas_get_operation(op), 111) << "character code " << v;
  }
}

// Called before and after the hooks run, to show that they leave this data unchanged; tempname
// must hold zero bytes, not blanks.
bool backend_data_at_program_start() {
  return cublas_m::cublas_dummy == 0 && gantro_cublas::cublas_handle == nullptr &&
         gantro_rocblas::handle == nullptr && roctx::ret == 0 &&
         std::all_of(roctx::tempname.begin(), roctx::tempname.end(), [](char ch) { return ch == 0; });
}

TEST(BackendHooks, DoNothingInAnyOrderWithAnyArguments) {
  EXPECT_TRUE(backend_data_at_program_start());
  EXPECT_EQ(cublas_core_m::cublashandle{}.handle, nullptr);

  const std::string long_name(1000, 'r');
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  nvtx::nvtxendrange();  // an end with no start
  nvtx::nvtxendrangeasync();
  roctx::roctxendrange();
  // Starts and ends are deliberately unbalanced: three passes make 18 starts, and only two ends
  // follow, none of them asynchronous.
  for (int i = 0; i < 3; ++i) {
    nvtx::nvtxstartrange("dgemm", i);
    nvtx::nvtxstartrange(long_name);
    nvtx::nvtxstartrangeasync("", INT32_MIN);
    nvtx::nvtxstartrangeasync("zaxpy");
    roctx::roctxstartrange(long_name);
    roctx::roctxstartrange("");
  }
  nvtx::nvtxendrange();
  roctx::roctxendrange();
  // Reading a capture also ends it, so both streams must be read before a later test captures them
  // again.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(backend_data_at_program_start());
}

}  // namespace
}  // namespace gantro
