#pragma once
// The photo key: the MD5 digest of a photo file's bytes as 32 upper-case hexadecimal
// digits. It names the photo's sidecars, so a photo keeps its adjustments when it is
// renamed or moved.
#include <string>

// The key of the file at path, or "" when no such file exists. The file is read in
// blocks, never whole. A file that exists but cannot be read throws std::runtime_error.
std::string GetFileMD5Hash(const std::string& path);

// Opens the file as GetFileMD5Hash does without reading it: false when no such file
// exists (or it is a folder), true when it opens, and the same std::runtime_error when
// it exists but cannot be opened. For a caller that needs no key this time but is to
// fail as it would with one.
bool PhotoFileOpens(const std::string& path);
