#pragma once
// What an output format can hold, checked before a photo is decoded: a photo too wide
// for a JPEG file is refused from its header in a moment, not after its pixels took
// seconds and gigabytes to develop.
#include <cstdint>
#include <string>

// The largest side a file of the output path's format holds; 0 when the format holds
// whatever the readers accept.
int64_t IEOutputSideLimit(const std::string& outputPath);

// Throws EIEException when an image of width x height cannot be written to the output
// path's format: The image is 70000 x 900 pixels; a JPEG file holds at most 65500
// pixels a side.
void IECheckOutputFits(const std::string& outputPath, int64_t width, int64_t height);

// The stored size of a JPEG or PNG file from its header (before any orientation);
// false for other files and headers that give none.
bool IEReadStoredSize(const std::string& path, int64_t& width, int64_t& height);
