// The check sequence of the two pool check programs, test_buff: on a verbose
// pool handle and a tester of its own, four vectors lent from new buffers,
// two loans that reuse a returned buffer by best fit, and one matrix in four
// shapes, with ten checks counted by the harness, then its summary (which
// ends the program with STOP 1 when a check failed). The device pool's
// program makes two zero-element requests first. The pool's trace on
// standard output shows which buffer each request got.
#pragma once

#include <cstdint>

#include "gantro/arrays.hpp"
#include "gantro/scratch_pool.hpp"
#include "gantro/gantro_tester_brel.hpp"

namespace gantro::probe {

// The handle is a local of the sequence, of the pool's own type, so that
// every request goes straight to that type's front ends.
template <class Pool> void test_buff(bool zero_element_requests) {
  Pool buf;
  gantro_tester_brel::tester_t my_tester;
  pointer_array<std::int32_t, 1> a_v1, a_v2, a_v3, a_v4;
  pointer_array<std::int32_t, 2> a_m1;
  std::int32_t info = 0;

  // The extent of the vector just lent against the count asked for, then
  // the status of its loan.
  auto check = [&](const pointer_array<std::int32_t, 1>& a, std::int32_t n) {
    my_tester.assert_equal_i32(static_cast<std::int32_t>(a.extent(1)), n);
    my_tester.assert_equal_i32(info, 0);
  };

  my_tester.init();
  buf.init(info, true);

  // A vector of 0 elements and a matrix of 2 by 0: the second reuses the
  // 1-byte buffer of the first.
  if (zero_element_requests) {
    buf.lock_buffer_iv(a_v1, 0, info);
    buf.release_buffer_iv(a_v1, info);
    buf.lock_buffer_im(a_m1, {2, 0}, info);
    buf.release_buffer_im(a_m1, info);
  }

  // Four vectors, each in a new buffer since the others are lent.
  buf.lock_buffer_iv(a_v1, 10, info);
  if (info == 0) {
    for (std::int64_t i = 1; i <= a_v1.extent(1); ++i) a_v1(i) = 1;
  } else {
    // No vector to write into: the refused loan counts as a failed check.
    my_tester.assert_equal_i32(info, 0);
  }
  buf.lock_buffer_iv(a_v2, 11, info);
  check(a_v2, 11);
  buf.lock_buffer_iv(a_v3, 12, info);
  check(a_v3, 12);
  buf.lock_buffer_iv(a_v4, 134, info);
  check(a_v4, 134);

  // Reuse: the only free buffer, then the best fit of two.
  buf.release_buffer_iv(a_v4, info);
  buf.lock_buffer_iv(a_v4, 5, info);
  check(a_v4, 5);
  buf.release_buffer_iv(a_v4, info);
  buf.release_buffer_iv(a_v3, info);
  buf.lock_buffer_iv(a_v3, 5, info);
  check(a_v3, 5);

  buf.release_buffer_iv(a_v1, info);
  buf.release_buffer_iv(a_v2, info);
  buf.release_buffer_iv(a_v3, info);

  // One matrix in four shapes: each time the oldest fitting buffer has the
  // smallest surplus.
  for (const auto& shape : {pool_shape<2>{3, 3}, pool_shape<2>{2, 2}, pool_shape<2>{3, 2}, pool_shape<2>{3, 1}}) {
    buf.lock_buffer_im(a_m1, shape, info);
    buf.release_buffer_im(a_m1, info);
  }

  my_tester.print();
}

}  // namespace gantro::probe
