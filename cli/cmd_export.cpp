// brisca-cli export: the batch export of photos with their sidecars.
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <filesystem>
#include <iostream>
#include <optional>

#include "commands.h"
#include "engine/export/exportbatch.h"
#include "engine/export/exportphoto.h"
#include "export_plan.h"
#include "export_terminal.h"
#include "engine/photo/sidecarstore.h"
#include "render_options.h"
#include "engine/base/userfolders.h"

namespace fs = std::filesystem;

namespace {

// What to do when a photo's output name already exists: ask on the terminal, overwrite, or skip.
enum class Existing { Ask, Overwrite, Skip };

// The parsed command line. jobs stays 0 unless --jobs is given, and it is passed on unchanged as
// the batch's worker setting.
struct ExportArgs {
    TExportOptions options;
    std::string formatParams;
    Existing existing = Existing::Ask;
    int jobs = 0;
    std::vector<std::string> files;
    std::string planFile;  // --plan: write the plan, not the photos
    bool colourGiven = false;  // --colour decides rather than the format parameters file
};

// ".PNG", "png" -> ".png"; "" when the export offers no such format.
std::string OutputExtension(std::string text) {
    // Lowercasing and then adding a missing dot turn "PNG", "png" and ".PNG" all into ".png".
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (text.empty() || text[0] != '.') text = "." + text;
    // The extension is accepted only if one of the export format entries has it. Otherwise the
    // empty result is reported by the caller as an unknown format.
    for (const std::string& entry : ExportFormatEntries())
        if (FormatEntryExtension(entry) == text) return text;
    return "";
}

// Returns "" on success or the first problem found, which the caller shows through UsageError. The
// value helper moves i onto the option's argument and returns false when no argument follows, so
// "--out" given last is reported as missing its folder.
std::string ParseExportArgs(const Args& args, ExportArgs& o) {
    bool sized = false, sidecars = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) -> bool {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string text;
        if (a == "--sidecars") {
            // An empty folder value is refused just like a missing one.
            if (!value(o.options.sidecarFolder) || o.options.sidecarFolder.empty()) return "--sidecars needs a folder";
            sidecars = true;
        } else if (a == "--out") {
            if (!value(o.options.outputFolder) || o.options.outputFolder.empty()) return "--out needs a folder";
        } else if (a == "--format") {
            if (!value(text)) return "--format needs an extension";
            o.options.outputExtension = OutputExtension(text);
            if (o.options.outputExtension.empty()) return "unknown output format \"" + text + "\"";
        } else if (a == "--size" || a == "--percent" || a == "--fit") {
            int w = 0, h = 0;
            if (!value(text) || !ParseSize(text, w, h)) return a + " needs WxH with two positive integers";
            // Any second size option is refused, even a repeat of the same one, so "--size 10x10
            // --size 20x20" fails.
            if (sized) return "give one of --size, --percent and --fit, once";
            sized = true;
            o.options.sizeMode = a == "--size" ? TExportSizeMode::Pixels : a == "--fit" ? TExportSizeMode::Fit : TExportSizeMode::Percent;
            o.options.sizeWidth = w;
            o.options.sizeHeight = h;
        } else if (a == "--keep-both") {
            o.options.keepBoth = true;
        } else if (a == "--overwrite" || a == "--skip-existing") {
            const Existing e = a == "--overwrite" ? Existing::Overwrite : Existing::Skip;
            // Repeating the same choice is accepted; mixing --overwrite and --skip-existing is
            // not.
            if (o.existing != Existing::Ask && o.existing != e) return "give --overwrite or --skip-existing, not both";
            o.existing = e;
        } else if (a == "--plan") {
            if (!value(o.planFile) || o.planFile.empty()) return "--plan needs a file";
        } else if (a == "--format-params") {
            if (!value(o.formatParams)) return "--format-params needs a file";
        } else if (a == "--colour") {
            if (!value(text) || !ParseColour(text, o.options.convertToSRGB)) return "--colour needs keep or srgb";
            o.colourGiven = true;
        } else if (a == "--jobs") {
            if (!value(text)) return "--jobs needs a number";
            try {
                size_t used = 0;
                // The used count makes the whole text a number: "4x" stops at used 1 of 2 and is
                // refused. Text that is not a number at all throws, and the catch turns that into
                // the same message.
                o.jobs = std::stoi(text, &used);
                if (used != text.size() || o.jobs < 1) return "--jobs needs a positive number";
            } catch (const std::exception&) {
                return "--jobs needs a positive number";
            }
        } else if (a == "--") {
            // Everything after "--" is a file, even if it starts with "--".
            o.files.insert(o.files.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (!IsFileOperand(a)) {
            return "unknown option " + a;
        } else {
            o.files.push_back(a);
        }
    }
    if (o.options.outputFolder.empty()) return "--out is required";
    if (o.files.empty()) return "no photos given";
    // Converting to sRGB is refused together with --plan.
    if (o.options.convertToSRGB && !o.planFile.empty()) return "--colour srgb cannot be planned: export without --plan";
    // Without --sidecars, the default sidecar folder is used.
    if (!sidecars) o.options.sidecarFolder = DefaultSidecarFolder();
    while (o.options.outputFolder.size() > 1 && o.options.outputFolder.back() == '/') o.options.outputFolder.pop_back();
    return "";
}

}  // namespace

int RunExport(const Args& args) {
    // --from-plan takes its own set of options, so it is dispatched before the normal parsing
    // would call them unknown.
    if (IsExportFromPlan(args)) return RunExportFromPlan(args);
    const CliCommand& cmd = FindCommand("export");
    ExportArgs o;
    const std::string problem = ParseExportArgs(args, o);
    if (!problem.empty()) return UsageError(cmd, problem);

    // The format parameters file is loaded first, so that --colour below can override its output
    // profile.
    if (!o.formatParams.empty())
        IEReadSettingsFile(kFormatParametersFile, o.formatParams, [&] { o.options.outputParams.LoadFromFile(o.formatParams); });
    // --colour overrides the file's colour profile choice; a plan carries the file as
    // it is, so there it cannot.
    if (o.colourGiven && !o.planFile.empty() && o.options.outputParams.Output_Profile == ioProfile_SRGB)
        return UsageError(cmd, "--colour keep cannot be planned with a format parameters file that converts to sRGB");
    // Applied after the file is loaded, so the command line wins: keep gives ioProfile_KEEP, srgb
    // gives ioProfile_SRGB.
    if (o.colourGiven) o.options.outputParams.Output_Profile = o.options.convertToSRGB ? ioProfile_SRGB : ioProfile_KEEP;
    // The is_directory check catches an --out path that already exists as an ordinary file.
    fs::create_directories(o.options.outputFolder);
    if (!fs::is_directory(o.options.outputFolder))
        throw std::runtime_error("\"" + o.options.outputFolder + "\" is not a folder");

    // Names and answers are settled photo by photo in the order given while earlier
    // photos are written; a question waits only for an earlier photo of the run that
    // is to write the same name.
    const bool askable = ::isatty(STDIN_FILENO) != 0;
    // The question and the progress bar share the terminal: one at a time.
    std::mutex terminal;
    // The bar is told whether stderr is a terminal.
    TProgressBar bar(o.files.size(), ::isatty(STDERR_FILENO) != 0);
    TOverwriteQuestion ask;
    // With --overwrite every question answers YesToAll. With --skip-existing, or when stdin is not
    // a terminal, every question answers NoToAll, so a piped run never waits for input.
    if (o.existing == Existing::Overwrite)
        ask = [](const std::string&) { return TOverwriteAnswer::YesToAll; };
    else if (o.existing == Existing::Skip || !askable)
        ask = [](const std::string&) { return TOverwriteAnswer::NoToAll; };
    else
        ask = [&](const std::string& name) {
            // The lock stops a question and a report line from interleaving. The bar is erased for
            // the prompt and drawn again afterwards.
            std::lock_guard lock(terminal);
            bar.Erase();
            const TOverwriteAnswer answer = AskOverwriteOnTerminal(name);
            bar.Draw();
            return answer;
        };
    // With --plan, only the plan file is written; no photo is exported.
    if (!o.planFile.empty())
        return WriteExportPlanFile(o.planFile, o.options, o.formatParams, o.existing == Existing::Overwrite, o.files, ask,
                                   o.jobs);
    TExportPlanner planner(o.options, ask);

    // The photo's own RAW development when it has no RAW sidecar: the defaults.
    TIOParams base;
    // These default RAW parameters serve photos that have no RAW sidecar.
    base.SetDefaultRAWParameters();

    // Lines come out in the order the photos were given, whichever finishes first.
    TExportReport report(o.files);
    bar.Draw();
    TExportBatchSettings settings;
    settings.workers = o.jobs;
    // k is the photo's index in o.files. Each result is reported under the same terminal lock the
    // question uses.
    RunExportBatch(o.files, planner, base, settings, [&](size_t k, const TExportResult& r) {
        std::lock_guard lock(terminal);
        bar.Erase();
        report.Add(k, r);
        bar.Advance();
    });
    bar.Erase();
    // Finish gives the command's exit status.
    return report.Finish();
}
