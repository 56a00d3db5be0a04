// Colour profiles from loaders to writers: read from files, kept unchanged through
// every writer that can carry one, dropped (with the reason) when damaged.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/color/iccprofile.h"
#include "engine/imageio/imageio.h"

namespace {

// Folder of the test photos; exif_iptc.jpg from it is the base of every JPEG built here.
const std::string kData = BRISCA_TEST_DATA;
using TBytes = std::vector<uint8_t>;

// File names repeat across tests and loops, so each write replaces the previous file of that name.
std::string Temp(const std::string& name) { return testing::TempDir() + "icc_" + name; }

TBytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
    return TBytes(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const std::string& path, const TBytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An Adobe RGB (1998) profile made by Little CMS. With `curvePoints`, its tone curves
// are tables of that many points, which makes a profile too large for one JPEG chunk.
TBytes AdobeRGBProfile(int curvePoints = 0) {
    // D65 white point and the Adobe RGB primaries, as xyY with Y set to 1.
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curves[3] = {};
    if (curvePoints > 0) {
        // Three tables that differ in one step, so the profile holds each of them.
        for (int c = 0; c < 3; ++c) {
            std::vector<cmsUInt16Number> table(static_cast<size_t>(curvePoints));
            for (int i = 0; i < curvePoints; ++i)
                table[size_t(i)] = cmsUInt16Number(65535.0 * std::pow(i / double(curvePoints - 1), 563.0 / 256.0) + 0.5);
            table[1] = cmsUInt16Number(c);
            curves[c] = cmsBuildTabulatedToneCurve16(nullptr, curvePoints, table.data());
        }
    } else {
        // Without tables, one gamma curve of 563/256, about 2.2, serves all three channels, which
        // is why only curves[0] is freed in that case.
        curves[0] = curves[1] = curves[2] = cmsBuildGamma(nullptr, 563.0 / 256.0);
    }
    cmsHPROFILE h = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", "Adobe RGB (1998) test");
    cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    cmsUInt32Number size = 0;
    // The first call with a null buffer only reports the size needed; the second fills the vector.
    cmsSaveProfileToMem(h, nullptr, &size);
    TBytes bytes(size);
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
    cmsFreeToneCurve(curves[0]);
    if (curves[1] != curves[0]) cmsFreeToneCurve(curves[1]), cmsFreeToneCurve(curves[2]);
    return bytes;
}

// A JPEG with its profile data in APP2 chunks of at most `chunkBytes` each, numbered as
// given (`numbers` empty: 1..n of n), inserted right after the start marker.
TBytes WithJPEGChunks(TBytes jpeg, const TBytes& profile, size_t chunkBytes, std::vector<std::pair<int, int>> numbers = {}) {
    // Chunk count rounded up: a 700-byte profile in 351-byte chunks gives (700 + 350) / 351 = 2.
    const size_t n = (profile.size() + chunkBytes - 1) / chunkBytes;
    if (numbers.empty())
        for (size_t i = 0; i < n; ++i) numbers.push_back({int(i + 1), int(n)});
    TBytes segments;
    // Stopping at numbers.size() lets a case give fewer numbers than chunks, so the chunks after
    // them are left out of the file.
    for (size_t i = 0; i < n && i < numbers.size(); ++i) {
        const size_t from = i * chunkBytes, size = std::min(chunkBytes, profile.size() - from);
        // The segment length counts its own 2 bytes, the 12-byte mark and the 2 number bytes, so
        // 65519 bytes of data give 65535, the most its 16 bits hold.
        const size_t length = 2 + 12 + 2 + size;
        const uint8_t head[4] = {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)};
        segments.insert(segments.end(), head, head + 4);
        // Twelve bytes: the 11 letters and their terminating zero, all written to the segment.
        const char mark[12] = "ICC_PROFILE";
        segments.insert(segments.end(), mark, mark + 12);
        segments.push_back(uint8_t(numbers[i].first));
        segments.push_back(uint8_t(numbers[i].second));
        segments.insert(segments.end(), profile.begin() + long(from), profile.begin() + long(from + size));
    }
    // Offset 2 is just after the start-of-image marker, so the new segments come before every
    // segment of the original photo.
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
    return jpeg;
}

TIOParams Load(const std::string& path, TIEBitmap* image = nullptr) {
    TIEBitmap bitmap;
    TIOParams params;
    // Without a target the pixels go into a local bitmap and only the parameters come back.
    IELoadFromFile(path, image ? *image : bitmap, params);
    return params;
}

// The APP2 segments of a JPEG that carry the profile: their sizes of profile data,
// and their numbers as "n/of".
std::vector<std::string> JPEGChunkNumbers(const TBytes& jpeg, std::vector<size_t>& sizes) {
    std::vector<std::string> numbers;
    // Walks marker segments from offset 2 and stops at start of scan (0xDA), at a byte that begins
    // no marker, or when fewer than four bytes remain.
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xE2 && std::memcmp(&jpeg[at + 4], "ICC_PROFILE", 12) == 0) {
            numbers.push_back(std::to_string(jpeg[at + 16]) + "/" + std::to_string(jpeg[at + 17]));
            // Profile data is the length less the 16 bytes of length field, mark and numbers, as
            // WithJPEGChunks writes them.
            sizes.push_back(length - 16);
        }
        // Skips the 2 marker bytes and the segment, whose length already counts its own 2 bytes.
        at += 2 + length;
    }
    return numbers;
}

}  // namespace

