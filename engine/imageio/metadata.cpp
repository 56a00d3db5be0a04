// EXIF, IPTC and XMP through Exiv2: read into the parameter record on load, written
// into saved files (orientation 1, the written size) on save.
#include <exiv2/exiv2.hpp>
#include <exiv2/matroskavideo.hpp>
#include <exiv2/quicktimevideo.hpp>
#include <exiv2/riffvideo.hpp>

#include <algorithm>
#include <functional>
#include <mutex>

#include "engine/base/ieexception.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/exiffields.h"

namespace ieio {

namespace {

// The XMP toolkit registers the namespaces it meets in one global table; the lock
// keeps photos decoded on several threads at once from writing it together.
std::recursive_mutex gXmpLock;

// The lock callback given to the XMP parser: true takes the lock and false gives it back. Because
// the mutex is recursive, a thread that already holds it can take it again without blocking.
void LockXmp(void*, bool lock) {
    if (lock)
        gXmpLock.lock();
    else
        gXmpLock.unlock();
}

// Each public entry below calls this before it uses Exiv2. call_once runs the setup once per
// process even when several threads load at the same moment, and LockXmp is installed before any
// XMP is decoded.
void InitExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Exiv2 writes no log messages of its own; whatever fails reaches this code as an
        // exception.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(LockXmp, nullptr);
    });
}

bool IsRational(const Exiv2::Exifdatum& d) {
    return d.typeId() == Exiv2::unsignedRational || d.typeId() == Exiv2::signedRational;
}

// Returns value n of a field as a real number. It gives 0 when the field holds fewer than n + 1
// values, or when a rational has a zero denominator, so 72/0 reads as 0 rather than infinity.
// Other types go through toFloat.
double RealAt(const Exiv2::Exifdatum& d, long n = 0) {
    if (n >= d.count()) return 0;
    if (IsRational(d)) {
        const Exiv2::Rational r = d.toRational(n);
        return r.second == 0 ? 0.0 : double(r.first) / double(r.second);
    }
    return d.toFloat(n);
}

