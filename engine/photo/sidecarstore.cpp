/*
 * Implements the store's file rules. Every writer and Reset takes the photo's sidecar lock, and
 * writes replace a file through IEWriteFileAtomically. An empty chain or empty bytes mean deleting
 * the adjustment sidecar. Readers wrap failures through IEReadSettingsFile so the message names
 * the settings file. SaveAdjustmentsOfPhoto holds the lock across both writes, which take it again
 * on the same thread.
 */
#include "engine/photo/sidecarstore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/base/atomicfile.h"
#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "engine/photo/sidecarlock.h"

namespace fs = std::filesystem;

bool IsAnyEffectEnabled(const TIEImageEffectsList* chain) {
    if (!chain || !chain->Enabled()) return false;
    for (int i = 0; i < chain->Count(); ++i)
        if (chain->Item(i).Enabled) return true;
    return false;
}

std::vector<uint8_t> AdjustmentBytes(const TIEImageEffectsList* chain) {
    // No enabled record gives empty bytes, which SaveAdjustmentBytes treats as a delete.
    if (!IsAnyEffectEnabled(chain)) return {};
    TIEMemoryStream s;
    chain->SaveToStream(s);
    return s.Data();
}

TSidecarStamp SidecarStampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // The time is in nanoseconds, e.g. tv_sec 2 and tv_nsec 5 give 2000000005; a file that cannot
    // be stat'ed yields the default, absent stamp.
    return {true, static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

static void RemoveIfExists(const std::string& path) {
    std::error_code ec;
    // A file deleted elsewhere between exists and remove makes remove return false with ec clear,
    // so only a real error throws.
    if (fs::exists(path, ec) && !fs::remove(path, ec) && ec)
        throw std::runtime_error("Cannot delete file \"" + path + "\": " + ec.message());
}

void TSidecarStore::SaveAdjustments(const std::string& key, const TIEImageEffectsList* chain) const {
    // Taken here too so a direct call is locked; inside an outer lock of this thread the
    // constructor returns at once.
    const TSidecarLock lock(fFolder, key);
    const std::string path = AdjustmentPath(key);
    if (IsAnyEffectEnabled(chain))
        IEWriteFileAtomically(path, [&](TIEStream& s) { chain->SaveToStream(s); });
    else
        RemoveIfExists(path);
}

void TSidecarStore::SaveAdjustmentBytes(const std::string& key, const std::vector<uint8_t>& bytes) const {
    const TSidecarLock lock(fFolder, key);
    const std::string path = AdjustmentPath(key);
    if (bytes.empty())
        RemoveIfExists(path);
    else
        IEWriteFileAtomically(path, [&](TIEStream& s) { s.Write(bytes.data(), bytes.size()); });
}

void TSidecarStore::SaveRAWParameters(const std::string& key,
                                      const std::function<void(TIEStream&)>& writeRecord) const {
    const TSidecarLock lock(fFolder, key);
    IEWriteFileAtomically(RAWPath(key), writeRecord);
}

bool TSidecarStore::HoldsAnySidecar() const {
    auto isSidecar = [](const std::string& name) {
        if (name.empty() || name[0] == '.') return false;  // a writer's temporary file
        for (const char* ext : {".zadi", ".nder"})
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ext) == 0) return true;
        return false;
    };
    std::error_code ec;
    fs::directory_iterator it(fFolder, ec);
    // A missing folder, or a file in its place, has no sidecars; any other failure, such as no
    // permission, counts as holding some.
    if (ec) return ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A listing that fails midway cannot rule sidecars out.
        if (ec) return true;
        if (isSidecar(it->path().filename().string())) return true;
    }
    // An increment that fails ends the loop with ec set, which also counts as holding some.
    return ec.operator bool();
}

bool TSidecarStore::LoadAdjustments(const std::string& key, TIEImageEffectsList& chain) const {
    const std::string path = AdjustmentPath(key);
    if (!fs::exists(path)) {
        chain.SetEnabled(false);
        return false;
    }
    chain.SetEnabled(true);
    IEReadSettingsFile(kAdjustmentSidecar, path, [&] { chain.LoadFromFile(path, false); });
    return true;
}

bool TSidecarStore::LoadRAWParameters(const std::string& key, const std::function<void(TIEStream&)>& readRecord) const {
    const std::string path = RAWPath(key);
    // Without the file readRecord is not called.
    if (!fs::exists(path)) return false;
    IEReadSettingsFile(kRAWSidecar, path, [&] {
        TIEFileStream f(path, TIEFileStream::Mode::Read);
        readRecord(f);
    });
    return true;
}

void TSidecarStore::CheckFolder() const {
    struct stat st {};
    if (::stat(fFolder.c_str(), &st) != 0)
        throw EIEException("The sidecar folder \"" + fFolder + "\" cannot be used: " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) throw EIEException("The sidecar folder \"" + fFolder + "\" is not a folder");
}

void IEReadSettingsFile(const char* kind, const std::string& path, const std::function<void()>& read) {
    try {
        read();
    } catch (const std::exception& e) {
        throw EIEException("The " + std::string(kind) + " \"" + path + "\" cannot be read: " + e.what());
    }
}

void TSidecarStore::Reset(const std::string& key) const {
    // One lock over both deletions: another writer of this photo waits until both files are gone.
    const TSidecarLock lock(fFolder, key);
    RemoveIfExists(AdjustmentPath(key));
    RemoveIfExists(RAWPath(key));
}

void SaveAdjustmentsOfPhoto(const TSidecarStore& store, TOpenPhotoState& photo, const TIEImageEffectsList* chain,
                            const std::function<void(TIEStream&)>& writeRAWRecord) {
    // Empty key: no photo has loaded yet, and no lock file is made.
    if (photo.key.empty()) return;
    // The outer lock makes both writes one step for other writers; the store's writers find it
    // held on this thread and take nothing.
    const TSidecarLock lock(store.Folder(), photo.key);
    store.SaveAdjustments(photo.key, chain);
    if (photo.isRAW && photo.rawSettingsChanged && writeRAWRecord) {
        store.SaveRAWParameters(photo.key, writeRAWRecord);
        // Cleared only after the write returns; a throwing write leaves it set, so the next save
        // tries the RAW sidecar again.
        photo.rawSettingsChanged = false;
    }
}
