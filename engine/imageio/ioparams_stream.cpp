// The parameter record stream. Framing: the magic as an 8-bit string, the version, the
// metadata dictionary (a wide string), then the fields of the table below in its
// order (the EXIF block, the file name, the general and per-format group, the EXIF
// values, IPTC and XMP, the RAW group), and last the group of other sources, a
// length-prefixed block that holds the option rows (below).
#include <cstring>
#include <type_traits>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/imageio/exiffields.h"
#include "engine/imageio/ioparams.h"
#include "engine/imageio/ioparams_fields.h"

using namespace iestream;

namespace ioparamsfields {
namespace {

using P = TIOParams;
using enum TParamStream;

// Smallest bytes an IPTC item takes in the stream: two Int32 and a text length.
constexpr int64_t kMinIPTCItemBytes = 12;

// A length-prefixed byte block whose length must fit in what remains.
std::vector<uint8_t> ReadBlock(TIEStream& s) {
    const int32_t n = ReadInt32(s);
    if (n < 0 || n > s.Remaining()) throw EIEException(ieMsg::FileStreamCorrupt);
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (n) ReadExact(s, bytes.data(), bytes.size());
    return bytes;
}

void WriteEXIF(TIEStream& s, const TIOEXIF& exif) {
    WriteByte(s, exif.HasEXIFData ? 1 : 0);
    for (const TEXIFField& f : EXIFFields()) {
        switch (f.Kind) {
            case TEXIFKind::Text: WriteText(s, exif.*f.Text); break;
            case TEXIFKind::Integer: WriteInt32(s, exif.*f.Integer); break;
            case TEXIFKind::Real:
            case TEXIFKind::ExposureTime: WriteDouble(s, exif.*f.Real); break;
            case TEXIFKind::SubjectArea:
                for (int32_t v : exif.SubjectArea) WriteInt32(s, v);
                break;
            case TEXIFKind::Latitude:
                WriteDouble(s, exif.GPSLatitudeDegrees), WriteDouble(s, exif.GPSLatitudeMinutes);
                WriteDouble(s, exif.GPSLatitudeSeconds), WriteText(s, exif.GPSLatitudeRef);
                break;
            case TEXIFKind::Longitude:
                WriteDouble(s, exif.GPSLongitudeDegrees), WriteDouble(s, exif.GPSLongitudeMinutes);
                WriteDouble(s, exif.GPSLongitudeSeconds), WriteText(s, exif.GPSLongitudeRef);
                break;
        }
    }
}

void ReadEXIF(TIEStream& s, TIOEXIF& exif) {
    exif.HasEXIFData = ReadByte(s) != 0;
    for (const TEXIFField& f : EXIFFields()) {
        switch (f.Kind) {
            case TEXIFKind::Text: exif.*f.Text = ReadText(s); break;
            case TEXIFKind::Integer: exif.*f.Integer = ReadInt32(s); break;
            case TEXIFKind::Real:
            case TEXIFKind::ExposureTime: exif.*f.Real = ReadDouble(s); break;
            case TEXIFKind::SubjectArea:
                for (int32_t& v : exif.SubjectArea) v = ReadInt32(s);
                break;
            case TEXIFKind::Latitude:
                exif.GPSLatitudeDegrees = ReadDouble(s), exif.GPSLatitudeMinutes = ReadDouble(s);
                exif.GPSLatitudeSeconds = ReadDouble(s), exif.GPSLatitudeRef = ReadText(s);
                break;
            case TEXIFKind::Longitude:
                exif.GPSLongitudeDegrees = ReadDouble(s), exif.GPSLongitudeMinutes = ReadDouble(s);
                exif.GPSLongitudeSeconds = ReadDouble(s), exif.GPSLongitudeRef = ReadText(s);
                break;
        }
    }
}

// The one way each member type is held.
template <typename T>
constexpr bool Suits(TParamStream t) {
    if constexpr (std::is_same_v<T, int32_t>) return t == Int32;
    else if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T>) return t == Byte;
    else if constexpr (std::is_same_v<T, double>) return t == Double;
    else if constexpr (std::is_same_v<T, std::string>) return t == Text;
    else if constexpr (std::is_same_v<T, std::array<double, 4>>) return t == Doubles;
    else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) return t == Block;
    else if constexpr (std::is_same_v<T, TIOEXIF>) return t == EXIF;
    else if constexpr (std::is_same_v<T, std::vector<TIOIPTCItem>>) return t == IPTC;
    else return false;
}