// Undefined-type fields other than the user comment are spelled out one character per value. ASCII
// fields are taken as stored, and every other type goes through Exiv2's printer with the whole
// record at hand. Trailing NULs are cut in every case.
std::string TextOf(const Exiv2::Exifdatum& d, const Exiv2::ExifData& all) {
    std::string s;
    if (d.typeId() == Exiv2::undefined && d.key() != "Exif.Photo.UserComment") {
        // Version fields and the like: the bytes are characters ("0221").
        for (long i = 0; i < d.count(); ++i) s += char(d.toLong(i));
    } else if (d.typeId() == Exiv2::asciiString) {
        s = d.toString();
    } else {
        s = d.print(&all);
    }
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// Starts from a default record so that nothing stays from an earlier photo. The EXIFFields table
// then drives the copy: each entry gives an Exiv2 key, a kind and the member it fills.
void ReadEXIF(const Exiv2::ExifData& exif, TIOEXIF& out) {
    out = TIOEXIF{};
    out.HasEXIFData = !exif.empty();
    if (exif.empty()) return;
    auto find = [&](const char* key) -> const Exiv2::Exifdatum* {
        auto it = exif.findKey(Exiv2::ExifKey(key));
        // A key that is absent or has no values counts as missing, so the conversions below can
        // always read value 0.
        return it == exif.end() || it->count() == 0 ? nullptr : &*it;
    };
    for (const TEXIFField& f : EXIFFields()) {
        // Table entries with an empty key have no Exiv2 field and are skipped.
        if (!*f.Key) continue;
        const Exiv2::Exifdatum* d = find(f.Key);
        if (!d) continue;
        switch (f.Kind) {
            case TEXIFKind::Text: out.*f.Text = TextOf(*d, exif); break;
            // Only the first value is taken, cut to 32 bits.
            case TEXIFKind::Integer: out.*f.Integer = int32_t(d->toLong(0)); break;
            case TEXIFKind::Real:
            // An exposure time is stored as a real number too, so 1/250 becomes 0.004.
            case TEXIFKind::ExposureTime: out.*f.Real = RealAt(*d); break;
            case TEXIFKind::SubjectArea:
                // At most four values are copied; a subject area given as a point (two values)
                // leaves the other two at their defaults.
                for (long i = 0; i < 4 && i < d->count(); ++i) out.SubjectArea[i] = int32_t(d->toLong(i));
                break;
            case TEXIFKind::Latitude:
                // Degrees, minutes and seconds are the field's first three values, and a missing
                // one reads as 0. The hemisphere letter comes from the separate Ref tag.
                out.GPSLatitudeDegrees = RealAt(*d, 0), out.GPSLatitudeMinutes = RealAt(*d, 1);
                out.GPSLatitudeSeconds = RealAt(*d, 2);
                if (auto* r = find("Exif.GPSInfo.GPSLatitudeRef")) out.GPSLatitudeRef = TextOf(*r, exif);
                break;
            case TEXIFKind::Longitude:
                out.GPSLongitudeDegrees = RealAt(*d, 0), out.GPSLongitudeMinutes = RealAt(*d, 1);
                out.GPSLongitudeSeconds = RealAt(*d, 2);
                if (auto* r = find("Exif.GPSInfo.GPSLongitudeRef")) out.GPSLongitudeRef = TextOf(*r, exif);
                break;
        }
    }
    // Read outside the table because the location is a pair: X is always taken, and Y only when a
    // second value is there.
    if (auto* d = find("Exif.Photo.SubjectLocation")) {
        out.SubjectLocationX = int32_t(d->toLong(0));
        if (d->count() > 1) out.SubjectLocationY = int32_t(d->toLong(1));
    }
}

// The record's EXIF fields and its EXIF block, from parsed EXIF.
void TakeEXIF(Exiv2::ExifData& exif, TIOParams& params) {
    // ReadEXIF replaces the record's EXIF fields first, so the colour-space test below sees this
    // file's value and not an earlier one.
    ReadEXIF(exif, params.EXIF);
    // A file that says Adobe RGB in its EXIF alone (colour space "uncalibrated" and the
    // interoperability index of the Adobe RGB option) and carries no profile of its own.
    if (params.ICC_Profile.empty() && params.ICC_Ignored.empty() && params.EXIF.ColorSpace == 0xFFFF) {
        const auto index = exif.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex"));
        // The index is matched by prefix, so a value with bytes after those three letters still
        // counts.
        if (index != exif.end() && index->toString().rfind("R03", 0) == 0) params.ICC_Profile = iecolor::AdobeRGBProfile();
    }
    // The block is rebuilt on each call, so a reused record never keeps another file's EXIF. Both
    // a file without EXIF and EXIF that fails to encode leave the block empty.
    params.EXIFBlock.clear();
    if (!exif.empty()) {
        try {
            Exiv2::Blob blob;
            // Encoded little-endian with no original block to patch (null, 0), giving a standalone
            // TIFF-form block that ExportEXIF decodes again on save.
            Exiv2::ExifParser::encode(blob, nullptr, 0, Exiv2::littleEndian, exif);
            params.EXIFBlock.assign(blob.begin(), blob.end());
        } catch (const std::exception&) {
        }
    }
}

// readMetadata must come first, because the accessors below return only what it parsed. A parse
// failure throws to the caller, which catches it.
void ReadAll(Exiv2::Image& image, TIOParams& params) {
    image.readMetadata();
    TakeEXIF(image.exifData(), params);
    // IPTC is replaced as well, one item per dataset, so repeated datasets such as several
    // keywords stay separate items.
    params.IPTC.clear();
    for (const Exiv2::Iptcdatum& d : image.iptcData()) {
        std::string text = d.toString();
        while (!text.empty() && text.back() == '\0') text.pop_back();
        params.IPTC.push_back({int32_t(d.record()), int32_t(d.tag()), text});
    }
    // The XMP is stored as the packet text, to be parsed again only when it is written.
    params.XMPPacket = image.xmpPacket();
}

// The formats WriteMetadata writes into. The extension must be lower case with its dot, as
// LowerExtension gives it.
bool CarriesMetadata(const std::string& ext) {
    static const char* kinds[] = {".jpg", ".jpeg", ".jpe", ".png", ".tif", ".tiff", ".psd", ".jp2"};
    return std::find(std::begin(kinds), std::end(kinds), ext) != std::end(kinds);
}

// EXIF for a written file: the photo's tags, orientation 1, the written size, and
// nothing that describes the source file's own layout or thumbnail.
Exiv2::ExifData ExportEXIF(const TIOParams& params, int width, int height) {
    Exiv2::ExifData exif;
    // Decoding a copy of the block leaves params untouched. A block that does not decode throws to
    // the caller, which retries or gives up.
    Exiv2::ExifParser::decode(exif, params.EXIFBlock.data(), uint32_t(params.EXIFBlock.size()));
    // ExifThumb removes the thumbnail's tags and data; the loop then drops the groups left over
    // from the source's other image directories.
    Exiv2::ExifThumb(exif).erase();
    for (auto it = exif.begin(); it != exif.end();) {
        const std::string group = it->groupName();
        if (group.rfind("SubImage", 0) == 0 || group.rfind("Thumbnail", 0) == 0 || group == "Image2" ||
            group == "Image3")
            it = exif.erase(it);
        else
            ++it;
    }
    // Set whether or not the source had an orientation tag.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    // The pixel dimensions are rewritten only when the source had either of them, so a file that
    // never carried them does not gain them. For example, a 6000 x 4000 photo saved at 1500 x 1000
    // gets 1500 and 1000.
    if (exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension")) != exif.end() ||
        exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension")) != exif.end()) {
        exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    }
    return exif;
}

Exiv2::IptcData ExportIPTC(const TIOParams& params) {
    Exiv2::IptcData iptc;
    for (const TIOIPTCItem& item : params.IPTC) {
        // IPTC record and dataset numbers are single bytes, so items outside 0..255 are dropped
        // before the uint16_t casts.
        if (item.Record < 0 || item.Record > 255 || item.Dataset < 0 || item.Dataset > 255) continue;
        try {
            const uint16_t ds = uint16_t(item.Dataset), rec = uint16_t(item.Record);
            // The value type comes from the dataset's definition. Text that does not read as that
            // type is skipped, and an item that throws is skipped on its own, so the other items
            // are still written.
            Exiv2::Value::AutoPtr v = Exiv2::Value::create(Exiv2::IptcDataSets::dataSetType(ds, rec));
            if (v->read(item.Data) != 0) continue;
            iptc.add(Exiv2::IptcKey(ds, rec), v.get());
        } catch (const std::exception&) {
        }
    }
    return iptc;
}

// Exiv2 also reads video containers (QuickTime, AVI, Matroska, ASF), and its readers
// of those can run for minutes on a hostile file; a photo's metadata never lies in one,
// so such a file is not handed to them.
bool IsVideoContainer(int type) {
    constexpr int kAsf = 24;  // Exiv2::ImageType::asf, whose header does not compile on its own
    return type == Exiv2::ImageType::qtime || type == Exiv2::ImageType::riff || type == Exiv2::ImageType::mkv ||
           type == kAsf;
}

Exiv2::Image::AutoPtr OpenStill(const Bytes& data) {
    // An empty AutoPtr stands for a video container, and every caller checks it before use. The
    // type is found from the header before open parses anything.
    if (IsVideoContainer(Exiv2::ImageFactory::getType(data.data(), long(data.size())))) return Exiv2::Image::AutoPtr();
    return Exiv2::ImageFactory::open(data.data(), long(data.size()));
}

Exiv2::Image::AutoPtr OpenStill(const std::string& path) {
    if (IsVideoContainer(Exiv2::ImageFactory::getType(path))) return Exiv2::Image::AutoPtr();
    return Exiv2::ImageFactory::open(path);
}

}  // namespace

