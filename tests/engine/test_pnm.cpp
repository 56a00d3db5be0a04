// Netpbm: every kind read (plain and binary, 8 and 16 bits), the size limit taken
// from the header, and PPM and PGM written in their binary forms.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/imageio/imageio.h"

namespace {

std::string Temp(const std::string& name) { return testing::TempDir() + "pnm_" + name; }

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The red, green and blue of a pixel.
std::string RGB(const TIEBitmap& b, int x, int y) {
    const TRGB p = b.Pixel24(x, y);
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

}  // namespace

TEST(PNM, ReadsEveryKind) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string first, last;  // the first and the last pixel of a 2 x 2 image
    };
    const std::vector<Case> cases = {
        {"p1.pbm", "P1\n# comment\n2 2\n1 0\n10\n", "0,0,0", "255,255,255"},
        {"p2.pgm", "P2 2 2 100 0 50 100 25", "0,0,0", "64,64,64"},
        {"p3.ppm", "P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  9 8 7\n", "255,0,0", "9,8,7"},
        {"p4.pbm", std::string("P4\n2 2\n") + char(0x80) + char(0x40), "0,0,0", "0,0,0"},
        {"p5.pgm", std::string("P5\n2 2\n255\n") + char(10) + char(20) + char(30) + char(40), "10,10,10", "40,40,40"},
        {"p6.ppm", std::string("P6\n2 2\n255\n") + std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12),
         "1,2,3", "10,11,12"},
        {"p6-16.ppm", "P6\n2 2\n65535\n" + std::string(18, '\0') + std::string("\xff\xff\x80\x00\x00\x00", 6),
         "0,0,0", "255,128,0"},
    };
    for (const Case& c : cases) {
        std::ofstream(Temp(c.name), std::ios::binary) << c.bytes;
        TIEBitmap b;
        TIOParams p;
        IELoadFromFile(Temp(c.name), b, p);
        ASSERT_EQ(b.Width(), 2) << c.name;
        ASSERT_EQ(b.Height(), 2) << c.name;
        EXPECT_EQ(RGB(b, 0, 0), c.first) << c.name;
        EXPECT_EQ(RGB(b, 1, 1), c.last) << c.name;
    }
}

TEST(PNM, TheSizeLimitComesFromTheHeader) {
    struct Case {
        std::string header;
        TIELoadFailure reason;
    };
    // Headers alone: a size beyond the limit is refused before the missing data is noticed.
    for (const Case& c : {Case{"P6\n20000 20000\n255\n", TIELoadFailure::TooLarge},
                          Case{"P5\n65536 1\n255\n", TIELoadFailure::TooLarge},
                          Case{"P4\n1 99999999999999\n", TIELoadFailure::TooLarge},
                          Case{"P6\n20 20\n255\nabc", TIELoadFailure::Damaged},
                          Case{"P6\n20 20\n70000\n", TIELoadFailure::Damaged},
                          Case{"P3\n2 2\n255\n1 2 3\n", TIELoadFailure::Damaged}}) {
        std::ofstream(Temp("limit.ppm"), std::ios::binary) << c.header;
        TIEBitmap b;
        TIOParams p;
        try {
            IELoadFromFile(Temp("limit.ppm"), b, p);
            ADD_FAILURE() << c.header;
        } catch (const EIELoadError& e) {
            EXPECT_EQ(e.Reason(), c.reason) << c.header << ": " << e.what();
        }
    }
    // Wider than ImageMagick's policy allows, within the program's limit.
    std::ofstream(Temp("wide.pgm"), std::ios::binary) << "P5\n65535 1\n255\n" << std::string(65535, '\x7f');
    TIEBitmap b;
    TIOParams p;
    IELoadFromFile(Temp("wide.pgm"), b, p);
    EXPECT_EQ(b.Width(), 65535);
}

TEST(PNM, PPMAndPGMAreWrittenBinary) {
    TIEBitmap image(5, 3, ie24RGB);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.Pixel24(x, y) = TRGB{uint8_t(x * 40), uint8_t(y * 60), uint8_t(x + y)};
    IESaveToFile(Temp("out.ppm"), image, TIOParams{});
    IESaveToFile(Temp("out.pgm"), image, TIOParams{});
    const std::string ppm = Read(Temp("out.ppm")), pgm = Read(Temp("out.pgm"));
    EXPECT_EQ(ppm.substr(0, 2), "P6");
    EXPECT_EQ(pgm.substr(0, 2), "P5");
    // The header, then one byte per sample.
    EXPECT_EQ(ppm.size() - ppm.find("255\n") - 4, 5u * 3 * 3);
    EXPECT_EQ(pgm.size() - pgm.find("255\n") - 4, 5u * 3);
    TIEBitmap back;
    TIOParams p;
    IELoadFromFile(Temp("out.ppm"), back, p);
    EXPECT_TRUE(back.SameImage(image));
}
