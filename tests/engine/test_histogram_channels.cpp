// Counting (histograms, unique colours) and the channel images of the inspection windows.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/processing/channels.h"
#include "engine/processing/colorspace.h"
#include "engine/processing/histogram.h"

namespace {

struct TKnown {
    TRGB px;
    int gray, hue;  // worked out by hand from the definitions; hue -1 = grey pixel
};

// Primaries, secondaries, greys and two mixed colours. Grey levels are
// 0.299 R + 0.587 G + 0.114 B on the 16-bit scale, truncated back to 8 bits; hue bins
// are floor(256 * H) of the HSL hue.
const TKnown kKnown[] = {
    {{0, 0, 255}, 76, 0},        // red
    {{0, 255, 0}, 150, 85},      // green
    {{255, 0, 0}, 29, 170},      // blue
    {{0, 255, 255}, 226, 42},    // yellow
    {{255, 255, 0}, 179, 128},   // cyan
    {{255, 0, 255}, 105, 213},   // magenta
    {{128, 128, 128}, 128, -1},  // mid grey
    {{255, 255, 255}, 255, -1},  // white
    {{0, 0, 0}, 0, -1},          // black
    {{32, 64, 128}, 79, 14},     // R 128, G 64, B 32: H = 1/18
    {{100, 200, 10}, 132, 105},  // R 10, G 200, B 100: H = (2 + 90/190) / 6
};

TIEBitmap KnownBitmap() {
    // Two rows, the second repeating the first in reverse, so each colour counts twice.
    const int n = int(std::size(kKnown));
    TIEBitmap b(n, 2, ie24RGB);
    for (int i = 0; i < n; ++i) {
        b.Pixel24(i, 0) = kKnown[i].px;
        b.Pixel24(n - 1 - i, 1) = kKnown[i].px;
    }
    return b;
}

TIEBitmap RandomBitmap(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = rng();
            // Some grey pixels among the colours.
            const uint8_t r = uint8_t(v), g = (v >> 24) % 5 == 0 ? r : uint8_t(v >> 8);
            const uint8_t bl = (v >> 24) % 5 == 0 ? r : uint8_t(v >> 16);
            b.Pixel24(x, y) = TRGB{bl, g, r};
        }
    return b;
}

}  // namespace

TEST(Histogram, KnownColoursByDefinition) {
    for (const TKnown& k : kKnown) {
        EXPECT_EQ(IEGrayLevel(k.px), k.gray) << int(k.px.r) << "," << int(k.px.g) << "," << int(k.px.b);
        EXPECT_EQ(IEHueBin(k.px), k.hue) << int(k.px.r) << "," << int(k.px.g) << "," << int(k.px.b);
    }
    TIEHistogramCounts gray{}, red{}, green{}, blue{}, hue{};
    for (const TKnown& k : kKnown) {
        gray[size_t(k.gray)] += 2;
        red[k.px.r] += 2;
        green[k.px.g] += 2;
        blue[k.px.b] += 2;
        if (k.hue >= 0) hue[size_t(k.hue)] += 2;
    }
    const TIEHistogram h = IEHistogram(KnownBitmap());
    EXPECT_EQ(h.Gray, gray);
    EXPECT_EQ(h.Red, red);
    EXPECT_EQ(h.Green, green);
    EXPECT_EQ(h.Blue, blue);
    EXPECT_EQ(h.Hue, hue);  // greys are not counted
    EXPECT_EQ(&h.Counts(hcHue), &h.Hue);
    EXPECT_EQ(&h.Counts(hcGray), &h.Gray);
}

TEST(Histogram, HueBinIsTheHSLHueOnEveryColour) {
    // Against RGBToHSL's floating-point hue, away from the exact bin edges where the
    // rounding of the double may fall either side.
    int64_t checked = 0;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 1) {
                const TRGB px{uint8_t(b), uint8_t(g), uint8_t(r)};
                double h, s, l;
                RGBToHSL(px, h, s, l);
                if (s == 0) {
                    EXPECT_EQ(IEHueBin(px), -1);
                    continue;
                }
                const double scaled = h * 256.0;
                if (std::abs(scaled - std::round(scaled)) < 1e-9) continue;
                ASSERT_EQ(IEHueBin(px), int(std::floor(scaled))) << r << "," << g << "," << b;
                ++checked;
            }
    EXPECT_GT(checked, 1000000);
}