template <typename T>
void WriteValue(TIEStream& s, const T& v) {
    if constexpr (std::is_same_v<T, int32_t>) WriteInt32(s, v);
    else if constexpr (std::is_same_v<T, bool>) WriteByte(s, v ? 1 : 0);
    else if constexpr (std::is_enum_v<T>) WriteByte(s, static_cast<uint8_t>(v));
    else if constexpr (std::is_same_v<T, double>) WriteDouble(s, v);
    else if constexpr (std::is_same_v<T, std::string>) WriteText(s, v);
    else if constexpr (std::is_same_v<T, std::array<double, 4>>) {
        for (double x : v) WriteDouble(s, x);
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        WriteInt32(s, static_cast<int32_t>(v.size()));
        if (!v.empty()) s.Write(v.data(), v.size());
    } else if constexpr (std::is_same_v<T, TIOEXIF>) {
        WriteEXIF(s, v);
    } else if constexpr (std::is_same_v<T, std::vector<TIOIPTCItem>>) {
        WriteInt32(s, static_cast<int32_t>(v.size()));
        for (const TIOIPTCItem& item : v) {
            WriteInt32(s, item.Record);
            WriteInt32(s, item.Dataset);
            WriteText(s, item.Data);
        }
    } else {
        static_assert(sizeof(T) == 0, "no stream layout for this member type");
    }
}

template <typename T>
void ReadValue(TIEStream& s, T& v) {
    if constexpr (std::is_same_v<T, int32_t>) v = ReadInt32(s);
    else if constexpr (std::is_same_v<T, bool>) v = ReadByte(s) != 0;
    else if constexpr (std::is_enum_v<T>) v = static_cast<T>(ReadByte(s));
    else if constexpr (std::is_same_v<T, double>) v = ReadDouble(s);
    else if constexpr (std::is_same_v<T, std::string>) v = ReadText(s);
    else if constexpr (std::is_same_v<T, std::array<double, 4>>) {
        for (double& x : v) x = ReadDouble(s);
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        v = ReadBlock(s);
    } else if constexpr (std::is_same_v<T, TIOEXIF>) {
        ReadEXIF(s, v);
    } else if constexpr (std::is_same_v<T, std::vector<TIOIPTCItem>>) {
        // A count the rest of the stream cannot hold is corrupt, not allocated.
        const int32_t count = ReadInt32(s);
        if (count < 0 || count > s.Remaining() / kMinIPTCItemBytes) throw EIEException(ieMsg::FileStreamCorrupt);
        v.assign(static_cast<size_t>(count), TIOIPTCItem{});
        for (TIOIPTCItem& item : v) {
            item.Record = ReadInt32(s);
            item.Dataset = ReadInt32(s);
            item.Data = ReadText(s);
        }
    } else {
        static_assert(sizeof(T) == 0, "no stream layout for this member type");
    }
}

template <auto M>
constexpr ParamField Field(const char* name, TParamStream stream, bool keptOnRead = false) {
    using T = typename iefieldtable::MemberOf<M>::Type;
    ParamField f;
    f.name = name;
    f.member = iefieldtable::MemberId<M>();
    f.stream = stream;
    f.keptOnRead = keptOnRead;
    f.suits = [](TParamStream t) { return Suits<T>(t); };
    f.write = [](TIEStream& s, const P& p) { WriteValue(s, p.*M); };
    f.read = [](TIEStream& s, P& p, bool keep) {
        if (keep) {
            T ignored{};
            ReadValue(s, ignored);
        } else {
            ReadValue(s, p.*M);
        }
    };
    return f;
}

