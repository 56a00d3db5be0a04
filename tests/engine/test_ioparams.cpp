/*
 * Tests TIOParams, the per-file load and save options record, in its binary stream and file forms,
 * along with its RAW option helpers and the process-wide camera RAW engine that one of them
 * resets. Unusual builds a record whose fields are set away from their defaults, so a field that
 * is lost or misplaced on its way through SaveToStream and LoadFromStream shows up in an equality
 * check. Bytes serializes a record in memory for byte comparison. The tests cover the framing
 * bytes, the fixed order of the RAW group, streams that are wrong or cut short, and which fields
 * AssignFormatOptions and CopyRAWOptions carry across.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/imageio/ioparams.h"

namespace {

// A record with every field away from its default.
TIOParams Unusual() {
    TIOParams p;
    p.FileName = "/photos/a.cr2";
    p.Width = 10, p.Height = 20, p.DpiX = 300, p.DpiY = 240;
    p.GetThumbnail = true;
    p.JPEG_Quality = 55, p.JPEG_Progressive = true;
    p.PNG_Compression = 9, p.PNG_Interlaced = true;
    p.TIFF_Compression = ioTIFF_JPEG, p.TIFF_JPEGQuality = 70;
    p.GIF_Interlaced = true, p.GIF_Dither = false;
    p.BMP_Compression = ioBMP_RLE, p.PCX_Compression = false, p.TGA_Compressed = false;
    p.J2000_Rate = 0.25;
    p.PDF_Compression = ioPDF_JPEG, p.PDF_PaperWidth = 595, p.PDF_PaperHeight = 842;
    p.PDF_Title = "t", p.PDF_Author = "a", p.PDF_Subject = "s", p.PDF_Keywords = "k", p.PDF_Creator = "c";
    p.EXIF.HasEXIFData = true;
    p.EXIF.Model = "Cam";
    p.EXIF.ExposureTime = 0.004;
    p.EXIF.SubjectArea = {1, 2, 3, 4};
    p.EXIF.GPSLatitudeDegrees = 48, p.EXIF.GPSLatitudeRef = "N";
    p.IPTC = {{2, 5, "Tower"}, {2, 25, "paris"}};
    p.EXIFBlock = {'I', 'I', 42, 0, 8, 0, 0, 0};
    p.XMPPacket = "<x:xmpmeta/>";
    p.RAW_HalfSize = true;
    p.RAW_Gamma = 1.8, p.RAW_GammaToeSlope = 3.5, p.RAW_Bright = 1.7, p.RAW_AutoBright = true;
    p.RAW_Highlight = ieRAWHighlightRebuild3;
    p.RAW_RedScale = 1.01, p.RAW_BlueScale = 0.99;
    p.RAW_Interpolation = ieRAWInterpolationDCB, p.RAW_QuickInterpolate = true;
    p.RAW_UseAutoWB = false, p.RAW_UseCameraWB = false, p.RAW_FourColorRGB = true;
    p.RAW_OutputColorSpace = iercsPROPHOTO, p.RAW_GetEmbeddedJpeg = true;
    p.RAW_UserWhiteBalance = {2.0, 1.0, 1.5, 1.0};
    p.RAW_EmbeddedJpegMinWidth = 640, p.RAW_EmbeddedJpegMinHeight = 480;
    p.RAW_EmbeddedJpegLoading = iejlFirst;
    p.RAW_Camera = "EOS", p.RAW_GetExifThumbnail = true, p.RAW_AutoAdjustColors = true;
    p.RAW_ExtraParams = "-x", p.RAW_FallbackToEmbeddedJpeg = false;
    return p;
}

// Returns the whole in-memory buffer, so two records can be compared byte for byte.
std::vector<uint8_t> Bytes(const TIOParams& p) {
    TIEMemoryStream s;
    p.SaveToStream(s);
    return s.Data();
}

}  // namespace

TEST(IOParams, DefaultsLeaveTheSizeChoiceAndResetTheEngine) {
    TIOParams p = Unusual();
    // A non-default engine is set first, so the test can see SetDefaultRAWParameters put it back
    // to ieenAuto. With Auto chosen, the active engine is expected to be ieenDLL.
    IESetCameraRawEngine(ieenLegacy);
    SetDefaultRAWParameters(p);
    EXPECT_EQ(IECameraRawEngine(), ieenAuto);
    EXPECT_EQ(IEActiveCameraRawEngine(), ieenDLL);
    EXPECT_EQ(p.RAW_Gamma, 2.222);
    EXPECT_EQ(p.RAW_GammaToeSlope, 4.5);
    EXPECT_EQ(p.RAW_Bright, 1.0);
    EXPECT_FALSE(p.RAW_AutoBright);
    EXPECT_EQ(p.RAW_Highlight, ieRAWHighlightClip);
    EXPECT_EQ(p.RAW_Interpolation, ieRAWInterpolationLinear);
    EXPECT_FALSE(p.RAW_QuickInterpolate);
    EXPECT_TRUE(p.RAW_UseAutoWB);
    EXPECT_TRUE(p.RAW_UseCameraWB);
    EXPECT_FALSE(p.RAW_FourColorRGB);
    EXPECT_EQ(p.RAW_OutputColorSpace, iercsSRGB);
    EXPECT_FALSE(p.RAW_AutoAdjustColors);
    // Untouched: the size choice and the fields the program never sets.
    EXPECT_TRUE(p.GetThumbnail);
    EXPECT_TRUE(p.RAW_GetEmbeddedJpeg);
    EXPECT_TRUE(p.RAW_HalfSize);
    EXPECT_EQ(p.RAW_RedScale, 1.01);
}

TEST(IOParams, StreamRoundTripsEveryFieldAndKeepsTheOpenedFileName) {
    const TIOParams written = Unusual();
    TIEMemoryStream s;
    written.SaveToStream(s);
    s.Seek(0);
    TIOParams read;
    // The receiving record's name differs from the written one, to show that LoadFromStream keeps
    // the name the record already holds rather than the stored one.
    read.FileName = "/elsewhere/a.cr2";
    read.LoadFromStream(s);
    EXPECT_EQ(read.FileName, "/elsewhere/a.cr2");
    // Copying the name across lets operator== judge every other field.
    read.FileName = written.FileName;
    EXPECT_TRUE(read == written);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(Bytes(read), s.Data());
}

TEST(IOParams, FramingAndRawGroupLayout) {
    TIOParams p = Unusual();
    const std::vector<uint8_t> b = Bytes(p);
    // Magic as an 8-bit string, then the version.
    ASSERT_GT(b.size(), 23u);
    // The magic's 4-byte length comes first, and b[0] is its low byte: 15 for the 15 characters at
    // offsets 4 to 18. That puts the int32 version at offset 19.
    EXPECT_EQ(b[0], 15);
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 19), "IEIOPARAMSMAGIC");
    int32_t version;
    std::memcpy(&version, b.data() + 19, 4);
    EXPECT_EQ(version, 115);
    // The RAW group sits before the last group (an empty one, 4 bytes) in its fixed order.
    const size_t rawSize = 102 + p.RAW_Camera.size() + p.RAW_ExtraParams.size();
    // The view begins rawSize + 4 bytes before the end, so it covers the RAW group followed by the
    // 4-byte length of the empty last group, which the final ReadInt32 reads as 0.
    TIEMemoryStream s(b.data() + b.size() - 4 - rawSize, rawSize + 4);
    using namespace iestream;
    EXPECT_EQ(ReadByte(s), 1);                       // RAW_HalfSize
    EXPECT_EQ(ReadDouble(s), 1.8);                   // RAW_Gamma
    EXPECT_EQ(ReadDouble(s), 3.5);                   // RAW_GammaToeSlope
    EXPECT_EQ(ReadDouble(s), 1.7);                   // RAW_Bright
    EXPECT_EQ(ReadByte(s), 1);                       // RAW_AutoBright
    EXPECT_EQ(ReadByte(s), ieRAWHighlightRebuild3);  // RAW_Highlight
    EXPECT_EQ(ReadDouble(s), 1.01);                  // RAW_RedScale
    EXPECT_EQ(ReadDouble(s), 0.99);                  // RAW_BlueScale
    EXPECT_EQ(ReadByte(s), ieRAWInterpolationDCB);   // RAW_Interpolation
    EXPECT_EQ(ReadByte(s), 1);                       // RAW_QuickInterpolate
    EXPECT_EQ(ReadByte(s), 0);                       // RAW_UseAutoWB
    EXPECT_EQ(ReadByte(s), 0);                       // RAW_UseCameraWB
    EXPECT_EQ(ReadByte(s), 1);                       // RAW_FourColorRGB
    EXPECT_EQ(ReadByte(s), iercsPROPHOTO);           // RAW_OutputColorSpace
    EXPECT_EQ(ReadByte(s), 1);                       // RAW_GetEmbeddedJpeg
    for (double v : {2.0, 1.0, 1.5, 1.0}) EXPECT_EQ(ReadDouble(s), v);  // RAW_UserWhiteBalance
    EXPECT_EQ(ReadInt32(s), 640);
    EXPECT_EQ(ReadInt32(s), 480);
    EXPECT_EQ(ReadByte(s), iejlFirst);
    EXPECT_EQ(ReadText(s), "EOS");
    EXPECT_EQ(ReadByte(s), 1);  // RAW_GetExifThumbnail
    EXPECT_EQ(ReadByte(s), 1);  // RAW_AutoAdjustColors
    EXPECT_EQ(ReadText(s), "-x");
    EXPECT_EQ(ReadByte(s), 0);  // RAW_FallbackToEmbeddedJpeg
    EXPECT_EQ(ReadInt32(s), 0);
}

TEST(IOParams, BadStreamsRaiseAndLeaveTheRecordAlone) {
    const std::vector<uint8_t> good = Bytes(Unusual());
    // Each call loads from its own stream over a copy of the bytes, into the caller's record.
    auto load = [](std::vector<uint8_t> bytes, TIOParams& into) {
        TIEMemoryStream s(std::move(bytes));
        into.LoadFromStream(s);
    };
    // A wrong magic, e.g. an image file handed to the reader.
    std::vector<uint8_t> wrong = good;
    // Offset 4 holds the magic's first character, just after its length prefix.
    wrong[4] = 'X';
    TIOParams p;
    try {
        load(wrong, p);
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), kInvalidIOParamsStream);
    }
    // A stream of four bytes is too short even for the magic and must be refused as well.
    EXPECT_THROW(load({0xFF, 0xD8, 0xFF, 0xE0}, p), EIEException);
    // Every truncation raises and changes nothing.
    const TIOParams before = p;
    // Steps of 7 keep the loop short. n starts at 0 and never reaches good.size(), so every stream
    // tried is cut short, including the empty one.
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_THROW(load(cut, p), EIEException) << n;
        EXPECT_TRUE(p == before) << n;
    }
    // A length field claiming more than the stream holds is refused, not allocated.
    std::vector<uint8_t> huge = good;
    // This length is far beyond the stream's size, so the reader must refuse it instead of
    // reserving that much memory.
    const int32_t big = 0x7FFFFFF0;
    std::memcpy(huge.data() + 23, &big, 4);  // the metadata dictionary's length
    EXPECT_THROW(load(huge, p), EIEException);
}

TEST(IOParams, FileRoundTripAndFormatOptionsOnly) {
    const std::string path = testing::TempDir() + "params.nder";
    Unusual().SaveToFile(path);
    TIOParams p;
    p.LoadFromFile(path);
    EXPECT_EQ(p.RAW_Camera, "EOS");
    TIOParams photo;
    photo.EXIF.Model = "Mine";
    // Only the per-format save options cross over. photo keeps its own EXIF Model, and its
    // RAW_Gamma stays at the default 2.222 instead of taking p's 1.8.
    photo.AssignFormatOptions(p);
    EXPECT_EQ(photo.JPEG_Quality, 55);
    EXPECT_EQ(photo.TIFF_Compression, ioTIFF_JPEG);
    EXPECT_EQ(photo.PDF_Title, "t");
    EXPECT_EQ(photo.EXIF.Model, "Mine");
    EXPECT_EQ(photo.RAW_Gamma, 2.222);
}

TEST(IOParams, RAWOptionsCopyAndCompareWithoutTheLoadFindings) {
    TIOParams from = Unusual();
    TIOParams to;
    to.FileName = "other.cr2";
    to.Width = 17;
    // to still has default RAW options, while Unusual's are all changed, so the two must differ at
    // first.
    EXPECT_FALSE(SameRAWOptions(to, from));
    // Copies the RAW options and GetThumbnail but leaves FileName and Width, which describe the
    // file that was loaded.
    CopyRAWOptions(to, from);
    EXPECT_TRUE(SameRAWOptions(to, from));
    EXPECT_EQ(to.RAW_Gamma, from.RAW_Gamma);
    EXPECT_EQ(to.GetThumbnail, from.GetThumbnail);
    EXPECT_EQ(to.RAW_ExtraParams, from.RAW_ExtraParams);
    EXPECT_EQ(to.FileName, "other.cr2");  // what the load found stays
    EXPECT_EQ(to.Width, 17);
    // Changing a single RAW field is enough to make the comparison fail again.
    to.RAW_HalfSize = !to.RAW_HalfSize;
    EXPECT_FALSE(SameRAWOptions(to, from));
    // The fields alone: the process-wide engine is left as it is.
    IESetCameraRawEngine(ieenWIC);
    to.SetDefaultRAWFields();
    EXPECT_EQ(IECameraRawEngine(), ieenWIC);
    EXPECT_EQ(to.RAW_Gamma, 2.222);
    // Puts the engine back to its default, so later tests start from ieenAuto.
    IESetCameraRawEngine(ieenAuto);
}
