// GIF, WebP and JPEG 2000 through their own libraries: what each writer keeps and what
// each reader gives back (pixels, alpha, the record's options).
#include <gtest/gtest.h>
#include <gif_lib.h>
#include <webp/encode.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "engine/imageio/imageio.h"

namespace {

std::string Temp(const std::string& name) { return testing::TempDir() + "gwj_" + name; }

// A smooth photo-like image of many colours.
TIEBitmap Photo(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Pixel24(x, y) = TRGB{uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x + y) * 2)};
    return b;
}

// Few colours, and an alpha plane that is fully clear in a block and opaque elsewhere.
TIEBitmap FewColoursClearBlock(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t k = uint8_t((x / 4 + y / 4) % 5 * 60);
            b.Pixel24(x, y) = TRGB{k, uint8_t(255 - k), uint8_t(k / 2)};
            b.AlphaChannel().Scanline(y)[x] = x < w / 2 && y < h / 2 ? 0 : 255;
        }
    return b;
}

TIEBitmap Load(const std::string& path, TIOParams* params = nullptr) {
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(path, b, p);
    if (params) *params = p;
    return b;
}

bool SamePixels(const TIEBitmap& a, const TIEBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.Pixel24(x, y) == b.Pixel24(x, y))) return false;
    return true;
}

bool SameAlpha(const TIEBitmap& a, const TIEBitmap& b) {
    const TIEBitmap *pa = a.AlphaChannelIfAny(), *pb = b.AlphaChannelIfAny();
    if (!pa || !pb) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (pa->Scanline(y)[x] != pb->Scanline(y)[x]) return false;
    return true;
}

double MeanDifference(const TIEBitmap& a, const TIEBitmap& b) {
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TRGB p = a.Pixel24(x, y), q = b.Pixel24(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * a.Width() * a.Height());
}

// The same over the means of n x n blocks: how far an area's colour is off.
double MeanBlockDifference(const TIEBitmap& a, const TIEBitmap& b, int n) {
    double sum = 0;
    int blocks = 0;
    for (int by = 0; by + n <= a.Height(); by += n)
        for (int bx = 0; bx + n <= a.Width(); bx += n, ++blocks)
            for (int k = 0; k < 3; ++k) {
                double d = 0;
                for (int y = by; y < by + n; ++y)
                    for (int x = bx; x < bx + n; ++x) {
                        const uint8_t* p = a.Scanline(y) + x * 3;
                        const uint8_t* q = b.Scanline(y) + x * 3;
                        d += double(p[k]) - q[k];
                    }
                sum += std::abs(d) / (n * n);
            }
    return sum / (3.0 * blocks);
}

size_t Colours(const TIEBitmap& b) {
    std::set<uint32_t> seen;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TRGB p = b.Pixel24(x, y);
            seen.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        }
    return seen.size();
}

}  // namespace

TEST(GIF, FewColoursAndTheirTransparencyComeBackExactlyInterlacedOrNot) {
    const TIEBitmap image = FewColoursClearBlock(37, 29);
    for (const bool interlaced : {false, true}) {
        TIOParams options;
        options.GIF_Interlaced = interlaced;
        IESaveToFile(Temp("few.gif"), image, options);
        TIOParams read;
        const TIEBitmap again = Load(Temp("few.gif"), &read);
        ASSERT_TRUE(again.HasAlphaChannel()) << interlaced;
        EXPECT_TRUE(SameAlpha(again, image)) << interlaced;
        // The clear block's colour is the transparent entry's; the rest is exact.
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (image.AlphaChannelIfAny()->Scanline(y)[x]) {
                    ASSERT_TRUE(again.Pixel24(x, y) == image.Pixel24(x, y)) << x << "," << y << " " << interlaced;
                }
        EXPECT_EQ(read.SamplesPerPixel, 4);
        EXPECT_EQ(read.OriginalWidth, 37);
    }
}

