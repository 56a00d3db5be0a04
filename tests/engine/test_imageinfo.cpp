/*
 * Tests the helpers that turn byte counts, exposure times, GPS coordinates and reals into display
 * strings, and the label/value rows built from a file's general facts, EXIF and IPTC data. The row
 * test loads one sample JPEG and passes the same bitmap and TIOParams to each row builder, then
 * checks fixed row counts and chosen positions. Files without metadata, or that cannot be read,
 * still give the full EXIF label set but no IPTC rows.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "engine/imageio/imageinfo.h"
#include "engine/imageio/imageio.h"

TEST(ImageInfo, FileSizeRule) {
    struct Case { uint64_t bytes; const char* text; };
    // Exactly 1048576 bytes stays "1024 KB" while one more byte becomes "1 MB", so a unit is used
    // only above 1024 of the smaller one. 500 bytes is 500/1024 = 0.488..., shown as "0.49".
    for (const Case& c : {Case{0, "0 KB"}, Case{500, "0.49 KB"}, Case{1024, "1 KB"}, Case{1536, "1.5 KB"},
                          Case{1048576, "1024 KB"}, Case{1048577, "1 MB"}, Case{uint64_t{5} << 30, "5 GB"},
                          Case{1073741824, "1024 MB"}})
        EXPECT_EQ(IEFileSizeText(c.bytes), c.text) << c.bytes;
}

// The window runs with the C library set to the user's locale; a comma locale must
// neither cut a size short ("3, MB") nor change the neutral form.
TEST(ImageInfo, NeutralNumbersIgnoreTheCLocale) {
    // Copied into a std::string because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma locale installed";
    const std::string size = IEFileSizeText(3u << 20), half = IEFileSizeText(1536);
    const std::string gps = IEGPSText(1.5, 0, 0, "S");
    // Restored before the checks so a failing expectation does not leave later tests in the comma
    // locale.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(size, "3 MB");
    EXPECT_EQ(half, "1.5 KB");
    EXPECT_EQ(gps, "1.50\xC2\xB0 0.00' 0.00'' S");
}

TEST(ImageInfo, ExposureFractionRule) {
    struct Case { double t; const char* text; };
    // The expected texts match whole millionths of a second reduced by their common divisor. For
    // 1/60, 16666.67 truncates to 16666/1000000, which reduces to 8333/500000; for 0.004,
    // 4000/1000000 reduces to 1/250.
    for (const Case& c : {Case{0.004, "1/250"}, Case{0.5, "1/2"}, Case{2.5, "5/2"}, Case{1.0 / 3, "333333/1000000"},
                          Case{1.0 / 60, "8333/500000"}, Case{0, "0/1"}, Case{30, "30/1"}})
        EXPECT_EQ(IEExposureFraction(c.t), c.text) << c.t;
}

TEST(ImageInfo, NumbersAndGps) {
    EXPECT_EQ(IEGPSText(48, 51, 28.8, "N"), "48.00\xC2\xB0 51.00' 28.80'' N");
    EXPECT_EQ(IEGPSText(0, 0, 0, ""), "0.00\xC2\xB0 0.00' 0.00'' ");
    EXPECT_EQ(IERealText(2.8), "2.8");
    EXPECT_EQ(IERealText(72), "72");
    // Gives as many digits as the double needs, not a rounded short form.
    EXPECT_EQ(IERealText(0.1 + 0.2), "0.30000000000000004");
    TIEBitmap b(4, 2, ie24RGB);
    b.Pixel24(1, 1) = TRGB{1, 2, 3};
    b.Pixel24(2, 0) = TRGB{1, 2, 3};
    // Two pixels are set to one colour and the rest share the new bitmap's initial colour, so two
    // colours are expected.
    EXPECT_EQ(IEUniqueColors(b), 2);
}

TEST(ImageInfo, RowsOfAPhotoWithMetadata) {
    const std::string path = std::string(BRISCA_TEST_DATA) + "/exif_iptc.jpg";
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(path, b, p);
    const auto general = IEGeneralRows(path, b, p);
    ASSERT_EQ(general.size(), 12u);
    EXPECT_EQ(general[0].Value, "exif_iptc.jpg");
    EXPECT_EQ(general[7].Value, "64 x 48 pixels");
    EXPECT_EQ(general[11].Label, "Estimated Quality:");
    EXPECT_EQ(general[11].Value, "85%");

    const auto exif = IEEXIFRows(path, p);
    ASSERT_EQ(exif.size(), 61u);
    auto value = [&](const char* label) {
        for (const auto& r : exif)
            if (r.Label == label) return r.Value;
        return std::string("?");
    };
    EXPECT_EQ(value("Make"), "Brisca");
    EXPECT_EQ(value("Orientation"), "6");
    EXPECT_EQ(value("Exposure Time"), "1/250 sec");
    EXPECT_EQ(value("F-Number"), "2.8");
    EXPECT_EQ(value("GPS Latitude"), "48.00\xC2\xB0 51.00' 28.80'' N");
    EXPECT_EQ(value("XP Title"), "Tour");
    EXPECT_EQ(exif.back().Label, "GPS Longitude");

    const auto iptc = IEIPTCRows(path, p, false);
    ASSERT_EQ(iptc.size(), 31u);
    EXPECT_EQ(iptc[0].Label, "Object Name");
    EXPECT_EQ(iptc[0].Value, "Tower");
    EXPECT_EQ(iptc[1].Value, "Evening light");
    EXPECT_EQ(iptc[2].Value, "paris; night");
    const auto raw = IEIPTCRows(path, p, true);
    ASSERT_FALSE(raw.empty());
    // With the raw flag set, labels take a form that starts with a parenthesis.
    EXPECT_EQ(raw[0].Label.front(), '(');

    // Without EXIF data the labels stay and the values are empty; PNG carries no IPTC.
    TIOParams none;
    const auto empty = IEEXIFRows("x.png", none);
    ASSERT_EQ(empty.size(), 61u);
    EXPECT_TRUE(empty[3].Value.empty());
    EXPECT_TRUE(IEIPTCRows("x.png", p, false).empty());
    EXPECT_TRUE(IEEXIFRows("clip.mp4", p).empty());
    // Only a ".jpg" or ".jpeg" name (any case) gets the quality row; it stays empty
    // when the file cannot be read.
    EXPECT_EQ(IEGeneralRows("/no/such.png", b, none).size(), 11u);
    const auto missing = IEGeneralRows("/no/such.JPEG", b, none);
    ASSERT_EQ(missing.size(), 12u);
    EXPECT_EQ(missing[11].Label, "Estimated Quality:");
    EXPECT_EQ(missing[11].Value, "");
    EXPECT_EQ(IEGeneralRows(path, p, "42")[10].Value, "42");
}