TEST(ICCProfiles, AdobeRGBProfileOfAJPEGComesOutUnchangedInEveryWriter) {
    // A profile of a few hundred bytes, and one that spans three JPEG chunks.
    for (const int curvePoints : {0, 30000}) {
        const TBytes profile = AdobeRGBProfile(curvePoints);
        ASSERT_EQ(iecolor::ProfileProblem(profile), "");
        // Three distinct tables push the large profile past two full chunks of 65519 bytes, 131038
        // in all, so it needs three.
        if (curvePoints) ASSERT_GT(profile.size(), 2u * 65519);
        // The photo has EXIF, so its writers go through the metadata writer as well.
        const std::string source = Temp("adobe.jpg");
        // 65519 is the most data one segment can carry, the same size the written JPEG's chunks
        // are checked against at the end.
        WriteFile(source, WithJPEGChunks(ReadFile(kData + "/exif_iptc.jpg"), profile, 65519));
        TIEBitmap image;
        const TIOParams loaded = Load(source, &image);
        ASSERT_EQ(loaded.ICC_Profile, profile) << curvePoints;
        EXPECT_EQ(loaded.ICC_Ignored, "");
        EXPECT_TRUE(loaded.EXIF.HasEXIFData);
        EXPECT_EQ(iecolor::ProfileDescription(loaded.ICC_Profile), "Adobe RGB (1998) test");

        for (const char* ext : {".jpg", ".png", ".tif", ".jp2", ".psd"}) {
            const std::string out = Temp(std::string("adobe_out") + ext);
            // The loaded parameters, profile included, go to every writer unchanged.
            IESaveToFile(out, image, loaded);
            TIEBitmap again;
            EXPECT_EQ(Load(out, &again).ICC_Profile, profile) << ext << " " << curvePoints;
            // Never converted on the way: the lossless formats give the pixels back.
            if (std::string(ext) != ".jpg")
                EXPECT_EQ(std::memcmp(again.Bits(), image.Bits(), image.RowLen() * size_t(image.Height())), 0) << ext;
        }
        // A PDF gives the image an ICCBased colour space holding the profile's bytes.
        TIOParams pdfParams = loaded;
        // Both compression modes must still embed the profile's bytes verbatim next to an ICCBased
        // colour space.
        for (const TIOPDFCompression compression : {ioPDF_UNCOMPRESSED, ioPDF_JPEG}) {
            pdfParams.PDF_Compression = compression;
            IESaveToFile(Temp("adobe_out.pdf"), image, pdfParams);
            const TBytes pdf = ReadFile(Temp("adobe_out.pdf"));
            const char* mark = "/ICCBased";
            EXPECT_NE(std::search(pdf.begin(), pdf.end(), mark, mark + std::strlen(mark)), pdf.end());
            EXPECT_NE(std::search(pdf.begin(), pdf.end(), profile.begin(), profile.end()), pdf.end()) << curvePoints;
        }
        // The JPEG streamed band by band carries it as well.
        TIOParams recoded;
        // The callback returns the parameters it is handed, so the recode keeps the source's
        // settings; recoded receives them, profile included.
        ASSERT_TRUE(IERecodeJPEG(source, Temp("adobe_recoded.jpg"), recoded,
                                 [](const TIOParams& p) { return std::optional<TIOParams>(p); }));
        EXPECT_EQ(recoded.ICC_Profile, profile);
        EXPECT_EQ(Load(Temp("adobe_recoded.jpg")).ICC_Profile, profile) << curvePoints;

        // Written in chunks of at most 65519 bytes, numbered in order.
        std::vector<size_t> sizes;
        const std::vector<std::string> numbers = JPEGChunkNumbers(ReadFile(Temp("adobe_out.jpg")), sizes);
        // Rounded up: 1 chunk for the small profile, 3 for the large one.
        const size_t n = (profile.size() + 65518) / 65519;
        ASSERT_EQ(numbers.size(), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(numbers[i], std::to_string(i + 1) + "/" + std::to_string(n));
            // Every chunk but the last is full; the last holds what remains after n - 1 full
            // chunks.
            EXPECT_EQ(sizes[i], i + 1 < n ? 65519u : profile.size() - (n - 1) * 65519);
        }
    }
}

