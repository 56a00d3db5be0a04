/*
 * brisca-cli info loads one image with default RAW parameters and orientation adjustment. It then
 * prints its general, colour profile, EXIF and IPTC rows as tab-separated lines, with IPTC in raw
 * form when --raw-iptc is given.
 */
#include <iostream>

#include "commands.h"
#include "engine/imageio/imageinfo.h"
#include "engine/imageio/imageio.h"

// The rows of the image information window as "section<TAB>label<TAB>value" lines.
int RunInfo(const Args& args) {
    const CliCommand& cmd = FindCommand("info");
    bool rawIPTC = false;
    std::vector<std::string> files;
    bool operandsOnly = false;
    for (const auto& a : args) {
        // After "--", every argument is taken as a file.
        if (operandsOnly) files.push_back(a);
        else if (a == "--") operandsOnly = true;
        else if (a == "--raw-iptc") rawIPTC = true;
        else if (!IsFileOperand(a)) return UsageError(cmd, "unknown option " + a);
        else files.push_back(a);
    }
    // Exactly one file is required; "a b" is refused just like no file at all.
    if (files.size() != 1) return UsageError(cmd, "expected one FILE");
    TIEBitmap bitmap;
    TIOParams params;
    params.SetDefaultRAWParameters();
    params.EnableAdjustOrientation = true;
    IELoadFromFile(files[0], bitmap, params);
    // A damaged file still has its rows; the damage is said beside them.
    if (!params.DamageReason.empty()) std::cerr << "brisca-cli info: " << params.DamageReason << "\n";
    for (const TInfoRow& r : IEGeneralRows(files[0], bitmap, params))
        std::cout << "General\t" << r.Label << "\t" << r.Value << "\n";
    // Colour profile rows are printed under the General section.
    for (const TInfoRow& r : IEColourProfileRows(params))
        std::cout << "General\t" << r.Label << "\t" << r.Value << "\n";
    for (const TInfoRow& r : IEEXIFRows(files[0], params)) std::cout << "EXIF\t" << r.Label << "\t" << r.Value << "\n";
    for (const TInfoRow& r : IEIPTCRows(files[0], params, rawIPTC))
        std::cout << "IPTC\t" << r.Label << "\t" << r.Value << "\n";
    return 0;
}
