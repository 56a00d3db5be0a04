// The binary record stream of an effect record. The writer produces the version-11300
// layout; the reader also accepts the older layouts. Both walk the field table
// (effectfields.cpp), which says for each field how it is stored and from which
// version; here are only the frame around the fields: the version word, the magic
// text and the trailer.
#include <cstring>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effect.h"
#include "engine/effects/effectfields.h"

using namespace iestream;

namespace {

const char kRecordMagic[] = "IEPREVS";
constexpr int32_t kTrailer = 42;
// The first version with the magic text, the kind and the trailer.
constexpr int32_t kFramedVersion = 11300;

}  // namespace

void TIEImageEffect::SaveToStream(TIEStream& s) const {
    WriteInt32(s, kEffectStreamVersion);
    WriteText(s, kRecordMagic);
    for (const iefields::FieldInfo& f : iefields::Fields())
        if (f.stream != iefields::TStreamType::None) f.write(s, *this);
    WriteInt32(s, kTrailer);
}

void TIEImageEffect::LoadFromStream(TIEStream& s) {
    // A stream that ends inside the record is corrupt: every read throws "File stream
    // is corrupt" rather than leave a half-read field.
    const int64_t start = s.Position();
    int32_t V = ReadInt32(s);
    if (V < iefields::kFirstStreamVersion) {
        // No version word: those four bytes are the start of the data.
        s.Seek(start);
    } else if (V > kEffectStreamVersion) {
        V = kEffectStreamVersion;
    }

    if (V >= kFramedVersion) {
        // The magic is a text of 7 bytes; any other length cannot be it.
        const int32_t n = ReadInt32(s);
        char magic[7];
        if (n != 7) throw EIEException("Invalid TIEImageEffect stream");
        ReadExact(s, magic, 7);
        if (std::memcmp(magic, kRecordMagic, 7) != 0) throw EIEException("Invalid TIEImageEffect stream");
    }
    for (const iefields::FieldInfo& f : iefields::Fields()) {
        if (f.stream == iefields::TStreamType::None) continue;
        if (V >= f.since)
            f.read(s, *this, f.stream);
        else if (f.older != iefields::TStreamType::None && V >= f.olderSince)
            f.read(s, *this, f.older);
        else if (f.whenAbsent)
            f.whenAbsent(*this);
    }
    if (V >= kFramedVersion && ReadInt32(s) != kTrailer) throw EIEException(ieMsg::FileStreamCorrupt);
}

void TIEImageEffect::SaveToFile(const std::string& fileName) const {
    TIEFileStream f(fileName, TIEFileStream::Mode::Create);
    SaveToStream(f);
    f.Close();
}

void TIEImageEffect::LoadFromFile(const std::string& fileName) {
    TIEFileStream f(fileName, TIEFileStream::Mode::Read);
    LoadFromStream(f);
}
