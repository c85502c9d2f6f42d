// Windowed copies: every windowed family, plain and asynchronous, host to
// device, device to host, device to device and host to host, gives the same
// bytes for the same arguments. One table of cases runs through all of them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "copy_fixture.hpp"

namespace gantro {
namespace {

using namespace gantro::testing;

// One windowed copy at rank 3. `in_extent` is what the call is given for
// array_in: it must play no part, so most cases give a wrong one. lo..hi are
// the window's positions that must be copied (empty when hi < lo anywhere).
struct window_case {
  const char* what;
  idx<3> out_extent, out_stride;
  idx<3> in_extent, in_stride;
  window<3> w;
  idx<3> lo, hi;
};


const window_case window_cases[] = {
    {"whole array, both contiguous", {4, 3, 2}, {1, 4, 12}, {1, 1, 1}, {1, 4, 12}, {}, {1, 1, 1}, {4, 3, 2}},
    {"default window follows array_out, larger array_in", {3, 2, 2}, {1, 3, 6}, {5, 5, 5}, {1, 5, 25}, {},
     {1, 1, 1}, {3, 2, 2}},
    {"pair alone gives positions", {4, 3, 2}, {1, 4, 12}, {0, 0, 0}, {1, 4, 12},
     {.range1 = range{2, 3}}, {2, 1, 1}, {3, 3, 2}},
    {"pairs with lower bound 0", {4, 3, 2}, {1, 4, 12}, {0, 0, 0}, {1, 4, 12},
     {.range1 = range{0, 1}, .lbound1 = 0, .range3 = range{1, 1}, .lbound3 = 0}, {1, 1, 2}, {2, 3, 2}},
    {"pair with lower bound 10", {4, 3, 2}, {1, 4, 12}, {0, 0, 0}, {1, 4, 12},
     {.range2 = range{11, 12}, .lbound2 = 10}, {1, 2, 1}, {4, 3, 2}},
    {"pair with a negative lower bound", {4, 3, 2}, {1, 4, 12}, {0, 0, 0}, {1, 4, 12},
     {.range1 = range{-3, -1}, .lbound1 = -4}, {2, 1, 1}, {4, 3, 2}},
    {"a pair beyond array_out's extent is not clipped", {2, 3, 2}, {1, 5, 15}, {0, 0, 0}, {1, 5, 15},
     {.range1 = range{1, 4}}, {1, 1, 1}, {4, 3, 2}},
    {"empty pair in dimension 2", {4, 3, 2}, {1, 4, 12}, {4, 3, 2}, {1, 4, 12},
     {.range2 = range{3, 2}}, {1, 3, 1}, {4, 2, 2}},
    {"empty pair in dimension 3 beside given pairs", {4, 3, 2}, {1, 4, 12}, {4, 3, 2}, {1, 4, 12},
     {.range1 = range{1, 2}, .range3 = range{2, 1}}, {1, 1, 2}, {2, 3, 1}},
    {"array_out with extent 0 in dimension 1", {0, 3, 2}, {1, 1, 3}, {4, 3, 2}, {1, 4, 12}, {},
     {1, 1, 1}, {0, 3, 2}},
    {"strided source", {4, 3, 2}, {1, 4, 12}, {0, 0, 0}, {2, 9, 30}, {}, {1, 1, 1}, {4, 3, 2}},
    {"strided destination", {4, 3, 2}, {2, 10, 31}, {0, 0, 0}, {1, 4, 12}, {}, {1, 1, 1}, {4, 3, 2}},
    {"both strided, differently", {4, 3, 2}, {3, 13, 40}, {0, 0, 0}, {2, 9, 30}, {}, {1, 1, 1}, {4, 3, 2}},
    {"reversed source", {4, 3, 2}, {1, 4, 12}, {0, 0, 0}, {-1, 4, 12}, {}, {1, 1, 1}, {4, 3, 2}},
    {"reversed destination in dimensions 1 and 3", {4, 3, 2}, {-1, 4, -12}, {0, 0, 0}, {1, 4, 12}, {},
     {1, 1, 1}, {4, 3, 2}},
    {"unit stride in dimension 1, gaps between columns on both sides", {4, 3, 2}, {1, 6, 20}, {0, 0, 0},
     {1, 5, 17}, {}, {1, 1, 1}, {4, 3, 2}},
    {"window of a strided view", {4, 3, 2}, {2, 10, 31}, {0, 0, 0}, {1, 5, 17},
     {.range1 = range{2, 3}, .range2 = range{2, 3}}, {2, 2, 1}, {3, 3, 2}},
    {"one element", {4, 3, 2}, {1, 4, 12}, {0, 0, 0}, {1, 4, 12},
     {.range1 = range{4, 4}, .range2 = range{3, 3}, .range3 = range{2, 2}}, {4, 3, 2}, {4, 3, 2}},
    // Boxes that both arrays hold densely move as one block; these are the
    // boxes that are, or are nearly, dense.
    {"window of whole columns in one plane: dense on both sides", {4, 3, 2}, {1, 4, 12}, {0, 0, 0},
     {1, 4, 12}, {.range3 = range{2, 2}}, {1, 1, 2}, {4, 3, 2}},
    {"window of some columns: dense in no array", {4, 3, 2}, {1, 4, 12}, {0, 0, 0}, {1, 4, 12},
     {.range2 = range{2, 3}}, {1, 2, 1}, {4, 3, 2}},
    {"dense destination, source with a gap between planes only", {4, 3, 2}, {1, 4, 12}, {0, 0, 0},
     {1, 4, 13}, {}, {1, 1, 1}, {4, 3, 2}},
    {"dense source, destination with a gap between columns only", {4, 3, 2}, {1, 5, 15}, {0, 0, 0},
     {1, 4, 12}, {}, {1, 1, 1}, {4, 3, 2}},
    {"a dimension of one position takes any stride: dense on both sides", {4, 1, 2}, {1, 999, 4}, {0, 0, 0},
     {1, -50, 4}, {}, {1, 1, 1}, {4, 1, 2}},
};

// Runs one case through family f: array_out over a sentinel-filled buffer
// that spans all of its extents, array_in over a buffer that holds only the
// window (so a read outside it leaves the buffer). Every element of array_out
// at a window position must hold array_in's element there, every other
// element of the buffer its sentinel, and array_in must be unchanged.
template <class T> void run_case(const window_case& c, windowed f) {
  SCOPED_TRACE(name_of(f));
  laid<T, 3> out = lay_whole<T, 3>(c.out_extent, c.out_stride);
  laid<T, 3> in = lay<T, 3>(c.in_extent, c.in_stride, c.lo, c.hi);
  fill_samples(in.buf);
  const std::vector<T> in_before = in.buf;
  std::vector<T> expected = out.buf;
  for_positions<3>(c.lo, c.hi, [&](const idx<3>& p) { expected[out.at(p)] = in.buf[in.at(p)]; });

  copy_by<T, 3>(f, out.view(), in.view(), c.w);

  EXPECT_TRUE(same_buffer(out.buf, expected));
  EXPECT_TRUE(same_buffer(in.buf, in_before));
}

template <class T> class WindowedCopy : public ::testing::Test {};
TYPED_TEST_SUITE(WindowedCopy, AllTypes);

TYPED_TEST(WindowedCopy, EveryFamilyGivesTheSameBytesOnEveryCase) {
  for (const window_case& c : window_cases) {
    SCOPED_TRACE(c.what);
    for (windowed f : all_windowed) run_case<TypeParam>(c, f);
  }
}

// Every pairing of dimension-1 strides 1, 2 and -1 on the two sides, over
// the whole array and over a window, through every family: runs move as
// blocks only where both strides are 1, so equal strides of 2 or -1 move
// element by element, and nothing outside the window is read or written.
TYPED_TEST(WindowedCopy, EveryPairingOfDimension1Strides) {
  const auto strides = [](std::int64_t s1) {
    const std::int64_t a = s1 < 0 ? -s1 : s1;
    return idx<3>{s1, 4 * a, 12 * a};  // dense when s1 is 1
  };
  for (const std::int64_t so : {1, 2, -1}) {
    for (const std::int64_t si : {1, 2, -1}) {
      const std::string what =
          "dimension-1 strides " + std::to_string(so) + " (array_out) and " + std::to_string(si) + " (array_in)";
      const window_case cases[] = {
          {"whole array", {4, 3, 2}, strides(so), {0, 0, 0}, strides(si), {}, {1, 1, 1}, {4, 3, 2}},
          {"window", {4, 3, 2}, strides(so), {0, 0, 0}, strides(si), {.range1 = range{2, 4}, .range2 = range{2, 3}},
           {2, 2, 1}, {4, 3, 2}},
      };
      for (const window_case& c : cases) {
        SCOPED_TRACE(what + ", " + c.what);
        for (windowed f : all_windowed) run_case<TypeParam>(c, f);
      }
    }
  }
}

// Ranks 1 to 6: the whole array between contiguous arrays (block path), and
// a pair in every dimension with a strided, reversed source (element path).
template <class T, int N> void every_rank() {
  SCOPED_TRACE("rank " + std::to_string(N));
  idx<N> extent, contiguous, strided, lo, hi, one;
  std::int64_t s = 1, t = 2;
  for (int k = 0; k < N; ++k) {
    extent[k] = k == 0 ? 4 : 3;
    contiguous[k] = s;
    strided[k] = k == 0 ? -2 : t;
    s *= extent[k];
    t = t * 4 + 3;
    lo[k] = 2;
    hi[k] = 3;
    one[k] = 1;
  }
  // Dimension k is given in lower bound k - 1: the pair (k, k + 1) is
  // positions 2 and 3.
  window<N> w;
  for (int k = 1; k <= N; ++k) set_dim(w, k, range{k, k + 1}, k - 1);

  for (windowed f : all_windowed) {
    SCOPED_TRACE(name_of(f));
    {
      laid<T, N> out = lay_whole<T, N>(extent, contiguous);
      laid<T, N> in = lay_whole<T, N>(extent, contiguous);
      fill_samples(in.buf);
      std::vector<T> expected = out.buf;
      for_positions<N>(one, extent, [&](const idx<N>& p) { expected[out.at(p)] = in.buf[in.at(p)]; });
      copy_by<T, N>(f, out.view(), in.view());
      EXPECT_TRUE(same_buffer(out.buf, expected));
    }
    {
      laid<T, N> out = lay_whole<T, N>(extent, contiguous);
      laid<T, N> in = lay<T, N>(extent, strided, lo, hi);
      fill_samples(in.buf);
      std::vector<T> expected = out.buf;
      for_positions<N>(lo, hi, [&](const idx<N>& p) { expected[out.at(p)] = in.buf[in.at(p)]; });
      copy_by<T, N>(f, out.view(), in.view(), w);
      EXPECT_TRUE(same_buffer(out.buf, expected));
    }
  }
}

TYPED_TEST(WindowedCopy, EveryRankWholeAndWindowed) {
  every_rank<TypeParam, 1>();
  every_rank<TypeParam, 2>();
  every_rank<TypeParam, 3>();
  every_rank<TypeParam, 4>();
  every_rank<TypeParam, 5>();
  every_rank<TypeParam, 6>();
}

// Declared bounds play no part: owned arrays with indices -2..2 and 0..4 are
// paired position by position.
TEST(WindowedCopyBounds, PositionsNotIndices) {
  for (windowed f : all_windowed) {
    SCOPED_TRACE(name_of(f));
    owned_array<std::int32_t, 1> out, in;
    out.allocate({-2}, {2});
    in.allocate({0}, {4});
    for (int i = 0; i <= 4; ++i) in(i) = 10 + i;
    for (int i = -2; i <= 2; ++i) out(i) = -1;
    copy_by<std::int32_t, 1>(f, out, in);
    for (int i = -2; i <= 2; ++i) EXPECT_EQ(out(i), 10 + i + 2) << "index " << i;

    // In an array with indices 0..9, the pair (1, 2) alone selects its first
    // two elements; with lbound 0 the pair (0, 1) selects the same two.
    owned_array<std::int32_t, 1> a, b;
    a.allocate({0}, {9});
    b.allocate({0}, {9});
    for (int i = 0; i <= 9; ++i) a(i) = -1, b(i) = -1;
    copy_by<std::int32_t, 1>(f, a, in, {.range1 = range{1, 2}});
    copy_by<std::int32_t, 1>(f, b, in, {.range1 = range{0, 1}, .lbound1 = 0});
    for (int i = 0; i <= 9; ++i) {
      EXPECT_EQ(a(i), i <= 1 ? 10 + i : -1) << "index " << i;
      EXPECT_EQ(b(i), a(i)) << "index " << i;
    }
  }
}

// Copies of more than 8 MiB stream their block copies past the cache: the
// same bytes must arrive, with runs that start and end inside cache lines,
// and the gaps between runs untouched; and a dense box, which streams as one
// block, must arrive whole with nothing written past either end.
TEST(WindowedCopyLarge, LargeCopiesGiveTheSameBytes) {
  const idx<3> extent{101, 150, 150};  // 9.1 MB of floats, runs of 404 bytes
  const idx<3> dense{1, 101, 101 * 150};
  const struct {
    const char* what;
    idx<3> in_stride, out_stride;
  } layouts[] = {{"gaps between columns", {1, 103, 103 * 151}, {1, 102, 102 * 150}},
                 {"dense on both sides", dense, dense}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.what);
    laid<float, 3> in = lay_whole<float, 3>(extent, l.in_stride);
    fill_samples(in.buf);
    for (windowed f : all_windowed) {
      SCOPED_TRACE(name_of(f));
      laid<float, 3> out = lay_whole<float, 3>(extent, l.out_stride);
      std::vector<float> expected = out.buf;
      for_positions<3>({1, 1, 1}, extent, [&](const idx<3>& p) { expected[out.at(p)] = in.buf[in.at(p)]; });
      copy_by<float, 3>(f, out.view(), in.view());
      EXPECT_TRUE(same_buffer(out.buf, expected));
    }
  }
}

// A reversed destination: base at the last element of b, stride -1.
TEST(WindowedCopyBounds, ReversedDestinationReversesTheValues) {
  for (windowed f : all_windowed) {
    SCOPED_TRACE(name_of(f));
    const double a[4] = {1, 2, 3, 4};
    double b[4] = {0, 0, 0, 0};
    copy_by<double, 1>(f, array_view<double, 1>(b + 3, {4}, {-1}), array_view<const double, 1>(a, {4}));
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[3], 1);
  }
}

