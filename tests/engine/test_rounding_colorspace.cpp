/*
 * Pins the engine's integer rounding helpers and its HSL and HSV99 colour conversions to worked
 * values. Round sends halves to even and Trunc goes toward zero. The colour tests build TRGB in b,
 * g, r field order and expect out-of-range hues to fold and saturation to clamp. HSL must
 * round-trip every 24-bit colour exactly.
 */
#include <gtest/gtest.h>

#include "engine/base/rounding.h"
#include "engine/processing/colorspace.h"

TEST(Rounding, HalvesGoToEvenTruncGoesTowardZero) {
    struct Case { double x; int64_t round, trunc; };
    for (const Case& c : {Case{2.5, 2, 2}, Case{3.5, 4, 3}, Case{-0.5, 0, 0}, Case{-1.5, -2, -1}, Case{-0.7, -1, 0},
                          Case{0.49999999999999994, 0, 0}, Case{7.5, 8, 7}}) {
        // 0.49999999999999994 is the largest double below 0.5; adding 0.5 to it gives exactly 1.0
        // in double arithmetic, so Round must not work by adding a half and flooring.
        EXPECT_EQ(ie::Round(c.x), c.round) << c.x;
        EXPECT_EQ(ie::Trunc(c.x), c.trunc) << c.x;
    }
    EXPECT_EQ(ie::Clamp255(-3), 0);
    EXPECT_EQ(ie::Clamp255(300), 255);
    EXPECT_EQ(ie::Clamp65535(70000), 65535);
}

TEST(ColorSpace, RgbToHslWorkedValues) {
    double h, s, l;
    RGBToHSL(TRGB{0, 0, 255}, h, s, l);  // pure red (b, g, r order)
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(l, 0.5);
    RGBToHSL(TRGB{255, 0, 0}, h, s, l);  // pure blue
    // With hue running 0..1, blue sits at two thirds of the circle.
    EXPECT_DOUBLE_EQ(h, 2.0 / 3);
    RGBToHSL(TRGB{77, 77, 77}, h, s, l);
    // A grey has no hue and no saturation; both come back as exactly zero.
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 0.0);
}

TEST(ColorSpace, HslToRgbFoldsHueAndClampsSaturation) {
    // Hue wraps modulo 1, so 1.2 and -0.25 land on 0.2 and 0.75, and saturation above 1 acts as 1.
    EXPECT_EQ(HSLToRGB(1.2, 0.5, 0.5), HSLToRGB(0.2, 0.5, 0.5));
    EXPECT_EQ(HSLToRGB(0.3, 1.5, 0.4), HSLToRGB(0.3, 1.0, 0.4));
    EXPECT_EQ(HSLToRGB(-0.25, 0.5, 0.5), HSLToRGB(0.75, 0.5, 0.5));
}

TEST(ColorSpace, HslRoundTripsEveryColour) {
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                TRGB c{uint8_t(b), uint8_t(g), uint8_t(r)};
                double h, s, l;
                RGBToHSL(c, h, s, l);
                // ASSERT stops at the first mismatch, so a failure prints one colour instead of
                // millions.
                ASSERT_EQ(HSLToRGB(h, s, l), c) << r << "," << g << "," << b;
            }
}

TEST(ColorSpace, Hsv99WorkedValues) {
    // Hue is in degrees and saturation and value run 0..99, so value 99 gives full 255 channels.
    EXPECT_EQ(HSV99ToRGB(0, 0, 99), (TRGB{255, 255, 255}));
    EXPECT_EQ(HSV99ToRGB(0, 99, 99), (TRGB{0, 0, 255}));
    EXPECT_EQ(HSV99ToRGB(360, 99, 99), HSV99ToRGB(0, 99, 99));
    EXPECT_EQ(HSV99ToRGB(-120, 99, 99), HSV99ToRGB(240, 99, 99));
    EXPECT_EQ(HSV99ToRGB(120, 150, 99), HSV99ToRGB(120, 99, 99));  // s clamped
    // sector 2 (120..179): (p, v, t); h = 120 gives t = v - v*s*60/5940 = 0
    EXPECT_EQ(HSV99ToRGB(120, 99, 99), (TRGB{0, 255, 0}));
}
