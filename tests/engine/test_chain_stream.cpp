/*
 * Checks the binary form of effect records and chains byte by byte. A chain is the length-prefixed
 * text "IECHAIN", a version word, a record count, the records and a trailer word of 42. A record
 * takes 437 bytes plus the lengths of its frequency selection and curve text. Bytes builds
 * hand-made streams. Save serialises through a memory stream, and LoadError turns a thrown
 * EIEException into its message so each test can compare the exact text. The tests cover sizes and
 * field offsets, round trips, header and record damage, hostile lengths, truncation, older record
 * layouts and files on disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"

namespace {

// Little-endian byte composer for hand-made streams.
struct Bytes {
    // The bytes composed so far; every builder appends here and returns *this so calls can be
    // chained.
    std::vector<uint8_t> b;
    // Goes through uint32_t so that negative values come out in two's complement: -1 gives FF FF
    // FF FF, low byte first.
    Bytes& i32(int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
        return *this;
    }
    Bytes& u8(uint8_t v) { b.push_back(v); return *this; }
    // Copies the IEEE bit pattern rather than converting, so 1.5 is written as its eight raw
    // bytes, low byte first.
    Bytes& f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 0; k < 8; ++k) b.push_back(uint8_t(bits >> (8 * k)));
        return *this;
    }
    // Text is a four-byte length followed by the characters with no terminator: "IECHAIN" takes 4
    // + 7 = 11 bytes.
    Bytes& text(const std::string& s) {
        i32(int32_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    Bytes& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
};

std::vector<uint8_t> Save(const TIEImageEffectsList& chain) {
    TIEMemoryStream m;
    chain.SaveToStream(m);
    return m.Data();
}

std::vector<uint8_t> Save(const TIEImageEffect& e) {
    TIEMemoryStream m;
    e.SaveToStream(m);
    return m.Data();
}

// An empty result means the load succeeded, so a case expecting "" passes only if nothing was
// thrown. Exceptions of other types are not caught and escape to fail the test.
std::string LoadError(TIEImageEffectsList& chain, const std::vector<uint8_t>& data) {
    TIEMemoryStream m(data);
    try {
        chain.LoadFromStream(m, false);
    } catch (const EIEException& e) {
        return e.what();
    }
    return "";
}

// 11 bytes of magic plus version and count make 19 bytes. The callers add the records and the
// trailer.
Bytes ChainHeader(int32_t count, int32_t version = 11300) { return Bytes().text("IECHAIN").i32(version).i32(count); }

int32_t I32At(const std::vector<uint8_t>& d, size_t at) {
    // The top byte is widened to uint32_t before the shift by 24; shifting a promoted int into the
    // sign bit would overflow.
    return int32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24);
}

// The twelve slots the main window keeps.
void AddProgramSlots(TIEImageEffectsList& chain) {
    // Index 1 and index 10 are both peRotate. Indices 2, 3, 4, 5, 7 and 11 are the light, levels,
    // temperature, RGB, curve and crop records used below.
    for (TPreviewEffect k : {peAutoEnhance, peRotate, peBrightnessContrastExposure, peLevels, peTempTintSat, peRGB,
                             peHSL_, peColorCurve, peHSLCol, peOtherEffects, peRotate, peCrop})
        chain.Add(k);
}

}  // namespace

TEST(ChainStream, EmptyChainIsTwentyThreeBytes) {
    TIEImageEffectsList chain;
    // 19 header bytes plus the 4-byte trailer give 23.
    EXPECT_EQ(Save(chain), ChainHeader(0).i32(42).b);
}

TEST(ChainStream, TwelveDefaultSlotsAre5267BytesPlusCurveText) {
    TIEImageEffectsList chain;
    AddProgramSlots(chain);
    // 23 + 12 × 437 = 5267 when every selection and curve text is empty.
    EXPECT_EQ(Save(chain).size(), 5267u);
    chain.Items(7).ColorCurve_CurvePoints = "0,0,255,255";
    // The curve text grows the stream by exactly its 11 characters, because the length word is
    // stored even when the text is empty.
    EXPECT_EQ(Save(chain).size(), 5267u + 11);
}

TEST(ChainStream, RecordLayoutOffsets) {
    TIEImageEffect e(peLevels);
    e.Enabled = false;
    e.DialogWidth = 0x11111111;
    e.Resize_Width = 12.5;
    e.Resize_QualityFilter = rfLanczos3;
    e.BrightnessContrastExposure_Highlights = -7;
    e.BrightnessContrastExposure_Gamma = 2.5;
    e.HSL_Col_Enabled = true;
    e.UserFilter_Values.Divisor = 9;
    e.BumpMap_Col = TRGB{1, 2, 3};
    e.OtherEffect_Method = 23;
    e.Rotate_Angle = -2.0;
    e.Flip_Vert = true;
    e.FFT_Selection = {0xAA, 0xBB};
    e.Crop_BackgroundColor = 0x00332211;
    e.ColorCurve_CurvePoints = "xyz";
    e.Levels_OutHighlight = 200;
    e.REPLACECOLOR_FUZZINESS = 77;
    const auto d = Save(e);
    // S is the two-byte frequency selection and L the three-character curve. Every field after
    // each of them shifts by that length.
    const size_t S = 2, L = 3;
    ASSERT_EQ(d.size(), 437 + S + L);
    EXPECT_EQ(I32At(d, 0), 11300);
    // The record opens with version 11300, then the text "IEPREVS" (length 7 at offset 4,
    // characters 8 to 14), the operation at 15, the enabled byte at 19 and DialogWidth at 20.
    EXPECT_EQ(I32At(d, 4), 7);
    EXPECT_EQ(std::string(d.begin() + 8, d.begin() + 15), "IEPREVS");
    EXPECT_EQ(I32At(d, 15), 19);
    EXPECT_EQ(d[19], 0);
    EXPECT_EQ(I32At(d, 20), 0x11111111);
    double rw;
    std::memcpy(&rw, &d[28], 8);
    EXPECT_EQ(rw, 12.5);
    EXPECT_EQ(I32At(d, 54), rfLanczos3);
    EXPECT_EQ(I32At(d, 74), -7);
    double gamma;
    std::memcpy(&gamma, &d[94], 8);
    EXPECT_EQ(gamma, 2.5);
    EXPECT_EQ(d[150], 1);
    // The user filter block starts at 167, and its divisor sits 36 bytes into it.
    EXPECT_EQ(I32At(d, 167 + 36), 9);
    EXPECT_EQ(d[240], 1);
    EXPECT_EQ(d[242], 3);
    EXPECT_EQ(I32At(d, 260), 23);
    EXPECT_EQ(d[310], 1);
    // The selection length word at 345 comes right before its bytes at 349.
    EXPECT_EQ(I32At(d, 345), 2);
    EXPECT_EQ(d[349], 0xAA);
    EXPECT_EQ(I32At(d, 393 + S), 0x00332211);
    EXPECT_EQ(I32At(d, 397 + S), 3);
    EXPECT_EQ(std::string(d.begin() + 401 + S, d.begin() + 401 + S + L), "xyz");
    EXPECT_EQ(d[409 + S + L], 200);
    EXPECT_EQ(I32At(d, 429 + S + L), 77);
    // The trailer 42 takes the last four bytes: 433 + 2 + 3 + 4 = 442 = 437 + S + L.
    EXPECT_EQ(I32At(d, 433 + S + L), 42);
}

TEST(ChainStream, RoundTripKeepsTextFormsAndResetsUnstoredFields) {
    TIEImageEffectsList chain;
    AddProgramSlots(chain);
    chain.Items(2).BrightnessContrastExposure_Exposure = 33;
    chain.Items(7).ColorCurve_CurvePoints = "curve";
    chain.Items(11).Crop_Left = 600;
    chain.Items(11).Crop_LockAspectRatio = 1.5;
    chain.Items(3).GrayScaleBalance_Red = 10;
    chain.Items(5).Enabled = false;
    chain.Items(4).FFT_Selection = {1, 2, 3};

    TIEMemoryStream m;
    chain.SaveToStream(m);
    m.Seek(0);
    TIEImageEffectsList back;
    back.LoadFromStream(m, false);
    ASSERT_EQ(back.Count(), chain.Count());
    for (int i = 0; i < chain.Count(); ++i) EXPECT_EQ(back.Item(i).AsString(), chain.Item(i).AsString()) << i;
    // Crop_LockAspectRatio and GrayScaleBalance_Red are not stored. After loading they hold -1 and
    // 0 whatever was set, while the AsString forms above still match.
    EXPECT_EQ(back.Item(11).Crop_LockAspectRatio, -1.0);
    EXPECT_EQ(back.Item(3).GrayScaleBalance_Red, 0);
    EXPECT_EQ(back.Item(4).FFT_Selection, (std::vector<uint8_t>{1, 2, 3}));
    // Saving the loaded chain again must reproduce the first stream byte for byte.
    EXPECT_EQ(Save(back), Save(chain));
}

TEST(ChainStream, HeaderErrors) {
    // Header errors come before the chain is cleared, so its records stay; a bad
    // trailer is found after the records were read.
    struct Case { std::vector<uint8_t> data; const char* error; bool keepsRecords; };
    // Magic, length and version faults leave the two records in place. A trailer other than 42, or
    // a missing trailer, is found only after the records were read, so the chain is left empty.
    const Case cases[] = {
        {Bytes().text("IECHAIX").i32(11300).i32(0).i32(42).b, "Invalid TIEImageEffectsList stream", true},
        {Bytes().text("IECHAINS").i32(11300).i32(0).i32(42).b, "Invalid TIEImageEffectsList stream", true},
        {Bytes().i32(-1).b, "Invalid TIEImageEffectsList stream", true},
        {{}, "Invalid TIEImageEffectsList stream", true},
        {ChainHeader(0, 10999).i32(42).b, "File stream is corrupt", true},
        {ChainHeader(100001).b, "File stream is corrupt", true},
        {ChainHeader(-1).i32(42).b, "File stream is corrupt", true},
        {ChainHeader(0).i32(41).b, "File stream is corrupt", false},
        {ChainHeader(0).b, "File stream is corrupt", false},
    };
    for (const Case& c : cases) {
        TIEImageEffectsList chain;
        chain.Add(peCrop);
        chain.Add(peLevels);
        EXPECT_EQ(LoadError(chain, c.data), c.error);
        EXPECT_EQ(chain.Count(), c.keepsRecords ? 2 : 0) << c.error;
        // The chain stays marked changed after every failed load.
        EXPECT_TRUE(chain.IsChanged());
    }
}

TEST(ChainStream, NewerVersionReadsLikeCurrent) {
    TIEImageEffect e(peTempTintSat);
    e.TempTintSat_Tint = 44;
    auto rec = Save(e);
    // 11300 and 12000 both fit in the low two bytes, so rewriting bytes 0 and 1 is enough to
    // change the version.
    rec[0] = uint8_t(12000 & 0xFF), rec[1] = uint8_t(12000 >> 8);  // record version 12000
    TIEImageEffectsList chain;
    EXPECT_EQ(LoadError(chain, ChainHeader(1, 12000).raw(rec).i32(42).b), "");
    ASSERT_EQ(chain.Count(), 1);
    EXPECT_EQ(chain.Item(0).TempTintSat_Tint, 44);
}

TEST(ChainStream, DamagedRecordIsDroppedAndReadingGoesOn) {
    TIEImageEffect a(peCrop), b(peLevels), c(peRGB);
    a.Crop_Left = 5;
    c.RGB_G = 7;
    auto bad = Save(b);
    // The record's own trailer is its last four bytes. Setting the low byte to 41 damages only
    // that record, so it is skipped and the third one is still read.
    bad[bad.size() - 4] = 41;  // record trailer 41
    TIEImageEffectsList chain;
    EXPECT_EQ(LoadError(chain, ChainHeader(3).raw(Save(a)).raw(bad).raw(Save(c)).i32(42).b), "");
    ASSERT_EQ(chain.Count(), 2);
    EXPECT_EQ(chain.Item(0).Crop_Left, 5);
    EXPECT_EQ(chain.Item(1).RGB_G, 7);

    auto badMagic = Save(b);
    // Offset 8 is the first magic character. Unlike a bad trailer, a bad magic stops the whole
    // load.
    badMagic[8] = 'X';
    EXPECT_EQ(LoadError(chain, ChainHeader(2).raw(Save(a)).raw(badMagic).i32(42).b), "File stream is corrupt");
    // The reused chain was cleared by the load, so the single record left is a, read before the
    // damage.
    EXPECT_EQ(chain.Count(), 1);  // the records read before the damage stay
}

TEST(ChainStream, HostileLengthsAreCorruptNotAllocated) {
    TIEImageEffect e(peColorCurve);
    e.ColorCurve_CurvePoints = "abc";
    const auto good = Save(e);
    // In a record with an empty selection, the curve length word sits at 397. Setting it to -1, to
    // huge sizes, or to 500 (more bytes than remain) must give the corrupt error rather than a
    // read or an allocation of that size.
    const size_t lenAt = 397;  // curve text length (S = 0)
    for (int32_t n : {-1, 1 << 30, 0x7FFFFFFF, 500}) {
        auto rec = good;
        for (int k = 0; k < 4; ++k) rec[lenAt + k] = uint8_t(uint32_t(n) >> (8 * k));
        TIEMemoryStream m(rec);
        TIEImageEffect r;
        try {
            r.LoadFromStream(m);
            ADD_FAILURE() << n;
        } catch (const EIEException& x) {
            EXPECT_STREQ(x.what(), "File stream is corrupt");
        }
    }
    auto rec = good;
    // A selection length of 2^30 at 345 must throw some EIEException; the message is not checked
    // here.
    for (int k = 0; k < 4; ++k) rec[345 + k] = uint8_t(uint32_t(0x40000000) >> (8 * k));  // selection size
    TIEMemoryStream m(rec);
    TIEImageEffect r;
    EXPECT_THROW(r.LoadFromStream(m), EIEException);
}

TEST(ChainStream, EveryTruncationFailsCleanly) {
    TIEImageEffectsList chain;
    AddProgramSlots(chain);
    chain.Items(7).ColorCurve_CurvePoints = "points";
    const auto full = Save(chain);
    // Every prefix of a valid stream, from empty up to one byte short, must fail with one of the
    // two known messages. No prefix may load or throw anything else.
    for (size_t n = 0; n < full.size(); ++n) {
        TIEImageEffectsList c;
        const std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
        const std::string err = LoadError(c, cut);
        EXPECT_TRUE(err == "File stream is corrupt" || err == "Invalid TIEImageEffectsList stream") << n << ": " << err;
    }
}

TEST(ChainStream, OlderRecordLayouts) {
    // Version 10004: no magic, kind or enabled flag; four-byte resize sizes; no
    // quality filter, dialog position, rotate crop, curve, levels or replace colour.
    Bytes r10004;
    r10004.i32(10004).i32(320).i32(240)          // version, DialogWidth, DialogHeight
        .i32(50).i32(60).u8(0).u8(1)             // Resize_Width, _Height, MaintainAR, ByPercent
        .i32(4).i32(5).i32(2).i32(0x123456)      // shadow radius, offset, position, colour
        .i32(11).i32(12).i32(13).i32(14).i32(15).f64(1.5)  // kind 1
        .i32(21).i32(22).i32(23)                 // kind 2
        .i32(31).i32(32).i32(33).i32(0).i32(335).i32(25)   // kind 3
        .i32(90).i32(40).i32(120).u8(1)          // kind 12
        .i32(41).i32(42).i32(43).i32(2)          // kind 4
        .zeros(40)                               // user filter
        .zeros(12)                               // equalisation limits
        .u8(1).u8(0).u8(1).u8(0).u8(0)           // equalisation switches
        .i32(0).i32(0).i32(150).i32(150).u8(255).u8(255).u8(255).i32(0).u8(1)  // bump map
        .i32(255).i32(0xFF0000).i32(256)         // gradient map
        .i32(-20).i32(30).i32(0).i32(0).i32(0).i32(1).f64(3.0)  // Ef values, morph, angle
        .u8(1).u8(0)                             // flips
        .i32(10).i32(4)                          // sharpen
        .i32(-1).i32(-1).i32(-1).i32(-1).u8(1).i32(0)  // frequency-domain fields
        .i32(25).i32(30)                         // AutoEnhance1 slope, range
        .f64(0.5).i32(70)                        // AutoEnhance3 gamma, saturation
        .i32(1).i32(2).i32(3).i32(4).i32(0x00FF00);  // crop
    // Version 10003: sizes before 10004 make Resize_Height = Resize_Width.
    Bytes r10003;
    r10003.i32(10003).i32(1).i32(2).i32(70)
        .i32(4).i32(5)
        .zeros(5 * 4 + 8 + 3 * 4 + 6 * 4 + 3 * 4 + 1 + 4 * 4 + 40 + 12 + 1)
        .zeros(4 * 4 + 3 + 4 + 1).zeros(3 * 4).zeros(6 * 4 + 8).u8(0).u8(1).zeros(8).zeros(4 * 4 + 1 + 4);
    // No version word: the first four bytes are already the Highlights field.
    Bytes legacy;
    legacy.i32(7).i32(8).i32(9).i32(10).i32(11).f64(2.0)
        .zeros(3 * 4 + 6 * 4 + 3 * 4 + 1 + 4 * 4 + 40 + 12)
        .zeros(4 * 4 + 3 + 4 + 1).zeros(3 * 4).zeros(6 * 4 + 8).zeros(8).zeros(4 * 4 + 1 + 4);

    TIEImageEffectsList chain;
    // The chain header gives version 11000, yet each record is read by its own version word, or by
    // its absence for the third record.
    ASSERT_EQ(LoadError(chain, ChainHeader(3, 11000).raw(r10004.b).raw(r10003.b).raw(legacy.b).i32(42).b), "");
    ASSERT_EQ(chain.Count(), 3);
    const TIEImageEffect& a = chain.Item(0);
    EXPECT_EQ(a.Operation, peBrightnessContrastExposure);
    EXPECT_EQ(a.DialogWidth, 320);
    EXPECT_EQ(a.Resize_Width, 50.0);
    EXPECT_EQ(a.Resize_Height, 60.0);
    EXPECT_FALSE(a.Resize_MaintainAR);
    EXPECT_EQ(a.Shadow_Position, iespBottomLeft);
    EXPECT_EQ(a.BrightnessContrastExposure_Highlights, 11);
    EXPECT_EQ(a.BrightnessContrastExposure_Gamma, 1.5);
    EXPECT_EQ(a.HSL_MinHue, 335);
    EXPECT_TRUE(a.HSL_Col_Enabled);
    EXPECT_EQ(a.RGB_Range, 2);
    EXPECT_TRUE(a.Equalization_AutoEqualize);
    EXPECT_FALSE(a.Equalization_Gray);
    EXPECT_EQ(a.EfValue1, -20);
    EXPECT_EQ(a.Rotate_Angle, 3.0);
    EXPECT_TRUE(a.Flip_Horz);
    EXPECT_EQ(a.AutoEnhance1_Range, 30);
    // Quality is not part of a 10004 record, so it keeps its default of 5.
    EXPECT_EQ(a.AutoEnhance1_Quality, 5);  // from 10006 only
    EXPECT_EQ(a.AutoEnhance3_Saturation, 70);
    EXPECT_EQ(a.Crop_Bottom, 4);
    EXPECT_EQ(a.Crop_BackgroundColor, 0x00FF00);
    EXPECT_EQ(a.OtherEffect_Method, -1);  // defaults for fields not yet stored
    EXPECT_EQ(a.Levels_MidTone, 128);
    EXPECT_EQ(a.REPLACECOLOR_FUZZINESS, 20);
    EXPECT_EQ(a.Resize_QualityFilter, IEGlobalSettings().DefaultResampleFilter);

    const TIEImageEffect& b = chain.Item(1);
    // A 10003 record stores one size, which goes to both width and height.
    EXPECT_EQ(b.Resize_Width, 70.0);
    EXPECT_EQ(b.Resize_Height, 70.0);
    EXPECT_TRUE(b.Resize_MaintainAR);
    EXPECT_TRUE(b.Resize_ByPercent);
    EXPECT_TRUE(b.Flip_Vert);

    const TIEImageEffect& c = chain.Item(2);
    EXPECT_EQ(c.BrightnessContrastExposure_Highlights, 7);
    EXPECT_EQ(c.BrightnessContrastExposure_Exposure, 11);
    EXPECT_EQ(c.BrightnessContrastExposure_Gamma, 2.0);
    // The legacy record stores no dialog size, so DialogWidth keeps its default of -1.
    EXPECT_EQ(c.DialogWidth, -1);
}

TEST(ChainStream, Version10008StoresTheFilterInOneByte) {
    Bytes r;
    // From 10008 the filter follows the two resize switches as a single byte. The curve (10005),
    // quality (10006) and levels (10007) fields are present too.
    r.i32(10008).i32(0).i32(0).i32(100).i32(100).u8(1).u8(1)
        .u8(rfMitchell)  // one byte
        .zeros(4 * 4)
        .zeros(5 * 4 + 8 + 3 * 4 + 6 * 4 + 3 * 4 + 1 + 4 * 4 + 40 + 12 + 1 + 4)
        .zeros(4 * 4 + 3 + 4 + 1).zeros(3 * 4).zeros(6 * 4 + 8).zeros(2).zeros(8).zeros(4 * 4 + 1 + 4)
        .zeros(2 * 4).i32(9).zeros(8 + 4).zeros(5 * 4)  // slope, range, quality (10006), gamma, sat, crop
        .text("c").i32(2)                                // curve (10005)
        .u8(1).u8(2).u8(3).u8(4).u8(5).i32(0);           // levels (10007)
    TIEImageEffectsList chain;
    ASSERT_EQ(LoadError(chain, ChainHeader(1).raw(r.b).i32(42).b), "");
    ASSERT_EQ(chain.Count(), 1);
    EXPECT_EQ(chain.Item(0).Resize_QualityFilter, rfMitchell);
    EXPECT_EQ(chain.Item(0).AutoEnhance1_Quality, 9);
    EXPECT_EQ(chain.Item(0).ColorCurve_CurvePoints, "c");
    EXPECT_EQ(chain.Item(0).ColorCurve_Channel, ieccGreen);
    EXPECT_EQ(chain.Item(0).Levels_OutHighlight, 5);
}

TEST(ChainStream, EnumerationsKeepTheLowByte) {
    TIEImageEffect e(peRotate);
    auto rec = Save(e);
    // Bytes 15 and 16 hold the operation word 0x0111. Only the low byte 0x11 is kept.
    rec[15] = 17, rec[16] = 1;  // Operation 0x0111 -> 0x11 = peCrop
    TIEMemoryStream m(rec);
    TIEImageEffect r;
    r.LoadFromStream(m);
    EXPECT_EQ(r.Operation, peCrop);
}

TEST(ChainStream, AppendAddsAfterExistingRecords) {
    TIEImageEffectsList src;
    src.Add(peCrop);
    TIEImageEffectsList dst;
    dst.Add(peLevels);
    // With true, the source records are added after the existing ones. With false, they replace
    // them, so the count drops back to one.
    dst.Assign(src, true);
    ASSERT_EQ(dst.Count(), 2);
    EXPECT_EQ(dst.Item(1).Operation, peCrop);
    dst.Assign(src, false);
    EXPECT_EQ(dst.Count(), 1);
}

TEST(ChainStream, FilesOfChainsAndRecords) {
    const auto dir = std::filesystem::temp_directory_path() / "brisca-chain-files";
    std::filesystem::create_directories(dir);
    TIEImageEffectsList chain;
    AddProgramSlots(chain);
    chain.SaveToFile((dir / "a.zadi").string());
    // A file holds exactly the stream: 5267 bytes for the twelve empty slots, and 437 for a lone
    // record.
    EXPECT_EQ(std::filesystem::file_size(dir / "a.zadi"), 5267u);
    TIEImageEffectsList back;
    back.LoadFromFile((dir / "a.zadi").string(), false);
    EXPECT_EQ(back.Count(), 12);

    TIEImageEffect e(peHSL_);
    e.HSL_MaxHue = 25;
    e.SaveToFile((dir / "r.bin").string());
    EXPECT_EQ(std::filesystem::file_size(dir / "r.bin"), 437u);
    TIEImageEffect r;
    r.LoadFromFile((dir / "r.bin").string());
    EXPECT_EQ(r.AsString(), e.AsString());
    // Loading from a file that does not exist must throw.
    EXPECT_ANY_THROW(back.LoadFromFile((dir / "missing.zadi").string(), false));
    std::filesystem::remove_all(dir);
}
