/*
 * Tests rotation and flipping. It covers splitting an angle into quarter turns and a residual, the
 * shear canvas sizes, exact quarter turns in each pixel format, the three-shear rotation compared
 * byte for byte with ReferenceShear, transparent backgrounds, rotate-and-crop sizes, progress
 * reporting, and how a rotate effect record is routed. ExpectMapped checks a whole output against
 * a coordinate map, colour and alpha together, through PixelAt, which reads any format as one
 * number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/base/rounding.h"
#include "engine/effects/effect.h"
#include "geometry_fixtures.h"
#include "engine/processing/geometry_flip_rotate.h"
#include "engine/effects/imageproc.h"

namespace {

// The pixel's bytes (or bit) as a number, for any format.
uint64_t PixelAt(const TIEBitmap& b, int x, int y) {
    const uint8_t* row = b.Scanline(y);
    // 1-bit rows hold eight pixels per byte with the first pixel in the high bit: x = 10 reads
    // byte 1, shifted right by 5.
    if (b.BitCount() == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
    const int n = b.BitCount() / 8;
    uint64_t v = 0;
    // Only the pixel's n bytes are copied into the zeroed number; the result is only ever compared
    // for equality.
    std::memcpy(&v, row + size_t(x) * n, n);
    return v;
}

// Checks out(x, y) == src(map(x, y)) for every pixel of out, colour and alpha.
void ExpectMapped(const TIEBitmap& src, const TIEBitmap& out, const std::function<std::pair<int, int>(int, int)>& map) {
    ASSERT_EQ(out.PixelFormat(), src.PixelFormat());
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            // The map runs from output to source, so out's size sets the range and every mapped
            // point must lie inside src.
            const auto [sx, sy] = map(x, y);
            ASSERT_EQ(PixelAt(out, x, y), PixelAt(src, sx, sy)) << x << "," << y;
            if (src.HasAlphaChannel()) {
                ASSERT_TRUE(out.HasAlphaChannel());
                ASSERT_EQ(PixelAt(*out.AlphaChannelIfAny(), x, y), PixelAt(*src.AlphaChannelIfAny(), sx, sy));
            }
        }
}

// The three shears exactly as defined: row scatter, column scatter (column by column),
// row scatter, each pixel blended with the previous source pixel that landed.
std::vector<uint8_t> ReferenceShear(const std::vector<uint8_t>& src, int W, int H, int C, double d,
                                    const uint8_t* bg, int& W2out, int& H2out) {
    const double theta = d * M_PI / 180;
    // g is |tan(θ/2)|, the row shift per row in the two horizontal passes; m is |sin θ|, the
    // column shift per column in the vertical pass. The sign only picks which edge is shifted
    // least, in the split calls below.
    const double g = std::fabs(std::sin(theta / 2) / std::cos(theta / 2)), m = std::fabs(std::sin(theta));
    // Traced for 1000 x 1000 at 10°: W1 = round(1088.49) = 1088, o = round(88 × 0.1736) = 15, H1 =
    // round(1189.93) = 1190, w = round(175 × 0.0875) = 15, H2 = 1160, W2 = round(1160.49) = 1160.
    // o rows and w columns are later trimmed from each side.
    const int W1 = int(ie::Round(H * g + W + 1));
    const int o = int(ie::Round((W1 - W) * m));
    const int H1 = int(ie::Round(W1 * m + H + 1));
    const int w = int(ie::Round((H1 - H - o) * g));
    const int H2 = H1 - 2 * o;
    const int W2 = int(ie::Round(H2 * g + W1 + 1 - 2 * w));
    auto filled = [&](int ww, int hh) {
        std::vector<uint8_t> v(size_t(ww) * hh * C);
        for (size_t i = 0; i < v.size(); ++i) v[i] = bg[i % C];
        return v;
    };
    auto blend = [](const uint8_t* p, const uint8_t* c, int f, uint8_t* out, int C) {
        // f is the previous pixel's weight in 4096ths and +2048 rounds before truncation: p = 0, c
        // = 255, f = 1024 gives 785408/4096 = 191.75, so 191. With f = 0 the current pixel is
        // copied exactly.
        for (int k = 0; k < C; ++k) out[k] = ie::Clamp255(ie::Trunc((f * p[k] + (4096 - f) * c[k] + 2048) / 4096.0));
    };
    auto split = [](double F, int& n, int& f) {
        n = int(ie::Trunc(F));
        // An offset of 12.3 splits into 12 whole pixels and trunc(0.3 × 4096) = 1228 for the
        // fraction.
        f = int(ie::Trunc((F - n) * 4096));
    };
    std::vector<uint8_t> a = filled(W1, H);
    for (int y = 0; y < H; ++y) {
        int n, f;
        split(theta > 0 ? y * g : (H - y) * g, n, f);
        const uint8_t* prev = bg;
        for (int x = 0; x < W; ++x) {
            const uint8_t* cur = &src[(size_t(y) * W + x) * C];
            blend(prev, cur, f, &a[(size_t(y) * W1 + n + x) * C], C);
            prev = cur;
        }
        // The fractional part of the last pixel spills into one more column, blended with the
        // background, but only while it stays on the canvas.
        if (f > 0 && n + W < W1) blend(prev, bg, f, &a[(size_t(y) * W1 + n + W) * C], C);
    }
    std::vector<uint8_t> b = filled(W1, H2);
    for (int x = 0; x < W1; ++x) {
        int n, f;
        split(theta > 0 ? (W1 - x) * m : x * m, n, f);
        // Shifting every column up by o is what trims o rows at each end; rows falling outside
        // 0..H2-1 are dropped.
        n -= o;
        const uint8_t* prev = bg;
        for (int y = 0; y < H; ++y) {
            const int J = y + n;
            if (J < 0 || J >= H2) continue;
            const uint8_t* cur = &a[(size_t(y) * W1 + x) * C];
            blend(prev, cur, f, &b[(size_t(J) * W1 + x) * C], C);
            prev = cur;
        }
        if (f > 0 && n + H < H2 && n + H >= 0) blend(prev, bg, f, &b[(size_t(n + H) * W1 + x) * C], C);
    }
    std::vector<uint8_t> r = filled(W2, H2);
    for (int y = 0; y < H2; ++y) {
        int n, f;
        split(theta > 0 ? y * g : (H2 - y) * g, n, f);
        n -= w;
        const uint8_t* prev = bg;
        for (int x = 0; x < W1; ++x) {
            const int J = n + x;
            if (J < 0 || J >= W2) continue;
            const uint8_t* cur = &b[(size_t(y) * W1 + x) * C];
            blend(prev, cur, f, &r[(size_t(y) * W2 + J) * C], C);
            prev = cur;
        }
        if (f > 0 && n + W1 < W2 && n + W1 >= 0) blend(prev, bg, f, &r[(size_t(y) * W2 + n + W1) * C], C);
    }
    W2out = W2;
    H2out = H2;
    return r;
}

// Copies the whole pixel buffer so that two planes can be compared as vectors.
std::vector<uint8_t> PlaneBytes(const TIEBitmap& b) { return {b.Bits(), b.Bits() + b.ByteSize()}; }

}  // namespace

TEST(Rotate, AngleStepAndQuarterTurns) {
    struct Case { double angle; int turns; double residual; };
    // Turns are whole 90° steps and the residual stays within ±45°: 135.5 is 2 turns and -44.5;
    // -450.5 folds to -90.5, which is -1 turn and -0.5; 45 stays a residual. Tiny residuals vanish
    // (0.0004), 10.0015 gives 10.001, and NaN turns nothing.
    for (const Case& c : {Case{90, 1, 0}, Case{-90, -1, 0}, Case{180, 2, 0}, Case{360, 0, 0}, Case{0.0004, 0, 0},
                          Case{-450.5, -1, -0.5}, Case{135.5, 2, -44.5}, Case{45, 0, 45}, Case{10.0015, 0, 10.001},
                          Case{NAN, 0, 0}}) {
        const TIEAngleSplit s = IESplitAngle(c.angle);
        EXPECT_EQ(s.ccwTurns, c.turns) << c.angle;
        EXPECT_DOUBLE_EQ(s.residual, c.residual) << c.angle;
    }
}

TEST(Rotate, ShearCanvasOfTenDegreesOnASquare) {
    const TIEShearGeometry g = IEShearGeometry(1000, 1000, 10);
    EXPECT_EQ(g.W1, 1088);
    EXPECT_EQ(g.o, 15);
    EXPECT_EQ(g.H1, 1190);
    EXPECT_EQ(g.w, 15);
    EXPECT_EQ(g.H2, 1160);
    EXPECT_EQ(g.W2, 1160);
}

TEST(Rotate, QuarterTurnsMovePixelsExactlyInEveryFormat) {
    for (TIEPixelFormat f : {ie24RGB, ie8g, ie1g, ie16g, ie48RGB, ie32RGB, ie8p}) {
        SCOPED_TRACE(IEPixelFormatName(f));
        const TIEBitmap src = RandomBitmap(13, 7, f, 5, /*alpha=*/true);
        const int W = src.Width(), H = src.Height();
        TIEBitmap ccw = src, cw = src, half = src;
        Rotate(ccw, 90, ierFast, 0xFFFFFF);
        Rotate(cw, -90, ierFast, 0xFFFFFF);
        Rotate(half, 180, ierFast, 0xFFFFFF);
        ASSERT_EQ(ccw.Width(), H);
        ASSERT_EQ(ccw.Height(), W);
        // For the 13 x 7 source, the counter-clockwise output's (0, 0) comes from source (12, 0),
        // the top-right pixel.
        ExpectMapped(src, ccw, [&](int x, int y) { return std::make_pair(W - 1 - y, x); });
        ExpectMapped(src, cw, [&](int x, int y) { return std::make_pair(y, H - 1 - x); });
        ExpectMapped(src, half, [&](int x, int y) { return std::make_pair(W - 1 - x, H - 1 - y); });
        EXPECT_TRUE(ccw.Palette() == src.Palette());
        TIEBitmap full = src;
        Rotate(full, 360, ierFast, 0);
        EXPECT_TRUE(full.SameImage(src));
    }
}