TEST(Histogram, CountsMatchIndependentCounts) {
    const TIEBitmap b = RandomBitmap(97, 61, 7);
    // Independent counts: the channels read pixel by pixel, the grey level from the
    // bitmap's own conversion to 8-bit grey.
    TIEHistogramCounts red{}, green{}, blue{}, gray{};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            ++red[b.Pixel24(x, y).r];
            ++green[b.Pixel24(x, y).g];
            ++blue[b.Pixel24(x, y).b];
        }
    TIEBitmap g8 = b;
    g8.ConvertTo(ie8g);
    for (int y = 0; y < g8.Height(); ++y)
        for (int x = 0; x < g8.Width(); ++x) ++gray[g8.Scanline(y)[x]];

    const TIEHistogram all = IEHistogram(b);
    EXPECT_EQ(all.Red, red);
    EXPECT_EQ(all.Green, green);
    EXPECT_EQ(all.Blue, blue);
    EXPECT_EQ(all.Gray, gray);
    uint64_t hued = 0;
    for (uint64_t c : all.Hue) hued += c;
    int64_t colourful = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TRGB p = b.Pixel24(x, y);
            colourful += !(p.r == p.g && p.g == p.b);
        }
    EXPECT_EQ(int64_t(hued), colourful);

    // Only the channels asked for are counted.
    const TIEHistogram rgb = IEHistogram(b, hcRGB);
    EXPECT_EQ(rgb.Red, red);
    EXPECT_EQ(rgb.Gray, TIEHistogramCounts{});
    EXPECT_EQ(rgb.Hue, TIEHistogramCounts{});
    // Another format is counted as its 24-bit form; an empty bitmap counts nothing.
    EXPECT_EQ(IEHistogram(g8, hcRed).Red, IEHistogram(g8, hcGray).Gray);
    EXPECT_EQ(IEHistogram(TIEBitmap()).Gray, TIEHistogramCounts{});
}

TEST(Histogram, UniqueColours) {
    EXPECT_EQ(IEUniqueColors(TIEBitmap()), 0);
    EXPECT_EQ(IEUniqueColors(KnownBitmap()), int64_t(std::size(kKnown)));
    // Colours that differ in one bit of one channel are distinct, including the
    // extremes of the 2^24 range.
    TIEBitmap b(4, 2, ie24RGB);
    b.Pixel24(0, 0) = TRGB{255, 255, 255};
    b.Pixel24(1, 0) = TRGB{255, 255, 254};
    b.Pixel24(2, 0) = TRGB{254, 255, 255};
    b.Pixel24(3, 0) = TRGB{0, 0, 1};
    b.Pixel24(0, 1) = TRGB{255, 255, 255};  // the rest of row 1 repeats black
    EXPECT_EQ(IEUniqueColors(b), 5);
    // Against a set-based count on a larger image.
    const TIEBitmap r = RandomBitmap(300, 200, 3);
    std::vector<bool> seen(1 << 24);
    int64_t expected = 0;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
            const TRGB p = r.Pixel24(x, y);
            const size_t c = size_t(p.r) << 16 | size_t(p.g) << 8 | p.b;
            if (!seen[c]) seen[c] = true, ++expected;
        }
    EXPECT_EQ(IEUniqueColors(r), expected);
}