// Reads the metadata of a file held in memory. An exception stops the reading wherever ReadAll had
// got to, and the load continues.
void ReadMetadata(const Bytes& data, TIOParams& params) {
    InitExiv2();
    try {
        auto image = OpenStill(data);
        if (image.get()) ReadAll(*image, params);
    } catch (const std::exception&) {
        // A file without readable metadata is still an image.
    }
}

// For decoders that supply EXIF as a TIFF-form block and XMP as text. The block goes through the
// same TakeEXIF path as a file's EXIF, and IPTC is cleared so that none stays from an earlier
// photo.
void ReadEmbeddedMetadata(const std::vector<uint8_t>& exifTIFF, const std::string& xmpPacket, TIOParams& params) {
    InitExiv2();
    Exiv2::ExifData exif;
    if (!exifTIFF.empty()) {
        try {
            Exiv2::ExifParser::decode(exif, exifTIFF.data(), uint32_t(exifTIFF.size()));
        } catch (const std::exception&) {
            exif.clear();  // an EXIF block that does not parse is left out, the image stays
        }
    }
    // Called even when the EXIF is empty, so the record's EXIF fields and block are always reset.
    TakeEXIF(exif, params);
    params.IPTC.clear();
    params.XMPPacket = xmpPacket;
}

// Works like ReadMetadata, but Exiv2 reads the file from the path itself; failures are dropped in
// the same way.
void ReadMetadataFromFile(const std::string& path, TIOParams& params) {
    InitExiv2();
    try {
        auto image = OpenStill(path);
        if (image.get()) ReadAll(*image, params);
    } catch (const std::exception&) {
    }
}