TEST(GIF, ManyColoursAreReducedToAPaletteDitheredWhenAsked) {
    const TIEBitmap image = Photo(300, 200);
    ASSERT_GT(Colours(image), 256u);
    double plainBlocks = 0, ditheredBlocks = 0;
    TIEBitmap plain;
    for (const bool dither : {false, true}) {
        TIOParams options;
        options.GIF_Dither = dither;
        IESaveToFile(Temp("many.gif"), image, options);
        TIEBitmap again = Load(Temp("many.gif"));
        EXPECT_FALSE(again.HasAlphaChannel());
        EXPECT_LE(Colours(again), 256u);
        EXPECT_LT(MeanDifference(again, image), 12.0) << dither;
        (dither ? ditheredBlocks : plainBlocks) = MeanBlockDifference(again, image, 6);
        if (!dither) plain = again;
        else EXPECT_FALSE(SamePixels(plain, again));
    }
    // Dithering keeps the colour of an area closer, pixel by pixel it differs more.
    EXPECT_LT(ditheredBlocks, plainBlocks / 2);
}

TEST(JPEG2000, LosslessByDefaultWithAlphaAndSmallerAtALowRate) {
    TIEBitmap image = Photo(70, 45);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) image.AlphaChannel().Scanline(y)[x] = uint8_t(x * 3 + y);
    // Detail that does not compress: the rate decides the size.
    TIEBitmap noise(64, 64, ie24RGB);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64 * 3; ++x) noise.Scanline(y)[x] = uint8_t((x * 7919 + y * 104729) % 251);
    for (const std::string ext : {".jp2", ".j2k"}) {
        IESaveToFile(Temp("whole" + ext), image, TIOParams{});
        TIOParams read;
        const TIEBitmap again = Load(Temp("whole" + ext), &read);
        EXPECT_TRUE(SamePixels(again, image)) << ext;
        EXPECT_TRUE(SameAlpha(again, image)) << ext;
        EXPECT_EQ(read.SamplesPerPixel, 4) << ext;
        EXPECT_EQ(read.BitsPerSample, 8) << ext;

        TIOParams lossy;
        lossy.J2000_Rate = 0.1;
        IESaveToFile(Temp("rate" + ext), image, lossy);
        EXPECT_LT(MeanDifference(Load(Temp("rate" + ext)), image), 3.0) << ext;
        IESaveToFile(Temp("noise" + ext), noise, lossy);
        EXPECT_LT(std::filesystem::file_size(Temp("noise" + ext)), 64 * 64 * 3 / 10 + 300) << ext;
    }
    // A tiny image still makes a file (the wavelet levels follow the size).
    IESaveToFile(Temp("dot.j2k"), Photo(2, 2), TIOParams{});
    EXPECT_EQ(Load(Temp("dot.j2k")).Width(), 2);
}

TEST(WebP, LosslessPixelsAndAlphaAreReadAsWritten) {
    const TIEBitmap image = FewColoursClearBlock(41, 23);
    std::vector<uint8_t> bgra(size_t(41) * 23 * 4);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 41; ++x) {
            const TRGB p = image.Pixel24(x, y);
            uint8_t* d = &bgra[(size_t(y) * 41 + x) * 4];
            d[0] = p.b, d[1] = p.g, d[2] = p.r, d[3] = image.AlphaChannelIfAny()->Scanline(y)[x];
        }
    uint8_t* encoded = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(bgra.data(), 41, 23, 41 * 4, &encoded);
    ASSERT_GT(size, 0u);
    std::ofstream(Temp("lossless.webp"), std::ios::binary).write(reinterpret_cast<const char*>(encoded), long(size));
    WebPFree(encoded);
    TIOParams read;
    const TIEBitmap again = Load(Temp("lossless.webp"), &read);
    EXPECT_TRUE(SameAlpha(again, image));
    // Fully clear pixels may lose their colour in a lossless WebP; the others may not.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 41; ++x)
            if (image.AlphaChannelIfAny()->Scanline(y)[x]) {
                ASSERT_TRUE(again.Pixel24(x, y) == image.Pixel24(x, y));
            }
    EXPECT_EQ(read.SamplesPerPixel, 4);
    EXPECT_EQ(read.FileType, ioWEBP);
}