TEST(Rotate, QuarterTurnPutsTheTopRightPixelTopLeft) {
    TIEBitmap b(40, 30);
    b.Pixel24(39, 0) = TRGB{1, 2, 3};
    b.Pixel24(0, 0) = TRGB{4, 5, 6};
    TIEBitmap ccw = b, cw = b;
    Rotate(ccw, 90, ierFast, 0);
    Rotate(cw, -90, ierFast, 0);
    EXPECT_EQ(ccw.Pixel24(0, 0), (TRGB{1, 2, 3}));
    // The clockwise output is 30 wide, so the old top-left pixel lands at (29, 0).
    EXPECT_EQ(cw.Pixel24(29, 0), (TRGB{4, 5, 6}));
}

TEST(Rotate, ShearsMatchTheDefinitionColourAndAlpha) {
    const TIEBitmap src = RandomBitmap(37, 23, ie24RGB, 9, /*alpha=*/true);
    const uint8_t bg[3] = {0x10, 0x20, 0x30};  // TColor 0x102030 stored blue, green, red
    const uint8_t transparent[1] = {0};
    for (double angle : {10.0, -10.0, 45.0, -45.0, 0.5, -31.25, 100.0, -200.0}) {
        SCOPED_TRACE(angle);
        TIEBitmap out = src;
        Rotate(out, angle, ierFast, 0x102030);
        // The quarter turns come first and are exact; the rest goes through the shears.
        const TIEAngleSplit split = IESplitAngle(angle);
        TIEBitmap turned = src;
        // The reference repeats the engine's order: exact quarter turns first, then shears by the
        // residual alone. For 100°, one turn is followed by 10° of shears.
        if (split.ccwTurns) Rotate(turned, 90.0 * split.ccwTurns, ierFast, 0);
        int W2, H2;
        const auto colour = ReferenceShear(PlaneBytes(turned), turned.Width(), turned.Height(), 3, split.residual, bg, W2, H2);
        // Alpha is sheared as its own one-channel plane with background 0, so uncovered corners
        // come out transparent.
        const auto alpha = ReferenceShear(PlaneBytes(turned.AlphaChannel()), turned.Width(), turned.Height(), 1,
                                          split.residual, transparent, W2, H2);
        ASSERT_EQ(out.Width(), W2);
        ASSERT_EQ(out.Height(), H2);
        EXPECT_TRUE(PlaneBytes(out) == colour);
        ASSERT_TRUE(out.HasAlphaChannel());
        EXPECT_TRUE(PlaneBytes(out.AlphaChannel()) == alpha);
    }
}

