#pragma once
// A first look at a photo file, for work that decides about many photos before any is
// decoded (an export planned ahead of its run): it tells the files that IELoadFromFile
// refuses before it decodes a pixel, at the cost of a few small reads.
#include <string>

// Raises the EIELoadError that IELoadFromFile raises for a file that is not there, is
// not a regular file, cannot be read, is empty, or whose first bytes name no format
// Brisca reads (a camera RAW file by the RAW decoder's look at its header). Returns
// for every other file; the pixels may still turn out to be damaged.
void IECheckLoadable(const std::string& path);
