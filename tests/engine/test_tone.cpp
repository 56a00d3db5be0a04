/*
 * Checks the tone operations (exposure, contrast, gamma and tonal range) in several ways: against
 * hand-worked values, against a step-by-step rebuild of the tonal-range curve, and across pixel
 * formats, empty images and early exits. It also covers the brightness effect record and the
 * baseline against the AVX2 kernels. Ramp and RedTable turn an operation into its per-value table
 * for the red channel. ReferenceCurve and ReferenceToneRange rebuild the tonal-range result from
 * plain HSL conversions, so that every colour can be compared byte for byte.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "colour_fixtures.h"
#include "engine/effects/effect.h"
#include "engine/processing/colorspace.h"
#include "engine/effects/imageproc.h"
#include "engine/processing/color.h"
#include "engine/processing/tone.h"
#include "engine/processing/vectorisa.h"

namespace {

// A 256 x 1 ramp: pixel i has red i, green 255 - i, blue i.
TIEBitmap Ramp() {
    // One row of 256 pixels gives each input value 0..255 exactly one column. Green runs the other
    // way, so a test can tell which channel an operation touched.
    TIEBitmap b(256, 1, ie24RGB);
    for (int i = 0; i < 256; ++i) b.Pixel24(i, 0) = TRGB{uint8_t(i), uint8_t(255 - i), uint8_t(i)};
    return b;
}

// The table an operation applied to the red channel, read back from the ramp.
std::array<int, 256> RedTable(const std::function<void(TIEBitmap&)>& op) {
    TIEBitmap b = Ramp();
    op(b);
    std::array<int, 256> t;
    // Only red is read back, so t[i] is what the operation made of the input value i.
    for (int i = 0; i < 256; ++i) t[i] = b.Pixel24(i, 0).r;
    return t;
}

// The lightness curve of a tonal range, step by step as the adjustment defines it.
std::array<double, 101> ReferenceCurve(int range, int lo, int hi, int a) {
    // The midpoint is truncated: lo 0 and hi 100 give 50, and lo 10 and hi 11 give 10, not 11.
    const int mid = int(ie::Trunc(lo + (hi - lo) / 2.0));
    // f is the step added per lightness percent, so the total lift is a / 2 spread over the span.
    // For a = 100 over 0..100 in range 1, f = 0.5 and L[100] = 100 + 101 * 0.5 = 150.5 before the
    // cut. Range 3 divides by mid - lo, so with a = 100 its peak L[50] reaches 50 + 51 = 101.
    const double f = (a / 2.0) / (range == 3 ? mid - lo : hi - lo);
    std::array<double, 101> L;
    for (int j = 0; j <= 100; ++j) L[j] = j;
    double s = 0;
    if (range == 1)
        for (int j = lo; j <= hi; ++j) s = s + f, L[j] = L[j] + s;
    if (range == 2)
        for (int j = hi; j >= lo; --j) s = s + f, L[j] = L[j] + s;
    if (range == 3) {
        // Range 3 climbs to its peak at mid, and the next loop steps back down by the same f.
        for (int j = lo; j <= mid; ++j) s = s + f, L[j] = L[j] + s;
        for (int j = mid + 1; j <= hi; ++j) s = s - f, L[j] = L[j] + s;
    }
    // The curve is cut only on the side the amount pushes toward. A negative amount is clipped at
    // 0 and a positive one at 100, so a negative lift can never clip at the top.
    for (double& v : L) v = a < 0 ? (v < 0 ? 0 : v) : (v > 100 ? 100 : v);
    return L;
}

TRGB ReferenceToneRange(const TRGB& px, const std::array<double, 101>& L) {
    double H, S, Lt;
    RGBToHSL(px, H, S, Lt);
    // Lightness is turned into a whole percent by truncation (Lt = 1 gives index 100), and the
    // curve value goes back to 0..1 for HSLToRGB.
    return HSLToRGB(H, S, L[ie::Trunc(Lt * 100)] / 100);
}

TRGB Gray(int v) { return TRGB{uint8_t(v), uint8_t(v), uint8_t(v)}; }

}  // namespace

TEST(Tone, TablesGiveTheirWorkedValues) {
    struct Case {
        const char* what;
        std::function<void(TIEBitmap&)> op;
        std::vector<std::pair<int, int>> entries;  // input value, output value
    };
    // Worked examples. Exposure 100 doubles, so 127 gives 254 and 128 saturates. Exposure -50
    // halves with the half dropped: 255 gives 127 and 3 gives 1. Contrast 100 triples the distance
    // from 100, so 133 gives 199 and 152 would give 256, cut to 255. Contrast -100 keeps a fifth
    // of it: 0 gives 80. Gamma 2 takes the square root: (64 / 255)^0.5 * 255 ≈ 127.7, which rounds
    // to 128.
    const Case cases[] = {
        {"exposure 100", [](TIEBitmap& b) { AdjustExposure(b, 100); },
         {{0, 0}, {100, 200}, {127, 254}, {128, 255}, {255, 255}}},
        {"exposure -100", [](TIEBitmap& b) { AdjustExposure(b, -100); }, {{0, 0}, {128, 0}, {255, 0}}},
        {"exposure -50", [](TIEBitmap& b) { AdjustExposure(b, -50); }, {{255, 127}, {3, 1}}},
        {"exposure 0", [](TIEBitmap& b) { AdjustExposure(b, 0); }, {{0, 0}, {77, 77}, {255, 255}}},
        {"contrast 100", [](TIEBitmap& b) { Contrast3(b, 100, 0, true, true, true); },
         {{0, 0}, {100, 100}, {133, 199}, {134, 202}, {151, 253}, {152, 255}, {185, 255}, {255, 255}}},
        {"contrast -100", [](TIEBitmap& b) { Contrast3(b, -100, 0, true, true, true); },
         {{0, 80}, {100, 100}, {255, 131}}},
        {"contrast -1 truncates", [](TIEBitmap& b) { Contrast3(b, -1, 0, true, true, true); }, {{0, 3}, {255, 249}}},
        // change cut to 255 (f = 6.1), midpoint cut to -100 (pivot 0)
        {"contrast 300, midpoint -150", [](TIEBitmap& b) { Contrast3(b, 300, -150, true, true, true); },
         {{0, 0}, {10, 61}, {41, 250}, {42, 255}}},
        {"gamma 2", [](TIEBitmap& b) { GammaCorrect(b, 2.0, iecRGB); }, {{0, 0}, {64, 128}, {255, 255}}},
        {"gamma 0.5", [](TIEBitmap& b) { GammaCorrect(b, 0.5, iecRGB); }, {{0, 0}, {128, 64}, {255, 255}}},
    };
    for (const Case& c : cases) {
        const auto t = RedTable(c.op);
        // Each entry pins one input value of the table; the other values are not checked.
        for (auto [in, out] : c.entries) EXPECT_EQ(t[in], out) << c.what << " at " << in;
    }
}

TEST(Tone, ChannelSelectionAndNeutralValues) {
    const TIEBitmap ramp = Ramp();
    TIEBitmap b = ramp;
    // Contrast 0 and gamma 1 must both leave the ramp byte-identical.
    Contrast3(b, 0, 0, true, true, true);
    EXPECT_TRUE(b.SameImage(ramp));
    GammaCorrect(b, 1.0, iecRGB);
    EXPECT_TRUE(b.SameImage(ramp));

    // Contrast is applied to red only, then gamma to green only, on top of the result. The loop
    // checks that each channel changed only under its own operation.
    Contrast3(b, 50, 0, true, false, false);
    const TIEBitmap contrasted = b;
    GammaCorrect(b, 3.0, iecGreen);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(contrasted.Pixel24(i, 0).g, ramp.Pixel24(i, 0).g);
        EXPECT_EQ(contrasted.Pixel24(i, 0).b, ramp.Pixel24(i, 0).b);
        EXPECT_EQ(b.Pixel24(i, 0).r, contrasted.Pixel24(i, 0).r);
        EXPECT_EQ(b.Pixel24(i, 0).b, ramp.Pixel24(i, 0).b);
    }
    EXPECT_EQ(contrasted.Pixel24(150, 0).r, 200);  // (150 - 100) * 2 + 100
    EXPECT_EQ(b.Pixel24(255 - 64, 0).g, 161);      // Round((64 / 255)^(1/3) * 255)
}

TEST(Tone, GammaKeepsWideAndFourByteFormats) {
    TIEBitmap wide(3, 1, ie48RGB);
    // The 16-bit samples are written straight through the scanline. The third pixel is left as the
    // constructor made it and is not checked.
    TRGB48* p = reinterpret_cast<TRGB48*>(wide.Scanline(0));
    p[0] = {1000, 0, 65535};
    p[1] = {32768, 12345, 1};
    GammaCorrect(wide, 2.0, iecRGB);
    ASSERT_EQ(wide.PixelFormat(), ie48RGB);
    // Gamma 2 is worked out at 16-bit precision, so a result that passed through 8 bits would
    // fail.
    auto expected = [](int v) { return int(ie::Round(std::pow(v / 65535.0, 0.5) * 65535)); };
    EXPECT_EQ(p[0].r, expected(1000));  // 8094: finer than any 8-bit step
    EXPECT_EQ(p[0].g, 0);
    EXPECT_EQ(p[0].b, 65535);
    EXPECT_EQ(p[1].g, expected(12345));
    EXPECT_EQ(p[1].b, expected(1));

    TIEBitmap four = RandomPixels(40, 3, 7, ie32RGB);
    const TIEBitmap before = four;
    GammaCorrect(four, 0.7, iecRGB);
    ASSERT_EQ(four.PixelFormat(), ie32RGB);
    // Starting at byte 3 and stepping by 4 visits the fourth byte of each ie32RGB pixel. Those
    // bytes must stay the same while the image as a whole must change.
    for (size_t i = 3; i < four.ByteSize(); i += 4) ASSERT_EQ(four.Bits()[i], before.Bits()[i]);
    EXPECT_FALSE(four.SameImage(before));

    TIEBitmap gray(4, 4, ie8g);
    GammaCorrect(gray, 1.5, iecRGB);
    // A gray image that gamma really changes comes back as ie24RGB.
    EXPECT_EQ(gray.PixelFormat(), ie24RGB);
}

TEST(Tone, GammaZeroFailsBeforeTouchingTheImage) {
    TIEBitmap b(5, 5, ie8g);
    b.Fill(0x404040);
    const TIEBitmap before = b;
    // The bitmap is compared after the throw, so a zero gamma must be refused before any pixel is
    // written.
    EXPECT_THROW(GammaCorrect(b, 0.0, iecRGB), EIEException);
    EXPECT_TRUE(b.SameImage(before));
}

TEST(Tone, DirectOperationsOnOtherFormats) {
    TIEBitmap four = RandomPixels(33, 5, 11, ie32RGB);
    const TIEBitmap before = four;
    AdjustExposure(four, 40);
    AdjustToneRange(four, ietrShadows, 0, 100, 60);
    ASSERT_EQ(four.PixelFormat(), ie32RGB);
    // Exposure and tonal range, like gamma, keep the fourth byte of every pixel.
    for (size_t i = 3; i < four.ByteSize(); i += 4) ASSERT_EQ(four.Bits()[i], before.Bits()[i]);

    TIEBitmap gray(6, 2, ie8g);
    Contrast3(gray, 0, 0, true, true, true);
    EXPECT_EQ(gray.PixelFormat(), ie8g);  // nothing to do, no conversion
    AdjustExposure(gray, 10);
    // A non-neutral exposure converts gray, unlike the neutral contrast above.
    EXPECT_EQ(gray.PixelFormat(), ie24RGB);

    TIEBitmap empty;
    // An empty bitmap must pass through all three operations without an exception and stay empty.
    AdjustExposure(empty, 10);
    AdjustToneRange(empty, ietrMidtones, 0, 100, 10);
    GammaCorrect(empty, 2.0, iecRGB);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Tone, ToneRangeWorkedValuesOnGrays) {
    struct Case { int range, amount, in, out; };
    // Grays keep S = 0: lightness L' comes back as Round(L' * 255) on all channels.
    const Case cases[] = {
        {ietrHighlights, -100, 255, 126},  // 100 % -> 49.5 %
        {ietrHighlights, 100, 128, 193},   // 50 % -> 75.5 %
        {ietrHighlights, 100, 170, 254},   // 66 % -> 99.5 %
        {ietrHighlights, 100, 171, 255},   // 67 % and up -> 100 %
        {ietrShadows, 100, 0, 129},        // 0 % -> 50.5 %
        {ietrShadows, -100, 255, 254},     // 100 % -> 99.5 %
        {ietrShadows, -100, 3, 0},         // 1 % -> cut at 0 %
        {ietrMidtones, 100, 128, 255},     // 50 % -> 101 %, cut
        {ietrMidtones, 0, 128, 128},
    };
    // Each case is checked twice, against the reference rebuild and against the hand value. This
    // pins the reference itself, so both cannot drift together.
    for (const Case& c : cases) {
        TIEBitmap b(1, 1, ie24RGB);
        b.Pixel24(0, 0) = Gray(c.in);
        AdjustToneRange(b, c.range, 0, 100, c.amount);
        const TRGB expected = ReferenceToneRange(Gray(c.in), ReferenceCurve(c.range, 0, 100, c.amount));
        EXPECT_EQ(b.Pixel24(0, 0), expected) << c.range << " " << c.amount << " " << c.in;
        EXPECT_EQ(b.Pixel24(0, 0), Gray(c.out)) << c.range << " " << c.amount << " " << c.in;
    }
}

// The per-pixel HSL work runs in a faster form; it must give the same bytes as the plain
// conversions for every colour.
TEST(Tone, ToneRangeMatchesPlainConversionsOnEveryColour) {
    struct Case { int range, lo, hi, amount; };
    const Case cases[] = {{ietrHighlights, 0, 100, 100}, {ietrShadows, 0, 100, -60}, {ietrMidtones, 0, 100, 37},
                          {ietrMidtones, 20, 71, -100}};
    const TIEBitmap all = AllColours();
    for (const Case& c : cases) {
        TIEBitmap b = all;
        AdjustToneRange(b, c.range, c.lo, c.hi, c.amount);
        const auto L = ReferenceCurve(c.range, c.lo, c.hi, c.amount);
        // FirstMismatch gives -1 when every colour matches; otherwise it gives the index of the
        // first one that differs.
        const int64_t i = FirstMismatch(all, b, [&](const TRGB& px) { return ReferenceToneRange(px, L); });
        EXPECT_EQ(i, -1) << c.range << " " << c.amount << " colour index " << i;
    }
}

TEST(Tone, EarlyExitsLeaveTheImageAlone) {
    const TIEBitmap src = RandomPixels(20, 4, 3);
    struct Case { int range, lo, hi, amount; };
    // These spans would make the curve divide by zero (lo equal to hi in range 1, and mid equal to
    // lo in range 3 with 10..11). The other cases are a reversed span, a zero amount and a range
    // outside 1..3. Each must leave every byte alone.
    for (const Case& c : {Case{1, 100, 100, 50}, Case{1, 0, 0, 50}, Case{2, 60, 40, 50}, Case{3, 10, 11, 50},
                          Case{3, 0, 100, 0}, Case{7, 0, 100, 50}}) {
        TIEBitmap b = src;
        AdjustToneRange(b, c.range, c.lo, c.hi, c.amount);
        EXPECT_TRUE(b.SameImage(src)) << c.range << " " << c.lo << " " << c.hi << " " << c.amount;
    }
    // A span reaching outside 0..100 % is cut, not written past the curve.
    TIEBitmap b = src;
    // The span runs past both ends of the 0..100 curve, yet the operation must still change the
    // image.
    AdjustToneRange(b, ietrHighlights, -50, 180, 40);
    EXPECT_FALSE(b.SameImage(src));
}

TEST(Tone, BrightnessRecordRouting) {
    const TIEBitmap src = RandomPixels(97, 61, 42);
    TIEImageEffect neutral(peBrightnessContrastExposure);
    TIEBitmap b = src;
    // A freshly made effect of this kind is neutral: applying it reports success and leaves the
    // pixels unchanged.
    EXPECT_TRUE(TImageProc::ApplyEffect(b, neutral));
    EXPECT_TRUE(b.SameImage(src));

    const TIEImageEffect e = BrightnessRecord();
    // The by-hand sequence is what the record must equal byte for byte. This fixes its order:
    // exposure, contrast, the three tonal ranges, then gamma.
    TIEBitmap byHand = src;
    AdjustExposure(byHand, 12);
    Contrast3(byHand, -30, 0, true, true, true);
    AdjustToneRange(byHand, ietrHighlights, 0, 100, 25);
    AdjustToneRange(byHand, ietrShadows, 0, 100, -40);
    AdjustToneRange(byHand, ietrMidtones, 0, 100, 15);
    GammaCorrect(byHand, 1.4, iecRGB);
    int lastPercent = -1;
    b = src;
    // The callback keeps only the last percent reported, and the last one must be 100.
    TImageProc::ApplyEffect(b, e, [&](int percent) { lastPercent = percent; });
    EXPECT_TRUE(b.SameImage(byHand));
    EXPECT_EQ(lastPercent, 100);
}

// The HSL and saturation kernels have a baseline and an AVX2 build; on a machine with AVX2 the tests
// above check the AVX2 one, so the baseline build must give the very same bytes.
TEST(Tone, BaselineKernelsGiveTheSameBytes) {
    const TIEBitmap all = AllColours();
    auto run = [&](bool baseline) {
        // The switch is global and is reset to false before returning. Later tests see the
        // default, and which of the two runs happens first does not matter.
        IEForceBaselineKernels(baseline);
        TIEBitmap b = all;
        AdjustToneRange(b, ietrMidtones, 10, 90, 55);
        HSLvar(b, 30, -20, 15, 300, 40, IEWholeRect(b));
        AdjustSaturation(b, 60);
        IEForceBaselineKernels(false);
        return b;
    };
    EXPECT_TRUE(run(true).SameImage(run(false)));
}