TEST(ICCProfiles, PaddingAfterTheProfileIsLeftBehind) {
    const TBytes profile = AdobeRGBProfile();
    TBytes padded = profile;
    // 100 zero bytes follow the profile inside the chunk; the loader must give back only the
    // profile's own bytes, and the PNG writer must carry that shorter profile.
    padded.resize(profile.size() + 100, 0);
    WriteFile(Temp("padded.jpg"), WithJPEGChunks(ReadFile(kData + "/exif_iptc.jpg"), padded, 65519));
    TIEBitmap image;
    const TIOParams loaded = Load(Temp("padded.jpg"), &image);
    EXPECT_EQ(loaded.ICC_Profile, profile);
    IESaveToFile(Temp("padded.png"), image, loaded);
    EXPECT_EQ(Load(Temp("padded.png")).ICC_Profile, profile);
}

TEST(ICCProfiles, UntaggedPhotoIsWrittenWithoutProfile) {
    TIEBitmap image;
    const TIOParams loaded = Load(kData + "/exif_iptc.jpg", &image);
    ASSERT_TRUE(loaded.ICC_Profile.empty());
    for (const char* ext : {".jpg", ".png", ".tif", ".jp2", ".psd"}) {
        const std::string out = Temp(std::string("plain") + ext);
        IESaveToFile(out, image, loaded);
        const TIOParams again = Load(out);
        EXPECT_TRUE(again.ICC_Profile.empty()) << ext;
        EXPECT_EQ(again.ICC_Ignored, "") << ext;
        const TBytes bytes = ReadFile(out);
        // ICC_PROFILE is the JPEG APP2 mark and iCCP the PNG chunk type; neither may appear
        // anywhere in the written file.
        for (const char* mark : {"ICC_PROFILE", "iCCP"})
            EXPECT_EQ(std::search(bytes.begin(), bytes.end(), mark, mark + std::strlen(mark)), bytes.end()) << ext;
    }
}

