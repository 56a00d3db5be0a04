// The record streams with every field set to a value of its own: the bytes must stay
// those of the fixtures (a field moved, dropped or written in another size shows as a
// difference), and reading them back must give every field again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/base/stream.h"
#include "engine/effects/effect.h"
#include "engine/effects/effectfields.h"
#include "engine/imageio/exiffields.h"
#include "engine/imageio/ioparams.h"
#include "engine/imageio/ioparams_fields.h"

namespace {

// A fixture that cannot be opened gives an empty vector, so the byte comparison fails instead of
// throwing.
std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream f(std::string(BRISCA_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Works for any record with a const SaveToStream that takes the memory stream, here both the
// effect and the parameter record.
template <typename R>
std::vector<uint8_t> Save(const R& record) {
    TIEMemoryStream m;
    record.SaveToStream(m);
    return m.Data();
}

// Only fields flagged as properties are listed. They are sorted so that the numbers below follow
// the names and not the table order.
std::vector<std::string> PropertyNames() {
    std::vector<std::string> names;
    for (const iefields::FieldInfo& f : iefields::Fields())
        if (f.property) names.emplace_back(f.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Every property gets its own small number (its place in the sorted names, so the
// values do not depend on the order of any table); the kernel and the
// frequency-domain fields, which are no properties, are set directly.
TIEImageEffect EveryEffectFieldSet() {
    TIEImageEffect e;
    int n = 1;
    // The first name in sorted order gets "1", the next "2", and so on, so two fields written in
    // swapped places show up as different bytes.
    for (const std::string& name : PropertyNames()) e.SetProperty(name, std::to_string(n++));
    e.SetProperty("USERFILTER_VALUES", "-1,-2,-3,-4,-5,-6,-7,-8,-9");
    e.SetFFT_Left(201), e.SetFFT_Top(202), e.SetFFT_Right(203), e.SetFFT_Bottom(204);
    // Raw stores 205, a value that is neither false nor true, so the read at the end can show that
    // the byte is kept as stored.
    e.FFT_GrayScale = IEBool::Raw(205);
    e.FFT_Selection = {0xA1, 0xA2, 0xA3};
    return e;
}

TIOParams EveryParamSet() {
    TIOParams p;
    p.FileName = "/photos/every.cr2";
    p.FileType = ioPSD;
    p.Width = 11, p.Height = 12, p.OriginalWidth = 13, p.OriginalHeight = 14;
    p.DpiX = 15, p.DpiY = 16, p.BitsPerSample = 17, p.SamplesPerPixel = 18;
    p.JPEG_EstimatedQuality = 19;
    p.GetThumbnail = true, p.EnableAdjustOrientation = true;
    p.JPEG_Quality = 21, p.JPEG_Progressive = true;
    p.PNG_Compression = 22, p.PNG_Interlaced = true;
    p.TIFF_Compression = ioTIFF_PACKBITS, p.TIFF_JPEGQuality = 23;
    p.GIF_Interlaced = true, p.GIF_Dither = false;
    p.BMP_Compression = ioBMP_RLE, p.PCX_Compression = false, p.TGA_Compressed = false;
    p.J2000_Rate = 0.24;
    p.PDF_Compression = ioPDF_UNCOMPRESSED, p.PDF_PaperWidth = 25, p.PDF_PaperHeight = 26;
    p.PDF_Title = "title", p.PDF_Author = "author", p.PDF_Subject = "subject", p.PDF_Keywords = "keywords";
    p.PDF_Creator = "creator";
    p.EXIF.HasEXIFData = true;
    // n is raised before it is used, so the first EXIF field gets 101 and each later field the
    // next number.
    int n = 100;
    for (const TEXIFField& f : EXIFFields()) {
        ++n;
        switch (f.Kind) {
            // Text fields get their own label, which differs from field to field.
            case TEXIFKind::Text: p.EXIF.*f.Text = f.Label; break;
            case TEXIFKind::Integer: p.EXIF.*f.Integer = n; break;
            case TEXIFKind::Real:
            // Exposure time shares the Real member pointer, so it gets the same n + 0.5.
            case TEXIFKind::ExposureTime: p.EXIF.*f.Real = n + 0.5; break;
            // The area and the two GPS positions fill several members from one n, each with its
            // own offset.
            case TEXIFKind::SubjectArea: p.EXIF.SubjectArea = {n, n + 1, n + 2, n + 3}; break;
            case TEXIFKind::Latitude:
                p.EXIF.GPSLatitudeDegrees = n, p.EXIF.GPSLatitudeMinutes = n + 1, p.EXIF.GPSLatitudeSeconds = n + 2;
                p.EXIF.GPSLatitudeRef = std::string("N");
                break;
            case TEXIFKind::Longitude:
                p.EXIF.GPSLongitudeDegrees = n, p.EXIF.GPSLongitudeMinutes = n + 1, p.EXIF.GPSLongitudeSeconds = n + 2;
                p.EXIF.GPSLongitudeRef = std::string("W");
                break;
        }
    }
    // Two IPTC entries with different record numbers, so their order in the stream matters too.
    p.IPTC = {{2, 5, "Object"}, {1, 90, "charset"}};
    p.EXIFBlock = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    p.XMPPacket = "<x:xmpmeta/>";
    p.RAW_HalfSize = true;
    p.RAW_Gamma = 1.31, p.RAW_GammaToeSlope = 1.32, p.RAW_Bright = 1.33, p.RAW_AutoBright = true;
    p.RAW_Highlight = ieRAWHighlightRebuild7;
    p.RAW_RedScale = 1.34, p.RAW_BlueScale = 1.35;
    p.RAW_Interpolation = ieRAWInterpolationPPG, p.RAW_QuickInterpolate = true;
    p.RAW_UseAutoWB = false, p.RAW_UseCameraWB = false, p.RAW_FourColorRGB = true;
    p.RAW_OutputColorSpace = iercsXYZ, p.RAW_GetEmbeddedJpeg = true;
    p.RAW_UserWhiteBalance = {1.36, 1.37, 1.38, 1.39};
    p.RAW_EmbeddedJpegMinWidth = 40, p.RAW_EmbeddedJpegMinHeight = 41;
    p.RAW_EmbeddedJpegLoading = iejlFirst;
    p.RAW_Camera = "camera", p.RAW_GetExifThumbnail = true, p.RAW_AutoAdjustColors = true;
    p.RAW_ExtraParams = "extra", p.RAW_FallbackToEmbeddedJpeg = false;
    return p;
}

}  // namespace

// The bytes must equal the stored fixture. Reading them and saving again must give the same bytes,
// and every stored property must come back.
TEST(RecordFields, EffectRecordWithEveryFieldSetKeepsItsBytesAndReadsBack) {
    const TIEImageEffect written = EveryEffectFieldSet();
    const std::vector<uint8_t> bytes = Save(written);
    EXPECT_EQ(bytes, Fixture("effect_every_field.bin"));

    TIEMemoryStream m(bytes);
    TIEImageEffect read;
    read.LoadFromStream(m);
    // Saving what was read must give the same bytes, so nothing is lost or rewritten on the way
    // through.
    EXPECT_EQ(Save(read), bytes);
    // The black-and-white weights and the crop's aspect lock are not stored.
    for (const std::string& name : PropertyNames()) {
        // rfind with position 0 tests for the "BW_" prefix. Fields that are not stored must read
        // back as a fresh record's defaults, not as the numbers written.
        const bool stored = name.rfind("BW_", 0) != 0 && name != "CROP_LOCKASPECTRATIO";
        TIEImageEffect fresh;
        EXPECT_EQ(read.GetProperty(name), stored ? written.GetProperty(name) : fresh.GetProperty(name)) << name;
    }
    EXPECT_EQ(read.UserFilter_Values, written.UserFilter_Values);
    EXPECT_EQ(read.fFFT_Left, 201);
    EXPECT_EQ(read.fFFT_Bottom, 204);
    EXPECT_EQ(read.FFT_GrayScale.v, 205);
    EXPECT_EQ(read.FFT_Selection, written.FFT_Selection);
}

// The parameter record gets the same check: fixed bytes, then equality with everything that was
// set.
TEST(RecordFields, ParameterRecordWithEveryFieldSetKeepsItsBytesAndReadsBack) {
    const TIOParams written = EveryParamSet();
    const std::vector<uint8_t> bytes = Save(written);
    EXPECT_EQ(bytes, Fixture("ioparams_every_field.bin"));

    TIEMemoryStream m(bytes);
    TIOParams read;
    read.LoadFromStream(m);
    // The name is copied over because a read keeps the opened file's name rather than taking the
    // stored one.
    read.FileName = written.FileName;  // a read keeps the opened file's name
    EXPECT_TRUE(read == written);
}

// The real table must pass. On failure, the row and the message name the first problem found.
TEST(RecordFields, EffectFieldTableIsSound) {
    const iefields::FieldProblem p = iefields::CheckEffectFields(iefields::Fields());
    EXPECT_TRUE(p.ok()) << "row " << p.row << ": " << p.what;
}

// Each case copies the real table, breaks one row in one way, and expects the check to report
// exactly that problem's message.
TEST(RecordFields, BrokenEffectFieldTablesAreRejected) {
    using iefields::FieldInfo;
    using iefields::TStreamType;
    using Table = std::vector<FieldInfo>;
    // Finds the row in the global table by name and turns its position into an index into the
    // copy. This holds only while the copy keeps the global order, so the dropping case calls it
    // before erasing.
    auto row = [](Table& t, const char* name) -> FieldInfo& {
        return t[size_t(iefields::FindField(name) - iefields::Fields().data())];
    };
    struct Case {
        const char* fault;
        // A captureless lambda turns into this plain function pointer, which is why row is passed
        // as +row.
        void (*breakIt)(Table&, FieldInfo& (*)(Table&, const char*));
        const char* what;
    };
    const Case cases[] = {
        {"misspelt name", [](Table& t, auto r) { r(t, "CROP_LEFT").name = "Crop_Left"; },
         "property without a valid upper-case name"},
        {"duplicate name", [](Table& t, auto r) { r(t, "CROP_TOP").name = "CROP_LEFT"; }, "duplicate property name"},
        {"alias of another", [](Table& t, auto r) { r(t, "SHADOW_RADIUS").alias = "SMOOTH_RADIUS"; },
         "duplicate property name"},
        {"member dropped", [](Table& t, auto r) { t.erase(t.begin() + (&r(t, "DIALOGTOP") - t.data())); },
         "a member of the record has no field"},
        {"member bound twice", [](Table& t, auto r) { r(t, "HSL_S").member = r(t, "HSL_H").member; },
         "two fields own one member"},
        {"no reader", [](Table& t, auto r) { r(t, "MORPH_FILTER").read = nullptr; }, "field without a member binding"},
        {"version too new", [](Table& t, auto r) { r(t, "CROP_TOP").since = 12000; }, "stream version out of range"},
        {"version too old", [](Table& t, auto r) { r(t, "CROP_TOP").since = 9999; }, "stream version out of range"},
        {"older layout not older", [](Table& t, auto r) { r(t, "RESIZE_WIDTH").olderSince = 11300; },
         "older layout version out of order"},
        {"older type that never was", [](Table& t, auto r) { r(t, "RESIZE_WIDTH").older = TStreamType::Byte; },
         "older stream type does not suit the member"},
        {"Boolean stored as Int32", [](Table& t, auto r) { r(t, "FLIP_HORZ").stream = TStreamType::Int32; },
         "stream type does not suit the member"},
        {"version on an unstored field", [](Table& t, auto r) { r(t, "BW_R").since = 10004; },
         "versions on a field not stored"},
        {"two fields in one text place", [](Table& t, auto r) { r(t, "TEMPTINTSAT_SAT").textPos = 0; },
         "text form place out of order"},
        {"text place past the end", [](Table& t, auto r) { r(t, "TEMPTINTSAT_SAT").textPos = 3; },
         "text form place out of order"},
        {"text form of kind 0", [](Table& t, auto r) { r(t, "DIALOGTOP").textKind = 0, r(t, "DIALOGTOP").textPos = 0; },
         "text form of no kind"},
        {"default beyond the range", [](Table& t, auto r) { r(t, "HSL_HCOL").max = 180; },
         "default outside the control range"},
        {"level beyond a byte", [](Table& t, auto r) { r(t, "LEVELS_MIDTONE").max = 256; },
         "control range beyond what the member holds"},
        {"half steps of an integer", [](Table& t, auto r) { r(t, "HSL_SCOL").step = 0.5; },
         "fractional range on a whole-number member"},
        {"no step", [](Table& t, auto r) { r(t, "TEMPTINTSAT_TINT").step = 0; }, "control range without a step"},
        {"step of 0.3", [](Table& t, auto r) { r(t, "ROTATE_ANGLE").step = 0.3; }, "step that does not divide the unit"},
        {"range upside down", [](Table& t, auto r) { r(t, "EF_VALUE2").min = 101; }, "control range without a step"},
        {"no caption", [](Table& t, auto r) { r(t, "RGB_G").caption = {}; }, "control without a caption"},
        {"control on the curve text",
         [](Table& t, auto r) {
             // The curve points are text, so giving them a numeric control must be refused even
             // with a range, a step and a caption.
             FieldInfo& f = r(t, "COLORCURVE_POINTS");
             f.control = true, f.min = 0, f.max = 1, f.step = 1, f.caption = "Channel:";
         },
         "control on a field that is no number"},
    };
    for (const Case& c : cases) {
        Table t(iefields::Fields().begin(), iefields::Fields().end());
        c.breakIt(t, +row);
        const iefields::FieldProblem p = iefields::CheckEffectFields(t);
        // EXPECT_STREQ compares the text, so the check must report the expected message for this
        // row's fault.
        EXPECT_STREQ(p.what, c.what) << c.fault;
    }
}

// The real parameter table must pass first. Then four broken copies must each be refused with
// their own message.
TEST(RecordFields, ParameterFieldTableRejectsWrongEntries) {
    using ioparamsfields::ParamField;
    using ioparamsfields::TParamStream;
    const auto fields = ioparamsfields::Fields();
    const ioparamsfields::FieldProblem sound = ioparamsfields::CheckIOParamsFields(fields);
    EXPECT_TRUE(sound.ok()) << "row " << sound.row << ": " << sound.what;

    using Table = std::vector<ParamField>;
    // Finds a row by its name, so every name used in the cases must be in the table.
    auto row = [](Table& t, const char* name) -> ParamField& {
        return *std::find_if(t.begin(), t.end(), [&](const ParamField& f) { return std::string_view(f.name) == name; });
    };
    struct Case {
        const char* fault;
        void (*breakIt)(Table&, ParamField& (*)(Table&, const char*));
        const char* what;
    };
    const Case cases[] = {
        {"Boolean as Int32", [](Table& t, auto r) { r(t, "GIF_Dither").stream = TParamStream::Int32; },
         "stream type does not suit the member"},
        {"enumeration as Double", [](Table& t, auto r) { r(t, "RAW_Highlight").stream = TParamStream::Double; },
         "stream type does not suit the member"},
        {"member bound twice", [](Table& t, auto r) { r(t, "DpiY").member = r(t, "DpiX").member; },
         "two fields bind one member"},
        {"no writer", [](Table& t, auto r) { r(t, "XMPPacket").write = nullptr; }, "field without a member binding"},
    };
    // Each case breaks a fresh copy, so no fault carries over into the next case.
    for (const Case& c : cases) {
        Table t(fields.begin(), fields.end());
        c.breakIt(t, +row);
        EXPECT_STREQ(ioparamsfields::CheckIOParamsFields(t).what, c.what) << c.fault;
    }
}
