// brisca-cli: Brisca's headless tool.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "engine/base/tempfiles.h"
#include "commands.h"
#include "engine/update/versionpage.h"

const std::vector<CliCommand>& CliCommands() {
    // A function-local static, built once on the first call. Its order is the order PrintHelp
    // lists, and its first entry is FindCommand's fallback.
    static const std::vector<CliCommand> commands = {
        {"key", "print the photo key of each file",
         "usage: brisca-cli key FILE...\n"
         "Prints \"<KEY>  <FILE>\" per file, like md5sum, with the upper-case photo key\n"
         "that names the file's sidecars.\n",
         RunKey},
        {"chain-info", "list the records of an adjustment sidecar",
         "usage: brisca-cli chain-info FILE.zadi\n"
         "Prints one line per record: <index>TAB<hash>TAB<text form>.\n",
         RunChainInfo},
        {"chain-roundtrip", "read an adjustment sidecar and write it again",
         "usage: brisca-cli chain-roundtrip IN.zadi OUT.zadi\n"
         "Loads the chain (replacing, not appending) and saves it to OUT.\n",
         RunChainRoundtrip},
        {"render", "develop an image with its adjustments at full size",
         "usage: brisca-cli render INPUT OUTPUT [--chain FILE.zadi] [--raw-params FILE.nder]\n"
         "                         [--size WxH | --percent WxH | --fit WxH] [--format-params FILE]\n"
         "                         [--colour keep|srgb]\n"
         "Decodes INPUT (any readable image or camera RAW file, with the RAW sidecar's\n"
         "parameters or the defaults), applies the adjustment sidecar at full resolution,\n"
         "resizes exactly to WxH pixels or WxH percent, or within a box of WxH pixels keeping\n"
         "its proportions (--fit), with the high-quality bicubic filter,\n"
         "and writes OUTPUT in the format of its extension with the options of the format\n"
         "parameters file. EXIF, IPTC and XMP are copied with orientation 1.\n"
         "The photo's colour profile is written where the format can carry one (--colour\n"
         "keep, the default); --colour srgb converts the pixels to sRGB (relative\n"
         "colorimetric, black point compensation) and writes the sRGB profile. Without\n"
         "--colour the format parameters file's Output_Profile decides.\n",
         RunRender},
        {"preview", "render an image as the main view shows it",
         "usage: brisca-cli preview INPUT OUTPUT [--chain FILE.zadi] [--raw-params FILE.nder]\n"
         "Renders the adjustment sidecar the way the main view does (on the reduced preview\n"
         "copy for large images) and writes the displayed image to OUTPUT.\n",
         RunPreview},
        {"info", "print the image information rows of a file",
         "usage: brisca-cli info FILE [--raw-iptc]\n"
         "Prints the General, EXIF and IPTC rows as \"section<TAB>label<TAB>value\" lines;\n"
         "--raw-iptc lists every IPTC item as \"(record, dataset)\" instead of the named fields.\n",
         RunInfo},
        {"params", "write a RAW sidecar or format parameters file",
         "usage: brisca-cli params OUT [NAME=VALUE...]\n"
         "Writes a parameter record (RAW sidecar .nder, or formatparams.dt) holding the\n"
         "defaults with the fields given changed. Booleans are 0/1, enumerations their\n"
         "numbers. Fields: JPEG_Quality, JPEG_Progressive, PNG_Compression, PNG_Interlaced,\n"
         "TIFF_Compression (0 none, 1 LZW, 2 ZIP, 3 PackBits, 4 JPEG), TIFF_JPEGQuality,\n"
         "GIF_Interlaced, GIF_Dither, BMP_Compression, PCX_Compression, TGA_Compressed,\n"
         "J2000_Rate, PDF_Compression, PDF_PaperWidth, PDF_PaperHeight, PDF_Title, PDF_Author,\n"
         "PDF_Subject, PDF_Keywords, PDF_Creator, AVIF_Quality (0..100), AVIF_Speed (0..9),\n"
         "AVIF_Lossless, AVIF_BitDepth (8, 10), the same four HEIC_ fields, JXL_Quality\n"
         "(1..100), JXL_Effort (1..9), JXL_Lossless, Output_Profile (0 keep the photo's,\n"
         "1 convert to sRGB), GetThumbnail and the RAW_ fields.\n",
         RunParams},
        {"export", "export photos with their adjustments to a folder",
         "usage: brisca-cli export [--sidecars DIR] --out DIR [--format .ext]\n"
         "                         [--size WxH | --percent WxH | --fit WxH] [--keep-both]\n"
         "                         [--overwrite | --skip-existing] [--format-params FILE]\n"
         "                         [--colour keep|srgb] [--jobs N] [--plan PLAN] FILE...\n"
         "       brisca-cli export --from-plan PLAN [--part K/N] [--jobs N]\n"
         "Exports each photo as the desktop program does: its sidecars are found by photo key\n"
         "in DIR (default: the documents folder + \"/Brisca/ZOV\"), it is developed at full\n"
         "size with its adjustments, resized exactly to WxH pixels or WxH percent, or within\n"
         "a box of WxH pixels keeping its own proportions (--fit), and written\n"
         "to the --out folder (created when missing) under its own name with the extension\n"
         "of --format (default .jpg; .png .bmp .tif .gif .tga .psd .ico .pdf .jp2 .j2k .hdp\n"
         ".pcx .ppm .pgm .dicom .avif .heic .jxl), with the options of the format parameters\n"
         "file, its own EXIF, IPTC and XMP, and orientation 1. Its colour profile is written\n"
         "where the format can carry one, or with --colour srgb (or a format parameters file\n"
         "whose Output_Profile is 1, unless --colour keep is given) its pixels are converted\n"
         "to sRGB and the sRGB profile written (--colour srgb not with --plan).\n"
         "An output file that exists is kept with --keep-both (\" New\" is added to the new\n"
         "name), written over with --overwrite, left alone with --skip-existing; otherwise\n"
         "the question is asked on the terminal (y = yes, n = no, N = no to all, Y = yes to\n"
         "all) and the photo is skipped when stdin is not a terminal.\n"
         "Photos are exported N at a time (default: one per core); the files are the same\n"
         "whatever N. Prints one line per photo and a summary; exits 1 when a photo failed.\n"
         "On many machines: --plan writes PLAN instead of images: every photo's output name\n"
         "settled in order as the export would (a photo that cannot be read is listed as\n"
         "failed and leaves its name to the next). --from-plan exports part K of N of it\n"
         "(K from 0 to N-1; default the whole plan): the photos of plan line L go to part\n"
         "L mod N, except that lines writing the same file share the part of the first.\n"
         "A part writes only the names of the plan; a photo whose content changed since\n"
         "planning fails; an output that appeared since planning is written over only when\n"
         "the plan was made with --overwrite.\n",
         RunExport},
        {"paste-adjustments", "copy a photo's adjustments onto other photos",
         "usage: brisca-cli paste-adjustments [--sidecars DIR] [--slots LIST] FROM TO...\n"
         "Copies the adjustments of the photo FROM onto each photo TO, as the desktop\n"
         "program's paste does: the chosen adjustments replace the same ones of each TO,\n"
         "its others stay, and its sidecars are written by its photo key in DIR (default:\n"
         "the documents folder + \"/Brisca/ZOV\"). LIST is comma-separated from light,\n"
         "levels, tint, color-balance, replace-color, curve, sepia, lens, rotate, crop,\n"
         "auto-enhance, turn and raw (the RAW options, pasted onto RAW photos only);\n"
         "without --slots every adjustment and the RAW options are pasted. A photo whose\n"
         "sidecars cannot be written is reported and the others are still written; the\n"
         "exit status is then 1.\n",
         RunPasteAdjustments},
    };
    return commands;
}