// An empty window returns before anything is addressed. Both arrays lie in
// memory that can be neither read nor written, so an element read or written
// ends the test with a fault; null bases show that no address is even formed
// from a base; and no staging buffer is requested for the other dimensions,
// which could never be had.
TEST(WindowedCopyEmpty, TouchesNothingNotEvenTheBases) {
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  const no_access_memory mem;
  double* const out = mem.middle<double>();
  const double* const in = mem.middle<double>() + 7;  // the two arrays share memory: the staged forms would stage
  for (windowed f : all_windowed) {
    SCOPED_TRACE(name_of(f));
    copy_by<double, 3>(f, array_view<double, 3>(out, {4, 4, 4}), array_view<const double, 3>(in, {4, 4, 4}),
                       {.range2 = {5, 4}});
    copy_by<double, 3>(f, array_view<double, 3>(out, {4, 0, 4}), array_view<const double, 3>(in, {0, 0, 0}, {1, 4, 4}));
    copy_by<double, 3>(f, array_view<double, 3>(out, {4, 4, 4}, {-2, 100, -1000}),
                       array_view<const double, 3>(in, {4, 4, 4}, {3, -100, 1000}),
                       {.range1 = {1, 4}, .range2 = {2, 3}, .range3 = {3, 2}});
    copy_by<double, 3>(f, array_view<double, 3>(nullptr, {4, 4, 4}), array_view<const double, 3>(nullptr, {4, 4, 4}),
                       {.range2 = {5, 4}});
    copy_by<double, 3>(f, array_view<double, 3>(nullptr, {4, 0, 4}), array_view<const double, 3>(nullptr, {0, 0, 0}));
    copy_by<double, 3>(f, array_view<double, 3>(out, {4, 4, 4}, {2, 100, 1000}),
                       array_view<const double, 3>(in, {4, 4, 4}, {3, 100, 1000}),
                       {.range1 = {1, big}, .range2 = {1, big}, .range3 = {1, 0}});
  }
}