TEST(ICCProfiles, DamagedProfileLeavesThePhotoUntagged) {
    const TBytes good = AdobeRGBProfile();
    // Half of the profile: the size in its header promises more bytes than there are.
    TBytes cutShort(good.begin(), good.begin() + long(good.size() / 2));
    TBytes badTags = good;
    // The 128-byte header and the 4-byte tag count stay; the 64 bytes after them, five 12-byte
    // entries and part of a sixth, become 0xEE.
    std::memset(badTags.data() + 132, 0xEE, 64);  // the tag table: offsets and sizes out of the file
    TBytes noise(600);
    // Bytes i * 131 + 7 truncated to 8 bits: 600 bytes that do not form a profile.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 131 + 7);
    TBytes grey = good;
    // Offset 16 of the ICC header is the data colour space; GRAY there makes an otherwise intact
    // profile claim grey.
    std::memcpy(grey.data() + 16, "GRAY", 4);
    const TBytes jpeg = ReadFile(kData + "/exif_iptc.jpg");
    struct Case {
        const char* what;
        TBytes file;
    };
    // In the last two cases, a chunk size of size / 2 + 1 gives two chunks but one number pair, so
    // only chunk 1 of 2 is written; a chunk size of size gives one chunk, numbered 3 of 2.
    const Case cases[] = {
        {"profile cut short", WithJPEGChunks(jpeg, cutShort, 65519)},
        {"tag table out of the profile", WithJPEGChunks(jpeg, badTags, 65519)},
        {"no profile at all", WithJPEGChunks(jpeg, noise, 65519)},
        {"not of RGB colour space", WithJPEGChunks(jpeg, grey, 65519)},
        {"second of two chunks missing", WithJPEGChunks(jpeg, good, good.size() / 2 + 1, {{1, 2}})},
        {"chunk numbered past the count", WithJPEGChunks(jpeg, good, good.size(), {{3, 2}})},
    };
    TIEBitmap plain;
    Load(kData + "/exif_iptc.jpg", &plain);
    for (const Case& c : cases) {
        const std::string path = Temp("damaged.jpg");
        WriteFile(path, c.file);
        TIEBitmap image;
        TIOParams loaded;
        // Each damaged profile must be dropped with a reason in ICC_Ignored while DamageReason
        // stays empty, so the photo itself still loads.
        ASSERT_NO_THROW(loaded = Load(path, &image)) << c.what;
        EXPECT_TRUE(loaded.ICC_Profile.empty()) << c.what;
        EXPECT_NE(loaded.ICC_Ignored, "") << c.what;
        EXPECT_EQ(loaded.DamageReason, "") << c.what;
        // Same width and identical bytes as the untagged photo: the broken profile has not touched
        // the pixels.
        EXPECT_TRUE(image.Width() == plain.Width() && std::memcmp(image.Bits(), plain.Bits(), plain.RowLen() * plain.Height()) == 0)
            << c.what;
    }
}

namespace {

// The red colorant (rXYZ) of a profile, in the D50 connection space.
cmsCIEXYZ RedColorant(const TBytes& profile) {
    cmsHPROFILE h = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    // {-1, -1, -1} comes back when the profile does not open or has no red colorant, and it
    // matches no expected value.
    cmsCIEXYZ red{-1, -1, -1};
    if (h) {
        // cmsReadTag gives null for a missing tag; the XYZ is copied before the profile is closed,
        // since the tag's memory belongs to the profile.
        if (const auto* r = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, cmsSigRedColorantTag))) red = *r;
        cmsCloseProfile(h);
    }
    return red;
}

// The profile's red tone curve at a pixel value (0..1): the linear light it stands for.
double RedCurveAt(const TBytes& profile, double value) {
    cmsHPROFILE h = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    // -1 marks a profile that does not open or has no red tone curve.
    double light = -1;
    if (h) {
        if (const auto* c = static_cast<const cmsToneCurve*>(cmsReadTag(h, cmsSigRedTRCTag)))
            light = cmsEvalToneCurveFloat(c, cmsFloat32Number(value));
        cmsCloseProfile(h);
    }
    return light;
}

}  // namespace

