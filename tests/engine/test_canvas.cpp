/*
 * Checks the canvas operations Crop, ImageResize and RadialStretch, and how crop and lens records
 * reach them through TImageProc::ApplyEffect. Seeded random images and alpha planes serve as
 * sources. Shifted compares a region of a result with the source moved by an offset, and Filled
 * checks a region against a single colour. Crop takes inclusive corners and fills whatever lies
 * outside the image. ImageResize has one form that places the image by alignment and another that
 * adds or removes signed margins. RadialStretch samples each channel through its own cubic in the
 * normalised radius.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/effects/effect.h"
#include "engine/processing/canvas.h"
#include "engine/effects/imageproc.h"

namespace {

// TColor is 0x00BBGGRR, so 0x0000FF is red; TRGB lists blue, green and red in that order, which
// puts 255 last.
constexpr TColor Red = 0x0000FF;
constexpr TRGB RedPixel{0, 0, 255};

// A fixed seed gives every run the same bytes; each byte keeps the low 8 bits of one draw.
TIEBitmap RandomImage(int w, int h, uint32_t seed = 11) {
    TIEBitmap b(w, h, ie24RGB);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < b.ByteSize(); ++i) b.Bits()[i] = uint8_t(rng());
    return b;
}

// Alpha i x 37 + 1, wrapped to a byte, differs from one neighbour to the next, so a misplaced
// alpha byte is caught.
void RandomAlpha(TIEBitmap& b) {
    TIEBitmap& a = b.AlphaChannel();
    for (size_t i = 0; i < a.ByteSize(); ++i) a.Bits()[i] = uint8_t(i * 37 + 1);
}

// True when result(x, y) = source(x + ox, y + oy) over the rectangle [x0, x1) x [y0, y1),
// alpha included when both have it.
bool Shifted(const TIEBitmap& result, const TIEBitmap& source, int ox, int oy, int x0, int y0, int x1, int y1) {
    // The caller must pick a rectangle whose shifted source coordinates stay inside the source.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!(result.Pixel24(x, y) == source.Pixel24(x + ox, y + oy))) return false;
            // Alpha is compared only when both bitmaps have a plane, so a missing plane on either
            // side is not a mismatch.
            if (result.HasAlphaChannel() && source.HasAlphaChannel() &&
                result.AlphaChannelIfAny()->Scanline(y)[x] != source.AlphaChannelIfAny()->Scanline(y + oy)[x + ox])
                return false;
        }
    return true;
}

bool Filled(const TIEBitmap& b, TRGB colour, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(b.Pixel24(x, y) == colour)) return false;
    return true;
}

}  // namespace

TEST(Crop, CutsRectangleWithAlphaAndFillsOutside) {
    TIEBitmap source = RandomImage(40, 30);
    RandomAlpha(source);
    TIEBitmap b = source;
    // Corners are inclusive, so 0..39 x 0..29 is the whole 40 x 30 image and nothing changes.
    Crop(b, 0, 0, 39, 29, Red);
    EXPECT_TRUE(b.SameImage(source));
    // A reversed rectangle, right 9 before left 10, also leaves the bitmap as it was.
    Crop(b, 10, 10, 9, 20, Red);
    EXPECT_TRUE(b.SameImage(source));

    // Inclusive corners give 24 - 5 + 1 = 20 columns and 28 - 7 + 1 = 22 rows.
    Crop(b, 5, 7, 24, 28, Red);
    ASSERT_EQ(b.Width(), 20);
    ASSERT_EQ(b.Height(), 22);
    EXPECT_TRUE(Shifted(b, source, 5, 7, 0, 0, 20, 22));

    // A rectangle reaching past the image: the rest is fill, alpha opaque there.
    b = source;
    // The rectangle spans x 30..44 and y -2..9, giving 15 x 12. Source columns 30..39 land at
    // 0..9, source rows 0..9 at 2..11, and the rest is red.
    Crop(b, 30, -2, 44, 9, Red);
    ASSERT_EQ(b.Width(), 15);
    EXPECT_TRUE(Shifted(b, source, 30, -2, 0, 2, 10, 12));
    EXPECT_TRUE(Filled(b, RedPixel, 10, 0, 15, 12));
    EXPECT_TRUE(Filled(b, RedPixel, 0, 0, 15, 2));
    EXPECT_EQ(b.AlphaChannel().Scanline(0)[0], 255);
    b = source;
    // The transparent marker used as fill makes the alpha of the added area 0 instead of 255.
    Crop(b, -1, 0, 5, 5, clTransparentMarker);
    EXPECT_EQ(b.AlphaChannel().Scanline(0)[0], 0);
}

TEST(Crop, OtherPixelFormatsCopyTheirOwnBytes) {
    // 1-bit rows are cut at bit positions; 16-bit gray at two bytes a pixel.
    TIEBitmap bits(21, 3, ie1g);
    for (int x = 0; x < 21; ++x)
        if (x % 3 == 0) bits.Scanline(1)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    // This takes columns 3..12 of row 1 only. Starting at a multiple of 3 keeps every third bit
    // set, and the fill colour -1 is never used because the rectangle is inside.
    Crop(bits, 3, 1, 12, 1, -1);
    ASSERT_EQ(bits.Width(), 10);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(bool(bits.Scanline(0)[x >> 3] & (0x80 >> (x & 7))), x % 3 == 0) << x;

    TIEBitmap gray(4, 2, ie16g);
    for (size_t i = 0; i < gray.ByteSize(); ++i) gray.Bits()[i] = uint8_t(i + 1);
    // Each row holds 8 bytes, and row 1 holds bytes 9..16. Column 1 starts at byte 8 + 2, so the
    // first byte is 11 and byte 5 is 16. Column 4 is past the width, so its bytes 6 and 7 are
    // fill.
    Crop(gray, 1, 1, 4, 1, 0xFFFFFF);
    ASSERT_EQ(gray.Width(), 4);
    EXPECT_EQ(gray.Scanline(0)[0], 11);
    EXPECT_EQ(gray.Scanline(0)[5], 16);
    EXPECT_EQ(gray.Scanline(0)[6], 255);  // filled with white
}

TEST(Crop, InsideTheImageKeepsEachFormatsBytesPaletteAndAlpha) {
    // Rectangles inside the image, from the first row and column to the last ones.
    struct Case { int x1, y1, x2, y2; };
    // The cases include the whole image, the single last pixel and a one-row strip, so edge rows
    // and columns are covered.
    const Case cases[] = {{0, 0, 16, 12}, {3, 0, 16, 12}, {0, 4, 8, 12}, {5, 2, 9, 6}, {16, 12, 16, 12}, {1, 1, 15, 1}};
    for (const TIEPixelFormat format : {ie8p, ie8g, ie16g, ie24RGB})
        for (const Case& c : cases) {
            TIEBitmap source(17, 13, format);
            for (size_t i = 0; i < source.ByteSize(); ++i) source.Bits()[i] = uint8_t(i * 131 + 7);
            source.Palette()[3] = TRGB{1, 2, 3};
            RandomAlpha(source);
            TIEBitmap b = source;
            Crop(b, c.x1, c.y1, c.x2, c.y2, Red);
            // px is bytes per pixel: 1 for ie8p and ie8g, 2 for ie16g, 3 for ie24RGB.
            const int w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1, px = source.BitCount() / 8;
            ASSERT_EQ(b.Width(), w);
            ASSERT_EQ(b.Height(), h);
            ASSERT_EQ(b.PixelFormat(), format);
            ASSERT_EQ(b.ByteSize(), size_t(w) * px * h);
            EXPECT_TRUE(b.Palette() == source.Palette());
            for (int y = 0; y < h; ++y) {
                EXPECT_EQ(std::memcmp(b.Scanline(y), source.Scanline(y + c.y1) + c.x1 * px, size_t(w) * px), 0) << y;
                EXPECT_EQ(std::memcmp(b.AlphaChannel().Scanline(y), source.AlphaChannel().Scanline(y + c.y1) + c.x1, w), 0);
            }
        }
}

TEST(ImageResize, NewSizePlacesImageByAlignment) {
    const TIEBitmap source = RandomImage(11, 7);
    struct Case { int w, h; TIEHAlign ha; TIEVAlign va; int dx, dy; };
    // dx and dy are where the source's top-left lands. For 15 x 10 right-bottom this is 15 - 11 =
    // 4 and 10 - 7 = 3. Centring takes 4 / 2 = 2 and 3 / 2 = 1. Shrinking to 8 x 4 centred gives
    // -3 / 2 = -1 in both directions.
    const Case cases[] = {
        {15, 10, iehLeft, ievTop, 0, 0},     {15, 10, iehRight, ievBottom, 4, 3}, {15, 10, iehCenter, ievCenter, 2, 1},
        {8, 4, iehCenter, ievCenter, -1, -1}, {8, 4, iehRight, ievBottom, -3, -3}, {14, 5, iehCenter, ievTop, 1, 0},
    };
    for (const Case& c : cases) {
        TIEBitmap b = source;
        ImageResize(b, c.w, c.h, c.ha, c.va, 255, Red);
        ASSERT_EQ(b.Width(), c.w);
        ASSERT_EQ(b.Height(), c.h);
        // Fill alpha 255 on an image without alpha adds no alpha plane.
        EXPECT_FALSE(b.HasAlphaChannel());
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int sx = x - c.dx, sy = y - c.dy;
                const bool inside = sx >= 0 && sx < 11 && sy >= 0 && sy < 7;
                ASSERT_EQ(b.Pixel24(x, y), inside ? source.Pixel24(sx, sy) : RedPixel) << c.w << " " << x << "," << y;
            }
    }
    // Centred cuts: (101 - 100) div 2 = 0, (103 - 100) div 2 = 1.
    for (auto [size, offset] : {std::pair{101, 0}, std::pair{103, 1}}) {
        TIEBitmap big = RandomImage(size, size), b = big;
        ImageResize(b, 100, 100, iehCenter, ievCenter, 255, 0);
        EXPECT_TRUE(Shifted(b, big, offset, offset, 0, 0, 100, 100)) << size;
    }
    TIEBitmap b = source;
    // A zero width leaves the bitmap as it is. Resizing to its own size then changes nothing, even
    // with fill alpha 0.
    ImageResize(b, 0, 50, iehLeft, ievTop, 255, 0);
    ImageResize(b, 11, 7, iehCenter, ievCenter, 0, 0);
    EXPECT_TRUE(b.SameImage(source));
}

TEST(ImageResize, AlphaFollowsAndNewAreasTakeFillAlpha) {
    TIEBitmap b = RandomImage(6, 4);
    // Right-aligning 6 columns in 8 puts the image at columns 2..7. Column 1 is new and takes fill
    // alpha 100, while the image area becomes 255.
    ImageResize(b, 8, 4, iehRight, ievTop, 100, Red);
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_EQ(b.AlphaChannel().Scanline(2)[1], 100);
    EXPECT_EQ(b.AlphaChannel().Scanline(2)[2], 255);  // opaque where the image was

    TIEBitmap t = RandomImage(6, 4);
    RandomAlpha(t);
    const TIEBitmap withAlpha = t;
    // Bottom-aligning 4 rows in 6 adds rows 0 and 1; the transparent marker gives them alpha 0.
    ImageResize(t, 6, 6, iehLeft, ievBottom, 255, clTransparentMarker);
    EXPECT_EQ(t.AlphaChannel().Scanline(1)[3], 0);
    EXPECT_TRUE(Shifted(t, withAlpha, 0, -2, 0, 2, 6, 6));

    // Cuts with nothing to fill: the alpha plane is cut along, or made opaque when wanted.
    TIEBitmap cut = withAlpha, opaque = RandomImage(6, 4);
    // A centred bottom cut from 6 x 4 to 4 x 3 drops one column on each side and the top row, an
    // offset of (1, 1).
    ImageResize(cut, 4, 3, iehCenter, ievBottom, 255, Red);
    EXPECT_TRUE(Shifted(cut, withAlpha, 1, 1, 0, 0, 4, 3));
    // With nothing new to fill, fill alpha 100 still makes an alpha plane of the new 5 x 2 size,
    // opaque everywhere.
    ImageResize(opaque, 5, 2, iehRight, ievCenter, 100, Red);
    ASSERT_TRUE(opaque.HasAlphaChannel());
    ASSERT_EQ(opaque.AlphaChannel().Width(), 5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(opaque.AlphaChannel().Scanline(y)[x], 255);
}

TEST(ImageResize, BorderFormAddsAndRemovesMargins) {
    const TIEBitmap source = RandomImage(100, 50);
    TIEBitmap b = source;
    // The margins run left, top, right, bottom; positive values add fill, negative values remove
    // pixels.
    ImageResize(b, 0, 0, 5, 0, 255, Red);
    ASSERT_EQ(b.Width(), 105);
    EXPECT_TRUE(Shifted(b, source, 0, 0, 0, 0, 100, 50));
    EXPECT_TRUE(Filled(b, RedPixel, 100, 0, 105, 50));

    b = source;
    ImageResize(b, -5, 0, 0, 0, 255, Red);
    ASSERT_EQ(b.Width(), 95);
    EXPECT_TRUE(Shifted(b, source, 5, 0, 0, 0, 95, 50));

    b = source;
    // Width 100 + 3 - 4 = 99 and height 50 - 10 + 2 = 42. The image moves 3 right and 10 up, red
    // fills the left 3 columns and the bottom 2 rows.
    ImageResize(b, 3, -10, -4, 2, 255, Red);
    ASSERT_EQ(b.Width(), 99);
    ASSERT_EQ(b.Height(), 42);
    EXPECT_TRUE(Shifted(b, source, -3, 10, 3, 0, 99, 40));
    EXPECT_TRUE(Filled(b, RedPixel, 0, 0, 3, 42));
    EXPECT_TRUE(Filled(b, RedPixel, 0, 40, 99, 42));

    // Margins that remove the whole image leave background only.
    b = source;
    // Removing all 100 columns and adding 20 leaves a 20-column strip of fill.
    ImageResize(b, -100, 0, 20, 0, 255, Red);
    ASSERT_EQ(b.Width(), 20);
    EXPECT_TRUE(Filled(b, RedPixel, 0, 0, 20, 50));

    // A negative result is refused before anything changes.
    b = source;
    try {
        // 100 - 60 - 60 = -20 columns, which is rejected before the bitmap is touched.
        ImageResize(b, -60, 0, -60, 0, 255, Red);
        FAIL() << "no exception";
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Invalid size");
    }
    EXPECT_TRUE(b.SameImage(source));
}

TEST(RadialStretch, WorkedPositionsAndIdentity) {
    const TIEBitmap source = RandomImage(2000, 1000);
    TIEBitmap b = source;
    // Default coefficients give a factor of 1 everywhere, so every pixel samples itself.
    RadialStretch(b, {}, {}, {});
    EXPECT_TRUE(b.SameImage(source));

    // The factor is f = 0.1 r^3 + 0.9, where r is the distance divided by half the 1000-pixel
    // side, 500. At x 1250, r = 0.5 and f = 0.9125, so 250 x f = 228.125 rounds to 228 and the
    // pixel comes from x 1228. At r = 1, f = 1.
    const TIERadialCoefficients k{0.1, 0, 0, 0.9};
    RadialStretch(b, k, k, k);
    EXPECT_EQ(b.Pixel24(1000, 500), source.Pixel24(1000, 500));  // centre
    EXPECT_EQ(b.Pixel24(1500, 500), source.Pixel24(1500, 500));  // r = 1
    EXPECT_EQ(b.Pixel24(1250, 500), source.Pixel24(1228, 500));  // Round(228.125)
    EXPECT_EQ(b.Pixel24(0, 0), TRGB{});                          // beyond the image
    EXPECT_EQ(b.Pixel24(1999, 999), TRGB{});
}

TEST(RadialStretch, MatchesPerPixelDefinitionOnEveryChannelAndAlpha) {
    TIEBitmap source = RandomImage(37, 52);
    RandomAlpha(source);
    const TIERadialCoefficients red{0.2, -0.1, 0.05, 0.85}, green{-0.15, 0, 0, 1.15}, blue{0.05, 0.1, -0.2, 1.05};
    // The radius is scaled by half the width, the shorter side here, just as the 2000 x 1000 case
    // uses half its height.
    const int W = 37, H = 52, cx = W / 2, cy = H / 2;
    const double R0 = W / 2.0;
    auto sample = [&](const TIERadialCoefficients& k, int x, int y, int& sx, int& sy) {
        const int dx = x - cx, dy = y - cy;
        const double r = std::sqrt(double(dx * dx + dy * dy)) / R0;
        // Horner form of A r^3 + B r^2 + C r + D.
        const double f = ((k.A * r + k.B) * r + k.C) * r + k.D;
        sx = int(ie::Round(dx * f)) + cx;
        sy = int(ie::Round(dy * f)) + cy;
        return sx >= 0 && sx < W && sy >= 0 && sy < H;
    };
    TIEBitmap one = source;
    RadialStretch(one, red, green, blue);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int sx, sy;
            const TRGB d = one.Pixel24(x, y);
            // Each channel samples its own position, and a position outside the image gives 0 for
            // that channel.
            ASSERT_EQ(d.r, sample(red, x, y, sx, sy) ? source.Pixel24(sx, sy).r : 0);
            ASSERT_EQ(d.g, sample(green, x, y, sx, sy) ? source.Pixel24(sx, sy).g : 0);
            const bool in = sample(blue, x, y, sx, sy);
            ASSERT_EQ(d.b, in ? source.Pixel24(sx, sy).b : 0);
            // Alpha follows the blue channel's sample position and is 0 where blue samples
            // outside.
            ASSERT_EQ(one.AlphaChannelIfAny()->Scanline(y)[x], in ? source.AlphaChannelIfAny()->Scanline(sy)[sx] : 0);
        }
    // Absurd coefficients sample nothing and never crash.
    TIEBitmap odd = source;
    RadialStretch(odd, {1e300, 0, 0, 0}, {NAN, 0, 0, 0}, {}, {});
    EXPECT_EQ(odd.Pixel24(0, 0).r, 0);
}

TEST(CanvasRouting, CropAndLensRecordsThroughApplyEffect) {
    const TIEBitmap source = RandomImage(100, 50);
    // Positive crop margins remove pixels and negative ones add border: 100 - 10 + 5 = 95 columns,
    // with the red border on the right.
    TIEImageEffect crop(peCrop);
    crop.Crop_Left = 10;
    crop.Crop_Right = -5;
    crop.Crop_BackgroundColor = Red;
    TIEBitmap b = source;
    EXPECT_TRUE(TImageProc::ApplyEffect(b, crop));
    ASSERT_EQ(b.Width(), 95);
    ASSERT_EQ(b.Height(), 50);
    EXPECT_TRUE(Shifted(b, source, 10, 0, 0, 0, 90, 50));
    EXPECT_TRUE(Filled(b, RedPixel, 90, 0, 95, 50));

    // Left and right together cover the width: the whole crop is skipped, the border still added.
    crop.Crop_Left = 60;
    crop.Crop_Right = 40;
    crop.Crop_Top = 5;
    // Top 5 plus left and right together remove the whole image, so only bottom -2 takes effect,
    // adding 2 rows to reach 52.
    crop.Crop_Bottom = -2;
    b = source;
    TImageProc::ApplyEffect(b, crop);
    EXPECT_EQ(b.Width(), 100);
    EXPECT_EQ(b.Height(), 52);
    EXPECT_TRUE(Shifted(b, source, 0, 0, 0, 0, 100, 50));

    TIEImageEffect lens(peOtherEffects);
    lens.OtherEffect_Method = 23;
    // With both values zero this method returns the image unchanged.
    lens.EfValue1 = 0;
    lens.EfValue2 = 0;
    b = source;
    EXPECT_TRUE(TImageProc::ApplyEffect(b, lens));
    EXPECT_TRUE(b.SameImage(source));
    TIEBitmap photo(1000, 667);
    // Values 100 and 10 reduce 1000 x 667 to 900 x 600.
    lens.EfValue1 = 100;
    lens.EfValue2 = 10;
    TImageProc::ApplyEffect(photo, lens);
    EXPECT_EQ(photo.Width(), 900);
    EXPECT_EQ(photo.Height(), 600);
    lens.EfValue2 = 100;  // a zero canvas is ignored
    TImageProc::ApplyEffect(photo, lens);
    EXPECT_EQ(photo.Width(), 900);
}
