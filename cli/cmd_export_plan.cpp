// brisca-cli export --plan PLAN ... and export --from-plan PLAN --part K/N.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>

#include "engine/export/exportplanning.h"
#include "export_plan.h"
#include "export_terminal.h"

namespace fs = std::filesystem;

namespace {

// The whole text must be unsigned decimal digits. from_chars refuses a sign or leading space, the
// end check refuses "12x", an empty string is refused, and overflow sets an error.
bool ParseCount(const std::string& text, size_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

struct PartArgs {
    std::string plan;
    // The defaults, part 0 of 1, mean the whole plan.
    size_t part = 0, parts = 1;
    int jobs = 0;
};

// Only --from-plan, --part and --jobs are accepted here; any other argument ends parsing with a
// message.
std::string ParsePartArgs(const Args& args, PartArgs& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--from-plan") {
            if (!hasValue || args[i + 1].empty()) return "--from-plan needs a file";
            o.plan = args[++i];
        } else if (a == "--part") {
            // A missing value becomes empty text, which has no slash and so gives the K/N message.
            const std::string text = hasValue ? args[++i] : "";
            const size_t slash = text.find('/');
            // "3/4" gives part 3 of 4. "4/4" fails because K < N, and "2/0" fails because N is 0.
            if (slash == std::string::npos || !ParseCount(text.substr(0, slash), o.part) ||
                !ParseCount(text.substr(slash + 1), o.parts) || o.parts == 0 || o.part >= o.parts)
                return "--part needs K/N with 0 <= K < N (K counted from 0, like a Slurm array index)";
        } else if (a == "--jobs") {
            size_t jobs = 0;
            // --jobs must be between 1 and 4096.
            if (!hasValue || !ParseCount(args[++i], jobs) || jobs < 1 || jobs > 4096) return "--jobs needs a positive number";
            o.jobs = int(jobs);
        } else {
            return "with --from-plan only --part and --jobs are given; \"" + a + "\" is not one of them";
        }
    }
    return "";
}

std::string ReadWholeFile(const std::string& path) {
    // Read in binary so the bytes go into the plan unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("The format parameters file \"" + path + "\" cannot be read.");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int WriteExportPlanFile(const std::string& planFile, const TExportOptions& options, const std::string& formatParamsFile,
                        bool overwrite, const std::vector<std::string>& files, const TOverwriteQuestion& ask, int jobs) {
    // The format parameters file is stored by content, not by path, inside the plan.
    const std::string formatParams = formatParamsFile.empty() ? "" : ReadWholeFile(formatParamsFile);
    const TExportPlanFile plan = MakeExportPlan(options, formatParams, overwrite, files, ask, jobs);
    SaveExportPlan(planFile, plan);
    size_t write = 0, skip = 0, fail = 0;
    // Each planned action is counted, and each failure is printed with its reason.
    for (const TPlannedPhoto& p : plan.photos) {
        if (p.action == TPlannedAction::Fail) std::cout << p.source << ": failed: " << p.reason << "\n";
        (p.action == TPlannedAction::Write ? write : p.action == TPlannedAction::Skip ? skip : fail)++;
    }
    std::cout << "planned " << write << " to write, " << skip << " to skip, " << fail << " failed: " << planFile
              << "\n";
    // Returns 0 even when some photos were planned as failed.
    return 0;
}

bool IsExportFromPlan(const Args& args) {
    for (const std::string& a : args) {
        // After "--", a "--from-plan" is a file name, not the option.
        if (a == "--") return false;
        if (a == "--from-plan") return true;
    }
    return false;
}

int RunExportFromPlan(const Args& args) {
    const CliCommand& cmd = FindCommand("export");
    PartArgs o;
    const std::string problem = ParsePartArgs(args, o);
    if (!problem.empty()) return UsageError(cmd, problem);
    const TExportPlanFile plan = LoadExportPlan(o.plan);
    // The output folder comes from the plan, not from this command line.
    fs::create_directories(plan.options.outputFolder);
    if (!fs::is_directory(plan.options.outputFolder))
        throw std::runtime_error("\"" + plan.options.outputFolder + "\" is not a folder");

    TIOParams base;
    base.SetDefaultRAWParameters();
    // Only the photos in this part are counted, and that count sizes the progress bar.
    const size_t count = size_t(std::count_if(plan.photos.begin(), plan.photos.end(),
                                              [&](const TPlannedPhoto& p) { return InExportPart(p, o.part, o.parts); }));
    // Lines come out in the plan's order, whichever photo finishes first.
    std::mutex terminal;
    TProgressBar bar(count, ::isatty(STDERR_FILENO) != 0);
    std::vector<std::string> sources;
    for (const TPlannedPhoto& p : plan.photos) sources.push_back(p.source);
    // The report is given every source in plan order, with a predicate marking indices outside
    // this part, so k here indexes plan.photos.
    TExportReport report(std::move(sources), [&](size_t k) { return !InExportPart(plan.photos[k], o.part, o.parts); });
    bar.Draw();
    TExportBatchSettings settings;
    settings.workers = o.jobs;
    // The lock keeps result lines and the bar from interleaving.
    RunExportPart(plan, o.part, o.parts, base, settings, [&](size_t k, const TExportResult& r) {
        std::lock_guard lock(terminal);
        bar.Erase();
        report.Add(k, r);
        bar.Advance();
    });
    bar.Erase();
    return report.Finish();
}