TEST(ICCProfiles, RAWOutputSpacesHaveTheirPrimariesAndTheDevelopmentsToneCurve) {
    struct Case {
        TIERAWOutputColorSpace space;
        double x, y, z;  // the red colorant, adapted to D50
    };
    const Case cases[] = {
        {iercsSRGB, 0.4361, 0.2225, 0.0139},     {iercsADOBE, 0.6097, 0.3111, 0.0195},
        {iercsWIDE, 0.7161, 0.2582, 0.0000},     {iercsPROPHOTO, 0.7977, 0.2880, 0.0000},
        {iercsXYZ, 1.0479, 0.0296, -0.0092},  // X itself, from D65 to D50
    };
    for (const Case& c : cases) {
        // Gamma 2.222 with toe slope 4.5 is the default development's curve; every space but RAW
        // must give a profile that ProfileProblem accepts.
        const TBytes profile = iecolor::RAWOutputProfile(c.space, 2.222, 4.5);
        ASSERT_EQ(iecolor::ProfileProblem(profile), "") << int(c.space);
        const cmsCIEXYZ red = RedColorant(profile);
        EXPECT_NEAR(red.X, c.x, 0.002) << int(c.space);
        EXPECT_NEAR(red.Y, c.y, 0.002) << int(c.space);
        EXPECT_NEAR(red.Z, c.z, 0.002) << int(c.space);
        // The BT.709 curve of the default development: a power with a straight toe.
        EXPECT_NEAR(RedCurveAt(profile, 0.5), std::pow((0.5 + 0.099) / 1.099, 1 / 0.45), 0.001) << int(c.space);
        // 0.05 lies on the straight toe, which for BT.709 reaches 4.5 * 0.018 = 0.081, so the
        // light is 0.05 / 4.5, about 0.0111; at 0.5 the power part gives about 0.260.
        EXPECT_NEAR(RedCurveAt(profile, 0.05), 0.05 / 4.5, 0.0005) << int(c.space);
    }
    // A toe slope of 0 leaves a plain power: 0.5 to the 1.8 is about 0.287.
    EXPECT_NEAR(RedCurveAt(iecolor::RAWOutputProfile(iercsSRGB, 1.8, 0), 0.5), std::pow(0.5, 1.8), 0.001);
    // iercsRAW gives no profile bytes at all.
    EXPECT_TRUE(iecolor::RAWOutputProfile(iercsRAW, 2.222, 4.5).empty());
}

// A PNG chunk: length, type, data and the CRC of type and data.
TBytes PNGChunk(const char* type, const TBytes& data) {
    // The length is the data size as four big-endian bytes; the CRC loop starts at index 4, so it
    // covers type and data but not the length.
    TBytes chunk = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8), uint8_t(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 4; i < chunk.size(); ++i) {
        crc ^= chunk[i];
        // Bitwise CRC-32 with the reflected polynomial 0xEDB88320, as PNG uses; 0u - (crc & 1) is
        // all ones when the low bit is set, so the polynomial is XORed in only then.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    // Final inversion, then the CRC is appended high byte first.
    crc ^= 0xFFFFFFFFu;
    for (int shift : {24, 16, 8, 0}) chunk.push_back(uint8_t(crc >> shift));
    return chunk;
}
// Each value as four big-endian bytes, the byte order of PNG's integer fields.
TBytes BigEndian(std::initializer_list<uint32_t> values) {
    TBytes bytes;
    for (uint32_t v : values)
        for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(v >> shift));
    return bytes;
}

