// Why an image could not be loaded, and that a write failure names the file and the
// system's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/imageio/imageio.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = BRISCA_TEST_DATA;

std::string Temp(const std::string& name) { return testing::TempDir() + "loaderr_" + name; }

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Prefix(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    s.resize(size_t(in.gcount()));
    return s;
}

TIEBitmap Gray(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y) std::fill_n(b.Scanline(y), size_t(w) * 3, uint8_t(90 + y));
    return b;
}

}  // namespace

TEST(LoadErrors, EveryFailureSaysWhy) {
    fs::create_directories(Temp("folder"));
    Write(Temp("empty.jpg"), "");
    Write(Temp("text.jpg"), "just some words, no picture\n");
    Write(Temp("cut.jpg"), Prefix(kData + "/exif_iptc.jpg", 700));
    IESaveToFile(Temp("whole.gif"), Gray(40, 30), TIOParams{});
    Write(Temp("cut.gif"), Prefix(Temp("whole.gif"), 30));
    IESaveToFile(Temp("wide.png"), Gray(int(kMaxImageSide) + 1, 1), TIOParams{});
    struct Case {
        std::string file;
        TIELoadFailure reason;
        std::string detail;  // the start of it
    };
    const std::vector<Case> cases = {
        {Temp("missing.png"), TIELoadFailure::NotFound, "The file does not exist."},
        {Temp("folder"), TIELoadFailure::NotAFile, "It is a folder, not a file."},
        {Temp("empty.jpg"), TIELoadFailure::NotAnImage, "The file is empty."},
        {Temp("text.jpg"), TIELoadFailure::NotAnImage, "It is not an image format Brisca reads."},
        {Temp("cut.jpg"), TIELoadFailure::Damaged, "The file is damaged: "},
        {Temp("cut.gif"), TIELoadFailure::Damaged, "The file is damaged: GIF: "},
        {Temp("wide.png"), TIELoadFailure::TooLarge,
         "It is too large: 65536 x 1 pixels; Brisca reads images of at most 65535 pixels a side and 300 megapixels."},
    };
    for (const Case& c : cases) {
        TIEBitmap b;
        TIOParams p;
        try {
            IELoadFromFile(c.file, b, p);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const EIELoadError& e) {
            EXPECT_EQ(e.Headline(), kImageNotLoaded);
            EXPECT_EQ(e.Reason(), c.reason) << c.file << ": " << e.what();
            EXPECT_EQ(e.Detail().rfind(c.detail, 0), 0u) << e.Detail();
            EXPECT_EQ(std::string(e.what()), std::string(kImageNotLoaded) + " " + e.Detail());
            // The decoders' words, without their source files, lines or our file names.
            for (const char* noise : {" @ ", ".c/", "error/", "loaderr_", "engine_tests"})
                EXPECT_EQ(e.Detail().find(noise), std::string::npos) << e.Detail();
        }
    }
    // At the limit the image loads.
    IESaveToFile(Temp("widest.png"), Gray(int(kMaxImageSide), 1), TIOParams{});
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(Temp("widest.png"), b, p);
    EXPECT_EQ(b.Width(), kMaxImageSide);
}

TEST(LoadErrors, DecoderMessagesLoseTheirLibraryNoise) {
    struct Case { const char* said; const char* clean; };
    for (const Case& c : {
             Case{"brisca-cli: improper image header `/tmp/x.bmp' @ error/bmp.c/ReadBMPImage/628", "improper image header"},
             Case{"unable to write file `/o/.a.brisca-1-2.png' @ error/constitute.c/WriteImage/1362", "unable to write file"},
             Case{"Premature end of JPEG file", "Premature end of JPEG file"},
             Case{"Bogus marker length\n", "Bogus marker length"},
         })
        EXPECT_EQ(IECleanDecoderMessage(c.said), c.clean);
}

TEST(WriteErrors, NameTheFileAndTheSystemsReason) {
    const std::string target = Temp("nowhere") + "/out.png";
    try {
        IESaveToFile(target, Gray(8, 8), TIOParams{});
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write \"" + target + "\": No such file or directory");
    }
    // Every writer, when the folder cannot take the file.
    for (const char* ext : {".jpg", ".png", ".tif", ".bmp", ".pdf", ".hdp", ".dicom", ".jp2", ".ppm", ".gif"}) {
        const std::string t = Temp("nowhere") + "/out" + ext;
        try {
            IESaveToFile(t, Gray(8, 8), TIOParams{});
            ADD_FAILURE() << ext;
        } catch (const EIEException& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write \"" + t + "\": No such file or directory");
        }
    }
}

// A camera RAW file whose raw data is damaged is not loaded from its embedded preview
// in the photo's place; the failure carries the preview. The embedded-preview engine
// loads it, since the preview is what that engine shows.
TEST(LoadErrors, ADamagedRawFileFailsWithItsPreview) {
    const std::string cr2 = "/usr/share/doc/rawtran/IMG_5952.CR2";
    if (!fs::exists(cr2)) GTEST_SKIP() << "no CR2";
    // Cut within the raw data (LibRaw opens it, then fails to unpack), and cut before
    // it (LibRaw refuses the file; the TIFF reader would read the preview).
    TIEBitmap b;
    TIOParams p;
    p.SetDefaultRAWParameters();
    p.RAW_FallbackToEmbeddedJpeg = true;
    p.RAW_HalfSize = true;
    for (const size_t bytes : {size_t(fs::file_size(cr2) / 2), size_t(460000)}) {
        Write(Temp("cut.cr2"), Prefix(cr2, bytes));
        try {
            IELoadFromFile(Temp("cut.cr2"), b, p);
            ADD_FAILURE() << bytes << " loaded";
        } catch (const EIELoadError& e) {
            EXPECT_EQ(e.Reason(), TIELoadFailure::PreviewOnly) << e.what();
            ASSERT_TRUE(e.Preview());
            EXPECT_GT(e.Preview()->Width(), 0);
        }
        EXPECT_TRUE(b.IsEmpty());
    }
    IESetCameraRawEngine(ieenWIC);
    IELoadFromFile(Temp("cut.cr2"), b, p);
    IESetCameraRawEngine(ieenAuto);
    EXPECT_FALSE(b.IsEmpty());
}