#define IO_FIELD(member, stream) Field<&P::member>(#member, stream)

// clang-format off
constexpr ParamField kFields[] = {
    IO_FIELD(EXIFBlock, Block),
    // The name the record had when written; a read keeps the opened file's name.
    Field<&P::FileName>("FileName", Text, true),
    // The general load parameters and the output options of every format.
    IO_FIELD(FileType, Byte),
    IO_FIELD(Width, Int32), IO_FIELD(Height, Int32), IO_FIELD(OriginalWidth, Int32), IO_FIELD(OriginalHeight, Int32),
    IO_FIELD(DpiX, Int32), IO_FIELD(DpiY, Int32), IO_FIELD(BitsPerSample, Int32), IO_FIELD(SamplesPerPixel, Int32),
    IO_FIELD(JPEG_EstimatedQuality, Int32),
    IO_FIELD(GetThumbnail, Byte),
    IO_FIELD(EnableAdjustOrientation, Byte),
    IO_FIELD(JPEG_Quality, Int32), IO_FIELD(JPEG_Progressive, Byte),
    IO_FIELD(PNG_Compression, Int32), IO_FIELD(PNG_Interlaced, Byte),
    IO_FIELD(TIFF_Compression, Byte), IO_FIELD(TIFF_JPEGQuality, Int32),
    IO_FIELD(GIF_Interlaced, Byte), IO_FIELD(GIF_Dither, Byte),
    IO_FIELD(BMP_Compression, Byte),
    IO_FIELD(PCX_Compression, Byte),
    IO_FIELD(TGA_Compressed, Byte),
    IO_FIELD(J2000_Rate, Double),
    IO_FIELD(PDF_Compression, Byte), IO_FIELD(PDF_PaperWidth, Int32), IO_FIELD(PDF_PaperHeight, Int32),
    IO_FIELD(PDF_Title, Text), IO_FIELD(PDF_Author, Text), IO_FIELD(PDF_Subject, Text), IO_FIELD(PDF_Keywords, Text),
    IO_FIELD(PDF_Creator, Text),
    // The metadata.
    IO_FIELD(EXIF, EXIF),
    IO_FIELD(IPTC, IPTC),
    IO_FIELD(XMPPacket, Text),
    // The RAW group.
    IO_FIELD(RAW_HalfSize, Byte),
    IO_FIELD(RAW_Gamma, Double),
    IO_FIELD(RAW_GammaToeSlope, Double),
    IO_FIELD(RAW_Bright, Double),
    IO_FIELD(RAW_AutoBright, Byte),
    IO_FIELD(RAW_Highlight, Byte),
    IO_FIELD(RAW_RedScale, Double),
    IO_FIELD(RAW_BlueScale, Double),
    IO_FIELD(RAW_Interpolation, Byte),
    IO_FIELD(RAW_QuickInterpolate, Byte),
    IO_FIELD(RAW_UseAutoWB, Byte),
    IO_FIELD(RAW_UseCameraWB, Byte),
    IO_FIELD(RAW_FourColorRGB, Byte),
    IO_FIELD(RAW_OutputColorSpace, Byte),
    IO_FIELD(RAW_GetEmbeddedJpeg, Byte),
    IO_FIELD(RAW_UserWhiteBalance, Doubles),
    IO_FIELD(RAW_EmbeddedJpegMinWidth, Int32),
    IO_FIELD(RAW_EmbeddedJpegMinHeight, Int32),
    IO_FIELD(RAW_EmbeddedJpegLoading, Byte),
    IO_FIELD(RAW_Camera, Text),
    IO_FIELD(RAW_GetExifThumbnail, Byte),
    IO_FIELD(RAW_AutoAdjustColors, Byte),
    IO_FIELD(RAW_ExtraParams, Text),
    IO_FIELD(RAW_FallbackToEmbeddedJpeg, Byte),
};
// clang-format on
#undef IO_FIELD

static_assert(iefieldtable::NoWrongRow<CheckIOParamsFields(kFields).row>());

