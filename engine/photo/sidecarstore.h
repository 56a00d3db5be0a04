#pragma once
// The sidecar store: every photo's adjustments live in one flat folder, in two files
// named by the photo key: key + ".zadi" (the effect chain) and key + ".nder" (the RAW
// decoding parameters). This unit holds the names and the rules for writing, reading
// and deleting them; the window decides when (on leaving a photo, export, backup,
// close).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TIEImageEffectsList;
class TIEStream;

// The kinds of settings files, as a message names them.
inline constexpr const char* kAdjustmentSidecar = "adjustment sidecar";
inline constexpr const char* kRAWSidecar = "RAW sidecar";
inline constexpr const char* kFormatParametersFile = "format parameters file";

// Runs read and, when it fails, throws EIEException naming the file and what it is,
// followed by the reader's own message: The adjustment sidecar "…/KEY.zadi" cannot be
// read: File stream is corrupt. A damaged sidecar then never reads as a damaged photo.
void IEReadSettingsFile(const char* kind, const std::string& path, const std::function<void()>& read);

// True when the chain is enabled and at least one record is switched on.
bool IsAnyEffectEnabled(const TIEImageEffectsList* chain);

// The bytes the adjustment sidecar of the chain holds: empty when no record is on
// (then the photo has no adjustment sidecar).
std::vector<uint8_t> AdjustmentBytes(const TIEImageEffectsList* chain);

// What identifies one version of a sidecar on disk. A writer replaces a sidecar by
// renaming a new file over it, so any write gives a new inode and time; a file that
// was never there or was deleted is "absent".
struct TSidecarStamp {
    bool exists = false;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const TSidecarStamp&) const = default;
};
TSidecarStamp SidecarStampOf(const std::string& path);

class TSidecarStore {
public:
    explicit TSidecarStore(std::string folder) : fFolder(std::move(folder)) {}
    const std::string& Folder() const { return fFolder; }

    std::string AdjustmentPath(const std::string& key) const { return fFolder + "/" + key + ".zadi"; }
    std::string RAWPath(const std::string& key) const { return fFolder + "/" + key + ".nder"; }

    // Throws EIEException naming the folder when it does not exist or is not a folder.
    void CheckFolder() const;

    // Whether the folder holds anything named as a sidecar. When it holds none, no
    // photo has sidecars and a caller need not work out photo keys to look for them.
    // A folder that does not exist holds none; one that cannot be listed counts as
    // holding some.
    bool HoldsAnySidecar() const;

    // The writers and Reset hold the photo's sidecar lock (TSidecarLock) while they
    // change its files; a caller that reads a sidecar to change it holds the lock from
    // its read on. A reader alone needs no lock: a sidecar is replaced in one step.
    //
    // Writes the chain to the adjustment sidecar when any record is switched on,
    // otherwise deletes the sidecar. The write replaces the old file only once the
    // new one is complete. Throws when the file cannot be written or deleted.
    void SaveAdjustments(const std::string& key, const TIEImageEffectsList* chain) const;
    // The same from the bytes of AdjustmentBytes (empty bytes delete the sidecar).
    void SaveAdjustmentBytes(const std::string& key, const std::vector<uint8_t>& bytes) const;
    // Writes the RAW sidecar with the given record writer (replacing it atomically).
    void SaveRAWParameters(const std::string& key, const std::function<void(TIEStream&)>& writeRecord) const;

    // The chain of the photo: when its sidecar exists the chain is enabled and loaded
    // (replacing all records), else the chain is disabled. Returns whether a sidecar
    // was read. Stream errors of a damaged sidecar propagate.
    bool LoadAdjustments(const std::string& key, TIEImageEffectsList& chain) const;
    // Reads the RAW sidecar with the given record reader when it exists.
    bool LoadRAWParameters(const std::string& key, const std::function<void(TIEStream&)>& readRecord) const;

    // Deletes both sidecars of a photo (Reset All).
    void Reset(const std::string& key) const;

private:
    std::string fFolder;
};

// What the window keeps about the open photo for its save points.
struct TOpenPhotoState {
    std::string key;                  // "" until a photo has loaded
    bool isRAW = false;
    bool rawSettingsChanged = false;  // cleared at load, after a RAW save and by Reset All
};

// The save of the open photo: the chain to its adjustment sidecar (or the sidecar
// deleted when nothing is switched on); for a RAW photo whose parameters changed, the
// parameters to its RAW sidecar, after which the change flag is cleared. Does nothing
// before the first photo has loaded.
void SaveAdjustmentsOfPhoto(const TSidecarStore& store, TOpenPhotoState& photo, const TIEImageEffectsList* chain,
                            const std::function<void(TIEStream&)>& writeRAWRecord);
