// AVIF, HEIC and JPEG XL files written by IESaveToFile read back with the readers:
// their size, pixels (within the codec's loss, exact when lossless), alpha, bit depth,
// colour profile, EXIF and XMP; the options of the record reach the encoders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/imageio.h"

namespace fs = std::filesystem;

namespace {

std::string Temp(const std::string& name) { return testing::TempDir() + "write_heifjxl_" + name; }

// 64 x 48: red rising to the right, green downwards, blue fixed; alpha rising along
// the diagonal.
TIEBitmap Picture(bool alpha) {
    TIEBitmap b(64, 48, ie24RGB);
    for (int y = 0; y < 48; ++y) {
        uint8_t* row = b.Scanline(y);
        for (int x = 0; x < 64; ++x) row[x * 3] = 128, row[x * 3 + 1] = uint8_t(y * 5), row[x * 3 + 2] = uint8_t(x * 4);
    }
    if (alpha) {
        TIEBitmap& a = b.AlphaChannel();
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) a.Scanline(y)[x] = uint8_t(40 + x + y * 2);
    }
    return b;
}

// The record of a camera JPEG (its EXIF: make "Brisca", orientation 6), with an XMP
// title and the Adobe RGB profile.
TIOParams PhotoRecord() {
    TIEBitmap ignored;
    TIOParams p;
    IELoadFromFile(std::string(BRISCA_TEST_DATA) + "/exif_iptc.jpg", ignored, p);
    p.XMPPacket =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
        "<rdf:li xml:lang=\"x-default\">Evening tower</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>"
        "</x:xmpmeta>";
    p.ICC_Profile = iecolor::AdobeRGBProfile();
    return p;
}

// The largest and the mean difference of the colour and alpha samples.
struct TDifference {
    int largest = 0;
    double mean = 0;
};
TDifference Difference(const TIEBitmap& a, const TIEBitmap& b) {
    TDifference d;
    int64_t sum = 0, n = 0;
    auto add = [&](int x, int y) {
        const int e = std::abs(x - y);
        d.largest = std::max(d.largest, e);
        sum += e, ++n;
    };
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width() * 3; ++x) add(a.Scanline(y)[x], b.Scanline(y)[x]);
        if (a.AlphaChannelIfAny() && b.AlphaChannelIfAny())
            for (int x = 0; x < a.Width(); ++x) add(a.AlphaChannelIfAny()->Scanline(y)[x], b.AlphaChannelIfAny()->Scanline(y)[x]);
    }
    d.mean = double(sum) / double(n);
    return d;
}

}  // namespace

