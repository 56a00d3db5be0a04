#pragma once
// Brisca's codec modules (libbrisca-magick.so, -dicom.so, -heif.so, -jxl.so): libraries of the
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
    const std::string& FileName() const { return fFileName; }
    // Why it is not open, in a sentence's middle: the path and the loader's reason.
    const std::string& Problem() const { return fProblem; }
    // A function of the open module; null when it has none.
    void* Function(const char* name) const;

private:
    std::string fFileName;
    void* fHandle = nullptr;
    std::string fProblem;
};

// A codec module's load and save functions. `prefix` names what the module exports:
// prefix_interface, prefix_load and prefix_save. `library` is the library it wraps,
// named in the message of a module that cannot be loaded.
template <class TLoadArgs, class TSaveArgs>
struct TCodecFunctions {
    TCodecFunctions(const char* fileName, const char* library, const std::string& prefix, int version)
        : module(fileName, (prefix + "_interface").c_str(), version),
          library(library),
          load(reinterpret_cast<int (*)(TLoadArgs*)>(module.Function((prefix + "_load").c_str()))),
          save(reinterpret_cast<int (*)(TSaveArgs*)>(module.Function((prefix + "_save").c_str()))) {}

    // Why files of the format cannot be handled, when load or save is missing.
    std::string Unavailable(const std::string& format) const {
        const std::string problem = module.IsOpen() ? "it lacks its functions" : module.Problem();
        return "Brisca handles " + format + " files through " + library + ", whose module " + module.FileName() +
               " cannot be loaded (" + problem + ")";
    }

    TCodecModule module;
    const char* library;
    int (*load)(TLoadArgs*);
    int (*save)(TSaveArgs*);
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
