// HEIC/HEIF, AVIF and JPEG XL files read with their size, alpha, EXIF and orientation,
// the orientation applied once; a cut file fails saying why. The fixtures are made by
// the formats' own tools (heif-enc, cjxl) from a JPEG whose EXIF exiftool sets.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/color/iccprofile.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/imageinfo.h"
#include "engine/imageio/imageio.h"

namespace fs = std::filesystem;

namespace {

std::string Temp(const std::string& name) { return testing::TempDir() + "heifjxl_" + name; }

bool HasTool(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

bool RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// 64 x 48, red at the top fading to blue at the bottom, EXIF orientation 6 (turn a
// quarter clockwise) and the camera's make.
std::string SourceJPEG() {
    const std::string path = Temp("source.jpg");
    if (!fs::exists(path)) {
        EXPECT_TRUE(RunQuiet("convert -size 64x48 gradient:red-blue -quality 95 " + path));
        EXPECT_TRUE(RunQuiet("exiftool -q -overwrite_original -Orientation#=6 -Make=TestCam " + path));
    }
    return path;
}

// The same picture with half-transparent alpha, as an 8-bit PNG.
std::string SourcePNGWithAlpha() {
    const std::string path = Temp("alpha.png");
    if (!fs::exists(path)) {
        EXPECT_TRUE(RunQuiet("convert -size 64x48 gradient:red-blue -alpha set -channel A -evaluate set 50% -depth 8 PNG32:" + path));
    }
    return path;
}

// The picture at 16 bits a sample, which heif-enc stores at 10.
std::string SourceDeepPNG() {
    const std::string path = Temp("deep.png");
    if (!fs::exists(path)) {
        EXPECT_TRUE(RunQuiet("convert -size 64x48 gradient:red-blue -depth 16 " + path));
    }
    return path;
}

struct TLoaded {
    TIEBitmap bitmap;
    TIOParams params;
};
TLoaded Load(const std::string& path, bool upright = true) {
    TLoaded l;
    l.params.EnableAdjustOrientation = upright;
    IELoadFromFile(path, l.bitmap, l.params);
    return l;
}

// Where the red end of the gradient lies: 't'op, 'r'ight, 'b'ottom or 'l'eft.
char RedSide(const TIEBitmap& b) {
    const int w = b.Width(), h = b.Height();
    const TRGB top = b.Pixel24(w / 2, 1), bottom = b.Pixel24(w / 2, h - 2);
    const TRGB left = b.Pixel24(1, h / 2), right = b.Pixel24(w - 2, h / 2);
    if (top.r > 200 && bottom.b > 200) return 't';
    if (bottom.r > 200 && top.b > 200) return 'b';
    if (right.r > 200 && left.b > 200) return 'r';
    if (left.r > 200 && right.b > 200) return 'l';
    return '?';
}

bool HasRow(const std::vector<TInfoRow>& rows, const std::string& label, const std::string& value) {
    for (const TInfoRow& r : rows)
        if (r.Label == label && r.Value == value) return true;
    return false;
}

void ExpectDamaged(const std::string& path, const std::string& start) {
    TIEBitmap b;
    TIOParams p;
    try {
        IELoadFromFile(path, b, p);
        ADD_FAILURE() << path << " loaded";
    } catch (const EIELoadError& e) {
        EXPECT_EQ(e.Reason(), TIELoadFailure::Damaged) << e.what();
        EXPECT_EQ(e.Detail().rfind("The file is damaged: " + start, 0), 0u) << e.Detail();
        EXPECT_EQ(e.Detail().back(), '.') << e.Detail();
    }
}

void ExpectCutFails(const std::string& whole, const std::string& start) {
    const std::string bytes = Read(whole);
    for (const size_t keep : {bytes.size() / 2, size_t(40)}) {
        const std::string cut = Temp("cut" + std::to_string(keep) + "_" + fs::path(whole).filename().string());
        Write(cut, bytes.substr(0, keep));
        ExpectDamaged(cut, start);
    }
}

// A HEIF file whose image is stored as the gradient but carries the rotation of EXIF
// orientation `orientation` in its own boxes (irot/imir), with EXIF saying the same,
// as cameras write it.
std::string HEIFWithRotation(int orientation) {
    const std::string path = Temp("irot" + std::to_string(orientation) + ".heic");
    heif_context* ctx = heif_context_alloc();
    heif_image* image = nullptr;
    heif_image_create(64, 48, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 64, 48, 8);
    int stride = 0;
    uint8_t* p = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* px = p + y * stride + x * 3;
            px[0] = uint8_t(255 - y * 255 / 47), px[1] = 0, px[2] = uint8_t(y * 255 / 47);
        }
    heif_encoder* encoder = nullptr;
    EXPECT_EQ(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code, heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(orientation);
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(ctx, image, encoder, options, &handle).code, heif_error_Ok);
    // A little-endian TIFF with one tag, the orientation.
    const uint8_t exif[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                            uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(heif_context_add_exif_metadata(ctx, handle, exif, int(sizeof exif)).code, heif_error_Ok);
    EXPECT_EQ(heif_context_write_to_file(ctx, path.c_str()).code, heif_error_Ok);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(ctx);
    return path;
}

}  // namespace

TEST(HEIFAndAVIF, ReadAtTheirSizeWithTheirEXIFAlphaAndOwnOrientation) {
    for (const char* tool : {"heif-enc", "exiftool", "convert"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
    struct Case {
        const char* name;
        std::string source;
        const char* options;
        TIOFileType type;
        bool alpha;
        int bits;
    };
    for (const Case& c : {Case{"a.heic", SourceJPEG(), "", ioHEIF, false, 8}, Case{"a.avif", SourceJPEG(), "-A", ioAVIF, false, 8},
                          Case{"alpha.heic", SourcePNGWithAlpha(), "", ioHEIF, true, 8},
                          Case{"alpha.avif", SourcePNGWithAlpha(), "-A", ioAVIF, true, 8},
                          Case{"deep.heic", SourceDeepPNG(), "", ioHEIF, false, 10}}) {
        const std::string file = Temp(c.name);
        ASSERT_TRUE(RunQuiet("heif-enc " + std::string(c.options) + " -q 90 -o " + file + " " + c.source)) << c.name;
        EXPECT_EQ(ieio::DetectByContent(ieio::ReadFileHead(file, ieio::kHeadBytes)), c.type) << c.name;
        const TLoaded l = Load(file);
        EXPECT_EQ(l.params.FileType, c.type) << c.name;
        // heif-enc writes no rotation boxes: the image is as stored, and the EXIF
        // orientation, which such a file keeps only as a note, turns nothing.
        EXPECT_EQ(l.bitmap.Width(), 64) << c.name;
        EXPECT_EQ(l.bitmap.Height(), 48) << c.name;
        EXPECT_EQ(RedSide(l.bitmap), 't') << c.name;
        EXPECT_EQ(l.bitmap.AlphaChannelIfAny() != nullptr, c.alpha) << c.name;
        if (c.alpha) {
            EXPECT_NEAR(l.bitmap.AlphaChannelIfAny()->Scanline(20)[30], 128, 2) << c.name;
        }
        if (c.source == SourceJPEG()) {
            EXPECT_EQ(l.params.EXIF.Orientation, 6) << c.name;
            EXPECT_EQ(l.params.EXIF.Make, "TestCam") << c.name;
            EXPECT_TRUE(HasRow(IEEXIFRows(file, l.params), "Make", "TestCam")) << c.name;
        }
        EXPECT_EQ(l.params.BitsPerSample, c.bits) << c.name;
        ExpectCutFails(file, c.type == ioHEIF ? "HEIF: " : "AVIF: ");
    }
    // The file's rotation boxes turn it once, EXIF saying the same turns nothing more;
    // without orientation adjustment the image is as stored.
    for (int orientation : {6, 3}) {
        const std::string file = HEIFWithRotation(orientation);
        const TLoaded upright = Load(file);
        EXPECT_EQ(upright.params.EXIF.Orientation, orientation);
        EXPECT_EQ(upright.bitmap.Width(), orientation == 6 ? 48 : 64);
        EXPECT_EQ(RedSide(upright.bitmap), orientation == 6 ? 'r' : 'b') << orientation;
        const TLoaded stored = Load(file, false);
        EXPECT_EQ(stored.bitmap.Width(), 64);
        EXPECT_EQ(RedSide(stored.bitmap), 't') << orientation;
    }
}

TEST(HEIFAndAVIF, BrandsOfTheFileTypeBoxNameTheFormat) {
    auto head = [](const std::string& brands) {
        std::string box = std::string("\0\0\0", 3) + char(8 + brands.size()) + "ftyp" + brands;
        return ieio::Bytes(box.begin(), box.end());
    };
    const std::string v = std::string(4, '\0');  // minor version
    struct Case {
        std::string brands;
        TIOFileType type;
    };
    for (const Case& c : {Case{"heic" + v + "mif1heic", ioHEIF}, Case{"mif1" + v + "mif1heic", ioHEIF},
                          Case{"heix" + v, ioHEIF}, Case{"hevc" + v, ioHEIF}, Case{"msf1" + v + "msf1hevc", ioHEIF},
                          Case{"mif1" + v + "mif1", ioHEIF}, Case{"avif" + v + "avifmif1", ioAVIF},
                          Case{"mif1" + v + "mif1avif", ioAVIF}, Case{"avis" + v + "msf1", ioAVIF},
                          Case{"isom" + v + "isommp41", ioUnknown}, Case{"crx " + v + "crx ", ioUnknown}})
        EXPECT_EQ(ieio::DetectByContent(head(c.brands)), c.type) << c.brands;
}

TEST(JPEGXL, ReadAtItsSizeWithItsEXIFAlphaAndOrientationAppliedOnce) {
    for (const char* tool : {"cjxl", "exiftool", "convert"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
    // From the JPEG, cjxl keeps the EXIF (orientation 6) and gives the image the same
    // orientation of its own; from a PNG it writes alpha and no EXIF.
    const std::string fromJPEG = Temp("a.jxl"), fromPNG = Temp("alpha.jxl"), bare = Temp("bare.jxl");
    ASSERT_TRUE(RunQuiet("cjxl -q 90 " + SourceJPEG() + " " + fromJPEG));
    ASSERT_TRUE(RunQuiet("cjxl -d 1 " + SourcePNGWithAlpha() + " " + fromPNG));
    ASSERT_TRUE(RunQuiet("cjxl -d 1 --container=0 " + SourcePNGWithAlpha() + " " + bare));  // a bare codestream
    for (const std::string& file : {fromJPEG, fromPNG, bare})
        EXPECT_EQ(ieio::DetectByContent(ieio::ReadFileHead(file, ieio::kHeadBytes)), ioJXL) << file;

    const TLoaded upright = Load(fromJPEG);
    EXPECT_EQ(upright.params.FileType, ioJXL);
    EXPECT_EQ(upright.bitmap.Width(), 48);
    EXPECT_EQ(upright.bitmap.Height(), 64);
    EXPECT_EQ(RedSide(upright.bitmap), 'r');  // a quarter turn clockwise, once
    EXPECT_EQ(upright.params.EXIF.Orientation, 6);
    EXPECT_EQ(upright.params.EXIF.Make, "TestCam");
    EXPECT_TRUE(HasRow(IEEXIFRows(fromJPEG, upright.params), "Make", "TestCam"));
    EXPECT_EQ(upright.bitmap.AlphaChannelIfAny(), nullptr);
    const TLoaded stored = Load(fromJPEG, false);
    EXPECT_EQ(stored.bitmap.Width(), 64);
    EXPECT_EQ(RedSide(stored.bitmap), 't');

    for (const std::string& file : {fromPNG, bare}) {
        const TLoaded alpha = Load(file);
        EXPECT_EQ(alpha.bitmap.Width(), 64) << file;
        EXPECT_EQ(alpha.bitmap.Height(), 48) << file;
        EXPECT_EQ(RedSide(alpha.bitmap), 't') << file;
        ASSERT_NE(alpha.bitmap.AlphaChannelIfAny(), nullptr) << file;
        EXPECT_NEAR(alpha.bitmap.AlphaChannelIfAny()->Scanline(20)[30], 128, 2) << file;
        EXPECT_FALSE(alpha.params.EXIF.HasEXIFData) << file;
    }
    ExpectCutFails(fromJPEG, "JPEG XL: ");
    ExpectCutFails(bare, "JPEG XL: ");
}

// The colour profile a file carries comes with the photo (the encoders keep the one
// of the JPEG they start from); a JPEG XL in sRGB stays untagged.
TEST(HEIFAndJPEGXL, TheFilesColourProfileComesWithThePhoto) {
    for (const char* tool : {"heif-enc", "cjxl", "convert"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
    TIEBitmap picture(64, 48, ie24RGB);
    picture.Fill(MakeColor(200, 80, 40));
    TIOParams tagged;
    tagged.ICC_Profile = iecolor::AdobeRGBProfile();
    const std::string jpeg = Temp("adobe.jpg");
    IESaveToFile(jpeg, picture, tagged);
    const std::string heic = Temp("adobe.heic"), jxl = Temp("adobe.jxl"), srgbJxl = Temp("srgb.jxl");
    ASSERT_TRUE(RunQuiet("heif-enc -q 90 -o " + heic + " " + jpeg));
    ASSERT_TRUE(RunQuiet("cjxl -q 90 " + jpeg + " " + jxl));
    ASSERT_TRUE(RunQuiet("cjxl -q 90 " + SourceJPEG() + " " + srgbJxl));
    for (const std::string& file : {heic, jxl}) {
        TIEBitmap b;
        TIOParams p;
        IELoadFromFile(file, b, p);
        EXPECT_EQ(iecolor::ProfileDescription(p.ICC_Profile), "Adobe RGB (1998)") << file;
    }
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(srgbJxl, b, p);
    EXPECT_TRUE(p.ICC_Profile.empty());
}

namespace {

// 256 x 8 at 16 bits a sample as a PPM: red climbs through every step of 10 bits,
// green falls, blue runs through the values at seven times the pace; each 10-bit
// value w is stored with its bits repeated (w << 6 | w >> 4), as a deeper source holds it.
std::string DeepRampPPM() {
    const std::string path = Temp("ramp16.ppm");
    if (fs::exists(path)) return path;
    std::string bytes = "P6\n256 8\n65535\n";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 256; ++x) {
            const int i = y * 256 + x;
            for (const int w : {i % 1024, 1023 - i % 1024, (i * 7) % 1024}) {
                const int v = w << 6 | w >> 4;
                bytes += char(v >> 8);
                bytes += char(v & 0xFF);
            }
        }
    Write(path, bytes);
    return path;
}

// The pixels libheif decodes, each sample rounded to 8 bits from its own depth: what
// the bitmap must hold, alpha included.
void ExpectHEIFRoundedToEightBits(const std::string& path, const TIEBitmap& b) {
    heif_context* ctx = heif_context_alloc();
    ASSERT_EQ(heif_context_read_from_file(ctx, path.c_str(), nullptr).code, heif_error_Ok);
    heif_image_handle* handle = nullptr;
    ASSERT_EQ(heif_context_get_primary_image_handle(ctx, &handle).code, heif_error_Ok);
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_image* image = nullptr;
    ASSERT_EQ(heif_decode_image(handle, &image, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE, nullptr)
                  .code,
              heif_error_Ok);
    const unsigned max = (1u << heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved)) - 1;
    int stride = 0;
    const uint8_t* p = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    ASSERT_EQ(b.AlphaChannelIfAny() != nullptr, alpha);
    int wrong = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                const uint8_t* s = p + y * stride + (x * (alpha ? 4 : 3) + c) * 2;
                const unsigned v = s[0] | s[1] << 8;
                const int want = int((v * 255 + max / 2) / max);
                const uint8_t* px = b.Scanline(y) + x * 3;
                const int got = c == 3 ? b.AlphaChannelIfAny()->Scanline(y)[x] : px[2 - c];
                if (got != want && wrong++ < 3) ADD_FAILURE() << path << " at " << x << "," << y << " sample " << c;
            }
    EXPECT_EQ(wrong, 0) << path;
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(ctx);
}

}  // namespace

// A deeper file (10 or 12 bits a sample) reads as the nearest 8-bit values, v * 255 /
// max rounded (not its top bits, which would darken it), alpha too; an 8-bit file as it is.
TEST(HEIFAndJPEGXL, DeepSamplesAreRoundedToEightBits) {
    for (const char* tool : {"heif-enc", "cjxl", "convert"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
    const std::string png = Temp("ramp16.png"), alphaPng = Temp("ramp16a.png"), png8 = Temp("ramp8.png");
    ASSERT_TRUE(RunQuiet("convert " + DeepRampPPM() + " -depth 16 PNG48:" + png));
    ASSERT_TRUE(RunQuiet("convert " + DeepRampPPM() + " -alpha set -channel A -fx i/w -depth 16 PNG64:" + alphaPng));
    ASSERT_TRUE(RunQuiet("convert " + DeepRampPPM() + " -depth 8 PNG24:" + png8));
    const std::string lossless = " -L -p chroma=444 --matrix_coefficients=0 ";
    struct Case {
        const char* name;
        std::string command;  // makes the file from the source
        int bits;
    };
    for (const Case& c : {Case{"deep10.heic", "heif-enc" + lossless + "-b 10 " + png, 10},
                          Case{"deep12.heic", "heif-enc" + lossless + "-b 12 " + png, 12},
                          Case{"deepalpha.heic", "heif-enc -q 90 -b 10 " + alphaPng, 10},
                          // aom takes 10 bits in 4:2:2 only, in libheif 1.15's profile
                          Case{"deep10.avif", "heif-enc -A -q 90 -p chroma=422 -b 10 " + png, 10},
                          Case{"eight.heic", "heif-enc" + lossless + png8, 8},
                          Case{"eight.avif", "heif-enc -A -q 90 " + png8, 8}}) {
        const std::string file = Temp(c.name);
        ASSERT_TRUE(RunQuiet(c.command + " -o " + file)) << c.name;
        const TLoaded l = Load(file);
        EXPECT_EQ(l.bitmap.PixelFormat(), ie24RGB) << c.name;
        EXPECT_EQ(l.params.BitsPerSample, c.bits) << c.name;
        ExpectHEIFRoundedToEightBits(file, l.bitmap);
    }
    // Lossless JPEG XL keeps the source's 16 bits: each reads as v * 255 / 65535 rounded.
    const std::string jxl = Temp("deep.jxl");
    ASSERT_TRUE(RunQuiet("cjxl -d 0 " + png + " " + jxl));
    const TLoaded l = Load(jxl);
    EXPECT_EQ(l.params.BitsPerSample, 16);
    const std::string ppm = Read(DeepRampPPM());
    const uint8_t* src = reinterpret_cast<const uint8_t*>(ppm.data()) + ppm.size() - 256 * 8 * 6;
    int wrong = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c, src += 2) {
                const unsigned v = src[0] << 8 | src[1];
                wrong += l.bitmap.Scanline(y)[x * 3 + 2 - c] != (v * 255 + 32767) / 65535;
            }
    EXPECT_EQ(wrong, 0);
}