// Returns true only for a non-empty JPEG thumbnail, which LoadRAW decodes with LoadJPEG. A video
// container, a missing, empty or non-JPEG thumbnail, or any Exiv2 error gives false and leaves
// jpeg unchanged.
bool ReadEXIFThumbnail(const std::string& path, Bytes& jpeg) {
    InitExiv2();
    try {
        auto image = OpenStill(path);
        if (!image.get()) return false;
        image->readMetadata();
        Exiv2::ExifThumbC thumb(image->exifData());
        if (std::string(thumb.mimeType()) != "image/jpeg") return false;
        const Exiv2::DataBuf buf = thumb.copy();
        if (buf.size_ <= 0) return false;
        jpeg.assign(buf.pData_, buf.pData_ + buf.size_);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Takes the written size from the bitmap; the overload below does the work.
void WriteMetadata(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params,
                   const std::string& extension) {
    WriteMetadata(path, bitmap.Width(), bitmap.Height(), params, extension);
}

namespace {

// Writes the record's metadata into the image that `open` gives; `written`, when set,
// gets the image once its metadata is written.
void WriteMetadataInto(const std::function<Exiv2::Image::AutoPtr()>& open, int width, int height,
                       const TIOParams& params, const std::function<void(Exiv2::Image&)>& written = {}) {
    InitExiv2();
    // Each attempt opens the image again through open, so the retry does not reuse the image
    // object of the attempt that threw.
    auto attempt = [&](bool withMakerNote) {
        auto image = open();
        // Reading first keeps the target's own metadata; each setter below replaces only a kind
        // that the record actually holds.
        image->readMetadata();
        if (!params.EXIFBlock.empty()) {
            Exiv2::ExifData exif = ExportEXIF(params, width, height);
            if (!withMakerNote) {
                // Without the maker note: the tag itself and every maker-note group decoded from
                // it are removed.
                for (auto it = exif.begin(); it != exif.end();)
                    it = (it->key() == "Exif.Photo.MakerNote" || Exiv2::ExifTags::isMakerGroup(it->groupName()))
                             ? exif.erase(it)
                             : std::next(it);
            }
            image->setExifData(exif);
        }
        if (!params.IPTC.empty()) image->setIptcData(ExportIPTC(params));
        if (!params.XMPPacket.empty()) {
            Exiv2::XmpData xmp;
            // A packet that does not parse (a non-zero result) is not written, which leaves the
            // target's own XMP in place.
            if (Exiv2::XmpParser::decode(xmp, params.XMPPacket) == 0) {
                // The XMP orientation is changed only where it is present, matching the EXIF
                // orientation that ExportEXIF sets to 1.
                if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end()) xmp["Xmp.tiff.Orientation"] = "1";
                image->setXmpData(xmp);
            }
        }
        image->writeMetadata();
        // written runs only after a successful write. An exception it throws also counts as a
        // failed attempt and triggers the retry.
        if (written) written(*image);
    };
    // The first attempt keeps the maker note. If anything in it throws, the second attempt drops
    // the maker note; if that fails too, the failure is swallowed and the caller sees no error.
    try {
        attempt(true);
    } catch (const std::exception&) {
        // A maker note that does not fit the new file is left out rather than losing
        // the rest of the metadata.
        try {
            attempt(false);
        } catch (const std::exception&) {
        }
    }
}

// When this is false the writers return before Exiv2 opens anything.
bool HasMetadata(const TIOParams& params) {
    return !params.EXIFBlock.empty() || !params.IPTC.empty() || !params.XMPPacket.empty();
}

}  // namespace

void WriteMetadata(const std::string& path, int width, int height, const TIOParams& params,
                   const std::string& extension) {
    // An explicit extension takes the place of the path's, so the format can be named for a path
    // that does not end in it.
    if (!CarriesMetadata(extension.empty() ? LowerExtension(path) : extension) || !HasMetadata(params)) return;
    WriteMetadataInto([&] { return Exiv2::ImageFactory::open(path); }, width, height, params);
}

// The EXIF block for writers that embed EXIF themselves. As in WriteMetadataInto, a failing encode
// is retried once without the maker note, and an empty result means no EXIF.
std::vector<uint8_t> ExportEXIFBlock(const TIOParams& params, int width, int height) {
    if (params.EXIFBlock.empty()) return {};
    InitExiv2();
    for (const bool withMakerNote : {true, false}) {
        try {
            Exiv2::ExifData exif = ExportEXIF(params, width, height);
            if (!withMakerNote) {
                for (auto it = exif.begin(); it != exif.end();)
                    it = (it->key() == "Exif.Photo.MakerNote" || Exiv2::ExifTags::isMakerGroup(it->groupName()))
                             ? exif.erase(it)
                             : std::next(it);
            }
            Exiv2::Blob blob;
            // This overload encodes a fresh little-endian block with no original block to patch.
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
            if (!blob.empty()) return std::vector<uint8_t>(blob.begin(), blob.end());
        } catch (const std::exception&) {
        }
    }
    return {};
}

// Empty when there is no packet, when it does not parse or when it does not encode again;
// otherwise it is the packet with any orientation set to 1.
std::string ExportXMPPacket(const TIOParams& params) {
    if (params.XMPPacket.empty()) return {};
    InitExiv2();
    try {
        Exiv2::XmpData xmp;
        if (Exiv2::XmpParser::decode(xmp, params.XMPPacket) != 0) return {};
        if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end()) xmp["Xmp.tiff.Orientation"] = "1";
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0) return {};
        return packet;
    } catch (const std::exception&) {
        return {};
    }
}

// Exiv2 edits its own in-memory copy of the bytes. The callback reads the result back and swaps it
// into jpeg, so jpeg stays as it was if both attempts fail.
void WriteJPEGMetadata(Bytes& jpeg, int width, int height, const TIOParams& params) {
    if (!HasMetadata(params)) return;
    WriteMetadataInto([&] { return Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size())); }, width, height,
                      params, [&](Exiv2::Image& image) {
                          Exiv2::BasicIo& io = image.io();
                          // After writeMetadata, the I/O's size is the new file's length with the
                          // metadata included.
                          Bytes out(size_t(io.size()));
                          io.seek(0, Exiv2::BasicIo::beg);
                          // A short read throws, which fails the attempt rather than swapping in a
                          // cut-off JPEG.
                          if (io.read(out.data(), long(out.size())) != long(out.size()))
                              throw EIEException("Cannot write the metadata");
                          jpeg.swap(out);
                      });
}

}  // namespace ieio