// The option rows: the output options added after the fixed layout above (AVIF, HEIC,
// JPEG XL, the colour profile). They live in the last group, the length-prefixed block
// that readers of the fixed layout skip whole, so the version stays and every reader
// takes every file. A row is its field's name (Text), the length of its value (Int32),
// then the value (an Int32, or one byte for flags and choices).
//
// A row is written only when its field is away from its default: then a RAW sidecar or
// a format parameters file whose new options are at their defaults keeps the bytes it
// always had (the block stays empty), and an absent row means the default, which is
// also what files written before the rows existed mean. Hence a default here never
// changes; a changed meaning or a wider range takes a row of a new name.
//
// Reading sets every row field to its default, then applies the rows in the block. A
// row of a name it does not know (a later version's) is skipped by its length. A known
// row whose value has the wrong length or lies outside its range, a second row of one
// name, and a length beyond the block are a damaged stream.
struct OptionRow {
    const char* name = "";
    std::string_view member;
    TParamStream stream = TParamStream::Int32;
    int32_t low = 0, high = 0, step = 1;  // the values a row may hold: low, low + step, ... high
    int32_t (*get)(const P&) = nullptr;
    void (*set)(P&, int32_t) = nullptr;
};

template <auto M>
constexpr OptionRow Row(const char* name, int32_t low, int32_t high, int32_t step = 1) {
    using T = typename iefieldtable::MemberOf<M>::Type;
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, bool> || std::is_enum_v<T>,
                  "an option row holds a number, a flag or a choice");
    OptionRow r;
    r.name = name;
    r.member = iefieldtable::MemberId<M>();
    r.stream = std::is_same_v<T, int32_t> ? Int32 : Byte;
    r.low = low;
    r.high = high;
    r.step = step;
    r.get = [](const P& p) { return int32_t(p.*M); };
    r.set = [](P& p, int32_t v) {
        if constexpr (std::is_same_v<T, bool>) p.*M = v != 0;
        else p.*M = T(v);
    };
    return r;
}

#define IO_ROW(member, ...) Row<&P::member>(#member, __VA_ARGS__)

// clang-format off
constexpr OptionRow kRows[] = {
    IO_ROW(AVIF_Quality, 0, 100), IO_ROW(AVIF_Speed, 0, 9), IO_ROW(AVIF_Lossless, 0, 1), IO_ROW(AVIF_BitDepth, 8, 10, 2),
    IO_ROW(HEIC_Quality, 0, 100), IO_ROW(HEIC_Speed, 0, 9), IO_ROW(HEIC_Lossless, 0, 1), IO_ROW(HEIC_BitDepth, 8, 10, 2),
    IO_ROW(JXL_Quality, 1, 100), IO_ROW(JXL_Effort, 1, 9), IO_ROW(JXL_Lossless, 0, 1),
    IO_ROW(Output_Profile, ioProfile_KEEP, ioProfile_SRGB),
};
// clang-format on
#undef IO_ROW

constexpr FieldProblem CheckOptionRows(std::span<const OptionRow> rows, std::span<const ParamField> fields) {
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[i].low > rows[i].high || rows[i].step < 1) return {i, "empty range"};
        for (int j = 0; j < i; ++j)
            if (rows[j].member == rows[i].member || std::string_view(rows[j].name) == rows[i].name)
                return {i, "two rows of one field"};
        for (const ParamField& f : fields)
            if (f.member == rows[i].member) return {i, "the field is in the fixed layout too"};
    }
    return {};
}
static_assert(iefieldtable::NoWrongRow<CheckOptionRows(kRows, kFields).row>());

int32_t ValueBytes(const OptionRow& r) { return r.stream == Int32 ? 4 : 1; }

void WriteOptionRows(TIEStream& s, const P& p) {
    static const P defaults;
    TIEMemoryStream rows;
    for (const OptionRow& r : kRows) {
        const int32_t v = r.get(p);
        if (v == r.get(defaults)) continue;
        WriteText(rows, r.name);
        WriteInt32(rows, ValueBytes(r));
        if (r.stream == Int32) WriteInt32(rows, v);
        else WriteByte(rows, uint8_t(v));
    }
    WriteValue(s, rows.Data());
}

