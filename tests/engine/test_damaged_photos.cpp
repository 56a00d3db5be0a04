// A file whose image data ends early or breaks loads with what could be read and the
// reason on its record, and whatever writes photos refuses it: the export lists it as
// failed with that reason and writes nothing, by either of its ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/export/exportphoto.h"
#include "engine/imageio/imageio.h"

namespace fs = std::filesystem;

namespace {

std::string Temp(const std::string& name) { return testing::TempDir() + "damaged_" + name; }

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Busy pixels, so that the image data is most of the file.
TIEBitmap Noise(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) {
            s = s * 1664525u + 1013904223u;
            b.Scanline(y)[x] = uint8_t(s >> 24);
        }
    return b;
}

// A whole file of the format and the same file cut at 60 % of its length.
struct TCut {
    std::string whole, cut;
};
TCut MakeCut(const std::string& name) {
    TCut c{Temp("whole_" + name), Temp("cut_" + name)};
    IESaveToFile(c.whole, Noise(200, 150), TIOParams{});
    const std::string bytes = Read(c.whole);
    Write(c.cut, bytes.substr(0, bytes.size() * 6 / 10));
    return c;
}

TIEBitmap Load(const std::string& path, TIOParams& params) {
    TIEBitmap b;
    IELoadFromFile(path, b, params);
    return b;
}

// The TIFF fixtures of the damaged corpus, as whole files: 64 x 48, in strips of 8 rows
// of which the first three are whole; red 4x, green 5y, blue 128 (grey: x + 3y).
TIEBitmap StripPattern(bool gray) {
    TIEBitmap b(64, 48, ie24RGB);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            b.Pixel24(x, y) = gray ? TRGB{uint8_t(x + 3 * y), uint8_t(x + 3 * y), uint8_t(x + 3 * y)}
                                   : TRGB{128, uint8_t(5 * y), uint8_t(4 * x)};
    return b;
}

bool SameRows(const TIEBitmap& a, const TIEBitmap& b, int rows) {
    for (int y = 0; y < rows; ++y)
        if (!std::equal(a.Scanline(y), a.Scanline(y) + a.Width() * 3, b.Scanline(y))) return false;
    return true;
}

}  // namespace

TEST(DamagedPhotos, ACutFileLoadsWhatCouldBeReadWithTheReason) {
    const TCut jpeg = MakeCut("a.jpg"), png = MakeCut("b.png");
    TIOParams p;
    const std::string corpus = std::string(BRISCA_TEST_DATA) + "/damaged/";
    struct Case {
        std::string file;
        TIEBitmap whole;  // what the whole file gives
        int rowsRead;     // at least these first rows are as in the whole file
        const char* reason;
    };
    const std::vector<Case> cases = {
        {jpeg.cut, Load(jpeg.whole, p), 40, "The file is damaged: JPEG: Premature end of JPEG file."},
        {png.cut, Load(png.whole, p), 40, "The file is damaged: PNG: truncated file."},
        {corpus + "tiff-cut-in-data.tif", StripPattern(false), 24, "The file is damaged: TIFF: Read error on strip 3"},
        {corpus + "tiff-gray-cut-in-data.tif", StripPattern(true), 24, "The file is damaged: TIFF: Read error on strip 3"},
    };
    for (const Case& c : cases) {
        TIOParams params;
        const TIEBitmap cut = Load(c.file, params);
        EXPECT_EQ(params.DamageReason.rfind(c.reason, 0), 0u) << c.file << ": " << params.DamageReason;
        EXPECT_EQ(params.DamageReason.back(), '.') << c.file;
        // The image is there at its size, its first rows as the whole file has them.
        EXPECT_EQ(cut.Width(), c.whole.Width()) << c.file;
        EXPECT_EQ(cut.Height(), c.whole.Height()) << c.file;
        EXPECT_TRUE(SameRows(cut, c.whole, c.rowsRead)) << c.file;
        EXPECT_FALSE(cut.SameImage(c.whole)) << c.file;
        try {
            IERequireWholeImage(params);
            ADD_FAILURE() << c.file;
        } catch (const EIELoadError& e) {
            EXPECT_EQ(e.Reason(), TIELoadFailure::Damaged);
            EXPECT_EQ(std::string(e.what()), std::string(kImageNotLoaded) + " " + params.DamageReason);
        }
        // The next load of a whole file forgets the damage.
        Load(jpeg.whole, params);
        EXPECT_EQ(params.DamageReason, "") << c.file;
    }
}

