#pragma once
// What `brisca-cli export` says on the terminal: the overwrite question, the progress
// bar on stderr and the per-photo lines.
#include <string>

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
