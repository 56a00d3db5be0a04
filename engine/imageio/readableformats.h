#pragma once
// The groups of file types the loader reads, for the file-type filter of the browser:
// a display name and a mask of patterns ("*.jpg;*.jpeg;...").
#include <string>
#include <vector>

struct TIEReadableFormat {
    std::string name;
    std::string mask;
};

// "All images" first (every pattern below it), then one group per format.
std::vector<TIEReadableFormat> IEReadableFormats();
