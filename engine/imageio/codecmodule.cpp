/*
 * Finds, opens and checks the program's codec modules with dlopen, and supplies the C callbacks
 * the modules call back into. ModulePath picks the module file relative to the running program,
 * whose folder ProgramFolder reads from /proc/self/exe. TCodecModule then opens the module,
 * compares its interface version and hands out its functions through dlsym. Each callback gets an
 * untyped context: a TIEBitmap, a TModuleFindings or a byte vector.
 */
#include "engine/imageio/codecmodule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <new>


namespace ieio {

namespace {

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length; a link
    // that cannot be read gives an empty folder.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    const std::string program(buffer, size_t(n));
    return program.substr(0, program.find_last_of('/'));
}

std::string ModulePath(const std::string& fileName) {
    const std::string folder = ProgramFolder();
    const std::string installed = folder + "/" BRISCA_MODULE_RELATIVE_DIR "/" + fileName;
    if (::access(installed.c_str(), F_OK) == 0) return installed;
    // A program of the build tree, deeper than bin/ is below the prefix (a test's).
    const std::string buildTree = BRISCA_BUILD_TREE "/";
    // Adding "/" to the folder lets a folder equal to the build tree match as well; rfind at
    // position 0 is a prefix test.
    if (!folder.empty() && (folder + "/").rfind(buildTree, 0) == 0) return BRISCA_MODULE_BUILD_DIR "/" + fileName;
    // When neither place applies, the installed path is still returned, so dlopen's failure
    // message names that path.
    return installed;
}

}  // namespace

TCodecModule::TCodecModule(const char* fileName, const char* interfaceFunction, int version) : fFileName(fileName) {
    const std::string path = ModulePath(fileName);
    // Local: its symbols (and its library's) stay out of the program's way.
    fHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!fHandle) {
        const char* why = ::dlerror();
        fProblem = why ? why : path + ": cannot be opened";
        return;
    }
    auto interface = reinterpret_cast<int (*)()>(::dlsym(fHandle, interfaceFunction));
    // A missing interface symbol gets the same message as a wrong version; the handle is closed
    // and nulled, so IsOpen is false and Function returns null.
    if (!interface || interface() != version) {
        fProblem = path + " belongs to another version of Brisca";
        ::dlclose(fHandle);
        fHandle = nullptr;
    }
}

void* TCodecModule::Function(const char* name) const { return fHandle ? ::dlsym(fHandle, name) : nullptr; }

int AllocateBitmap(void* context, int width, int height, int alpha, TBriscaPixels* pixels) {
    try {
        auto& image = *static_cast<TIEBitmap*>(context);
        image.Allocate(width, height, ie24RGB);
        pixels->bgr = image.Bits();
        pixels->bgrStride = image.RowLen();
        if (alpha) {
            TIEBitmap& a = image.AlphaChannel();
            pixels->alpha = a.Bits();
            pixels->alphaStride = a.RowLen();
        }
        // A bad_alloc becomes 0 here and is not thrown back through the module's C code.
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int AllocateFindings(void* context, int width, int height, int alpha, TBriscaPixels* pixels) {
    return AllocateBitmap(&static_cast<TModuleFindings*>(context)->image, width, height, alpha, pixels);
}

void KeepFinding(void* context, int kind, const uint8_t* bytes, size_t size) {
    auto& found = *static_cast<TModuleFindings*>(context);
    // A later finding of the same kind replaces an earlier one; kinds other than these three are
    // dropped.
    if (kind == BRISCA_FOUND_EXIF) found.exif.assign(bytes, bytes + size);
    else if (kind == BRISCA_FOUND_XMP) found.xmp.assign(reinterpret_cast<const char*>(bytes), size);
    else if (kind == BRISCA_FOUND_PROFILE) found.profile.assign(bytes, bytes + size);
}

int KeepBytes(void* context, const uint8_t* bytes, size_t size) {
    try {
        auto& kept = *static_cast<std::vector<uint8_t>*>(context);
        // Each call appends, so a module may write the file in any number of pieces.
        kept.insert(kept.end(), bytes, bytes + size);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace ieio
