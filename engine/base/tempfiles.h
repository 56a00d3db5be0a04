#pragma once
// Temporary files that a signal must not leave behind. Writers make their output under
// a temporary name beside the target and rename it when complete; while such a file
// exists it is registered here, and on SIGINT or SIGTERM the handler removes every
// registered file before the process ends with the signal. (SIGKILL cannot be caught:
// then a temporary file stays, but the target is still either complete or absent.)
#include <string>

// Registers a path for the lifetime of the object. Any thread; a full table (more
// files at once than the program ever writes) simply leaves the path unregistered.
class TIETemporaryFile {
public:
    explicit TIETemporaryFile(const std::string& path);
    ~TIETemporaryFile();
    TIETemporaryFile(const TIETemporaryFile&) = delete;
    TIETemporaryFile& operator=(const TIETemporaryFile&) = delete;

private:
    int fSlot;
};

// Installs the SIGINT, SIGTERM and SIGHUP handlers that remove the registered files and
// then end the process with the same signal (its exit status is that of the signal).
// A signal that is ignored when this is called stays ignored.
void IERemoveTemporaryFilesOnSignals();
