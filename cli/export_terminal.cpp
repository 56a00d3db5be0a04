/*
 * Implements the terminal side of an export: the overwrite prompt, which repeats until it gets one
 * of four answers, a progress bar redrawn in place on stderr, and the report that prints one line
 * per photo on stdout. Results can reach TExportReport::Add in any order; Add keeps each one and
 * prints the longest run of finished or excluded photos from the front. Finish then prints the
 * counts and turns any failure into exit status 1.
 */
#include "export_terminal.h"

#include <iostream>

TOverwriteAnswer AskOverwriteOnTerminal(const std::string& fileName) {
    for (;;) {
        std::cerr << "File \"" << fileName << "\" already exists. Rewrite? "
                  << "[y]es, [n]o, [N]o to all, [Y]es to all: " << std::flush;
        std::string line;
        // When input ends (stdin closed or exhausted), the answer is No instead of asking forever;
        // the newline ends the unfinished prompt line.
        if (!std::getline(std::cin, line)) {
            std::cerr << "\n";
            return TOverwriteAnswer::No;
        }
        // Trims spaces and tabs from both ends, plus a trailing carriage return, so " Y\r" counts
        // as "Y". A blank or unknown answer asks the question again.
        const size_t first = line.find_first_not_of(" \t");
        const size_t last = line.find_last_not_of(" \t\r");
        const std::string answer = first == std::string::npos ? "" : line.substr(first, last - first + 1);
        if (answer == "y") return TOverwriteAnswer::Yes;
        if (answer == "n") return TOverwriteAnswer::No;
        if (answer == "N") return TOverwriteAnswer::NoToAll;
        if (answer == "Y") return TOverwriteAnswer::YesToAll;
    }
}

void TProgressBar::Advance() {
    ++fDone;
    Draw();
}

void TProgressBar::Draw() const {
    if (!fShown || fTotal == 0) return;
    constexpr size_t kWidth = 40;
    // Integer scaling, for example 3 of 7 done gives 3*40/7 = 17 marks. The width stays within
    // kWidth only while Advance has been called no more than fTotal times.
    const size_t filled = fDone * kWidth / fTotal;
    std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << fDone << "/"
              << fTotal << std::flush;
}

void TProgressBar::Erase() const {
    // "\r" returns to column 0 and ESC[K clears the rest of the line.
    if (fShown) std::cerr << "\r\033[K" << std::flush;
}

std::string ExportResultLine(const std::string& source, const TExportResult& result) {
    switch (result.status) {
        case TExportStatus::Written:
            return source + ": written " + result.outputPath + (result.message.empty() ? "" : " (" + result.message + ")");
        case TExportStatus::Skipped:
            return source + ": skipped" + (result.outputPath.empty() ? " (no output name)" : " (" + result.outputPath + " exists)");
        default: return source + ": failed: " + result.message;
    }
}

void TExportReport::Add(size_t k, const TExportResult& result) {
    fResults[k] = result;
    const auto outside = [&](size_t i) { return fOutside && fOutside(i); };
    // Starts at the first unprinted photo and stops at the first one that is neither excluded nor
    // finished. A result for photo 3 that arrives before photo 0's is kept silent until photo 0
    // arrives, and then both print.
    for (; fPrinted < fResults.size() && (outside(fPrinted) || fResults[fPrinted]); ++fPrinted) {
        if (outside(fPrinted)) continue;
        const TExportResult& p = *fResults[fPrinted];
        std::cout << ExportResultLine(fSources[fPrinted], p) << "\n";
        (p.status == TExportStatus::Written ? fWritten : p.status == TExportStatus::Skipped ? fSkipped : fFailed)++;
    }
    std::cout << std::flush;
}

int TExportReport::Finish() const {
    std::cout << fWritten << " written, " << fSkipped << " skipped, " << fFailed << " failed\n";
    return fFailed > 0 ? 1 : 0;
}
