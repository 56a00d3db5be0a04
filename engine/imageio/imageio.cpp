#include "engine/imageio/imageio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/base/ieexception.h"
#include "engine/base/tempfiles.h"
#include "engine/imageio/codecs.h"
#include "engine/processing/resample.h"

using namespace ieio;

namespace {

const char kRAWExtensions[] =
    "*.crw;*.cr2;*.cr3;*.dng;*.nef;*.raw;*.raf;*.x3f;*.orf;*.srf;*.mrw;*.dcr;*.bay;*.pef;*.sr2;*.arw;*.kdc;"
    "*.mef;*.3fr;*.k25;*.erf;*.cam;*.cs1;*.dc2;*.dcs;*.fff;*.mdc;*.mos;*.nrw;*.ptx;*.pxn;*.rdc;*.rw2;*.rwl;"
    "*.iiq;*.srw;";

// The ImageMagick format a type is read as.
std::string MagickFormat(TIOFileType type) {
    switch (type) {
        case ioBMP: return "BMP";
        case ioGIF: return "GIF";
        case ioWEBP: return "WEBP";
        case ioPSD: return "PSD";
        case ioJP2: return "JP2";
        case ioJ2K: return "J2K";
        case ioICO: return "ICO";
        case ioPCX: return "PCX";
        case ioTGA: return "TGA";
        default: return "";
    }
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Errors of writing that the system reports and a user can act on.
bool IsWriteError(int err) {
    switch (err) {
        case ENOSPC: case EDQUOT: case EROFS: case EACCES: case EPERM: case EIO: case EFBIG: case ENOENT:
        case ENOTDIR: case ENAMETOOLONG: case EISDIR: case EMFILE: case ENFILE: return true;
        default: return false;
    }
}

// The system's reason when the library did not keep it: whether a file can be made
// in the folder and filled.
int ProbeWriteError(const std::string& target) {
    std::string folder = std::filesystem::path(target).parent_path().string();
    if (folder.empty()) folder = ".";
    std::string probe = folder + "/.brisca-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return errno;
    TIETemporaryFile removeOnSignal(probe);
    int err = 0;
    static const char block[64 * 1024] = {};
    for (size_t done = 0; done < sizeof block && err == 0;) {
        const ssize_t n = ::write(fd, block + done, sizeof block - done);
        if (n > 0) done += size_t(n);
        else if (n < 0 && errno != EINTR) err = errno;
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return err;
}

// "Cannot write "PATH": No space left on device", with the writer's own words when the
// system gave no reason.
std::string WriteFailure(const std::string& target, const std::string& temp, const std::string& said, int err) {
    // What the folder says now comes first: libraries that fail for their own reasons
    // may leave a stale errno behind (a missing configuration file's ENOENT).
    const int now = ProbeWriteError(target);
    if (IsWriteError(now)) err = now;
    else if (err == ENOENT || err == ENOTDIR) err = 0;
    if (IsWriteError(err)) return "Cannot write \"" + target + "\": " + std::strerror(err);
    std::string words = IECleanDecoderMessage(ReplaceAll(said, temp, target));
    return "Cannot write \"" + target + "\": " + (words.empty() ? "the writer failed" : words);
}


// Whether the format's decoder turns the pixels upright itself, by the file's own
// orientation (HEIF's rotation and mirroring, JPEG XL's orientation), which such files
// carry in place of the EXIF orientation: turning by EXIF as well would turn twice.
bool TurnedByDecoder(TIOFileType type) { return type == ioRAW || type == ioHEIF || type == ioAVIF || type == ioJXL; }

void Finish(TIEBitmap& bitmap, TIOParams& params) {
    if (params.EnableAdjustOrientation && !TurnedByDecoder(params.FileType) && params.EXIF.Orientation > 1)
        ApplyOrientation(bitmap, params.EXIF.Orientation);
    params.Width = bitmap.Width();
    params.Height = bitmap.Height();
}

// The largest JPEG reduction whose upright result still covers what the caller needs;
// reads the metadata first, for the orientation.
int JPEGScaleFor(const Bytes& data, TIOParams& params, const TIENeededSize& needed) {
    ReadMetadata(data, params);
    int w = 0, h = 0;
    ReadJPEGSize(data, w, h);
    const bool turned = params.EnableAdjustOrientation && params.EXIF.Orientation >= 5;
    if (turned) std::swap(w, h);
    TIESize need = needed(w, h);
    if (turned) std::swap(need.width, need.height);
    return need.width > 0 && need.height > 0 ? ChooseJPEGScale(data, need.width, need.height) : 1;
}

void LoadByContent(const std::string& path, TIEBitmap& bitmap, TIOParams& params, const TIENeededSize& needed) {
    const TIOFileType type = ReadableFormat(path);
    // A TIFF-shaped file named as a camera RAW file that LibRaw cannot open is a
    // damaged one: its first image is the camera's preview, not the photo (the
    // embedded-preview engine shows it all the same).
    if (type == ioTIFF && IEIsRAWFileName(path) && IEActiveCameraRawEngine() != ieenWIC) {
        auto preview = std::make_shared<TIEBitmap>();
        TIOParams scratch = params;
        try {
            LoadTIFF(path, *preview, scratch);
        } catch (const std::exception&) {
            preview.reset();
        }
        const std::string detail = "The camera RAW data is damaged (LibRaw cannot open the file)";
        if (preview) throw EIELoadError("", TIELoadFailure::PreviewOnly, detail + "; only its embedded preview could be read.", preview);
        throw EIELoadError("", TIELoadFailure::Damaged, detail + ".");
    }
    params.FileType = type;
    if (type == ioDICOM) {
        LoadDICOM(path, bitmap, params);
        Finish(bitmap, params);
        return;
    }
    if (type == ioRAW || type == ioTIFF) {
        // Read by their libraries straight from the file.
        ReadMetadataFromFile(path, params);
        if (type == ioRAW) {
            LoadRAW(path, bitmap, params, needed);
        } else {
            LoadTIFF(path, bitmap, params);
            Finish(bitmap, params);
        }
        return;
    }
    const TFileBytes file(path);
    const Bytes& data = *file;
    switch (type) {
        case ioJPEG:
            ReadJPEGProfile(data.data(), data.size(), params);
            if (needed) {
                LoadJPEG(data, bitmap, params, JPEGScaleFor(data, params, needed));
                params.JPEG_EstimatedQuality = EstimateJPEGQuality(data);
                Finish(bitmap, params);
                return;
            }
            LoadJPEG(data, bitmap, params);
            params.JPEG_EstimatedQuality = EstimateJPEGQuality(data);
            break;
        case ioPNG: LoadPNG(data, bitmap, params); break;
        case ioPNM: LoadPNM(data, bitmap, params); break;
        case ioHEIF: LoadHEIF(data, "HEIF", bitmap, params); break;
        case ioAVIF: LoadHEIF(data, "AVIF", bitmap, params); break;
        case ioJXL: LoadJXL(data, bitmap, params); break;
        case ioWEBP: LoadWebP(data, bitmap, params); break;
        case ioGIF: LoadGIF(data, bitmap, params); break;
        case ioJP2: LoadJPEG2000(data, false, bitmap, params); break;
        case ioJ2K: LoadJPEG2000(data, true, bitmap, params); break;
        default: LoadMagick(data, MagickFormat(type), bitmap, params); break;
    }
    switch (type) {
        case ioWEBP: ReadWebPProfile(data, params); break;
        case ioJP2: ReadJP2Profile(data, params); break;
        case ioPSD: ReadPSDProfile(data, params); break;
        default: break;
    }
    // The container formats' readers take their metadata from the decoder.
    if (type != ioHEIF && type != ioAVIF && type != ioJXL) ReadMetadata(data, params);
    Finish(bitmap, params);
}

}  // namespace

const char* IERAWExtensions() { return kRAWExtensions; }

bool IEIsRAWFileName(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext.size() < 2) return false;
    return std::strstr(kRAWExtensions, ("*" + ext + ";").c_str()) != nullptr;
}

void IELoadFromFile(const std::string& path, TIEBitmap& bitmap, TIOParams& params) {
    IELoadFromFileReduced(path, bitmap, params, {});
}

void IELoadFromFileReduced(const std::string& path, TIEBitmap& bitmap, TIOParams& params, const TIENeededSize& needed) {
    const TIEImagingEngine engine = IEActiveCameraRawEngine();
    // A failed load leaves bitmap and record as they were.
    TIOParams found = params;
    found.ResetLoadInfo();
    found.FileName = path;
    TIEBitmap loaded;
    const auto headline = [&] { return engine == ieenWIC && found.FileType == ioRAW ? kImageNotLoadedWIC : kImageNotLoaded; };
    try {
        LoadByContent(path, loaded, found, needed);
    } catch (const EIELoadError& e) {
        throw EIELoadError(headline(), e.Reason(), e.Detail(), e.Preview());
    } catch (const EIEImageTooLarge& e) {
        throw EIELoadError(headline(), TIELoadFailure::TooLarge, e.what());
    } catch (const std::bad_alloc&) {
        throw EIELoadError(headline(), TIELoadFailure::TooLarge, "There is not enough memory to load it.");
    } catch (const std::exception& e) {
        // A file that went away while it was read.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
            throw EIELoadError(headline(), TIELoadFailure::NotFound, "The file does not exist.");
        // Libraries that name the file ("PATH: Bad value ...") say it without the name.
        const std::string said = ReplaceAll(ReplaceAll(e.what(), path + ": ", ""), path, "");
        throw EIELoadError(headline(), TIELoadFailure::Damaged, IEDamagedDetail(said));
    }
    params = std::move(found);
    bitmap.SwapImage(loaded);
}

void IERequireWholeImage(const TIOParams& loaded) {
    if (!loaded.DamageReason.empty())
        throw EIELoadError(kImageNotLoaded, TIELoadFailure::Damaged, loaded.DamageReason);
}

namespace {

// The markers of a JPEG before its first scan, with the record's metadata written in
// as WriteMetadata writes it into a file and the record's colour profile added, and
// where the scan begins: the writer keeps everything from the scan on as it is, so the
// compressed data need not pass through it. A JPEG without a scan goes through whole
// (the scan begins at its end).
size_t JPEGHeadWithMetadata(const uint8_t* jpeg, size_t size, int width, int height, const TIOParams& params,
                            Bytes& head) {
    size_t at = 2;  // after SOI
    while (at + 4 <= size && jpeg[at] == 0xFF) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        const bool scan = jpeg[at + 1] == 0xDA;
        at += 2 + length;
        if (!scan) continue;
        if (at > size) break;
        head.assign(jpeg, jpeg + at);
        WriteJPEGMetadata(head, width, height, params);
        InsertJPEGProfile(head, params.ICC_Profile);
        return at;
    }
    head.assign(jpeg, jpeg + size);
    WriteJPEGMetadata(head, width, height, params);
    InsertJPEGProfile(head, params.ICC_Profile);
    return size;
}

// A JPEG file written once, its metadata in: the head with the metadata, then the
// rest of the encoder's bytes as they are.
void WriteJPEGFile(const std::string& path, const uint8_t* jpeg, size_t size, int width, int height,
                   const TIOParams& params) {
    Bytes head;
    const size_t scan = JPEGHeadWithMetadata(jpeg, size, width, height, params, head);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f || std::fwrite(head.data(), 1, head.size(), f.get()) != head.size() ||
        std::fwrite(jpeg + scan, 1, size - scan, f.get()) != size - scan || std::fflush(f.get()) != 0)
        throw EIEException("Cannot write \"" + path + "\": " + std::strerror(errno ? errno : EIO));
}

}  // namespace

