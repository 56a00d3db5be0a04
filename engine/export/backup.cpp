#include "engine/export/backup.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/photo/sidecarlock.h"

namespace fs = std::filesystem;

std::string BackupTarget(const std::string& pickedFolder) {
    std::string p = pickedFolder;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p == "/" ? "/ZOV" : p + "/ZOV";
}

static std::string FullWithSeparator(const std::string& path) {
    std::string full = fs::weakly_canonical(fs::absolute(path)).string();
    if (full.empty() || full.back() != '/') full += '/';
    std::transform(full.begin(), full.end(), full.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return full;
}

bool IsInsideSidecarFolder(const std::string& sidecarFolder, const std::string& target) {
    const std::string s = FullWithSeparator(sidecarFolder), t = FullWithSeparator(target);
    return t.compare(0, s.size(), s) == 0;
}

void CopyFolder(const std::string& source, const std::string& target) {
    fs::create_directories(target);
    std::vector<fs::path> folders;
    for (const fs::directory_entry& e : fs::directory_iterator(source)) {
        if (e.is_directory())
            folders.push_back(e.path());
        else if (e.is_regular_file())
            fs::copy_file(e.path(), fs::path(target) / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    for (const fs::path& d : folders) CopyFolder(d.string(), (fs::path(target) / d.filename()).string());
}

namespace {

// The sidecar folder's own files: each sidecar is copied while its photo's lock is
// held, so a paste or a window saving that photo at the same time is copied before or
// after its change, never half-way. Lock files and writers' temporary files are not
// adjustments and stay behind.
void CopySidecarFolder(const std::string& source, const std::string& target) {
    fs::create_directories(target);
    std::vector<fs::path> folders;
    for (const fs::directory_entry& e : fs::directory_iterator(source)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory()) {
            folders.push_back(e.path());
            continue;
        }
        if (!e.is_regular_file() || name.front() == '.' || e.path().extension() == ".lock") continue;
        const fs::path to = fs::path(target) / e.path().filename();
        const std::string ext = e.path().extension().string();
        if (ext == ".zadi" || ext == ".nder") {
            const TSidecarLock lock(source, e.path().stem().string());
            std::error_code gone;
            fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing, gone);
            // A sidecar deleted meanwhile (Reset All, all adjustments off) is no longer there to copy.
            if (gone && gone != std::errc::no_such_file_or_directory) throw fs::filesystem_error("copy", e.path(), to, gone);
        } else {
            fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
        }
    }
    for (const fs::path& d : folders) CopyFolder(d.string(), (fs::path(target) / d.filename()).string());
}

}  // namespace

void BackupSidecarFolder(const std::string& sidecarFolder, const std::string& target) {
    try {
        fs::create_directories(sidecarFolder);
        const fs::path t(target);
        if (!fs::exists(t)) {
            CopySidecarFolder(sidecarFolder, target);
            return;
        }
        // Build the new copy beside the old one, then swap them.
        const fs::path fresh = t.parent_path() / (t.filename().string() + ".new-backup");
        const fs::path old = t.parent_path() / (t.filename().string() + ".old-backup");
        fs::remove_all(fresh);
        fs::remove_all(old);
        CopySidecarFolder(sidecarFolder, fresh.string());
        fs::rename(t, old);
        try {
            fs::rename(fresh, t);
        } catch (...) {
            fs::rename(old, t);
            throw;
        }
        fs::remove_all(old);
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error(e.code().message() + (e.path1().empty() ? "" : ": \"" + e.path1().string() + "\""));
    }
}
