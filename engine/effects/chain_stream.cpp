// The chain stream: magic "IECHAIN", version, record count, the records, trailer 42.
#include <cstring>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"

using namespace iestream;

namespace {
const char kChainMagic[] = "IECHAIN";
constexpr int32_t kTrailer = 42;
constexpr int32_t kMaxRecords = 100000;
}  // namespace

void TIEImageEffectsList::SaveToStream(TIEStream& s) const {
    WriteText(s, kChainMagic);
    WriteInt32(s, kChainStreamVersion);
    WriteInt32(s, Count());
    for (const auto& e : fItems) e->SaveToStream(s);
    WriteInt32(s, kTrailer);
}

void TIEImageEffectsList::LoadFromStream(TIEStream& s, bool append) {
    fChanged = true;
    // The magic is a text of 7 bytes; a text of any other length cannot be it.
    uint8_t length[4] = {0, 0, 0, 0};
    char magic[7];
    const bool haveLength = s.Read(length, 4) == 4;
    const int32_t n = int32_t(length[0] | length[1] << 8 | length[2] << 16 | uint32_t(length[3]) << 24);
    if (!haveLength || n != 7 || s.Read(magic, 7) != 7 || std::memcmp(magic, kChainMagic, 7) != 0)
        throw EIEException("Invalid TIEImageEffectsList stream");
    const int32_t version = ReadInt32(s);
    if (version < 11000) throw EIEException(ieMsg::FileStreamCorrupt);
    const int32_t count = ReadInt32(s);
    if (count < 0 || count > kMaxRecords) throw EIEException(ieMsg::FileStreamCorrupt);
    if (!append) Clear();
    for (int32_t i = 0; i < count; ++i) {
        // A record that fails to load is dropped and reading goes on after it. Once
        // the stream is exhausted no further record can follow.
        if (s.Remaining() <= 0) break;
        auto e = std::make_unique<TIEImageEffect>();
        try {
            e->LoadFromStream(s);
        } catch (const std::exception&) {
            continue;
        }
        fItems.push_back(std::move(e));
    }
    int32_t trailer = 0;
    try {
        trailer = ReadInt32(s);
    } catch (const EIEException&) {
    }
    if (trailer != kTrailer) throw EIEException(ieMsg::FileStreamCorrupt);
    NotifyOwner();
}

void TIEImageEffectsList::SaveToFile(const std::string& fileName) const {
    TIEFileStream f(fileName, TIEFileStream::Mode::Create);
    SaveToStream(f);
    f.Close();
}

void TIEImageEffectsList::LoadFromFile(const std::string& fileName, bool append) {
    TIEFileStream f(fileName, TIEFileStream::Mode::Read);
    LoadFromStream(f, append);
}

void TIEImageEffectsList::Assign(const TIEImageEffectsList& source, bool append) {
    TIEMemoryStream m;
    source.SaveToStream(m);
    m.Seek(0);
    LoadFromStream(m, append);
}
