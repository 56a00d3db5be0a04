#pragma once
// The overwrite question of the batch export and the answers it remembers for the run.
#include <functional>

enum class TOverwriteAnswer { Yes, No, NoToAll, YesToAll };

class TOverwritePolicy {
public:
    // Whether to write over an existing output file; asks only when no "to all" answer
    // was given earlier in the run.
    bool ShouldWrite(const std::function<TOverwriteAnswer()>& ask) {
        if (fOverwriteAll) return true;
        if (fSkipAll) return false;
        switch (ask()) {
            case TOverwriteAnswer::Yes: return true;
            case TOverwriteAnswer::YesToAll: fOverwriteAll = true; return true;
            case TOverwriteAnswer::NoToAll: fSkipAll = true; return false;
            default: return false;
        }
    }
    void Reset() { fOverwriteAll = fSkipAll = false; }

private:
    bool fOverwriteAll = false;
    bool fSkipAll = false;
};
