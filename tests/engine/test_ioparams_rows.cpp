// The output options kept in the option rows of the parameter record's last group
// (AVIF, HEIC and JPEG XL options, the colour profile choice): files written before
// the rows existed read with the defaults, records at the defaults keep their bytes,
// rows round-trip, unknown rows are skipped and damaged ones refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/imageio/ioparams.h"

namespace {

std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream f(std::string(BRISCA_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Save(const TIOParams& p) {
    TIEMemoryStream s;
    p.SaveToStream(s);
    return s.Data();
}

void Load(const std::vector<uint8_t>& bytes, TIOParams& into) {
    TIEMemoryStream s(bytes);
    into.LoadFromStream(s);
}

// Every option of the rows away from its default.
TIOParams EveryRowSet() {
    TIOParams p;
    p.AVIF_Quality = 41, p.AVIF_Speed = 2, p.AVIF_Lossless = true, p.AVIF_BitDepth = 10;
    p.HEIC_Quality = 52, p.HEIC_Speed = 9, p.HEIC_Lossless = true, p.HEIC_BitDepth = 10;
    p.JXL_Quality = 63, p.JXL_Effort = 3, p.JXL_Lossless = true;
    p.Output_Profile = ioProfile_SRGB;
    return p;
}

// The record written by the fixed layout alone (its last group empty), then `rows` as
// that group.
std::vector<uint8_t> WithRows(const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> b = Save(TIOParams{});
    b.resize(b.size() - 4);
    TIEMemoryStream s;
    iestream::WriteInt32(s, int32_t(rows.size()));
    b.insert(b.end(), s.Data().begin(), s.Data().end());
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// A row as written: its name, the length of its value, the value; `length` overrides
// the length written.
std::vector<uint8_t> Row(const std::string& name, const std::vector<uint8_t>& value,
                         std::optional<int32_t> length = {}) {
    TIEMemoryStream s;
    iestream::WriteText(s, name);
    iestream::WriteInt32(s, length.value_or(int32_t(value.size())));
    if (!value.empty()) s.Write(value.data(), value.size());
    return s.Data();
}
std::vector<uint8_t> NameOnly(const std::string& name) {
    TIEMemoryStream s;
    iestream::WriteText(s, name);
    return s.Data();
}
std::vector<uint8_t> Int(int32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// A format parameters file written before the rows existed (by brisca-cli params with
// JPEG quality 77, PNG level 3, TIFF ZIP and a PDF title) reads with its options and
// the new ones at their defaults, whatever the record held; writing that record again
// gives the file's bytes, as does any record whose new options are at their defaults.
TEST(IOParamsRows, AFileWrittenBeforeTheRowsReadsWithTheDefaultsAndKeepsItsBytes) {
    const std::vector<uint8_t> old = Fixture("formatparams_before_rows.dt");
    ASSERT_FALSE(old.empty());
    TIOParams p = EveryRowSet();
    Load(old, p);
    EXPECT_EQ(p.JPEG_Quality, 77);
    EXPECT_EQ(p.PNG_Compression, 3);
    EXPECT_EQ(p.TIFF_Compression, ioTIFF_ZIP);
    EXPECT_EQ(p.PDF_Title, "Old file");
    TIOParams expected = p;
    expected.AssignFormatOptions(TIOParams{});
    expected.JPEG_Quality = 77, expected.PNG_Compression = 3, expected.TIFF_Compression = ioTIFF_ZIP;
    expected.PDF_Title = "Old file";
    EXPECT_TRUE(p == expected);
    EXPECT_EQ(Save(p), old);
    // The last group of a record at the defaults is empty, as it always was.
    const std::vector<uint8_t> plain = Save(TIOParams{});
    EXPECT_EQ(std::vector<uint8_t>(plain.end() - 4, plain.end()), Int(0));
}

TEST(IOParamsRows, EveryRowRoundTripsAndOnlyOptionsAwayFromTheirDefaultsAreWritten) {
    const TIOParams written = EveryRowSet();
    TIOParams read;
    Load(Save(written), read);
    EXPECT_TRUE(read == written);
    EXPECT_EQ(Save(read), Save(written));

    TIOParams one;
    one.JXL_Effort = 9;
    const std::vector<uint8_t> b = Save(one);
    const std::vector<uint8_t> row = Row("JXL_Effort", Int(9));
    EXPECT_EQ(std::vector<uint8_t>(b.end() - long(row.size()) - 4, b.end()), Int(int32_t(row.size())) + row);
    // The format options the export copies include them.
    TIOParams photo;
    photo.AssignFormatOptions(written);
    EXPECT_EQ(photo.HEIC_Speed, 9);
    EXPECT_EQ(photo.Output_Profile, ioProfile_SRGB);
}

TEST(IOParamsRows, UnknownRowsAreSkipped) {
    TIOParams p;
    Load(WithRows(Row("LATER_Option", {1, 2, 3}) + Row("AVIF_Quality", Int(33)) + Row("LATER_Empty", {})), p);
    EXPECT_EQ(p.AVIF_Quality, 33);
    EXPECT_EQ(p.AVIF_Speed, TIOParams{}.AVIF_Speed);
}

TEST(IOParamsRows, DamagedRowsAreRefusedAndLeaveTheRecordAlone) {
    struct Case {
        const char* fault;
        std::vector<uint8_t> rows;
    };
    const Case cases[] = {
        {"value length beyond the group", Row("AVIF_Quality", Int(33), 40)},
        {"negative value length", Row("LATER_Option", {}, -1)},
        {"name length beyond the group", Int(200) + Int(0)},
        {"row cut after its name", NameOnly("JXL_Effort")},
        {"value of the wrong size", Row("JXL_Effort", {5})},
        {"flag of the wrong size", Row("JXL_Lossless", Int(1))},
        {"quality out of range", Row("AVIF_Quality", Int(101))},
        {"flag neither 0 nor 1", Row("HEIC_Lossless", {2})},
        {"bit depth 9", Row("AVIF_BitDepth", Int(9))},
        {"unknown colour profile choice", Row("Output_Profile", {2})},
        {"one option twice", Row("JXL_Effort", Int(3)) + Row("JXL_Effort", Int(4))},
    };
    for (const Case& c : cases) {
        TIOParams p = EveryRowSet();
        p.JPEG_Quality = 12;
        const TIOParams before = p;
        try {
            Load(WithRows(c.rows), p);
            ADD_FAILURE() << c.fault << ": read";
        } catch (const EIEException& e) {
            EXPECT_STREQ(e.what(), ieMsg::FileStreamCorrupt) << c.fault;
        }
        EXPECT_TRUE(p == before) << c.fault;
    }
    // A stream cut within the rows is refused at every length.
    const std::vector<uint8_t> good = Save(EveryRowSet());
    const size_t fixed = Save(TIOParams{}).size() - 4;
    for (size_t n = fixed; n < good.size(); ++n) {
        TIOParams p;
        EXPECT_THROW(Load(std::vector<uint8_t>(good.begin(), good.begin() + long(n)), p), EIEException) << n;
    }
}