void ReadOptionRows(TIEStream& s, P& p) {
    static const P defaults;
    for (const OptionRow& r : kRows) r.set(p, r.get(defaults));
    TIEMemoryStream rows(ReadBlock(s));
    std::vector<bool> seen(std::size(kRows));
    while (rows.Remaining() > 0) {
        const std::string name = ReadText(rows);
        const int32_t length = ReadInt32(rows);
        if (length < 0 || length > rows.Remaining()) throw EIEException(ieMsg::FileStreamCorrupt);
        const OptionRow* row = nullptr;
        for (const OptionRow& r : kRows)
            if (name == r.name) row = &r;
        if (!row) {  // a later version's option
            rows.Seek(rows.Position() + length);
            continue;
        }
        const size_t k = size_t(row - kRows);
        if (seen[k] || length != ValueBytes(*row)) throw EIEException(ieMsg::FileStreamCorrupt);
        seen[k] = true;
        const int32_t v = row->stream == Int32 ? ReadInt32(rows) : int32_t(ReadByte(rows));
        if (v < row->low || v > row->high || (v - row->low) % row->step != 0) throw EIEException(ieMsg::FileStreamCorrupt);
        row->set(p, v);
    }
}

void WriteWideText(TIEStream& s, const std::string& ascii) {
    WriteInt32(s, static_cast<int32_t>(ascii.size()));
    for (char c : ascii) {
        const uint8_t unit[2] = {static_cast<uint8_t>(c), 0};
        s.Write(unit, 2);
    }
}

void SkipWideText(TIEStream& s) {
    const int32_t n = ReadInt32(s);
    if (n < 0 || int64_t(n) * 2 > s.Remaining()) throw EIEException(ieMsg::FileStreamCorrupt);
    s.Seek(s.Position() + int64_t(n) * 2);
}

}  // namespace

std::span<const ParamField> Fields() { return kFields; }

}  // namespace ioparamsfields

void TIOParams::SaveToStream(TIEStream& s) const {
    WriteText(s, kIOParamsMagic);
    WriteInt32(s, kIOParamsStreamVersion);
    ioparamsfields::WriteWideText(s, "{}");  // metadata dictionary: Brisca keeps none beyond EXIF, IPTC and XMP
    for (const ioparamsfields::ParamField& f : ioparamsfields::Fields()) f.write(s, *this);
    // The group of other sources: the option rows, none while they are at their defaults.
    ioparamsfields::WriteOptionRows(s, *this);
}

void TIOParams::LoadFromStream(TIEStream& s) {
    std::string magic;
    try {
        magic = ReadText(s);
    } catch (const EIEException&) {
        throw EIEException(kInvalidIOParamsStream);
    }
    if (magic != kIOParamsMagic) throw EIEException(kInvalidIOParamsStream);
    const int32_t version = ReadInt32(s);
    // Only this layout of the groups exists; an older one cannot be told apart.
    if (version < kIOParamsStreamVersion) throw EIEException(ieMsg::FileStreamCorrupt);

    // Read into a copy so that a damaged stream leaves this record as it was.
    TIOParams p = *this;
    ioparamsfields::SkipWideText(s);
    for (const ioparamsfields::ParamField& f : ioparamsfields::Fields()) f.read(s, p, f.keptOnRead);
    ioparamsfields::ReadOptionRows(s, p);
    *this = std::move(p);
}

void TIOParams::SaveToFile(const std::string& fileName) const {
    TIEMemoryStream mem;
    SaveToStream(mem);
    TIEFileStream f(fileName, TIEFileStream::Mode::Create);
    f.Write(mem.Data().data(), mem.Data().size());
    f.Close();
}

void TIOParams::LoadFromFile(const std::string& fileName) {
    TIEFileStream f(fileName, TIEFileStream::Mode::Read);
    LoadFromStream(f);
}