void IESaveToFile(const std::string& path, const TIEBitmap& source, const TIOParams& params, std::string* note) {
    if (note) note->clear();
    if (source.IsEmpty()) throw EIEException("Cannot save an empty image to \"" + path + "\"");
    const TIEBitmap* image = &source;
    TIEBitmap converted;
    if (source.PixelFormat() != ie24RGB) {
        converted = source;
        converted.ConvertTo(ie24RGB);
        image = &converted;
    }
    const std::string ext = LowerExtension(path);
    static const std::set<std::string> kWritable = {".jpg", ".jpeg", ".jpe", ".png", ".tif", ".tiff", ".pdf", ".hdp",
                                                    ".wdp", ".jxr", ".dicom", ".dcm", ".bmp", ".gif", ".tga", ".psd",
                                                    ".ico", ".jp2", ".j2k", ".pcx", ".ppm", ".pgm", ".avif", ".heic",
                                                    ".jxl"};
    if (!kWritable.count(ext)) throw EIEException("Unknown output format \"" + ext + "\" for \"" + path + "\"");
    // Written into a file beside the target that has no name yet (or a temporary one)
    // and named at the end, so a failed or killed write never destroys a file that was
    // there before nor leaves a partial one.
    const std::string target = path;
    std::optional<TIEPendingFile> pending;
    std::string temp = target;
    std::string said;
    errno = 0;
    try {
        // ImageMagick refuses to write through /proc: its files get a temporary name.
        static const std::set<std::string> kMagickWritten = {".bmp", ".tga", ".psd", ".ico",
                                                             ".pcx", ".ppm", ".pgm"};
        temp = pending.emplace(target, kMagickWritten.count(ext) > 0).WritePath();
        const bool jpeg = ext == ".jpg" || ext == ".jpeg" || ext == ".jpe";
        if (jpeg) {
            const TJPEGBuffer encoded = EncodeJPEG(*image, params);
            WriteJPEGFile(temp, encoded.data.get(), encoded.size, image->Width(), image->Height(), params);
        } else if (ext == ".png") SavePNG(temp, *image, params);
        else if (ext == ".tif" || ext == ".tiff") SaveTIFF(temp, *image, params);
        else if (ext == ".pdf") SavePDF(temp, *image, params);
        else if (ext == ".hdp" || ext == ".wdp" || ext == ".jxr") SaveHDP(temp, *image, params);
        else if (ext == ".dicom" || ext == ".dcm") SaveDICOM(temp, *image, params);
        else if (ext == ".bmp") said = SaveMagick(temp, "BMP", *image, params);
        else if (ext == ".gif") SaveGIF(temp, *image, params);
        else if (ext == ".tga") said = SaveMagick(temp, "TGA", *image, params);
        else if (ext == ".psd") said = SaveMagick(temp, "PSD", *image, params);
        else if (ext == ".ico") said = SaveMagick(temp, "ICO", *image, params);
        else if (ext == ".jp2") SaveJPEG2000(temp, false, *image, params);
        else if (ext == ".j2k") SaveJPEG2000(temp, true, *image, params);
        else if (ext == ".pcx") said = SaveMagick(temp, "PCX", *image, params);
        else if (ext == ".ppm") said = SaveMagick(temp, "PPM", *image, params);
        else if (ext == ".pgm") said = SaveMagick(temp, "PGM", *image, params);
        else if (ext == ".avif") SaveHEIF(temp, *image, params, true);
        else if (ext == ".heic") SaveHEIF(temp, *image, params, false);
        else if (ext == ".jxl") SaveJXL(temp, *image, params);
        if (!jpeg) WriteMetadata(temp, *image, params, ext);
        pending->Commit();
    } catch (const std::exception& e) {
        const int err = errno;  // the failed system call's, before the clean-up below
        // Asked while the partial file still fills the disk.
        const std::string message = WriteFailure(target, temp, e.what(), err);
        pending.reset();
        throw EIEException(message);
    }
    if (note) *note = said;
}