// Bit patterns arrive unchanged on the block path and on the element path:
// NaNs with payloads and a negative zero, complex parts, logicals that are
// neither true nor false.
TEST(WindowedCopyBits, SpecialPatternsArriveUnchanged) {
  const double d[] = {std::bit_cast<double>(std::uint64_t{0x7ff0000000000123}),  // signalling NaN
                      std::bit_cast<double>(std::uint64_t{0xfff8000000abcdef}), -0.0,
                      std::numeric_limits<double>::infinity()};
  const float s[] = {std::bit_cast<float>(std::uint32_t{0x7f800321}), std::bit_cast<float>(std::uint32_t{0xffc00001}),
                     -0.0f, 1.0f};
  const std::complex<float> c[] = {{s[0], s[2]}, {s[1], s[0]}, {-0.0f, s[1]}, {1.0f, -0.0f}};
  const logical4 l[] = {logical4::from_bits(2), logical4::from_bits(-1), logical4::from_bits(0x40000000),
                        logical4(true)};
  for (windowed f : all_windowed) {
    SCOPED_TRACE(name_of(f));
    for (std::int64_t stride : {1, 2}) {  // block path, element path
      double dd[8] = {};
      float ss[8] = {};
      std::complex<float> cc[8] = {};
      logical4 ll[8] = {};
      copy_by<double, 1>(f, array_view<double, 1>(dd, {4}, {stride}), array_view<const double, 1>(d, {4}));
      copy_by<float, 1>(f, array_view<float, 1>(ss, {4}, {stride}), array_view<const float, 1>(s, {4}));
      copy_by<std::complex<float>, 1>(f, array_view<std::complex<float>, 1>(cc, {4}, {stride}),
                                      array_view<const std::complex<float>, 1>(c, {4}));
      copy_by<logical4, 1>(f, array_view<logical4, 1>(ll, {4}, {stride}), array_view<const logical4, 1>(l, {4}));
      for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(bits_equal(dd[i * stride], d[i])) << i;
        EXPECT_TRUE(bits_equal(ss[i * stride], s[i])) << i;
        EXPECT_TRUE(bits_equal(cc[i * stride], c[i])) << i;
        EXPECT_TRUE(bits_equal(ll[i * stride], l[i])) << i;
      }
    }
  }
}

