// The parameter record stream. Framing: the magic as an 8-bit string, the version, the
// metadata dictionary (a wide string), the EXIF block (length + bytes), the file name,
// the general and per-format group, the RAW group, and the group of other sources.
// One field list (Fields) drives both the writer and the reader.
#include <cstring>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/imageio/exiffields.h"
#include "engine/imageio/ioparams.h"

using namespace iestream;

namespace {

struct Writer {
    TIEStream& s;
    void Int(const int32_t& v) { WriteInt32(s, v); }
    void Bool(const bool& v) { WriteByte(s, v ? 1 : 0); }
    template <typename E>
    void Enum(const E& v) { WriteByte(s, static_cast<uint8_t>(v)); }
    void Double(const double& v) { WriteDouble(s, v); }
    void Text(const std::string& v) { WriteText(s, v); }
};

struct Reader {
    TIEStream& s;
    void Int(int32_t& v) { v = ReadInt32(s); }
    void Bool(bool& v) { v = ReadByte(s) != 0; }
    template <typename E>
    void Enum(E& v) { v = static_cast<E>(ReadByte(s)); }
    void Double(double& v) { v = ReadDouble(s); }
    void Text(std::string& v) { v = ReadText(s); }
};

// The general load parameters and the output options of every format (row 6 begins).
template <typename IO, typename P>
void GeneralAndFormatFields(IO& io, P& p) {
    io.Enum(p.FileType);
    io.Int(p.Width), io.Int(p.Height), io.Int(p.OriginalWidth), io.Int(p.OriginalHeight);
    io.Int(p.DpiX), io.Int(p.DpiY), io.Int(p.BitsPerSample), io.Int(p.SamplesPerPixel);
    io.Int(p.JPEG_EstimatedQuality);
    io.Bool(p.GetThumbnail);
    io.Bool(p.EnableAdjustOrientation);
    io.Int(p.JPEG_Quality), io.Bool(p.JPEG_Progressive);
    io.Int(p.PNG_Compression), io.Bool(p.PNG_Interlaced);
    io.Enum(p.TIFF_Compression), io.Int(p.TIFF_JPEGQuality);
    io.Bool(p.GIF_Interlaced), io.Bool(p.GIF_Dither);
    io.Enum(p.BMP_Compression);
    io.Bool(p.PCX_Compression);
    io.Bool(p.TGA_Compressed);
    io.Double(p.J2000_Rate);
    io.Enum(p.PDF_Compression), io.Int(p.PDF_PaperWidth), io.Int(p.PDF_PaperHeight);
    io.Text(p.PDF_Title), io.Text(p.PDF_Author), io.Text(p.PDF_Subject), io.Text(p.PDF_Keywords);
    io.Text(p.PDF_Creator);
}

template <typename IO, typename E>
void EXIFFieldsIO(IO& io, E& exif) {
    io.Bool(exif.HasEXIFData);
    for (const TEXIFField& f : EXIFFields()) {
        switch (f.Kind) {
            case TEXIFKind::Text: io.Text(exif.*f.Text); break;
            case TEXIFKind::Integer: io.Int(exif.*f.Integer); break;
            case TEXIFKind::Real:
            case TEXIFKind::ExposureTime: io.Double(exif.*f.Real); break;
            case TEXIFKind::SubjectArea:
                for (auto& v : exif.SubjectArea) io.Int(v);
                break;
            case TEXIFKind::Latitude:
                io.Double(exif.GPSLatitudeDegrees), io.Double(exif.GPSLatitudeMinutes);
                io.Double(exif.GPSLatitudeSeconds), io.Text(exif.GPSLatitudeRef);
                break;
            case TEXIFKind::Longitude:
                io.Double(exif.GPSLongitudeDegrees), io.Double(exif.GPSLongitudeMinutes);
                io.Double(exif.GPSLongitudeSeconds), io.Text(exif.GPSLongitudeRef);
                break;
        }
    }
}

// The RAW group, in its fixed order.
template <typename IO, typename P>
void RAWFields(IO& io, P& p) {
    io.Bool(p.RAW_HalfSize);
    io.Double(p.RAW_Gamma);
    io.Double(p.RAW_GammaToeSlope);
    io.Double(p.RAW_Bright);
    io.Bool(p.RAW_AutoBright);
    io.Enum(p.RAW_Highlight);
    io.Double(p.RAW_RedScale);
    io.Double(p.RAW_BlueScale);
    io.Enum(p.RAW_Interpolation);
    io.Bool(p.RAW_QuickInterpolate);
    io.Bool(p.RAW_UseAutoWB);
    io.Bool(p.RAW_UseCameraWB);
    io.Bool(p.RAW_FourColorRGB);
    io.Enum(p.RAW_OutputColorSpace);
    io.Bool(p.RAW_GetEmbeddedJpeg);
    for (auto& v : p.RAW_UserWhiteBalance) io.Double(v);
    io.Int(p.RAW_EmbeddedJpegMinWidth);
    io.Int(p.RAW_EmbeddedJpegMinHeight);
    io.Enum(p.RAW_EmbeddedJpegLoading);
    io.Text(p.RAW_Camera);
    io.Bool(p.RAW_GetExifThumbnail);
    io.Bool(p.RAW_AutoAdjustColors);
    io.Text(p.RAW_ExtraParams);
    io.Bool(p.RAW_FallbackToEmbeddedJpeg);
}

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

void TIOParams::SaveToStream(TIEStream& s) const {
    Writer w{s};
    WriteText(s, kIOParamsMagic);
    WriteInt32(s, kIOParamsStreamVersion);
    WriteWideText(s, "{}");  // metadata dictionary: Brisca keeps none beyond EXIF, IPTC and XMP
    WriteInt32(s, static_cast<int32_t>(EXIFBlock.size()));
    if (!EXIFBlock.empty()) s.Write(EXIFBlock.data(), EXIFBlock.size());
    WriteText(s, FileName);
    GeneralAndFormatFields(w, *this);
    EXIFFieldsIO(w, EXIF);
    WriteInt32(s, static_cast<int32_t>(IPTC.size()));
    for (const TIOIPTCItem& item : IPTC) {
        WriteInt32(s, item.Record);
        WriteInt32(s, item.Dataset);
        WriteText(s, item.Data);
    }
    WriteText(s, XMPPacket);
    RAWFields(w, *this);
    WriteInt32(s, 0);  // other sources' groups: none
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
    Reader r{s};
    SkipWideText(s);
    p.EXIFBlock = ReadBlock(s);
    ReadText(s);  // the file name the record had when written; the opened file's stays
    GeneralAndFormatFields(r, p);
    EXIFFieldsIO(r, p.EXIF);
    const int32_t count = ReadInt32(s);
    if (count < 0 || count > s.Remaining() / kMinIPTCItemBytes) throw EIEException(ieMsg::FileStreamCorrupt);
    p.IPTC.assign(static_cast<size_t>(count), TIOIPTCItem{});
    for (TIOIPTCItem& item : p.IPTC) {
        item.Record = ReadInt32(s);
        item.Dataset = ReadInt32(s);
        item.Data = ReadText(s);
    }
    p.XMPPacket = ReadText(s);
    RAWFields(r, p);
    ReadBlock(s);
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
