#pragma once
// Temporary files that must not be left behind. A writer makes its output under a
// temporary name beside the target and renames it when complete. Where the file system
// offers files without a name (O_TMPFILE) the content is written into one and only
// the finished file gets a name, so a killed writer leaves nothing. Named temporary
// files carry their writer's process id and machine: while one exists it is
// registered here, SIGINT and SIGTERM remove it, and after a SIGKILL a later run
// removes it once that writer no longer runs.
#include <memory>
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

// A hidden name beside path with its extension (writers choose the format by it):
// ".STEM.brisca-PID-HOST-N.EXT", where HOST is a short tag of this machine. The stem
// is shortened so the name stays within the folder's name length limit, however long
// the target's name is.
std::string IETemporaryNameBeside(const std::string& path);

// Removes the temporary files in folder whose writer ran on this machine and runs no
// more. A file of a running process, or of another machine (a shared folder), stays.
// Done once per folder per process; errors are ignored (a leftover is only clutter).
void IERemoveStaleTemporaryFiles(const std::string& folder);

// A file being written in a folder, named only once it is complete. Where the file
// system allows, it has no name until Commit, so a killed writer leaves nothing;
// elsewhere it has a temporary name from IETemporaryNameBeside, registered for the
// signal handlers. Throws std::runtime_error naming target and the system's reason.
class TIEPendingFile {
public:
    // named: a temporary name even where a file without one could be made, for a
    // writer that does not accept a path under /proc.
    explicit TIEPendingFile(const std::string& target, bool named = false);
    ~TIEPendingFile();  // removes the unfinished file
    TIEPendingFile(const TIEPendingFile&) = delete;
    TIEPendingFile& operator=(const TIEPendingFile&) = delete;

    int Fd() const { return fFd; }
    // A path through which a library may open the pending file for writing.
    const std::string& WritePath() const { return fWritePath; }
    // Flushes the content to disk, gives it the usual permissions, puts it at the
    // target (replacing a file there in one step) and flushes the folder, so the
    // rename survives a power cut. Reports every failure with the system's reason.
    void Commit();

private:
    std::string fTarget;
    std::string fNamed;       // the temporary name while the file has one
    std::string fWritePath;   // fNamed, or /proc/self/fd/N for an unnamed file
    int fFd = -1;
    bool fUnnamed = false;
    std::unique_ptr<TIETemporaryFile> fRegistered;  // a named file, for the signal handlers
};