// The staged forms deliver the values from before the call however source
// and destination share memory (the cases of overlap_cases), and write
// nothing else.
TEST(StagedWindowedCopy, OverlapGivesTheValuesFromBeforeTheCall) {
  for (const overlap_case& c : overlap_cases()) {
    SCOPED_TRACE(c.what);
    for (windowed f : staged_windowed) {
      SCOPED_TRACE(name_of(f));
      std::vector<std::int64_t> mem(static_cast<std::size_t>(c.size));
      fill_samples(mem);
      const std::vector<std::int64_t> expected = overlap_expected(c, mem);
      copy_by<std::int64_t, 2>(f, array_view<std::int64_t, 2>(mem.data() + c.out_origin, c.extent, c.out_stride),
                               array_view<const std::int64_t, 2>(mem.data() + c.in_origin, {0, 0}, c.in_stride));
      EXPECT_TRUE(same_buffer(mem, expected));
    }
  }
}

TEST(StagedWindowedCopy, StagingBufferThatCannotBeHadEndsTheProgram) {
  // Both arrays lie over one memory, so the copy must stage; the failure
  // comes before any element is touched.
  double mem[8] = {};
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  // 2^20 x 2^20 x 2^10 elements of 8 bytes: a size that fits, a heap that
  // refuses.
  EXPECT_EXIT(gantro_memcpy_h2d_async(array_view<double, 3>(mem + 1, {1, 1, 1}),
                                      array_view<const double, 3>(mem, {1, 1, 1}, {2, 2, 2}), 0,
                                      {.range1 = range{1, 1 << 20}, .range2 = range{1, 1 << 20},
                                       .range3 = range{1, 1 << 10}}),
              ::testing::ExitedWithCode(1), "Error allocating 9007199254740992 bytes: Cannot allocate memory");
  // A byte size that does not fit in 64 bits.
  EXPECT_EXIT(gantro_memcpy_d2h_async(array_view<double, 3>(mem, {1, 1, 1}, {2, 2, 2}),
                                      array_view<const double, 3>(mem + 1, {1, 1, 1}), 7,
                                      {.range1 = range{1, big}, .range2 = range{1, big}, .range3 = range{1, big}}),
              ::testing::ExitedWithCode(1), "Error allocating 18446744073709551615 bytes");
}

}  // namespace
}  // namespace gantro
