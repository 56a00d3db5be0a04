#include <gtest/gtest.h>

#include "engine/processing/resample_filters.h"

namespace {

TIEBitmap Noise(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    uint32_t s = 12345;
    for (size_t i = 0; i < b.ByteSize(); ++i) {
        s = s * 1103515245u + 12345u;
        b.Bits()[i] = uint8_t(s >> 16);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.AlphaChannel().Scanline(y)[x] = uint8_t(x + y);
    return b;
}

}  // namespace

TEST(ResampleFilters, EveryFilterGivesTheExactSizeAndKeepsFlatColour) {
    TIEBitmap flat(37, 23, ie24RGB);
    flat.Fill(MakeColor(200, 100, 50));
    for (int f = rfNone; f <= rfWICCubicHQ; ++f) {
        for (auto [w, h] : {std::pair{10, 31}, std::pair{80, 5}, std::pair{1, 1}}) {
            TIEBitmap out;
            IEResampleTo(flat, out, w, h, TResampleFilter(f));
            ASSERT_EQ(out.Width(), w) << f;
            ASSERT_EQ(out.Height(), h) << f;
            // Weights sum to one: a flat image stays flat, whatever the kernel.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) ASSERT_EQ(out.Pixel24(x, y), (TRGB{50, 100, 200})) << f << " " << x << "," << y;
        }
    }
}

TEST(ResampleFilters, KeepTheAlphaPlane) {
    const TIEBitmap src = Noise(301, 199);
    TIEBitmap one;
    IEResampleTo(src, one, 123, 457, rfLanczos3);
    ASSERT_TRUE(one.HasAlphaChannel());
}

TEST(ResampleFilters, KernelsBehave) {
    // Halving a one-pixel checkerboard column pattern: averaging kernels give the mean.
    TIEBitmap stripes(8, 2, ie24RGB);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y) stripes.Pixel24(x, y) = x % 2 ? TRGB{200, 200, 200} : TRGB{0, 0, 0};
    TIEBitmap out;
    IEResampleTo(stripes, out, 4, 2, rfTriangle);
    EXPECT_EQ(out.Pixel24(1, 0).r, 100);
    // Nearest picks source pixels; upscaling 2x doubles each.
    IEResampleTo(stripes, out, 16, 2, rfNearest);
    EXPECT_EQ(out.Pixel24(2, 0).r, 200);
    EXPECT_EQ(out.Pixel24(3, 0).r, 200);
    EXPECT_EQ(out.Pixel24(4, 0).r, 0);
    // Same size is a copy for every interpolating kernel.
    const TIEBitmap src = Noise(20, 10);
    for (TResampleFilter f : {rfTriangle, rfBicubic, rfLanczos3, rfWICCubicHQ}) {
        IEResampleTo(src, out, 20, 10, f);
        EXPECT_TRUE(out.SameImage(src)) << int(f);
    }
}