TEST(Channels, ValuesOfKnownColours) {
    struct Case {
        TRGB px;
        int c, m, y, k, h, s, v;
    };
    // R,G,B in the comments; TRGB stores blue first.
    const Case cases[] = {
        {{0, 0, 255}, 0, 255, 255, 0, 0, 255, 255},      // red
        {{255, 255, 0}, 255, 0, 0, 0, 128, 255, 255},    // cyan
        {{32, 64, 128}, 0, 128, 191, 127, 14, 191, 128},  // 128,64,32: magenta 127.5 rounds to even
        {{0, 0, 0}, 0, 0, 0, 255, 0, 0, 0},              // black
        {{255, 255, 255}, 0, 0, 0, 0, 0, 0, 255},        // white
        {{128, 128, 128}, 0, 0, 0, 127, 0, 0, 128},      // grey
    };
    for (const Case& t : cases) {
        const int got[] = {IEChannelValue(t.px, iccCyan),  IEChannelValue(t.px, iccMagenta),
                           IEChannelValue(t.px, iccYellow), IEChannelValue(t.px, iccBlack),
                           IEChannelValue(t.px, iccHue),   IEChannelValue(t.px, iccSaturation),
                           IEChannelValue(t.px, iccValue)};
        const int want[] = {t.c, t.m, t.y, t.k, t.h, t.s, t.v};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[i], want[i]) << "colour " << int(t.px.r) << "," << int(t.px.g) << "," << int(t.px.b)
                                       << " channel " << i;
        EXPECT_EQ(IEChannelValue(t.px, iccRed), t.px.r);
        EXPECT_EQ(IEChannelValue(t.px, iccBlue), t.px.b);
    }
}

TEST(Channels, ChannelImageIsGreyAndLeavesTheSourceAlone) {
    TIEBitmap src(3, 2, ie24RGB);
    src.Pixel24(0, 0) = TRGB{0, 0, 255};
    src.Pixel24(1, 0) = TRGB{32, 64, 128};
    src.Pixel24(2, 1) = TRGB{255, 255, 0};
    src.AlphaChannel().Scanline(1)[2] = 7;
    const TIEBitmap before = src;
    const TIEBitmap m = IEChannelImage(src, iccMagenta);
    ASSERT_EQ(m.PixelFormat(), ie8g);
    ASSERT_EQ(m.Width(), 3);
    ASSERT_EQ(m.Height(), 2);
    EXPECT_EQ(m.Scanline(0)[0], 255);
    EXPECT_EQ(m.Scanline(0)[1], 128);
    EXPECT_EQ(m.Scanline(1)[2], 0);
    ASSERT_TRUE(m.HasAlphaChannel());
    EXPECT_EQ(m.AlphaChannelIfAny()->Scanline(1)[2], 7);
    EXPECT_TRUE(src.SameImage(before));
    EXPECT_TRUE(IEChannelImage(TIEBitmap(), iccHue).IsEmpty());
}

TEST(Channels, RGBSwitches) {
    TIEBitmap src(2, 1, ie24RGB);
    src.Pixel24(0, 0) = TRGB{30, 20, 10};  // R 10, G 20, B 30
    src.Pixel24(1, 0) = TRGB{255, 128, 1};
    struct Case {
        bool r, g, b;
        TRGB first;  // the first pixel shown; a grey image gives its level in all three
        bool gray;
    };
    const Case cases[] = {
        {true, true, true, {30, 20, 10}, false},  {false, false, false, {30, 20, 10}, false},
        {true, true, false, {0, 20, 10}, false},  {true, false, true, {30, 0, 10}, false},
        {false, true, true, {30, 20, 0}, false},  {true, false, false, {10, 10, 10}, true},
        {false, true, false, {20, 20, 20}, true}, {false, false, true, {30, 30, 30}, true},
    };
    for (const Case& c : cases) {
        const TIEBitmap shown = IERGBChannelsImage(src, c.r, c.g, c.b);
        ASSERT_EQ(shown.PixelFormat(), c.gray ? ie8g : ie24RGB);
        TIEBitmap rgb = shown;
        rgb.ConvertTo(ie24RGB);
        EXPECT_EQ(rgb.Pixel24(0, 0), c.first) << c.r << c.g << c.b;
    }
    // Switching blue off keeps red and green of every pixel exactly.
    const TIEBitmap rg = IERGBChannelsImage(src, true, true, false);
    EXPECT_EQ(rg.Pixel24(1, 0), (TRGB{0, 128, 1}));
    EXPECT_EQ(src.Pixel24(1, 0), (TRGB{255, 128, 1}));
}