TEST(WriteHEIFAndJXL, WrittenFilesReadBackWithPixelsAlphaDepthProfileAndMetadata) {
    struct Case {
        const char* name;
        void (*set)(TIOParams&);
        TIOFileType type;
        int bits;   // BitsPerSample read back
        bool lossless;  // the samples come back exactly; otherwise within a lossy codec's error
    };
    const Case cases[] = {
        {"lossy.avif", [](TIOParams& p) { p.AVIF_Quality = 90, p.AVIF_Speed = 9; }, ioAVIF, 8, false},
        {"lossless.avif", [](TIOParams& p) { p.AVIF_Lossless = true, p.AVIF_Speed = 9; }, ioAVIF, 8, true},
        {"deep.avif", [](TIOParams& p) { p.AVIF_Quality = 90, p.AVIF_Speed = 9, p.AVIF_BitDepth = 10; }, ioAVIF, 10, false},
        {"lossy.heic", [](TIOParams& p) { p.HEIC_Quality = 90, p.HEIC_Speed = 9; }, ioHEIF, 8, false},
        {"lossless.heic", [](TIOParams& p) { p.HEIC_Lossless = true, p.HEIC_Speed = 9; }, ioHEIF, 8, true},
        {"deep.heic", [](TIOParams& p) { p.HEIC_Quality = 90, p.HEIC_Speed = 9, p.HEIC_BitDepth = 10; }, ioHEIF, 10, false},
        {"lossy.jxl", [](TIOParams& p) { p.JXL_Quality = 90, p.JXL_Effort = 3; }, ioJXL, 8, false},
        {"lossless.jxl", [](TIOParams& p) { p.JXL_Lossless = true, p.JXL_Effort = 3; }, ioJXL, 8, true},
        // Untagged (sRGB): coded in libjxl's own colour space, and read back untagged.
        {"srgb.jxl", [](TIOParams& p) { p.JXL_Quality = 90, p.JXL_Effort = 3, p.ICC_Profile.clear(); }, ioJXL, 8, false},
    };
    const TIOParams photo = PhotoRecord();
    ASSERT_EQ(photo.EXIF.Make, "Brisca");
    for (const Case& c : cases) {
        for (const bool alpha : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (alpha ? " with alpha" : ""));
            const TIEBitmap written = Picture(alpha);
            TIOParams out = photo;
            c.set(out);
            const std::string path = Temp(c.name);
            IESaveToFile(path, written, out);
            TIEBitmap read;
            TIOParams in;
            in.EnableAdjustOrientation = true;
            IELoadFromFile(path, read, in);
            EXPECT_EQ(in.FileType, c.type);
            ASSERT_EQ(read.Width(), 64);
            ASSERT_EQ(read.Height(), 48);
            EXPECT_EQ(read.AlphaChannelIfAny() != nullptr, alpha);
            // An AVIF with alpha is written at 8 bits (libheif's AV1 path codes no 10-bit alpha).
            EXPECT_EQ(in.BitsPerSample, c.type == ioAVIF && alpha ? 8 : c.bits);
            const TDifference d = Difference(written, read);
            if (c.lossless) {
                EXPECT_EQ(d.largest, 0);
            } else {
                EXPECT_LE(d.mean, 3.0);
                EXPECT_LE(d.largest, 48);
            }
            EXPECT_EQ(iecolor::ProfileDescription(in.ICC_Profile), out.ICC_Profile.empty() ? "" : "Adobe RGB (1998)");
            EXPECT_EQ(in.EXIF.Make, "Brisca");
            EXPECT_EQ(in.EXIF.Orientation, 1);  // written upright
            EXPECT_NE(in.XMPPacket.find("Evening tower"), std::string::npos);
        }
    }
}

// Quality, speed and effort reach the encoders: a lower quality gives a smaller file.
TEST(WriteHEIFAndJXL, LowerQualityGivesSmallerFiles) {
    const TIEBitmap picture = Picture(false);
    struct Case {
        const char* ext;
        void (*quality)(TIOParams&, int);
    };
    const Case cases[] = {
        {".avif", [](TIOParams& p, int q) { p.AVIF_Quality = q, p.AVIF_Speed = 9; }},
        {".heic", [](TIOParams& p, int q) { p.HEIC_Quality = q, p.HEIC_Speed = 9; }},
        {".jxl", [](TIOParams& p, int q) { p.JXL_Quality = q, p.JXL_Effort = 1; }},
    };
    for (const Case& c : cases) {
        uintmax_t sizes[2] = {};
        for (int i = 0; i < 2; ++i) {
            TIOParams p;
            c.quality(p, i == 0 ? 95 : 10);
            const std::string path = Temp(std::string("q") + std::to_string(i) + c.ext);
            IESaveToFile(path, picture, p);
            sizes[i] = fs::file_size(path);
        }
        EXPECT_LT(sizes[1], sizes[0]) << c.ext;
    }
}

// A folder that cannot take the file: the writer's message names the reason, and no
// file is left behind.
TEST(WriteHEIFAndJXL, AFailedWriteSaysWhyAndLeavesNothing) {
    const std::string folder = Temp("gone");
    for (const char* ext : {".avif", ".heic", ".jxl"}) {
        const std::string path = folder + "/photo" + ext;
        try {
            IESaveToFile(path, Picture(false), TIOParams{});
            ADD_FAILURE() << ext;
        } catch (const EIEException& e) {
            EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(path));
    }
}
