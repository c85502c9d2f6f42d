// Pointer-form copies: host to device, device to host and device to device
// with the device side held as a pointer array, addressed from its own lower
// bounds with every recorded stride, through a staging copy.
#include <gtest/gtest.h>

#include <limits>

#include "copy_fixture.hpp"

namespace gantro {
namespace {

using namespace gantro::testing;

// Buffer index of a pointer array's element at indices i.
template <class T, int N> std::int64_t index_in(const laid<T, N>& a, const pointer_array<T, N>& p,
                                                const std::type_identity_t<idx<N>>& i) {
  return [&]<std::size_t... K>(std::index_sequence<K...>) { return &p(i[K]...) - a.buf.data(); }(
      std::make_index_sequence<N>{});
}

template <int N> idx<N> ones() {
  idx<N> o;
  o.fill(1);
  return o;
}

template <std::size_t N>
std::array<std::int64_t, N> shifted(const std::array<std::int64_t, N>& lower, const std::array<std::int64_t, N>& pos) {
  std::array<std::int64_t, N> i;
  for (std::size_t k = 0; k < N; ++k) i[k] = lower[k] + pos[k] - 1;
  return i;
}

// A pointer array (its bounds and strides) against a host array view (its
// extents, which are the copy's, and strides).
struct pointer_case {
  const char* what;
  idx<2> lower, extent, stride;  // of the pointer array
  idx<2> host_extent, host_stride;
};

const pointer_case pointer_cases[] = {
    {"lower bounds 1, contiguous", {1, 1}, {3, 2}, {1, 3}, {3, 2}, {1, 3}},
    {"lower bounds 0", {0, 0}, {5, 2}, {1, 5}, {5, 2}, {1, 5}},
    {"lower bounds -3 and 5", {-3, 5}, {5, 3}, {1, 5}, {5, 3}, {1, 5}},
    {"pointer array with stride 2 in dimension 1", {1, 1}, {3, 2}, {2, 7}, {3, 2}, {1, 3}},
    {"pointer array reversed in dimension 1", {0, 1}, {4, 2}, {-1, 4}, {4, 2}, {1, 4}},
    {"pointer array strided and reversed in dimension 2", {2, -1}, {3, 3}, {3, -10}, {3, 3}, {1, 3}},
    {"pointer array longer than the host array", {-2, 4}, {5, 4}, {1, 5}, {3, 2}, {1, 3}},
    {"strided host view", {1, 1}, {3, 2}, {1, 3}, {3, 2}, {2, 8}},
    {"reversed host view, strided pointer array", {7, 0}, {3, 2}, {3, 11}, {3, 2}, {-1, 3}},
};

template <class T> class PointerCopy : public ::testing::Test {};
TYPED_TEST_SUITE(PointerCopy, AllTypes);

TYPED_TEST(PointerCopy, HostToDeviceWritesThePointerArraysElements) {
  using T = TypeParam;
  for (const pointer_case& c : pointer_cases) {
    SCOPED_TRACE(c.what);
    laid<T, 2> dev = lay_whole<T, 2>(c.extent, c.stride);
    laid<T, 2> host = lay_whole<T, 2>(c.host_extent, c.host_stride);
    fill_samples(host.buf);
    const pointer_array<T, 2> p = dev.pointer(c.lower);
    std::vector<T> expected = dev.buf;
    for_positions<2>({1, 1}, c.host_extent,
                     [&](const idx<2>& pos) { expected[index_in(dev, p, shifted(c.lower, pos))] = host.buf[host.at(pos)]; });
    const std::vector<T> host_before = host.buf;

    gantro_memcpy_h2d_p(p, host.view());

    EXPECT_TRUE(same_buffer(dev.buf, expected));
    EXPECT_TRUE(same_buffer(host.buf, host_before));
  }
}

TYPED_TEST(PointerCopy, DeviceToHostReadsThePointerArraysElements) {
  using T = TypeParam;
  for (const pointer_case& c : pointer_cases) {
    SCOPED_TRACE(c.what);
    laid<T, 2> dev = lay_whole<T, 2>(c.extent, c.stride);
    laid<T, 2> host = lay_whole<T, 2>(c.host_extent, c.host_stride);
    fill_samples(dev.buf);
    const pointer_array<T, 2> p = dev.pointer(c.lower);
    std::vector<T> expected = host.buf;
    for_positions<2>({1, 1}, c.host_extent,
                     [&](const idx<2>& pos) { expected[host.at(pos)] = dev.buf[index_in(dev, p, shifted(c.lower, pos))]; });
    const std::vector<T> dev_before = dev.buf;

    gantro_memcpy_d2h_p(host.view(), p);

    EXPECT_TRUE(same_buffer(host.buf, expected));
    EXPECT_TRUE(same_buffer(dev.buf, dev_before));
  }
}

// Device to device, with each case's pointer array once as the destination
// (receiving a contiguous pointer array of the host extents) and once as the
// source (its own extents copied into a contiguous pointer array).
TYPED_TEST(PointerCopy, DeviceToDeviceMatchesByPositionFromEachArraysLowerBounds) {
  using T = TypeParam;
  for (const pointer_case& c : pointer_cases) {
    SCOPED_TRACE(c.what);
    {
      laid<T, 2> out = lay_whole<T, 2>(c.extent, c.stride);
      laid<T, 2> in = lay_whole<T, 2>(c.host_extent, {1, c.host_extent[0]});
      fill_samples(in.buf);
      const idx<2> in_lower{2, -3};
      const pointer_array<T, 2> po = out.pointer(c.lower), pi = in.pointer(in_lower);
      std::vector<T> expected = out.buf;
      for_positions<2>({1, 1}, c.host_extent, [&](const idx<2>& pos) {
        expected[index_in(out, po, shifted(c.lower, pos))] = in.buf[index_in(in, pi, shifted(in_lower, pos))];
      });
      gantro_memcpy_d2d_p(po, pi);
      EXPECT_TRUE(same_buffer(out.buf, expected));
    }
    {
      laid<T, 2> in = lay_whole<T, 2>(c.extent, c.stride);
      laid<T, 2> out = lay_whole<T, 2>(c.extent, {1, c.extent[0]});
      fill_samples(in.buf);
      const idx<2> out_lower{-1, 4};
      const pointer_array<T, 2> po = out.pointer(out_lower), pi = in.pointer(c.lower);
      std::vector<T> expected = out.buf;
      for_positions<2>({1, 1}, c.extent, [&](const idx<2>& pos) {
        expected[index_in(out, po, shifted(out_lower, pos))] = in.buf[index_in(in, pi, shifted(c.lower, pos))];
      });
      const std::vector<T> in_before = in.buf;
      gantro_memcpy_d2d_p(po, pi);
      EXPECT_TRUE(same_buffer(out.buf, expected));
      EXPECT_TRUE(same_buffer(in.buf, in_before));
    }
  }
}

// array_in with lower bounds (3, -2) and extents (3, 2) into array_out with
// lower bounds (-1, 4) and a gap after each column: index (3 + a, -2 + b)
// goes to index (-1 + a, 4 + b), so element a + 3 b of src arrives as
// element a + 4 b of dst.
TEST(PointerCopyBounds, LowerBoundsThatDifferBetweenTheTwoArrays) {
  std::int32_t src[6] = {100, 101, 102, 103, 104, 105};
  std::int32_t dst[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  gantro_memcpy_d2d_p(pointer_array<std::int32_t, 2>{dst, {-1, 4}, {1, 5}, {1, 4}},
                      pointer_array<std::int32_t, 2>{src, {3, -2}, {5, -1}, {1, 3}});
  const std::int32_t expected[8] = {100, 101, 102, -1, 103, 104, 105, -1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
}

// A larger array_out receives array_in in its leading positions; the rest of
// it keeps its values.
TEST(PointerCopyBounds, LargerDestinationKeepsItsOtherElements) {
  std::int64_t src[4] = {1, 2, 3, 4}, dst[12];
  for (auto& v : dst) v = -7;
  gantro_memcpy_d2d_p(pointer_array<std::int64_t, 2>{dst, {0, 0}, {3, 2}, {1, 4}},
                      pointer_array<std::int64_t, 2>{src, {1, 1}, {2, 2}, {1, 2}});
  const std::int64_t expected[12] = {1, 2, -7, -7, 3, 4, -7, -7, -7, -7, -7, -7};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
}

// Ranks 1 to 6: host to device, device to device and device to host in a
// chain, over pointer arrays with lower bounds other than 1, strides with
// gaps and extent 1 in some dimensions, give back the host array.
template <class T, int N> void chain_every_rank() {
  SCOPED_TRACE("rank " + std::to_string(N));
  idx<N> extent, lower_a, lower_b, stride_a, contiguous;
  std::int64_t s = 1, t = 2;
  for (int k = 0; k < N; ++k) {
    extent[k] = k % 2 == 0 ? 3 : 1;
    lower_a[k] = 1 - k;
    lower_b[k] = 5 * k - 2;
    stride_a[k] = t;
    contiguous[k] = s;
    t = t * (extent[k] + 1);
    s *= extent[k];
  }
  laid<T, N> host = lay_whole<T, N>(extent, contiguous), back = lay_whole<T, N>(extent, contiguous);
  laid<T, N> a = lay_whole<T, N>(extent, stride_a), b = lay_whole<T, N>(extent, contiguous);
  fill_samples(host.buf);
  const pointer_array<T, N> pa = a.pointer(lower_a), pb = b.pointer(lower_b);
  gantro_memcpy_h2d_p(pa, host.view());
  gantro_memcpy_d2d_p(pb, pa);
  gantro_memcpy_d2h_p(back.view(), pb);
  // Elements of the strided pointer array's memory that it does not
  // designate, and the guards around the host array, keep their sentinels.
  std::vector<T> expected_a = a.buf, expected_back = back.buf;
  std::fill(expected_a.begin(), expected_a.end(), sentinel<T>());
  std::fill(expected_back.begin(), expected_back.end(), sentinel<T>());
  for_positions<N>(ones<N>(), extent, [&](const idx<N>& pos) {
    expected_a[a.at(pos)] = host.buf[host.at(pos)];
    expected_back[back.at(pos)] = host.buf[host.at(pos)];
  });
  EXPECT_TRUE(same_buffer(a.buf, expected_a));
  EXPECT_TRUE(same_buffer(back.buf, expected_back));
}

TYPED_TEST(PointerCopy, ChainAtEveryRank) {
  chain_every_rank<TypeParam, 1>();
  chain_every_rank<TypeParam, 2>();
  chain_every_rank<TypeParam, 3>();
  chain_every_rank<TypeParam, 4>();
  chain_every_rank<TypeParam, 5>();
  chain_every_rank<TypeParam, 6>();
}

// A zero extent copies nothing and addresses nothing: an unassociated
// pointer array and null host bases are safe, no staging buffer is requested
// however large the other extents are, and arrays in memory that can be
// neither read nor written (an element touched ends the test with a fault)
// are left alone.
TEST(PointerCopyEmpty, ZeroExtentWithUnassociatedPointerArrayDoesNothing) {
  const std::int64_t huge = std::int64_t{1} << 40;
  const pointer_array<double, 3> none{};
  ASSERT_FALSE(none.associated());
  gantro_memcpy_h2d_p(none, array_view<const double, 3>(nullptr, {2, 0, 3}));
  gantro_memcpy_h2d_p(none, array_view<const double, 3>(nullptr, {huge, huge, 0}, {2, 2, 2}));
  gantro_memcpy_d2h_p(array_view<double, 3>(nullptr, {0, 4, 4}), none);
  gantro_memcpy_d2h_p(array_view<double, 3>(nullptr, {huge, 0, huge}, {2, 2, 2}), none);
  // d2d: the extents are array_in's; an upper bound one below, or further
  // below, its lower bound is extent 0.
  gantro_memcpy_d2d_p(none, pointer_array<double, 3>{nullptr, {1, 1, 1}, {4, 0, 4}, {1, 4, 4}});
  gantro_memcpy_d2d_p(none, pointer_array<double, 3>{nullptr, {1, 5, 1}, {huge, -3, huge}, {2, 2, 2}});

  // Associated arrays over one memory, so that a copy would have to stage.
  const no_access_memory mem;
  double* const dst = mem.middle<double>();
  double* const src = mem.middle<double>() + 3;
  gantro_memcpy_d2d_p(pointer_array<double, 3>{dst, {1, 1, 1}, {2, 2, 1}, {1, 2, 4}},
                      pointer_array<double, 3>{src, {1, 1, 3}, {2, 2, 2}, {1, 2, 4}});
  gantro_memcpy_d2h_p(array_view<double, 3>(dst, {2, 2, 0}),
                      pointer_array<double, 3>{src, {1, 1, 1}, {2, 2, 1}, {1, 2, 4}});
  gantro_memcpy_h2d_p(pointer_array<double, 3>{dst, {1, 1, 1}, {2, 2, 2}, {1, 2, 4}},
                      array_view<const double, 3>(src, {2, 0, 2}));
}

// Bounds at the ends of the 64-bit range: an upper bound far below the lower
// bound is extent 0, and the upper bounds that a pointer form never reads
// (the pointer side of host-device copies, array_out of device to device) may
// hold anything.
TEST(PointerCopyBounds, ExtremeBoundsAreSafe) {
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  double dst[4] = {9, 9, 9, 9};
  gantro_memcpy_d2d_p(pointer_array<double, 2>{dst, {1, 1}, {2, 2}, {1, 2}},
                      pointer_array<double, 2>{nullptr, {1, max}, {2, min}, {1, 2}});
  for (double v : dst) EXPECT_EQ(v, 9);

  const double host[4] = {1, 2, 3, 4};
  double dev[4] = {}, other[4] = {}, back[4] = {};
  gantro_memcpy_h2d_p(pointer_array<double, 1>{dev, {0}, {max}, {1}}, array_view<const double, 1>(host, {4}));
  gantro_memcpy_d2d_p(pointer_array<double, 1>{other, {min}, {max}, {1}}, pointer_array<double, 1>{dev, {0}, {3}, {1}});
  gantro_memcpy_d2h_p(array_view<double, 1>(back, {4}), pointer_array<double, 1>{other, {-1}, {max}, {1}});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dev[i], host[i]) << i;
    EXPECT_EQ(back[i], host[i]) << i;
  }
}

// A pointer array laid over the other array's memory in every way of
// overlap_cases: the destination receives the source's values from before the
// call, and nothing else changes.
enum class pointer_form { h2d, d2h, d2d };

TEST(PointerCopyOverlap, DestinationGetsTheValuesFromBeforeTheCall) {
  const idx<2> lower{-2, 7};
  for (const overlap_case& c : overlap_cases()) {
    SCOPED_TRACE(c.what);
    for (pointer_form f : {pointer_form::h2d, pointer_form::d2h, pointer_form::d2d}) {
      SCOPED_TRACE(f == pointer_form::h2d ? "h2d_p" : f == pointer_form::d2h ? "d2h_p" : "d2d_p");
      std::vector<float> mem(static_cast<std::size_t>(c.size));
      fill_samples(mem);
      const std::vector<float> expected = overlap_expected(c, mem);
      const array_view<float, 2> out_view(mem.data() + c.out_origin, c.extent, c.out_stride);
      const array_view<float, 2> in_view(mem.data() + c.in_origin, c.extent, c.in_stride);
      const pointer_array<float, 2> out_ptr{out_view.base, lower, {lower[0] + c.extent[0] - 1, lower[1] + c.extent[1] - 1},
                                            c.out_stride};
      const pointer_array<float, 2> in_ptr{in_view.base, lower, {lower[0] + c.extent[0] - 1, lower[1] + c.extent[1] - 1},
                                           c.in_stride};
      switch (f) {
        case pointer_form::h2d: gantro_memcpy_h2d_p(out_ptr, in_view); break;
        case pointer_form::d2h: gantro_memcpy_d2h_p(out_view, in_ptr); break;
        case pointer_form::d2d: gantro_memcpy_d2d_p(out_ptr, in_ptr); break;
      }
      EXPECT_TRUE(same_buffer(mem, expected));
    }
  }
}

// Large enough for streaming block copies in both passes of the staging:
// the destination lies over the source shifted by one element, with a gap
// after every column, so the copy stages.
TEST(PointerCopyLarge, LargeStagedCopiesGiveTheValuesFromBeforeTheCall) {
  const idx<2> extent{1001, 1200};  // 9.6 MB of doubles
  const idx<2> stride{1, 1003};
  const idx<2> lower{0, -5};
  laid<double, 2> mem = lay_whole<double, 2>({1003, 1200}, {1, 1003});
  fill_samples(mem.buf);
  const std::vector<double> before = mem.buf;
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form == 0 ? "h2d_p" : form == 1 ? "d2h_p" : "d2d_p");
    mem.buf = before;
    const array_view<double, 2> in_view(mem.base(), extent, stride), out_view(mem.base() + 1, extent, stride);
    const pointer_array<double, 2> pin{in_view.base, lower, {lower[0] + 1000, lower[1] + 1199}, stride};
    const pointer_array<double, 2> pout{out_view.base, lower, {lower[0] + 1000, lower[1] + 1199}, stride};
    std::vector<double> expected = before;
    for_positions<2>({1, 1}, extent, [&](const idx<2>& p) {
      expected[mem.at(p) + 1] = before[mem.at(p)];
    });
    switch (form) {
      case 0: gantro_memcpy_h2d_p(pout, in_view); break;
      case 1: gantro_memcpy_d2h_p(out_view, pin); break;
      default: gantro_memcpy_d2d_p(pout, pin); break;
    }
    EXPECT_TRUE(same_buffer(mem.buf, expected));
  }
}