bool IERecodeJPEG(const std::string& source, const std::string& target, TIOParams& params,
                  const TIEOutputRecord& output) {
    const std::string ext = LowerExtension(target);
    if (ext != ".jpg" && ext != ".jpeg" && ext != ".jpe") return false;
    TIOParams found = params;
    found.ResetLoadInfo();
    found.FileName = source;
    Bytes data;
    try {
        if (DetectByContent(ReadFileHead(source, kHeadBytes)) != ioJPEG) return false;
        data = ReadWholeFile(source);
        found.FileType = ioJPEG;
        ReadJPEGInfo(data, found);
    } catch (const std::exception&) {
        return false;  // the general way gives the reason
    }
    found.JPEG_EstimatedQuality = EstimateJPEGQuality(data);
    ReadMetadata(data, found);
    ReadJPEGProfile(data.data(), data.size(), found);
    if (found.EnableAdjustOrientation && found.EXIF.Orientation > 1) return false;
    found.Width = found.OriginalWidth;
    found.Height = found.OriginalHeight;
    const std::optional<TIOParams> written = output(found);
    if (!written) return false;

    std::string temp = target;
    try {
        const Bytes jpeg = RecodeJPEG(data, *written);  // a decoder failure raises kImageNotLoaded
        data = Bytes();
        TIEPendingFile pending(target);
        temp = pending.WritePath();
        WriteJPEGFile(temp, jpeg.data(), jpeg.size(), found.Width, found.Height, *written);
        pending.Commit();
    } catch (const EIELoadError&) {
        throw;  // damaged source data: the loader's own words
    } catch (const std::exception& e) {
        throw EIEException(ReplaceAll(e.what(), temp, target));
    }
    params = std::move(found);
    return true;
}

