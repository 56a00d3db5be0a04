#include <gtest/gtest.h>

#include "processing/resample.h"

TEST(ResampleFiltered, FlatStaysFlatAndSizesAreExact) {
    TIEBitmap flat(37, 23);
    flat.Fill(0x00406080);
    for (int f = rfNone; f <= rfWICCubicHQ; ++f) {
        for (auto [w, h] : {std::pair{11, 7}, std::pair{90, 61}}) {
            TIEBitmap out;
            IEResampleFiltered(flat, out, w, h, TResampleFilter(f));
            ASSERT_EQ(out.Width(), w);
            ASSERT_EQ(out.Height(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const TRGB& p = out.Pixel24(x, y);
                    ASSERT_TRUE(p.r == 0x80 && p.g == 0x60 && p.b == 0x40) << "filter " << f << " at " << x << "," << y;
                }
        }
    }
}

TEST(ResampleFiltered, ProjectionKeepsThinLines) {
    TIEBitmap page(40, 40);
    page.Fill(0x00FFFFFF);
    for (int y = 0; y < 40; ++y) page.Pixel24(17, y) = TRGB{0, 0, 0};  // one black column
    TIEBitmap bw, average;
    IEResampleFiltered(page, bw, 10, 10, rfProjectBW);
    IEResampleFiltered(page, average, 10, 10, rfWICFant);
    EXPECT_EQ(bw.Pixel24(4, 5).g, 0);
    EXPECT_GT(average.Pixel24(4, 5).g, 150);
    TIEBitmap wb;
    IEResampleFiltered(page, wb, 10, 10, rfProjectWB);
    EXPECT_EQ(wb.Pixel24(4, 5).g, 255);
}
