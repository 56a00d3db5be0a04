// The formats that go through ImageMagick, in the module libbrisca-magick.so, which is
// opened here the first time such a file is read or written: a run that meets none of
// them never loads ImageMagick and the many libraries it brings.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"
#include "engine/imageio/loadlimit.h"
#include "engine/magick/magick_plugin.h"

namespace ieio {

namespace {

constexpr const char* kModuleName = "libbrisca-magick.so";

struct TModule {
    int (*load)(TBriscaMagickLoad*) = nullptr;
    int (*save)(TBriscaMagickSave*) = nullptr;
    std::string problem;  // why it could not be opened
};

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    const std::string program(buffer, size_t(n));
    return program.substr(0, program.find_last_of('/'));
}

// The module's place: beside the installed programs (bin/ to the library folder), or
// for a program of the build tree, the build tree's library folder.
std::string ModulePath() {
    const std::string folder = ProgramFolder();
    const std::string installed = folder + "/" BRISCA_MAGICK_RELATIVE_DIR "/" + kModuleName;
    if (::access(installed.c_str(), F_OK) == 0) return installed;
    const std::string buildTree = BRISCA_BUILD_TREE;
    if (!folder.empty() && (folder + "/").rfind(buildTree + "/", 0) == 0)
        return std::string(BRISCA_MAGICK_BUILD_DIR "/") + kModuleName;
    return installed;
}

TModule Open() {
    TModule m;
    const std::string path = ModulePath();
    // Local: its symbols (and ImageMagick's) stay out of the program's way.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        m.problem = why ? why : path + ": cannot be opened";
        return m;
    }
    auto interface = reinterpret_cast<int (*)()>(::dlsym(handle, "brisca_magick_interface"));
    m.load = reinterpret_cast<int (*)(TBriscaMagickLoad*)>(::dlsym(handle, "brisca_magick_load"));
    m.save = reinterpret_cast<int (*)(TBriscaMagickSave*)>(::dlsym(handle, "brisca_magick_save"));
    if (!interface || !m.load || !m.save || interface() != BRISCA_MAGICK_INTERFACE) {
        m.load = nullptr, m.save = nullptr;
        m.problem = path + " is of another version of Brisca";
        ::dlclose(handle);
    }
    // Otherwise it stays loaded for the process's life.
    return m;
}

const TModule& Module() {
    static const TModule module = Open();
    return module;
}

std::string Unavailable(const std::string& format) {
    return "Brisca handles " + format + " files through ImageMagick, whose module " + kModuleName +
           " cannot be loaded (" + Module().problem + ")";
}

struct TLoadTarget {
    TIEBitmap image;
};

int Allocate(void* context, int width, int height, int alpha, TBriscaMagickPixels* pixels) {
    try {
        auto& target = *static_cast<TLoadTarget*>(context);
        target.image.Allocate(width, height, ie24RGB);
        pixels->bgr = target.image.Bits();
        pixels->bgrStride = target.image.RowLen();
        if (alpha) {
            TIEBitmap& a = target.image.AlphaChannel();
            pixels->alpha = a.Bits();
            pixels->alphaStride = a.RowLen();
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace

void LoadMagick(const Bytes& data, const std::string& format, TIEBitmap& bitmap, TIOParams& params) {
    // Any other name is refused before the module is opened for it.
    static const std::set<std::string> kFormats = {"BMP", "PSD", "ICO", "PCX", "TGA"};
    if (!kFormats.count(format)) throw EIELoadError("", TIELoadFailure::NotAnImage, kNotAnImageFormat);
    const TModule& module = Module();
    if (!module.load) throw EIELoadError("", TIELoadFailure::Unreadable, "The file cannot be read: " + Unavailable(format) + ".");
    TLoadTarget target;
    TBriscaMagickLoad load{};
    load.data = data.data();
    load.size = data.size();
    load.format = format.c_str();
    load.maxSide = kMaxImageSide;
    load.maxPixels = IEPixelLimit();
    load.context = &target;
    load.allocate = &Allocate;
    switch (module.load(&load)) {
        case BRISCA_MAGICK_OK: break;
        case BRISCA_MAGICK_NO_FORMAT: throw EIELoadError("", TIELoadFailure::NotAnImage, kNotAnImageFormat);
        case BRISCA_MAGICK_TOO_LARGE: CheckDimensions(load.width, load.height); [[fallthrough]];
        case BRISCA_MAGICK_NO_MEMORY: throw std::bad_alloc();
        case BRISCA_MAGICK_POLICY: throw EIEImageTooLarge(std::string(load.message));
        default: throw EIEException(load.message);
    }
    bitmap.SwapImage(target.image);
    params.OriginalWidth = load.width;
    params.OriginalHeight = load.height;
    params.BitsPerSample = load.bitsPerSample;
    params.SamplesPerPixel = load.samplesPerPixel;
    if (load.dpiX > 0 && load.dpiY > 0) {
        params.DpiX = load.dpiX;
        params.DpiY = load.dpiY;
    }
}

std::string SaveMagick(const std::string& path, const std::string& format, const TIEBitmap& bitmap,
                       const TIOParams& params) {
    const TModule& module = Module();
    if (!module.save) throw EIEException(Unavailable(format));
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    TBriscaMagickSave save{};
    save.path = path.c_str();
    save.format = format.c_str();
    save.width = bitmap.Width();
    save.height = bitmap.Height();
    save.bgr = bitmap.Bits();
    save.bgrStride = bitmap.RowLen();
    save.alpha = alpha ? alpha->Bits() : nullptr;
    save.alphaStride = alpha ? alpha->RowLen() : 0;
    save.dpiX = params.DpiX;
    save.dpiY = params.DpiY;
    save.bmpRunLength = params.BMP_Compression == ioBMP_RLE;
    save.tgaCompressed = params.TGA_Compressed;
    save.pcxCompressed = params.PCX_Compression;
    save.iccProfile = params.ICC_Profile.empty() ? nullptr : params.ICC_Profile.data();
    save.iccProfileSize = params.ICC_Profile.size();
    switch (module.save(&save)) {
        case BRISCA_MAGICK_OK: return save.note;
        case BRISCA_MAGICK_NO_MEMORY: throw std::bad_alloc();
        case BRISCA_MAGICK_NO_FORMAT: throw EIEException("Unknown output format \"" + format + "\"");
        default: throw EIEException(save.message);
    }
}

}  // namespace ieio