TEST(Rotate, TransparentBackgroundGivesTransparentCorners) {
    TIEBitmap b(60, 40);
    b.Fill(MakeColor(10, 200, 30));
    // The transparent marker adds an alpha plane that did not exist before: 0 in the uncovered
    // corners, 255 where the photo still covers.
    Rotate(b, 12, ierFast, clTransparentMarker);
    ASSERT_TRUE(b.HasAlphaChannel());
    const TIEBitmap& a = b.AlphaChannel();
    EXPECT_EQ(a.Scanline(0)[0], 0);
    EXPECT_EQ(a.Scanline(b.Height() - 1)[b.Width() - 1], 0);
    EXPECT_EQ(a.Scanline(b.Height() / 2)[b.Width() / 2], 255);
    EXPECT_EQ(b.Pixel24(b.Width() / 2, b.Height() / 2), (TRGB{30, 200, 10}));
    // Without an alpha plane and with an ordinary colour, none appears.
    TIEBitmap plain(60, 40);
    Rotate(plain, 12, ierFast, clBackgroundDefault);
    EXPECT_FALSE(plain.HasAlphaChannel());
    EXPECT_EQ(plain.Pixel24(0, 0), (TRGB{0, 0, 0}));  // the engine background is black
}

TEST(Rotate, OtherFormatsAreTurnedAsRgb) {
    TIEBitmap gray = RandomBitmap(20, 10, ie8g, 3);
    TIEBitmap rgb = gray;
    rgb.ConvertTo(ie24RGB);
    // The 8-bit grey image comes back as 24-bit RGB, equal to the RGB copy turned with ierFast
    // even though ierBicubic was asked for.
    Rotate(gray, 5, ierBicubic, 0);
    Rotate(rgb, 5, ierFast, 0);
    EXPECT_EQ(gray.PixelFormat(), ie24RGB);
    EXPECT_TRUE(gray.SameImage(rgb));
}

