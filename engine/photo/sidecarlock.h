#pragma once
// The lock that makes a change of a photo's sidecars one step for every program that
// writes the sidecar folder: the window, paste-adjustments, the backup, another machine
// on a shared folder. It is an advisory lock (flock) on KEY.lock in the sidecar folder,
// never on a sidecar itself, since a sidecar is replaced by renaming and a lock on it
// would go with the old file. The lock file exists only while the lock is held (or
// after its holder was killed, until the next writer of that photo). Whoever reads a sidecar to change it and write it back
// holds the lock from the read to the write, so no change of another is lost.
//
// The lock is reentrant on its thread (a paste that holds it calls the store's writers,
// which take it again); other threads and processes wait for it.
#include <chrono>
#include <string>

class TSidecarLock {
public:
    // Waits at most `timeout` for the lock of the photo key in folder, then throws
    // EIEException naming the sidecar, the lock file and the wait. A sidecar folder
    // that does not exist, or where no lock file may be made (read-only), has nothing
    // to lock: the write that follows fails there with the system's reason.
    TSidecarLock(const std::string& folder, const std::string& key,
                 std::chrono::milliseconds timeout = DefaultTimeout());
    ~TSidecarLock();
    TSidecarLock(const TSidecarLock&) = delete;
    TSidecarLock& operator=(const TSidecarLock&) = delete;

    static std::string LockPath(const std::string& folder, const std::string& key) { return folder + "/" + key + ".lock"; }
    // 10 seconds: far longer than any sidecar write, short enough to report a stuck holder.
    static std::chrono::milliseconds DefaultTimeout() { return std::chrono::seconds(10); }

private:
    std::string fPath;
    int fFd = -1;
    bool fOuter = false;  // this object took the lock (not a nested one of the same thread)
};
