#include "engine/base/tempfiles.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// A fixed table, so the signal handler reads it without locks or allocation.
constexpr int kSlots = 128;
enum : int { kFree, kFilling, kLive };
std::atomic<int> gState[kSlots];
char gPath[kSlots][PATH_MAX];

void RemoveAndReraise(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (gState[i].load(std::memory_order_acquire) == kLive) ::unlink(gPath[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

TIETemporaryFile::TIETemporaryFile(const std::string& path) : fSlot(-1) {
    if (path.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (gState[i].compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) {
            std::memcpy(gPath[i], path.c_str(), path.size() + 1);
            gState[i].store(kLive, std::memory_order_release);
            fSlot = i;
            return;
        }
    }
}

TIETemporaryFile::~TIETemporaryFile() {
    if (fSlot >= 0) gState[fSlot].store(kFree, std::memory_order_release);
}

void IERemoveTemporaryFilesOnSignals() {
    struct sigaction sa {};
    sa.sa_handler = RemoveAndReraise;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the program was started to ignore (a background job's SIGINT, nohup)
        // stays ignored.
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
}