bool IEReadJPEGSize(const std::string& path, int& width, int& height) {
    return ReadJPEGFrameSize(path, width, height);
}

bool IELoadThumbnail(const std::string& path, int maxW, int maxH, TIEBitmap& out, std::vector<uint8_t>* profile) {
    if (maxW <= 0 || maxH <= 0) return false;
    try {
        TIOParams params;
        params.EnableAdjustOrientation = true;
        params.FileName = path;
        TIEBitmap image;
        bool done = false;
        const TIOFileType type = DetectByContent(ReadFileHead(path, kHeadBytes));
        if (type == ioJPEG) {
            // Decode at the largest reduction that still covers the box, then fit exactly.
            const TFileBytes file(path);
            const Bytes& data = *file;
            if (profile) ReadJPEGProfile(data.data(), data.size(), params);
            ReadMetadata(data, params);
            LoadJPEG(data, image, params, ChooseJPEGScale(data, maxW, maxH));
            done = true;
        } else if ((type == ioTIFF || type == ioUnknown) && IsRAWContent(path)) {
            done = LoadRAWPreview(path, image, params, maxW, maxH);
        }
        if (!done) {
            IELoadFromFile(path, image, params);
        } else if (params.EXIF.Orientation > 1) {
            ApplyOrientation(image, params.EXIF.Orientation);
        }
        if (image.IsEmpty()) return false;
        if (profile) *profile = params.ICC_Profile;
        const double s = std::min({1.0, double(maxW) / image.Width(), double(maxH) / image.Height()});
        if (s < 1.0) {
            const int w = std::max(1, int(image.Width() * s + 0.5)), h = std::max(1, int(image.Height() * s + 0.5));
            IEResampleFastLinear(image, out, w, h);
        } else {
            out.Assign(image);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