TEST(ICCProfiles, APNGsGammaAndChromaticitiesMakeItsProfile) {
    TIEBitmap picture(8, 8, ie24RGB);
    IESaveToFile(Temp("plain.png"), picture, TIOParams{});
    const TBytes plain = ReadFile(Temp("plain.png"));
    // 8 signature bytes, then IHDR: 4 length, 4 type, 13 data and 4 CRC bytes make 25; chunks
    // inserted here come before the image data.
    const size_t afterHeader = 8 + 25;  // the signature and IHDR
    // Adobe RGB's white point and primaries, in 1/100000.
    const TBytes adobe = PNGChunk("cHRM", BigEndian({31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000}));
    struct Case {
        const char* what;
        TBytes chunks;
        double redX, redY, redZ;  // the red colorant, adapted to D50
        double atHalf;            // linear light of the value 0.5
    };
    // gAMA holds gamma times 100000: 45455 is 1/2.2, so the curve is a power of 1/0.45455, about
    // 2.2; 100000 is a gamma of 1, linear.
    const Case cases[] = {
        {"gamma 1/2.2 alone: sRGB's primaries", PNGChunk("gAMA", BigEndian({45455})), 0.4361, 0.2225, 0.0139,
         std::pow(0.5, 1 / 0.45455)},
        {"linear, Adobe RGB's primaries", [&] {
             TBytes c = PNGChunk("gAMA", BigEndian({100000}));
             c.insert(c.end(), adobe.begin(), adobe.end());
             return c;
         }(), 0.6097, 0.3111, 0.0195, 0.5},
        {"primaries alone: gamma 1/2.2", adobe, 0.6097, 0.3111, 0.0195, std::pow(0.5, 2.2)},
    };
    for (const Case& c : cases) {
        TBytes png = plain;
        png.insert(png.begin() + std::ptrdiff_t(afterHeader), c.chunks.begin(), c.chunks.end());
        WriteFile(Temp("chunks.png"), png);
        TIEBitmap read;
        TIOParams params;
        IELoadFromFile(Temp("chunks.png"), read, params);
        ASSERT_FALSE(params.ICC_Profile.empty()) << c.what;
        EXPECT_EQ(iecolor::ProfileProblem(params.ICC_Profile), "") << c.what;
        const cmsCIEXYZ red = RedColorant(params.ICC_Profile);
        EXPECT_NEAR(red.X, c.redX, 0.002) << c.what;
        EXPECT_NEAR(red.Y, c.redY, 0.002) << c.what;
        EXPECT_NEAR(red.Z, c.redZ, 0.002) << c.what;
        EXPECT_NEAR(RedCurveAt(params.ICC_Profile, 0.5), c.atHalf, 0.001) << c.what;
    }
    // An sRGB chunk or an embedded profile comes first; no chunk at all: untagged.
    TBytes both = plain;
    // sRGB's one data byte is 0; with a linear gAMA present as well, the expected result is still
    // the sRGB profile.
    const TBytes srgb = PNGChunk("sRGB", {0}), gamma = PNGChunk("gAMA", BigEndian({100000}));
    both.insert(both.begin() + std::ptrdiff_t(afterHeader), gamma.begin(), gamma.end());
    // Inserting sRGB at the same offset after gAMA puts it first in the file.
    both.insert(both.begin() + std::ptrdiff_t(afterHeader), srgb.begin(), srgb.end());
    WriteFile(Temp("chunks.png"), both);
    TIEBitmap read;
    TIOParams params;
    IELoadFromFile(Temp("chunks.png"), read, params);
    EXPECT_EQ(params.ICC_Profile, iecolor::SRGBProfile());
    TIOParams untagged;
    IELoadFromFile(Temp("plain.png"), read, untagged);
    EXPECT_TRUE(untagged.ICC_Profile.empty());
    // Values no profile can hold.
    EXPECT_TRUE(iecolor::PNGChunksProfile(0.001, {}).empty());
    iecolor::TChromaticities flat;
    // All three primaries at one point give a singular primaries matrix, so no colorants can be
    // solved for and the result is empty.
    flat.greenX = flat.blueX = flat.redX, flat.greenY = flat.blueY = flat.redY;
    EXPECT_TRUE(iecolor::PNGChunksProfile(0.45455, flat).empty());
}

TEST(ICCProfiles, DevelopedRAWPhotoCarriesItsOutputSpacesProfile) {
    // The camera file is developed only where it is installed; otherwise the test is skipped.
    const std::string cr2 = "/usr/share/doc/rawtran/IMG_5952.CR2";
    if (!std::filesystem::exists(cr2)) GTEST_SKIP() << "no CR2";
    struct Case {
        TIERAWOutputColorSpace space;
        double x, y, z;
    };
    // iercsRAW expects no profile, so its zeros are never compared; tolerances of 0.01 are wider
    // than the 0.002 used on generated profiles.
    for (const Case& c : {Case{iercsADOBE, 0.61, 0.31, 0.02}, Case{iercsSRGB, 0.44, 0.22, 0.01}, Case{iercsRAW, 0, 0, 0}}) {
        TIEBitmap image;
        TIOParams params;
        params.SetDefaultRAWFields();
        // Only half size and the output space differ from the default RAW fields.
        params.RAW_HalfSize = true;
        params.RAW_OutputColorSpace = c.space;
        IELoadFromFile(cr2, image, params);
        if (c.space == iercsRAW) {
            EXPECT_TRUE(params.ICC_Profile.empty());
            continue;
        }
        const cmsCIEXYZ red = RedColorant(params.ICC_Profile);
        EXPECT_NEAR(red.X, c.x, 0.01) << int(c.space);
        EXPECT_NEAR(red.Y, c.y, 0.01) << int(c.space);
        EXPECT_NEAR(red.Z, c.z, 0.01) << int(c.space);
    }
}

