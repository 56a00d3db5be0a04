// brisca-cli paste-adjustments: copies a photo's adjustments onto other photos, as the
// desktop program's paste does.
#include <iostream>

#include "commands.h"
#include "engine/effects/effectslist.h"
#include "engine/photo/pasteadjustments.h"
#include "engine/photo/sidecarstore.h"
#include "engine/base/userfolders.h"

int RunPasteAdjustments(const Args& args) {
    const CliCommand& self = FindCommand("paste-adjustments");
    std::string folder;
    TPasteSelection selection = TPasteSelection::All();
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sidecars" || a == "--slots") {
            // Both options need a non-empty value that follows them.
            if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(self, a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--sidecars") {
                folder = v;
            } else {
                try {
                    // A selection that cannot be parsed throws, and the catch turns the error into
                    // a usage error.
                    selection = ParsePasteSelection(v);
                } catch (const std::exception& e) {
                    return UsageError(self, e.what());
                }
            }
        } else if (a == "--") {
            // Everything after "--" is taken as a photo.
            files.insert(files.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (!IsFileOperand(a)) {
            return UsageError(self, "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    // The first photo is the source and the rest are the targets, so at least two are needed.
    if (files.size() < 2) return UsageError(self, "give the photo to copy from and at least one photo to paste on");
    if (folder.empty()) folder = DefaultSidecarFolder();

    const TSidecarStore store(folder);
    // The sidecar folder is checked before anything is read.
    store.CheckFolder();
    TIEImageEffectsList source;
    const TPhotoAdjustments from = ReadPhotoAdjustments(store, files[0], source);
    // The RAW development is passed on only when the source is RAW; otherwise null is passed.
    const TIOParams* raw = from.isRAW ? &from.raw : nullptr;

    int failed = 0;
    // Each target is pasted on its own: a failure is printed and counted, and the loop goes on to
    // the next target.
    for (size_t i = 1; i < files.size(); ++i) {
        try {
            PasteAdjustmentsToPhoto(store, files[i], source, raw, selection, files[0]);
            std::cout << files[i] << ": pasted\n";
        } catch (const std::exception& e) {
            std::cout << files[i] << ": failed: " << e.what() << "\n";
            ++failed;
        }
    }
    std::cout << files.size() - 1 - failed << " pasted, " << failed << " failed\n";
    // The exit status is 1 if any paste failed.
    return failed ? 1 : 0;
}
