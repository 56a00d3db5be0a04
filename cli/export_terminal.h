#pragma once
// What `brisca-cli export` says on the terminal: the overwrite question, the progress
// bar on stderr and the per-photo lines.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/export/exportphoto.h"

// Asks on stderr whether to write over fileName and reads the answer from stdin:
// y = Yes, n = No, N = No to All, Y = Yes to All. The end of input answers No.
TOverwriteAnswer AskOverwriteOnTerminal(const std::string& fileName);

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class TProgressBar {
public:
    TProgressBar(size_t total, bool shown) : fTotal(total), fShown(shown) {}
    void Advance();
    void Draw() const;
    // Erases the bar so that a line can be printed where it was.
    void Erase() const;

private:
    size_t fTotal;
    size_t fDone = 0;
    bool fShown;
};

// "SOURCE: written OUTPUT", "SOURCE: skipped (OUTPUT exists)", "SOURCE: failed: REASON".
std::string ExportResultLine(const std::string& source, const TExportResult& result);

// The lines of an export run on stdout in the order of its photos, whichever photo
// finishes first, and the counts of its summary line. Photos that `outside` names are
// not part of this run and get no line. Not thread-safe: the caller serialises Add.
class TExportReport {
public:
    TExportReport(std::vector<std::string> sources, std::function<bool(size_t)> outside = {})
        : fSources(std::move(sources)), fOutside(std::move(outside)), fResults(fSources.size()) {}
    // Keeps photo k's result and prints every line that is now due.
    void Add(size_t k, const TExportResult& result);
    // Prints "W written, S skipped, F failed"; the exit status: 1 when a photo failed.
    int Finish() const;

private:
    std::vector<std::string> fSources;
    std::function<bool(size_t)> fOutside;
    std::vector<std::optional<TExportResult>> fResults;
    size_t fPrinted = 0, fWritten = 0, fSkipped = 0, fFailed = 0;
};