namespace {

// A lossless WebP of one colour (0xAARRGGBB): each of its five prefix codes holds a
// single symbol, so no pixel takes a bit and the file stays 34 bytes at any size.
std::string FlatWebP(int w, int h, uint32_t argb) {
    std::vector<std::pair<uint32_t, int>> fields = {{uint32_t(w - 1), 14}, {uint32_t(h - 1), 14},
                                                    {argb >> 24 != 255, 1}, {0, 3},  // alpha used, version
                                                    {0, 1}, {0, 1}, {0, 1}};  // no transform, colour cache, meta codes
    for (const uint32_t symbol : {argb >> 8 & 255, argb >> 16 & 255, argb & 255, argb >> 24, 0u})  // G R B A distance
        for (const auto& f : {std::pair{1u, 1}, {0u, 1}, {1u, 1}, {symbol, 8}}) fields.push_back(f);  // simple, one 8-bit symbol
    std::string bits(1, char(0x2f));
    uint64_t acc = 0;
    int n = 0;
    for (const auto& [value, width] : fields) {
        acc |= uint64_t(value) << n;
        for (n += width; n >= 8; n -= 8, acc >>= 8) bits += char(acc & 255);
    }
    if (n) bits += char(acc);
    auto le32 = [](size_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    std::string chunk = "VP8L" + le32(bits.size()) + bits;
    if (bits.size() % 2) chunk += '\0';  // chunks are padded to an even size
    return "RIFF" + le32(4 + chunk.size()) + "WEBP" + chunk;
}

// A GIF of one colour written row by row with giflib: a few hundred KB at 240 MP.
void FlatGIF(const std::string& path, int w, int h) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colours[2] = {{200, 100, 50}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    ASSERT_EQ(EGifPutScreenDesc(gif, w, h, 1, 0, map), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr), GIF_OK);
    std::vector<GifPixelType> row(size_t(w), 0);
    for (int y = 0; y < h; ++y) ASSERT_EQ(EGifPutLine(gif, row.data(), w), GIF_OK);
    GifFreeMapObject(map);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

}  // namespace

// Images at the formats' own limits open whole at their size: WebP's 16,383 a side,
// with and without alpha, and a GIF of 20,000 x 12,000; each within seconds.
TEST(LargeImages, WebPAtItsLimitAndAWideGIFOpenAtTheirSize) {
    const std::string gif = Temp("wide.gif");
    FlatGIF(gif, 20000, 12000);
    std::ofstream(Temp("limit.webp"), std::ios::binary) << FlatWebP(16383, 16383, 0xFFC86432);
    std::ofstream(Temp("limitalpha.webp"), std::ios::binary) << FlatWebP(16383, 16383, 0x80C86432);
    struct Case {
        std::string file;
        int w, h;
        int alpha;  // -1: none
    };
    for (const Case& c : {Case{Temp("limit.webp"), 16383, 16383, -1}, Case{Temp("limitalpha.webp"), 16383, 16383, 128},
                          Case{gif, 20000, 12000, -1}}) {
        const auto start = std::chrono::steady_clock::now();
        const TIEBitmap b = Load(c.file);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(b.Width(), c.w) << c.file;
        ASSERT_EQ(b.Height(), c.h) << c.file;
        for (const auto& [x, y] : {std::pair{0, 0}, {c.w - 1, c.h - 1}, {c.w / 2, c.h / 3}}) {
            EXPECT_TRUE(b.Pixel24(x, y) == (TRGB{50, 100, 200})) << c.file << " at " << x << "," << y;
            if (c.alpha >= 0) {
                EXPECT_EQ(b.AlphaChannelIfAny()->Scanline(y)[x], c.alpha) << c.file;
            }
        }
        EXPECT_EQ(b.HasAlphaChannel(), c.alpha >= 0) << c.file;
        // A few seconds (some 10 under AddressSanitizer on a busy machine); a minute
        // would mean a reader gone slow, as one that copied or scanned far more.
        EXPECT_LT(seconds, 60.0) << c.file;
        std::cout << c.file << ": " << seconds << " s\n";
    }
}