TEST(Flip, MirrorsEveryFormatAndItsAlpha) {
    for (TIEPixelFormat f : {ie24RGB, ie1g, ie8g, ie48RGB}) {
        SCOPED_TRACE(IEPixelFormatName(f));
        const TIEBitmap src = RandomBitmap(11, 5, f, 2, /*alpha=*/true);
        TIEBitmap h = src, v = src;
        Flip(h, fdHorizontal);
        Flip(v, fdVertical);
        // Width 11 maps x to 10 - x and height 5 maps y to 4 - y; flipping twice, or with fdNone,
        // leaves the image as it was.
        ExpectMapped(src, h, [&](int x, int y) { return std::make_pair(10 - x, y); });
        ExpectMapped(src, v, [&](int x, int y) { return std::make_pair(x, 4 - y); });
        Flip(h, fdHorizontal);
        EXPECT_TRUE(h.SameImage(src));
        Flip(h, fdNone);
        EXPECT_TRUE(h.SameImage(src));
    }
}

TEST(RotateAndCrop, AngledPhotoKeepsTheLargestCentredRectangle) {
    int cw, ch;
    IEAngledPhotoCropSize(1000, 1000, 10, cw, ch);
    // 863 agrees with 1000 / (cos 10° + sin 10°) ≈ 863.2.
    EXPECT_EQ(cw, 863);
    EXPECT_EQ(ch, 863);
    IEAngledPhotoCropSize(1000, 1000, 370, cw, ch);  // folded to 10
    EXPECT_EQ(cw, 863);

    const TIEBitmap src = SmoothPhoto(120, 80);
    TIEBitmap cut = src, turned = src;
    RotateAndCrop(cut, 7, ierFast, 1.3, iecaAngledPhoto);
    Rotate(turned, 7, ierFast, clBackgroundDefault);
    IEAngledPhotoCropSize(120, 80, 7, cw, ch);
    ASSERT_EQ(cut.Width(), cw);
    ASSERT_EQ(cut.Height(), ch);
    // The cut is centred: it drops half of the leftover width and height on each side of the
    // uncropped turn.
    const int dx = (turned.Width() - cw) / 2, dy = (turned.Height() - ch) / 2;
    for (int y = 0; y < ch; ++y)
        ASSERT_EQ(std::memcmp(cut.Scanline(y), turned.Row24(y + dy) + dx, size_t(cw) * 3), 0) << y;
    // No background is left in the corners.
    EXPECT_NE(cut.Pixel24(0, 0), (TRGB{0, 0, 0}));
    EXPECT_NE(cut.Pixel24(cw - 1, ch - 1), (TRGB{0, 0, 0}));
}