TEST(ICCProfiles, ConvertingToSRGBGivesLittleCMSPixelsAndTheSRGBProfile) {
    const TBytes adobe = AdobeRGBProfile();
    // The pixels Little CMS gives from Adobe RGB to the sRGB profile that is written,
    // relative colorimetric with black point compensation.
    const TBytes& written = iecolor::SRGBProfile();
    // Opens both profiles and builds a transform on each call, one row at a time, with the same
    // pixel format in and out, and frees them before returning.
    auto expected = [&](const void* in, void* out, cmsUInt32Number format, int n) {
        cmsHPROFILE from = cmsOpenProfileFromMem(adobe.data(), cmsUInt32Number(adobe.size()));
        cmsHPROFILE to = cmsOpenProfileFromMem(written.data(), cmsUInt32Number(written.size()));
        cmsHTRANSFORM t = cmsCreateTransform(from, format, to, format, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_BLACKPOINTCOMPENSATION);
        cmsDoTransform(t, in, out, cmsUInt32Number(n));
        cmsDeleteTransform(t);
        cmsCloseProfile(from);
        cmsCloseProfile(to);
    };
    const int w = 37, h = 5;
    for (const TIEPixelFormat format : {ie24RGB, ie48RGB}) {
        TIEBitmap image(w, h, format);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = image.Scanline(y);
            // Bytes (i * 29 + y * 71) truncated to 8 bits fill each row; in 48-bit rows, pairs of
            // them form 16-bit samples.
            for (size_t i = 0; i < size_t(w) * (format == ie24RGB ? 3 : 6); ++i) row[i] = uint8_t(i * 29 + y * 71);
        }
        TIEBitmap want(w, h, format);
        for (int y = 0; y < h; ++y)
            expected(image.Scanline(y), want.Scanline(y), format == ie24RGB ? TYPE_BGR_8 : TYPE_RGB_16, w);
        TIOParams params;
        params.ICC_Profile = adobe;
        // Converts the pixels in place and replaces the parameters' profile.
        iecolor::ConvertPhotoToSRGB(image, params);
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(std::memcmp(image.Scanline(y), want.Scanline(y), size_t(w) * (format == ie24RGB ? 3 : 6)), 0)
                << IEPixelFormatName(format) << " row " << y;
        EXPECT_EQ(params.ICC_Profile, iecolor::SRGBProfile());
    }
    // The profile written is sRGB's, and the same bytes every time.
    const TBytes& srgb = iecolor::SRGBProfile();
    EXPECT_EQ(iecolor::ProfileDescription(srgb), "sRGB IEC61966-2.1");
    // Little CMS's built-in sRGB profile, saved and reopened from memory so both sides are read
    // the same way.
    cmsHPROFILE builtIn = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(builtIn, nullptr, &size);
    TBytes reference(size);
    cmsSaveProfileToMem(builtIn, reference.data(), &size);
    cmsCloseProfile(builtIn);
    for (const cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        cmsHPROFILE a = cmsOpenProfileFromMem(srgb.data(), cmsUInt32Number(srgb.size()));
        cmsHPROFILE b = cmsOpenProfileFromMem(reference.data(), cmsUInt32Number(reference.size()));
        const auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(a, tag));
        const auto* y = static_cast<const cmsCIEXYZ*>(cmsReadTag(b, tag));
        ASSERT_TRUE(x && y);
        EXPECT_NEAR(x->X, y->X, 1e-4);
        EXPECT_NEAR(x->Y, y->Y, 1e-4);
        EXPECT_NEAR(x->Z, y->Z, 1e-4);
        cmsCloseProfile(a);
        cmsCloseProfile(b);
    }
    // sRGB's curve at 0.5: ((0.5 + 0.055) / 1.055) to the 2.4 is about 0.2140.
    EXPECT_NEAR(RedCurveAt(srgb, 0.5), 0.2140, 0.0005);

    // An untagged photo is sRGB already: its pixels stay, the profile is added.
    TIEBitmap plain(4, 4, ie24RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) plain.Scanline(y)[x] = uint8_t(x * 20 + y);
    TIEBitmap before = plain;
    TIOParams untagged;
    // With no profile in the parameters, the pixels are left alone and only the sRGB profile is
    // set.
    iecolor::ConvertPhotoToSRGB(plain, untagged);
    EXPECT_EQ(std::memcmp(plain.Bits(), before.Bits(), before.RowLen() * 4), 0);
    EXPECT_EQ(untagged.ICC_Profile, srgb);
}