const CliCommand& FindCommand(const char* name) {
    for (const auto& c : CliCommands())
        if (std::string(c.name) == name) return c;
    // An unknown name does not fail. It returns the first command ("key"), so a misspelled name
    // passed here would show key's usage in error messages.
    return CliCommands()[0];
}

bool IsFileOperand(const std::string& arg) {
    // Anything shorter than two characters or not starting with '-' is a file, such as "-" alone
    // or "a.jpg". Only option-like texts such as "-h" reach the stat below.
    if (arg.size() < 2 || arg[0] != '-') return true;
    struct stat st {};
    // Uses lstat, so a dangling symbolic link named like an option still counts as an existing
    // file. Any failure of lstat means the text is an option.
    return ::lstat(arg.c_str(), &st) == 0;
}

Args WithoutSeparator(const Args& args) {
    Args files = args;
    // Only the first "--" is removed. For example {"a", "--", "--"} becomes {"a", "--"}, and the
    // second "--" is kept as a file name.
    if (const auto dash = std::find(files.begin(), files.end(), "--"); dash != files.end()) files.erase(dash);
    return files;
}

bool WantsHelp(const Args& args) {
    for (const auto& a : args) {
        // After "--" every argument is a file, so a later "-h" never asks for help.
        if (a == "--") return false;
        // If a file named "-h" or "--help" exists in the working folder, that flag is taken as the
        // file and shows no help.
        if ((a == "--help" || a == "-h") && !IsFileOperand(a)) return true;
    }
    return false;
}

