#pragma once
// The adjustments backup: a plain copy of the sidecar folder as "ZOV" inside a folder
// the user picks.
#include <string>

// The target of a backup into the picked folder: picked + "/ZOV".
std::string BackupTarget(const std::string& pickedFolder);

// True when the target lies in the sidecar folder (or is it): both full paths with a
// trailing separator, compared without regard to letter case.
bool IsInsideSidecarFolder(const std::string& sidecarFolder, const std::string& target);

// Copies the sidecar folder's tree to target, creating the sidecar folder first when
// missing. Each sidecar is copied under its photo's lock (TSidecarLock), so a change
// being written at the same time is copied whole, before or after; lock files and
// writers' temporary files are not copied. An existing target is replaced only once
// the new copy is complete, so a failure never leaves the older backup deleted.
// Throws std::runtime_error with the system's message on failure.
void BackupSidecarFolder(const std::string& sidecarFolder, const std::string& target);

// Copies folder S to T: creates T, copies every file of S (replacing files), then
// recurses into every subfolder.
void CopyFolder(const std::string& source, const std::string& target);
