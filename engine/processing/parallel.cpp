#include "processing/parallel.h"

#include "processing/ietypes.h"

namespace {
int gThreads = 0;
thread_local int tThreads = -1;
}  // namespace

void IESetThreadCount(int threads) { gThreads = threads < 0 ? 0 : threads; }

int IEThreadCount() {
    int n = tThreads >= 0 ? tThreads : gThreads;
    return n > 0 ? n : omp_get_max_threads();
}

IEThreadScope::IEThreadScope(int threads) : fPrevious(tThreads) { tThreads = threads < 0 ? 0 : threads; }
IEThreadScope::~IEThreadScope() { tThreads = fPrevious; }

TIEGlobalSettings& IEGlobalSettings() {
    static TIEGlobalSettings settings;
    return settings;
}