int UsageError(const CliCommand& cmd, const std::string& problem) {
    // With an empty problem, only the usage is printed. The status is still 2.
    if (!problem.empty()) std::cerr << "brisca-cli " << cmd.name << ": " << problem << "\n";
    std::cerr << cmd.usage;
    return 2;
}

static void PrintHelp(std::ostream& out) {
    out << "Brisca's command-line tool.\n\nusage: brisca-cli COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& c : CliCommands()) {
        out << "  " << c.name;
        // Pads names to 18 columns so the summaries line up. A name of 18 or more characters gets
        // no padding, while "chain-roundtrip" (15) gets 3 spaces.
        for (size_t i = std::strlen(c.name); i < 18; ++i) out << ' ';
        out << c.summary << "\n";
    }
    out << "\nRun \"brisca-cli COMMAND --help\" for a command's options;"
           " \"brisca-cli --version\" prints the version.\n";
}

int main(int argc, char** argv) {
    // Without a command, the help goes to stderr and the exit status is 2, as for a usage error.
    // Asked-for help goes to stdout with status 0.
    if (argc < 2) {
        PrintHelp(std::cerr);
        return 2;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp(std::cout);
        return 0;
    }
    if (name == "--version" || name == "-v") {
        std::cout << "brisca-cli " << kProgramVersionText << "\n";
        return 0;
    }
    // Skips the program name and the command name, so each command sees only its own arguments.
    Args args(argv + 2, argv + argc);
    // Ctrl-C or a kill in the middle of a write leaves no temporary file beside an output.
    IERemoveTemporaryFilesOnSignals();
    for (const auto& c : CliCommands()) {
        if (name != c.name) continue;
        // Checked before the command runs, so a command never sees a help flag that WantsHelp
        // accepts; such flags reach it only as files.
        if (WantsHelp(args)) {
            std::cout << c.usage;
            return 0;
        }
        // Any std::exception escaping a command becomes one line on stderr with status 1. Examples
        // are ResizeAndSave's empty-size error and a failed write in the atomic file stream. This
        // matches the 0/1/2 convention of commands.h.
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            std::cerr << "brisca-cli " << c.name << ": " << e.what() << "\n";
            return 1;
        }
    }
    // Reached only when no entry matched the name: the command is unknown, help goes to stderr,
    // and the status is 2.
    std::cerr << "brisca-cli: unknown command \"" << name << "\"\n";
    PrintHelp(std::cerr);
    return 2;
}