TEST(RotateAndCrop, SkewedDocumentKeepsTheUprightPage) {
    TIEBitmap doc(1000, 700);
    doc.Fill(0xFFFFFF);
    RotateAndCrop(doc, 2, ierFast, 1.3, iecaSkewedDocument);
    // These agree with (1000 cos 2° − 700 sin 2°) / cos 4° ≈ 977.3 and (700 cos 2° − 1000 sin 2°)
    // / cos 4° ≈ 666.3, whose divisor nears zero at 45°.
    EXPECT_EQ(doc.Width(), 977);
    EXPECT_EQ(doc.Height(), 666);
    // Near 45 degrees the page is degenerate: the angled-photo cut is used.
    TIEBitmap steep(100, 70), photo(100, 70);
    RotateAndCrop(steep, 44.9, ierFast, 1.3, iecaSkewedDocument);
    RotateAndCrop(photo, 44.9, ierFast, 1.3, iecaAngledPhoto);
    EXPECT_EQ(steep.Width(), photo.Width());
    EXPECT_EQ(steep.Height(), photo.Height());
}

TEST(Geometry, ProgressRisesToOneHundred) {
    TIEBitmap b = SmoothPhoto(200, 150);
    std::vector<int> seen;
    // Progress values may repeat but never fall, and the last one reported is 100.
    Rotate(b, 3, ierFast, 0, [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
}

TEST(Geometry, RotateRecordRouting) {
    const TIEBitmap src = SmoothPhoto(90, 60);
    struct Case {
        bool flipH, flipV;
        double angle;
        bool andCrop;
        std::function<void(TIEBitmap&)> expected;
    };
    // Flips come before the turn, and the record's background is used. The 90° case ignores that
    // background because quarter turns leave no uncovered area. Crop with a zero angle only flips,
    // and a non-zero angle with crop goes through RotateAndCrop with the record's algorithm.
    const std::vector<Case> cases = {
        {false, false, 0.0, false, [](TIEBitmap&) {}},
        {false, false, 90.0, false, [](TIEBitmap& b) { Rotate(b, 90, ierFast, 0); }},
        {true, true, 0.0, true,
         [](TIEBitmap& b) {
             Flip(b, fdHorizontal);
             Flip(b, fdVertical);
         }},
        {true, false, -4.0, false,
         [](TIEBitmap& b) {
             Flip(b, fdHorizontal);
             Rotate(b, -4, ierFast, 0x00FF00);
         }},
        {false, false, 2.0, true, [](TIEBitmap& b) { RotateAndCrop(b, 2, ierFast, 1.3, iecaAngledPhoto); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        TIEImageEffect e(peRotate);
        e.Flip_Horz = c.flipH;
        e.Flip_Vert = c.flipV;
        e.Rotate_Angle = c.angle;
        e.Rotate_AndCrop = c.andCrop;
        e.Rotate_CropAlgorithm = iecaAngledPhoto;
        e.Rotate_BackgroundColor = 0x00FF00;
        e.Rotate_Antialias = ierFast;
        TIEBitmap got = src, want = src;
        EXPECT_TRUE(TImageProc::ApplyEffect(got, e));
        c.expected(want);
        EXPECT_TRUE(got.SameImage(want)) << "case " << i;
    }
}
