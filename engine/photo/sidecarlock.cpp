#include "engine/photo/sidecarlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <thread>

#include "engine/base/ieexception.h"

namespace {

// The lock files whose locks this thread holds.
thread_local std::set<std::string> tHeld;

std::string Duration(std::chrono::milliseconds t) {
    return t.count() % 1000 == 0 ? std::to_string(t.count() / 1000) + " s" : std::to_string(t.count()) + " ms";
}

}  // namespace

TSidecarLock::TSidecarLock(const std::string& folder, const std::string& key, std::chrono::milliseconds timeout)
    : fPath(LockPath(folder, key)) {
    if (tHeld.count(fPath)) return;  // taken further out on this thread
    const auto fail = [&](const std::string& why) {
        if (fFd >= 0) ::close(fFd);
        fFd = -1;
        return EIEException("The sidecars of photo " + key + " cannot be locked: \"" + fPath + "\"" + why);
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        fFd = ::open(fPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fFd < 0) {
            const int err = errno;
            if (err == ENOENT || err == ENOTDIR || err == EROFS || err == EACCES) return;
            throw fail(std::string(": ") + std::strerror(err));
        }
        struct stat st {};
        if (::fstat(fFd, &st) != 0 || !S_ISREG(st.st_mode)) throw fail(" is not a regular file");
        if (::flock(fFd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before removes the lock file as it lets go; a lock taken on a
            // file that is no longer the one named so is no lock at all: try again.
            struct stat named {};
            if (::stat(fPath.c_str(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev) break;
            ::close(fFd);
            fFd = -1;
            continue;
        }
        const int err = errno;
        if (err != EWOULDBLOCK && err != EINTR) {
            // A file system without locks (some network mounts): go on unlocked, as before.
            if (err == ENOLCK || err == EOPNOTSUPP || err == EINVAL) break;
            throw fail(std::string(": ") + std::strerror(err));
        }
        ::close(fFd);
        fFd = -1;
        if (std::chrono::steady_clock::now() >= deadline)
            throw EIEException("The sidecar " + folder + "/" + key + ".zadi is being changed by another program: its lock \"" +
                               fPath + "\" was not released within " + Duration(timeout));
        // Asked again often: a writer that changes photo after photo lets go of the
        // lock only for a moment between two of them, and a waiter that asks seldom
        // would miss every such moment.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    tHeld.insert(fPath);
    fOuter = true;
}

TSidecarLock::~TSidecarLock() {
    if (!fOuter) return;
    tHeld.erase(fPath);
    // Removed while still held, so the folder keeps no lock file once nobody writes;
    // a waiter on this file sees it gone and takes a fresh one.
    ::unlink(fPath.c_str());
    ::close(fFd);
}
