#pragma once
// The photo key: the MD5 digest of a photo file's bytes as 32 upper-case hexadecimal
// digits. It names the photo's sidecars, so a photo keeps its adjustments when it is
// renamed or moved.
#include <string>

// The key of the file at path, or "" when no such file exists. The file is read in
// blocks, never whole. A file that exists but cannot be read throws std::runtime_error.
std::string GetFileMD5Hash(const std::string& path);
