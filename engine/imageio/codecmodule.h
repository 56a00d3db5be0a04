#pragma once
// Brisca's codec modules (libbrisca-magick.so, libbrisca-dicom.so): libraries of the
// program's own that wrap a large library only a few formats need, opened the first
// time such a file is read or written, so that a run which meets none of them never
// loads it. Found beside the installed programs (bin/ to the library folder), or for a
// program of the build tree, in the build tree's library folder.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/modules/module_abi.h"
#include "engine/processing/bitmap.h"

namespace ieio {

class TCodecModule {
public:
    // Opens the module and checks that its interface function returns `version`.
    TCodecModule(const char* fileName, const char* interfaceFunction, int version);
    TCodecModule(const TCodecModule&) = delete;
    TCodecModule& operator=(const TCodecModule&) = delete;
    // Stays loaded for the process's life.
    ~TCodecModule() = default;

    bool IsOpen() const { return fHandle != nullptr; }
    // Why it is not open, in a sentence's middle: the path and the loader's reason.
    const std::string& Problem() const { return fProblem; }
    // A function of the open module; null when it has none.
    void* Function(const char* name) const;

private:
    void* fHandle = nullptr;
    std::string fProblem;
};

// The allocate callback of a load into a TIEBitmap (the context): a 24-bit bitmap,
// with its alpha plane when asked.
int AllocateBitmap(void* context, int width, int height, int alpha, TBriscaPixels* pixels);

// What a module's load hands back: the image and what the file carries besides it. A
// TModuleFindings is the context of the two callbacks below.
struct TModuleFindings {
    TIEBitmap image;
    std::vector<uint8_t> exif, profile;
    std::string xmp;
};
int AllocateFindings(void* context, int width, int height, int alpha, TBriscaPixels* pixels);
void KeepFinding(void* context, int kind, const uint8_t* bytes, size_t size);

// The write callback of a module's save: appends the bytes to the std::vector<uint8_t>
// that is the context.
int KeepBytes(void* context, const uint8_t* bytes, size_t size);

}  // namespace ieio