TEST(PointerCopyOverlap, SamePointerArrayAsBothArgumentsChangesNothing) {
  for (const idx<2> stride : {idx<2>{1, 3}, idx<2>{2, 7}}) {
    std::vector<std::complex<double>> mem(16);
    fill_samples(mem);
    const std::vector<std::complex<double>> before = mem;
    const pointer_array<std::complex<double>, 2> p{mem.data(), {0, 3}, {2, 4}, stride};
    gantro_memcpy_d2d_p(p, p);
    EXPECT_TRUE(same_buffer(mem, before));
  }
}

TEST(PointerCopyOutOfMemory, StagingBufferThatCannotBeHadEndsTheProgram) {
  // Both arrays lie over one memory, so the copy must stage.
  double mem[8] = {};
  const std::int64_t big = std::int64_t{1} << 31;
  // 2^50 elements of 8 bytes: a byte size that fits, a heap that refuses.
  EXPECT_EXIT(gantro_memcpy_h2d_p(pointer_array<double, 3>{mem + 1, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
                                  array_view<const double, 3>(mem, {1 << 20, 1 << 20, 1 << 10}, {2, 2, 2})),
              ::testing::ExitedWithCode(1), "Error allocating 9007199254740992 bytes: Cannot allocate memory");
  EXPECT_EXIT(gantro_memcpy_d2h_p(array_view<double, 3>(mem + 1, {1 << 20, 1 << 20, 1 << 10}, {2, 2, 2}),
                                  pointer_array<double, 3>{mem, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}),
              ::testing::ExitedWithCode(1), "Error allocating 9007199254740992 bytes: Cannot allocate memory");
  // A byte size beyond 64 bits.
  EXPECT_EXIT(gantro_memcpy_d2d_p(pointer_array<double, 3>{mem + 1, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
                                  pointer_array<double, 3>{mem, {1, 1, 1}, {big, big, big}, {2, 2, 2}}),
              ::testing::ExitedWithCode(1), "Error allocating 18446744073709551615 bytes");
}

}  // namespace
}  // namespace gantro
