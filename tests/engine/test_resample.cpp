/*
 * Checks the fast linear resampler: how it averages source windows when shrinking, how it
 * interpolates when enlarging, how it sizes the output when scaling, and how it handles alpha and
 * progress. It also checks how the row-band runner behaves when calls are nested and when a row
 * throws. Ramp images let each expected output pixel be computed as the truncated integer mean of
 * a run of (i*37)%251 values through Average. A window test then compares one output channel
 * against that mean.
 */
#include <gtest/gtest.h>

#include "engine/processing/parallel.h"
#include "engine/processing/resample.h"
#include "view_double.h"

namespace {

// Column x of the image holds value f(x) in all channels; rows likewise for g(y).
TIEBitmap Ramp(int w, int h, bool alongColumns) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The modulus keeps every value below 251, so it fits a byte and wraps along the ramp;
            // e.g. x = 7 gives 259 % 251 = 8.
            const int v = alongColumns ? (x * 37) % 251 : (y * 37) % 251;
            b.Pixel24(x, y) = TRGB{uint8_t(v), uint8_t(v), uint8_t(v)};
        }
    return b;
}

int Average(int from, int to) {
    int sum = 0;
    for (int i = from; i <= to; ++i) sum += (i * 37) % 251;
    // Truncating integer mean over an inclusive range; e.g. Average(9, 9) is the ramp value at 9,
    // 333 % 251 = 82. from must not exceed to, or the divisor reaches zero.
    return sum / (to - from + 1);
}

}  // namespace

TEST(FastLinear, ReductionWindowsOverlapAndRoundHalvesToEven) {
    // 4000 x 3000 by 0.4: column windows 0..3, 2..5, 5..8, 8..10, 10..13; the last
    // column uses source column 3998 alone.
    TIEBitmap cols = Ramp(4000, 3, true);
    TIEBitmap out;
    IEResampleFastLinear(cols, out, 1600, 3);
    // Each pair is the inclusive source-column range whose mean the matching entry of columns must
    // equal. At 1600/4000 = 0.4 an output column spans about 2.5 source columns, so neighbouring
    // windows share their edge columns.
    const int windows[][2] = {{0, 3}, {2, 5}, {5, 8}, {8, 10}, {10, 13}, {3998, 3998}};
    const int columns[] = {0, 1, 2, 3, 4, 1599};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out.Pixel24(columns[k], 1).r, Average(windows[k][0], windows[k][1])) << columns[k];

    // Rows 0..2, 2..5, 5..8, 8..10: no 1e-10 nudge vertically.
    TIEBitmap rows = Ramp(2, 3000, false);
    // 3000 to 1200 rows is the same 0.4 factor, yet the first expected row window stops at 2
    // rather than 3, so rows are checked apart from columns.
    IEResampleFastLinear(rows, out, 2, 1200);
    const int rowWindows[][2] = {{0, 2}, {2, 5}, {5, 8}, {8, 10}};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out.Pixel24(0, j).g, Average(rowWindows[j][0], rowWindows[j][1])) << j;
}

TEST(FastLinear, UnitFactorStillAveragesWithTheNextNeighbour) {
    TIEBitmap b = Ramp(10, 10, true);
    TIEBitmap out;
    // With the width unchanged, output column i still mixes source columns i and i+1. The last
    // column, having no right neighbour, keeps its own value.
    IEResampleFastLinear(b, out, 10, 5);  // cx = 1, cy = 0.5
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out.Pixel24(i, 0).b, Average(i, i + 1)) << i;
    EXPECT_EQ(out.Pixel24(9, 0).b, Average(9, 9));
    // Every row of a one-column output takes source column 0 alone.
    IEResampleFastLinear(b, out, 1, 10);  // one column wide: the first source column
    EXPECT_EQ(out.Pixel24(0, 3).b, Average(0, 0));
}

TEST(FastLinear, ScaleByRules) {
    TIEBitmap b = PatternBitmap(101, 51);
    const TIEBitmap before = b;
    IEResample(b, 0);
    EXPECT_TRUE(b.SameImage(before));
    // 101 * 1.001 = 101.101 and 51 * 1.001 = 51.051 round back to 101 and 51, so the bitmap must
    // stay identical.
    IEResample(b, 1.001);  // rounds to the same size
    EXPECT_TRUE(b.SameImage(before));
    IEResample(b, 0.5);  // 50.5 -> 50 (half to even), 25.5 -> 26
    EXPECT_EQ(b.Width(), 50);
    EXPECT_EQ(b.Height(), 26);
    TIEBitmap empty;
    // An empty bitmap stays empty instead of failing.
    IEResample(empty, 0.5);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(FastLinear, EnlargementInterpolates) {
    TIEBitmap b(2, 2, ie24RGB);
    b.Pixel24(0, 0) = TRGB{0, 0, 0};
    b.Pixel24(1, 0) = TRGB{100, 100, 100};
    b.Pixel24(0, 1) = TRGB{200, 200, 200};
    b.Pixel24(1, 1) = TRGB{255, 255, 255};
    TIEBitmap out;
    IEResampleFastLinear(b, out, 4, 4);
    // Horizontally x0 = Round(i / 2): 0, Round(0.5) = 0, 1, Round(1.5) = 2 -> 1.
    EXPECT_EQ(out.Pixel24(1, 0).r, 50);
    // Column 3 maps past the last source column and is held there, so it keeps 100 unmixed.
    EXPECT_EQ(out.Pixel24(3, 0).r, 100);
    // Vertically l = Trunc(j / 2), t = 0.5 at j = 1: between rows 0 and 1.
    EXPECT_EQ(out.Pixel24(0, 1).r, 100);
    EXPECT_EQ(out.Pixel24(0, 3).r, 200);
}

TEST(FastLinear, AlphaPlaneFollows) {
    TIEBitmap b = PatternBitmap(997, 613);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.AlphaChannel().Scanline(y)[x] = uint8_t(x ^ y);
    TIEBitmap one;
    IEResampleFastLinear(b, one, 401, 250);
    // The alpha plane is resampled to the output size along with the colour data, so its width is
    // 401 too.
    ASSERT_TRUE(one.HasAlphaChannel());
    EXPECT_EQ(one.AlphaChannel().Width(), 401);
}

TEST(FastLinear, ReportsProgressInOrderUpToNinetyNine) {
    TIEBitmap b = PatternBitmap(300, 200);
    std::vector<int> seen;
    // Each progress value reaches the callback; every value must be larger than the one before it.
    IEResample(b, 0.5, rfFastLinear, [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.back(), 99);  // Trunc(100 / 300.5 * 300)
}

TEST(RowBands, NestedCallsAndErrorsNeitherHangNorLoseRows) {
    IEThreadScope threads(4);
    std::vector<int> sums(64, 0);
    // Each outer row runs a ten-row inner call whose sum 0+1+...+9 is 45, so a lost or repeated
    // inner row changes that row's total.
    IEParallelRows(64, [&](int y) {
        // A parallel call from inside a band runs on that thread alone.
        IEParallelRows(10, [&](int x) { sums[size_t(y)] += x; });
    });
    for (int s : sums) EXPECT_EQ(s, 45);
    // An exception thrown on one row reaches the caller of IEParallelRows.
    EXPECT_THROW(IEParallelRows(64,
                                [](int y) {
                                    if (y == 40) throw std::runtime_error("row failed");
                                }),
                 std::runtime_error);
    int done = 0;
    // The third argument receives a count; after all 8 rows it last reports 8.
    IEParallelRows(8, [&](int) {}, [&](int n) { done = n; });  // the pool still works
    EXPECT_EQ(done, 8);
}
