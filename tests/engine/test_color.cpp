/*
 * Tests pin the colour adjustments against worked values and against reference formulas written
 * out in this file. The adjustments covered are per-channel offsets by tonal range, saturation,
 * hue/saturation/lightness shifts limited to a hue band, and colourize. The helpers build a ramp
 * and plain per-pixel references, and the tests compare them with the engine byte for byte. Calls
 * that take a rectangle leave formats they do not handle untouched, while the forms without one
 * convert to 24-bit first. The last test checks that effect records passed to
 * TImageProc::ApplyEffect give the same bytes as the direct calls they stand for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/base/rounding.h"
#include "colour_fixtures.h"
#include "engine/effects/effect.h"
#include "engine/processing/color.h"
#include "engine/processing/colorspace.h"
#include "engine/effects/imageproc.h"

namespace {

// A 256 x 1 ramp: pixel i has red i, green 255 - i, blue i.
TIEBitmap Ramp() {
    TIEBitmap b(256, 1, ie24RGB);
    for (int i = 0; i < 256; ++i) b.Pixel24(i, 0) = TRGB{uint8_t(i), uint8_t(255 - i), uint8_t(i)};
    return b;
}

// TRGB lists its fields blue first, so aggregate initialisation takes b, g, r; Rgb lets the tests
// write colours in red, green, blue order.
TRGB Rgb(int r, int g, int b) { return TRGB{uint8_t(b), uint8_t(g), uint8_t(r)}; }

// Scales each channel's distance from the luma Y = 0.3r + 0.59g + 0.11b by d = (amount + 100) /
// 100, then adds Y back; the three expressions are r - Y, g - Y and b - Y expanded. Amount 0 gives
// d = 1 and returns the pixel; amount -100 gives d = 0, so every channel becomes Round(Y); amount
// 300 gives d = 4, so Clamp255 matters.
TRGB ReferenceSaturation(const TRGB& px, int amount) {
    const double d = (amount + 100) / 100.0;
    const double r = px.r, g = px.g, b = px.b;
    const double Y = 0.3 * r + 0.59 * g + 0.11 * b;
    return Rgb(ie::Clamp255(ie::Round((0.7 * r - 0.59 * g - 0.11 * b) * d + Y)),
               ie::Clamp255(ie::Round((-0.3 * r + 0.41 * g - 0.11 * b) * d + Y)),
               ie::Clamp255(ie::Round((-0.3 * r - 0.59 * g + 0.89 * b) * d + Y)));
}

// Hue, saturation and lightness shift of one pixel, read straight from its definition.
TRGB ReferenceHSLvar(const TRGB& px, int hue, int sat, int lum, int minHue, int maxHue) {
    // The hue shift is a fraction of a turn; the saturation and lightness shifts are fractions of
    // 100.
    const double t = hue / 360.0, sv = sat / 100.0, v = lum / 100.0;
    // The feathers reach 20 degrees past each end of the band and are clipped to 0..359; for the
    // band 350..10 they run from 330 to 350 and from 10 to 30.
    const int lowF = std::max(minHue - 20, 0), highF = std::min(maxHue + 20, 359);
    // A gray pixel with no hue shift gets no saturation change, so it stays gray; with any hue
    // shift it is saturated like any other pixel.
    const double u = (px.r == px.g && px.g == px.b && t == 0) ? 0 : sv;
    double H, S, L;
    RGBToHSL(px, H, S, L);
    // Both bounds 0 means no band: every pixel is shifted, and the lightness shift is added
    // without the weights below.
    if (minHue == 0 && maxHue == 0) return HSLToRGB(H + t, S + u, L + v);
    // Inside a band the lightness shift is weighted by w, which is 1 at L = 0.5 and falls to 0 at
    // black and white. A takes S when lightening and 1 - S when darkening.
    const double w = L <= 0.5 ? 2 * L : 2 * (1 - L);
    const double A = v > 0 ? S : (v < 0 ? 1 - S : 1);
    const double mn = minHue / 360.0, mx = maxHue / 360.0;
    // An ordinary band needs mn <= H <= mx, and a band with minHue > maxHue wraps through 0. When
    // minHue equals maxHue but not both are 0, neither test holds, so only the feathers act.
    if ((minHue < maxHue && mn <= H && H <= mx) || (minHue > maxHue && (H >= mn || H <= mx)))
        return HSLToRGB(H + t, S + u, L + v * w * A);
    // In the lower feather k rises linearly from 0 at lowF to 1 at mn. For the band 350..10, a hue
    // of 340 gives k = (340 - 330) / (350 - 330) = 0.5, so a 20-degree shift moves it to 350.
    if (lowF / 360.0 < H && H < mn) {
        const double k = (H - lowF / 360.0) / (mn - lowF / 360.0);
        return HSLToRGB(H + t * k, S + u * k, L + v * k * w * A);
    }
    if (mx < H && H < highF / 360.0) {
        const double k = (highF / 360.0 - H) / (highF / 360.0 - mx);
        return HSLToRGB(H + t * k, S + u * k, L + v * k * w * A);
    }
    // A pixel outside both the band and its feathers is returned unchanged.
    return px;
}

// RGBToHSL gives H as a fraction of a turn, so multiplying by 360 gives degrees.
double HueDegrees(const TRGB& px) {
    double H, S, L;
    RGBToHSL(px, H, S, L);
    return H * 360;
}

}  // namespace

// Each case offsets only red, with green and blue amounts 0. Range 0 selects IntensityRGBAll,
// which adds the amount flat and clips: -255 at 200 gives 0, and +30 at 240 gives 255. The ranged
// forms weight the amount by tone: at 128, highlights gains 50 of 100 while midtones gains all
// 100, and midtones gains half at 64.
TEST(Color, ChannelOffsetWorkedValues) {
    struct Case { int range, amount, in, out; };
    const Case cases[] = {
        {ieirHighlights, 100, 0, 0},   {ieirHighlights, 100, 255, 255}, {ieirHighlights, 100, 128, 178},
        {ieirMidtones, 100, 128, 228}, {ieirMidtones, 100, 64, 114},    {ieirMidtones, 100, 255, 255},
        {ieirShadows, 100, 0, 100},    {ieirShadows, -100, 255, 255},   {ieirShadows, -100, 51, 0},
        {0, -255, 200, 0},             {0, 30, 240, 255},               {0, -20, 100, 80},
    };
    for (const Case& c : cases) {
        TIEBitmap b = Ramp();
        if (c.range == 0)
            IntensityRGBAll(b, c.amount, 0, 0, IEWholeRect(b));
        else
            IntensityRGBByRange(b, c.range, c.amount, 0, 0, IEWholeRect(b));
        // The ramp's red equals its column index, so column c.in holds input c.in.
        EXPECT_EQ(b.Pixel24(c.in, 0).r, c.out) << c.range << " " << c.amount << " " << c.in;
        // Green has no offset, so it keeps the ramp value 255 - in.
        EXPECT_EQ(b.Pixel24(c.in, 0).g, 255 - c.in);
    }
}

TEST(Color, ChannelOffsetsRespectRectangleAndFormat) {
    TIEBitmap b(10, 10, ie24RGB);
    b.Fill(MakeColor(100, 100, 100));
    IntensityRGBAll(b, 10, 20, -30, TIEPixelRect{2, 3, 50, 5});  // cut to columns 2..9, rows 3..4
    EXPECT_EQ(b.Pixel24(1, 3), Rgb(100, 100, 100));
    EXPECT_EQ(b.Pixel24(2, 3), Rgb(110, 120, 70));
    EXPECT_EQ(b.Pixel24(9, 4), Rgb(110, 120, 70));
    EXPECT_EQ(b.Pixel24(9, 5), Rgb(100, 100, 100));
    // A rectangle starting at negative coordinates is clipped to the bitmap, so pixel (0, 0) gains
    // 10 red on its earlier 100.
    IntensityRGBAll(b, 10, 0, 0, TIEPixelRect{-5, -5, 1, 1});
    EXPECT_EQ(b.Pixel24(0, 0), Rgb(110, 100, 100));

    // Direct calls leave formats they do not handle alone; the engine form converts.
    TIEBitmap gray(4, 4, ie8g);
    gray.Fill(MakeColor(90, 90, 90));
    const TIEBitmap grayBefore = gray;
    // Both calls are given a rectangle on an 8-bit gray bitmap, and neither may change its bytes.
    IntensityRGBByRange(gray, ieirHighlights, 50, 0, 0, IEWholeRect(gray));
    HSLvar(gray, 30, 0, 0, 0, 0, IEWholeRect(gray));
    EXPECT_TRUE(gray.SameImage(grayBefore));
    IntensityRGBByRange(gray, ieirHighlights, 50, 0, 0);
    ASSERT_EQ(gray.PixelFormat(), ie24RGB);
    EXPECT_EQ(gray.Pixel24(0, 0), Rgb(90 + 18, 90, 90));  // 50 * 90 / 255 = 17.6

    TIEBitmap four = RandomPixels(31, 4, 9, ie32RGB);
    const TIEBitmap fourBefore = four;
    IntensityRGBByRange(four, ieirMidtones, 40, -40, 40, IEWholeRect(four));
    HSLvar(four, 40, 20, -10, 0, 0, IEWholeRect(four));
    // Offsets 3, 7, 11 and so on are each pixel's fourth byte in 32-bit data; both calls must keep
    // them while changing the colour bytes.
    for (size_t i = 3; i < four.ByteSize(); i += 4) ASSERT_EQ(four.Bits()[i], fourBefore.Bits()[i]);
    EXPECT_FALSE(four.SameImage(fourBefore));
}

TEST(Color, SaturationMatchesItsLumaModel) {
    const TIEBitmap src = RandomPixels(211, 3, 77);
    // The amount 300 drives d up to 4, which makes the clamping in the reference take effect.
    for (int amount : {-100, -37, 45, 100, 300}) {
        TIEBitmap b = src;
        AdjustSaturation(b, amount);
        for (int x = 0; x < src.Width(); ++x)
            for (int y = 0; y < src.Height(); ++y)
                ASSERT_EQ(b.Pixel24(x, y), ReferenceSaturation(src.Pixel24(x, y), amount)) << amount;
    }
    TIEBitmap gray(1, 1, ie24RGB);
    gray.Pixel24(0, 0) = Rgb(200, 100, 50);
    AdjustSaturation(gray, -100);
    EXPECT_EQ(gray.Pixel24(0, 0), Rgb(124, 124, 124));  // Round(60 + 59 + 5.5), half to even

    const TIEBitmap all = AllColours();
    TIEBitmap b = all;
    // Amount 0 gives a factor of 1, so every colour of AllColours() must come back as it was.
    AdjustSaturation(b, 0);
    EXPECT_TRUE(b.SameImage(all));
}

TEST(Color, HueShiftWorkedCases) {
    const TIEBitmap all = AllColours();
    TIEBitmap b = all;
    // All zero means no band and no shift, so every colour must be kept.
    HSLvar(b, 0, 0, 0, 0, 0, IEWholeRect(b));
    EXPECT_TRUE(b.SameImage(all));

    TIEBitmap gray(1, 1, ie24RGB);
    gray.Pixel24(0, 0) = Rgb(128, 128, 128);
    HSLvar(gray, 0, 50, 0, 0, 0, IEWholeRect(gray));
    EXPECT_EQ(gray.Pixel24(0, 0), Rgb(128, 128, 128));  // no hue shift: grays stay gray
    HSLvar(gray, 30, 50, 0, 0, 0, IEWholeRect(gray));
    // With a hue shift of 30 the gray is no longer exempt, so it gets saturation 0.5 at its own
    // lightness 128 / 255.
    EXPECT_EQ(gray.Pixel24(0, 0), HSLToRGB(30 / 360.0, 0.5, 128 / 255.0));

    // A band through 0 degrees: both sides of red are in it, 340 degrees lies halfway
    // into the lower feather, cyan lies outside.
    TIEBitmap band(4, 1, ie24RGB);
    band.Pixel24(0, 0) = Rgb(255, 0, 85);   // 340
    band.Pixel24(1, 0) = Rgb(255, 0, 21);   // about 355
    band.Pixel24(2, 0) = Rgb(255, 21, 0);   // about 5
    band.Pixel24(3, 0) = Rgb(0, 255, 255);  // 180
    const TIEBitmap before = band;
    // The band 350..10 wraps through 0, with feathers from 330 to 350 and from 10 to 30; cyan at
    // 180 is outside all of them.
    HSLvar(band, 20, 0, 0, 350, 10, IEWholeRect(band));
    EXPECT_NEAR(HueDegrees(band.Pixel24(0, 0)), 350, 0.5);
    // About 355 plus 20 passes 360 and reads back as about 15, hence the 360 subtracted.
    EXPECT_NEAR(HueDegrees(band.Pixel24(1, 0)), HueDegrees(before.Pixel24(1, 0)) + 20 - 360, 0.5);
    EXPECT_NEAR(HueDegrees(band.Pixel24(2, 0)), HueDegrees(before.Pixel24(2, 0)) + 20, 0.5);
    EXPECT_EQ(band.Pixel24(3, 0), before.Pixel24(3, 0));
}

// The per-pixel HSL work runs in a faster form; it must give the same bytes as the plain
// conversions for every colour.
TEST(Color, HueShiftMatchesPlainConversionsOnEveryColour) {
    struct Case { int hue, sat, lum, minHue, maxHue; };
    // The cases cover no band, a saturation shift beyond -100, a band wrapping through 0, an
    // ordinary band, and a band whose ends are equal.
    const Case cases[] = {{-45, 30, 12, 0, 0}, {100, -255, -40, 0, 0}, {15, 20, -30, 350, 10},
                          {-60, -40, 70, 100, 200}, {0, 60, 0, 30, 30}};
    const TIEBitmap all = AllColours();
    for (const Case& c : cases) {
        TIEBitmap b = all;
        HSLvar(b, c.hue, c.sat, c.lum, c.minHue, c.maxHue, IEWholeRect(b));
        // The expected -1 means that no colour index differs from the reference applied to the
        // same colour.
        const int64_t i = FirstMismatch(
            all, b, [&](const TRGB& px) { return ReferenceHSLvar(px, c.hue, c.sat, c.lum, c.minHue, c.maxHue); });
        EXPECT_EQ(i, -1) << c.hue << " " << c.minHue << ".." << c.maxHue << " colour index " << i;
    }
}

TEST(Color, ColorizeWorkedValues) {
    // The lightness is passed as a factor, so 1.02 and 5.0 are scale values rather than
    // percentages.
    struct Case { int hue, sat; double lum; TRGB in, out; };
    const Case cases[] = {
        {0, 0, 1.0, Rgb(255, 255, 255), Rgb(255, 255, 255)},
        {0, 0, 1.0, Rgb(128, 128, 128), Rgb(129, 129, 129)},
        {181, 50, 1.02, Rgb(128, 128, 128), Rgb(67, 131, 131)},
        {181, 50, 5.0, Rgb(128, 128, 128), Rgb(126, 255, 255)},  // value 250 cut to 99
        {0, 99, 1.0, Rgb(0, 0, 0), Rgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        TIEBitmap b(1, 1, ie24RGB);
        b.Pixel24(0, 0) = c.in;
        Colorize(b, c.hue, c.sat, c.lum);
        EXPECT_EQ(b.Pixel24(0, 0), c.out) << c.hue << " " << c.sat << " " << c.lum;
    }

    // On a palette bitmap Colorize changes the palette entry, not the index or the format; entry 7
    // ends as the 24-bit gray 128 does with the same settings.
    TIEBitmap pal(3, 1, ie8p);
    pal.Scanline(0)[1] = 7;
    pal.Palette()[7] = Rgb(128, 128, 128);
    Colorize(pal, 181, 50, 1.02);
    ASSERT_EQ(pal.PixelFormat(), ie8p);
    EXPECT_EQ(pal.Scanline(0)[1], 7);
    EXPECT_EQ(pal.Palette()[7], Rgb(67, 131, 131));
}

TEST(Color, RecordRouting) {
    const TIEBitmap src = RandomPixels(64, 9, 21);
    // Renders a copy of the source through the record and expects ApplyEffect to report that it
    // handled the record.
    auto render = [&](const TIEImageEffect& e) {
        TIEBitmap b = src;
        EXPECT_TRUE(TImageProc::ApplyEffect(b, e));
        return b;
    };
    // Renders a copy of the source through direct calls, so the two paths can be compared on the
    // same input.
    auto byHand = [&](const std::function<void(TIEBitmap&)>& op) {
        TIEBitmap b = src;
        op(b);
        return b;
    };

    TIEImageEffect temp(peTempTintSat);
    // A new temperature record has all three values at 0, so it must leave the image unchanged.
    EXPECT_TRUE(render(temp).SameImage(src));
    temp.TempTintSat_Temp = 5;    // halves Round(2.5) = 2
    temp.TempTintSat_Tint = -3;   // halves Round(-1.5) = -2
    temp.TempTintSat_Sat = 25;
    // The record must equal two highlight-range offsets, made from Temp, Tint and their rounded
    // halves, followed by a saturation step, in this order.
    EXPECT_TRUE(render(temp).SameImage(byHand([](TIEBitmap& b) {
        IntensityRGBByRange(b, ieirHighlights, 5, 2, -2);
        IntensityRGBByRange(b, ieirHighlights, -2, 2, -3);
        AdjustSaturation(b, 25);
    })));

    TIEImageEffect hsl(peHSL_);
    // The five HSL fields map in order onto HSLvar's hue, saturation, lightness and band bounds.
    hsl.HSL_H_ = 40, hsl.HSL_S_ = -20, hsl.HSL_L_ = 10, hsl.HSL_MinHue = 60, hsl.HSL_MaxHue = 120;
    EXPECT_TRUE(render(hsl).SameImage(byHand([](TIEBitmap& b) { HSLvar(b, 40, -20, 10, 60, 120, IEWholeRect(b)); })));

    TIEImageEffect rgb(peRGB);
    rgb.RGB_R_ = 30, rgb.RGB_G = -10, rgb.RGB_B = 5;
    // Without RGB_Range set, the RGB record gives the same bytes as IntensityRGBAll.
    EXPECT_TRUE(render(rgb).SameImage(byHand([](TIEBitmap& b) { IntensityRGBAll(b, 30, -10, 5, IEWholeRect(b)); })));
    rgb.RGB_Range = ieirShadows;
    // Once RGB_Range is set to shadows, the same record renders as IntensityRGBByRange with that
    // range.
    EXPECT_TRUE(render(rgb).SameImage(
        byHand([](TIEBitmap& b) { IntensityRGBByRange(b, ieirShadows, 30, -10, 5, IEWholeRect(b)); })));

    TIEImageEffect sepia(peHSLCol);
    EXPECT_TRUE(render(sepia).SameImage(src));  // not switched on: handled, no change
    sepia.HSL_Col_Enabled = true;
    // The record's defaults, 181, 50 and 102 in its text form, render as Colorize(181, 50, 1.02);
    // the lightness is stored in hundredths.
    EXPECT_TRUE(render(sepia).SameImage(byHand([](TIEBitmap& b) { Colorize(b, 181, 50, 1.02); })));

    // The engine steps of a temperature record convert a gray bitmap first.
    TIEBitmap gray(5, 5, ie8g);
    // Even with all values 0, which change no pixel, the record converts the gray bitmap to
    // 24-bit.
    temp.TempTintSat_Temp = 0, temp.TempTintSat_Tint = 0, temp.TempTintSat_Sat = 0;
    TImageProc::ApplyEffect(gray, temp);
    EXPECT_EQ(gray.PixelFormat(), ie24RGB);
}
