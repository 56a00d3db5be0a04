#include "engine/base/tempfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>

namespace {

// A fixed table, so the signal handler reads it without locks or allocation.
constexpr int kSlots = 128;
enum : int { kFree, kFilling, kLive };
std::atomic<int> gState[kSlots];
char gPath[kSlots][PATH_MAX];

void RemoveAndReraise(int sig) {
    // Other threads go on writing while this runs: a file registered and created just
    // after the first pass is caught by the second, a moment later.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kSlots; ++i)
            if (gState[i].load(std::memory_order_acquire) == kLive) ::unlink(gPath[i]);
        if (pass == 0) {
            const struct timespec moment {0, 20 * 1000 * 1000};
            ::nanosleep(&moment, nullptr);
        }
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

constexpr const char* kMark = ".brisca-";

// Eight hex digits naming this machine, so a later run on another machine that shares
// the folder never takes a running writer there for a dead one here.
const std::string& HostTag() {
    static const std::string tag = [] {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        uint32_t h = 2166136261u;  // FNV-1a
        for (const char* p = host; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
        char text[9];
        std::snprintf(text, sizeof text, "%08x", h);
        return std::string(text);
    }();
    return tag;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

size_t NameMax(const std::string& folder) {
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? size_t(n) : 255;
}

// The writer's process id when name is a temporary name made on this machine.
bool ParseOwnTemporaryName(const std::string& name, pid_t& pid) {
    if (name.empty() || name[0] != '.') return false;
    for (size_t at = name.rfind(kMark); at != std::string::npos && at > 0; at = name.rfind(kMark, at - 1)) {
        const char* p = name.c_str() + at + std::strlen(kMark);
        char* end = nullptr;
        const long id = std::strtol(p, &end, 10);
        if (end == p || *end != '-' || id <= 0) continue;
        const std::string rest = end + 1;
        if (rest.compare(0, HostTag().size(), HostTag()) != 0 || rest.size() <= HostTag().size() ||
            rest[HostTag().size()] != '-')
            continue;
        pid = pid_t(id);
        return true;
    }
    return false;
}

void FlushFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);  // some file systems refuse a folder's fsync (EINVAL): nothing more to do there
    ::close(dir);
}

std::runtime_error WriteError(const std::string& target, int err) {
    return std::runtime_error("Cannot write file \"" + target + "\": " + std::strerror(err));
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

std::string IETemporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(path);
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    const std::string mark = kMark + std::to_string(::getpid()) + "-" + HostTag() + "-" + std::to_string(counter++);
    // Shortened at a character boundary of UTF-8, so the name stays valid text.
    const size_t fixed = 1 + mark.size() + ext.size();
    const size_t room = NameMax(folder) > fixed ? NameMax(folder) - fixed : 0;
    if (stem.size() > room) {
        size_t cut = room;
        while (cut > 0 && (uint8_t(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    std::string temp = ".";  // appended piece by piece: GCC 12 misreports "." + ...
    temp += stem;
    temp += mark;
    temp += ext;
    return slash == std::string::npos ? temp : path.substr(0, slash + 1) + temp;
}

void IERemoveStaleTemporaryFiles(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        pid_t pid = 0;
        if (!ParseOwnTemporaryName(e->d_name, pid)) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to ask about
        const std::string path = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

TIEPendingFile::TIEPendingFile(const std::string& target, bool named) : fTarget(target) {
    const std::string folder = FolderOf(target);
    if (!named) fFd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fFd >= 0) {
        fUnnamed = true;
        fWritePath = "/proc/self/fd/" + std::to_string(fFd);
        // Without /proc a library cannot reach the file by a path: name it after all.
        if (::access(fWritePath.c_str(), W_OK) == 0) return;
        ::close(fFd);
        fUnnamed = false;
    }
    IERemoveStaleTemporaryFiles(folder);
    fNamed = IETemporaryNameBeside(target);
    // Registered before it exists, so a signal between its creation and its
    // registration cannot leave it behind.
    fRegistered = std::make_unique<TIETemporaryFile>(fNamed);
    fFd = ::open(fNamed.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fFd < 0) {
        const int err = errno;
        fRegistered.reset();
        fNamed.clear();
        throw std::runtime_error("Cannot create file \"" + target + "\": " + std::strerror(err));
    }
    fWritePath = fNamed;
}

TIEPendingFile::~TIEPendingFile() {
    if (fFd >= 0) ::close(fFd);
    if (!fNamed.empty()) ::unlink(fNamed.c_str());
}

void TIEPendingFile::Commit() {
    if (::fsync(fFd) != 0) throw WriteError(fTarget, errno);
    if (fUnnamed) {
        // A new file gets its name in one step. One that replaces a file is linked
        // under a temporary name first, as a link cannot replace: renamed at once,
        // that name is left only by a kill in between, for a later run to remove.
        const std::string proc = "/proc/self/fd/" + std::to_string(fFd);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, fTarget.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            const int fd = fFd;
            fFd = -1;
            if (::close(fd) != 0) throw WriteError(fTarget, errno);
            FlushFolder(FolderOf(fTarget));
            return;
        }
        if (errno != EEXIST) throw WriteError(fTarget, errno);
        IERemoveStaleTemporaryFiles(FolderOf(fTarget));
        const std::string named = IETemporaryNameBeside(fTarget);
        fRegistered = std::make_unique<TIETemporaryFile>(named);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0)
            throw WriteError(fTarget, errno);
        fNamed = named;
    }
    const int fd = fFd;
    fFd = -1;
    if (::close(fd) != 0) throw WriteError(fTarget, errno);
    if (::rename(fNamed.c_str(), fTarget.c_str()) != 0) throw WriteError(fTarget, errno);
    fNamed.clear();
    FlushFolder(FolderOf(fTarget));
}