// A JPEG cut before its first row of blocks is complete has nothing to show: it fails.
// Bytes between segments or after the end are no damage: every pixel is there.
TEST(DamagedPhotos, NothingReadableFailsAndHarmlessOdditiesAreNoDamage) {
    IESaveToFile(Temp("clean.jpg"), Noise(200, 150), TIOParams{});
    const std::string jpeg = Read(Temp("clean.jpg"));
    const size_t scan = jpeg.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    Write(Temp("early.jpg"), jpeg.substr(0, scan + 40));
    Write(Temp("stray.jpg"), jpeg.substr(0, jpeg.size() - 2) + "stray bytes" + jpeg.substr(jpeg.size() - 2));
    Write(Temp("trailer.jpg"), jpeg + "trailing bytes after the end");

    TIEBitmap b;
    TIOParams p;
    try {
        IELoadFromFile(Temp("early.jpg"), b, p);
        ADD_FAILURE() << "loaded";
    } catch (const EIELoadError& e) {
        EXPECT_EQ(e.Reason(), TIELoadFailure::Damaged);
        EXPECT_EQ(e.Detail(), "The file is damaged: JPEG: Premature end of JPEG file.");
    }
    TIEBitmap clean;
    IELoadFromFile(Temp("clean.jpg"), clean, p);
    for (const char* name : {"stray.jpg", "trailer.jpg"}) {
        IELoadFromFile(Temp(name), b, p);
        EXPECT_EQ(p.DamageReason, "") << name;
        EXPECT_TRUE(b.SameImage(clean)) << name;
    }
}

TEST(DamagedPhotos, TheExportListsADamagedPhotoAsFailedAndWritesNothing) {
    const std::string out = Temp("out");
    fs::remove_all(out);
    fs::create_directories(out);
    fs::create_directories(Temp("sidecars"));
    const TCut jpeg = MakeCut("e.jpg"), png = MakeCut("f.png");
    struct Case {
        std::string source;
        TExportSizeMode size;
        const char* extension;
        const char* reason;
    };
    // JPEG to JPEG at its size goes band by band, the others through the whole image.
    for (const Case& c : {Case{jpeg.cut, TExportSizeMode::NoChange, ".jpg", "JPEG: Premature end of JPEG file."},
                          Case{jpeg.cut, TExportSizeMode::Percent, ".jpg", "JPEG: Premature end of JPEG file."},
                          Case{jpeg.cut, TExportSizeMode::NoChange, ".png", "JPEG: Premature end of JPEG file."},
                          Case{png.cut, TExportSizeMode::NoChange, ".png", "PNG: "}}) {
        TExportOptions o;
        o.outputFolder = out;
        o.outputExtension = c.extension;
        o.sidecarFolder = Temp("sidecars");
        o.sizeMode = c.size;
        o.sizeWidth = o.sizeHeight = 50;
        const std::string target = out + "/photo" + c.extension;
        const TExportResult r = WriteExportPhoto(o, TIOParams(), c.source, target);
        EXPECT_EQ(r.status, TExportStatus::Failed) << c.source << " " << c.extension;
        EXPECT_EQ(r.message.rfind(std::string(kImageNotLoaded) + " The file is damaged: " + c.reason, 0), 0u)
            << r.message;
        EXPECT_FALSE(fs::exists(target)) << c.source;
        EXPECT_TRUE(fs::is_empty(out)) << c.source;  // no temporary file left either
    }
    // The whole files export.
    TExportOptions o;
    o.outputFolder = out;
    o.sidecarFolder = Temp("sidecars");
    EXPECT_EQ(WriteExportPhoto(o, TIOParams(), jpeg.whole, out + "/whole.jpg").status, TExportStatus::Written);
}
