// Sidecars shared by several writers: the per-photo lock, temporary names that fit and
// that a later run clears, files named only once complete, and settings files that
// are not regular files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/atomicfile.h"
#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/base/tempfiles.h"
#include "engine/effects/effectslist.h"
#include "engine/photo/sidecarlock.h"
#include "engine/photo/sidecarstore.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Gives each test its own folder under the system temporary directory, named from the process id
// and a per-process counter. The folder is deleted with everything in it when the object goes
// away.
struct TempDir {
    TempDir() : path(fs::temp_directory_path() / ("brisca-writes-" + std::to_string(::getpid()) + "-" + std::to_string(++n))) {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // Joins a name onto the folder; the result serves both as a path to create and as text to look
    // for in error messages.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Directory order is unspecified, so the tests compare the result only when at most one
        // entry is expected.
        for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
        return names;
    }
    fs::path path;
    // Shared by every TempDir in the process, so two folders in one run never get the same name.
    static inline int n = 0;
};

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

const std::string kKey = "0123456789ABCDEF0123456789ABCDEF";

// A chain with one light record switched on.
struct LightChain {
    // The chain and its single brightness-contrast-exposure record are both switched on, with the
    // given exposure, so the chain counts as an active adjustment.
    explicit LightChain(int exposure) {
        chain.SetEnabled(true);
        chain.Items(chain.Add(peBrightnessContrastExposure)).BrightnessContrastExposure_Exposure = exposure;
    }
    TIEImageEffectsList chain;
};

// Runs body in a child process; false when it has not ended within the time.
bool EndsWithin(std::chrono::milliseconds limit, const std::function<void()>& body) {
    // The body runs in a forked child, so an open that blocks forever, such as reading a FIFO that
    // has no writer, cannot hang the test process. Exceptions are swallowed because only whether
    // the child ends matters.
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            body();
        } catch (...) {
        }
        ::_exit(0);
    }
    // Polls every 10 ms with WNOHANG until the deadline; a child still running then is killed and
    // reaped so no zombie remains.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return true;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

}  // namespace

TEST(SidecarLock, AnotherHolderMakesTheWriterWaitAndThenTimesOutWithTheNames) {
    TempDir dir;
    std::atomic<bool> released{false};
    std::thread holder([&] {
        // Holds the lock for 300 ms before setting released. The writer starts about 50 ms in, so
        // it can finish only after waiting.
        const TSidecarLock lock(dir.path.string(), kKey);
        std::this_thread::sleep_for(300ms);
        released = true;
    });
    std::this_thread::sleep_for(50ms);
    // The store's writer waits for the lock, so its write comes after the holder's change.
    const TSidecarStore store(dir.path.string());
    const LightChain light(20);
    store.SaveAdjustments(kKey, &light.chain);
    // released being true proves SaveAdjustments waited for the holder instead of writing
    // alongside it.
    EXPECT_TRUE(released);
    holder.join();

    std::thread stuck([&] {
        const TSidecarLock lock(dir.path.string(), kKey);
        std::this_thread::sleep_for(500ms);
    });
    std::this_thread::sleep_for(50ms);
    try {
        // A 100 ms limit against a holder that keeps the lock for 500 ms must end in an exception
        // rather than a second grant.
        TSidecarLock lock(dir.path.string(), kKey, 100ms);
        ADD_FAILURE() << "the lock was taken twice";
    } catch (const EIEException& e) {
        const std::string m = e.what();
        // The timeout message has to name both the sidecar path and its lock-file path, as well as
        // the time waited.
        EXPECT_NE(m.find(dir / (kKey + ".zadi")), std::string::npos) << m;
        EXPECT_NE(m.find(dir / (kKey + ".lock")), std::string::npos) << m;
        EXPECT_NE(m.find("100 ms"), std::string::npos) << m;
    }
    stuck.join();
}

TEST(SidecarLock, IsReentrantOnItsThreadAndNeedsNoFolder) {
    TempDir dir;
    const TSidecarStore store(dir.path.string());
    // This thread already holds the lock when SaveAdjustments and Reset take it again, so a lock
    // that did not allow re-entry would time out here after 100 ms.
    const TSidecarLock outer(dir.path.string(), kKey, 100ms);
    const LightChain light(20);
    store.SaveAdjustments(kKey, &light.chain);  // takes the same lock inside
    store.Reset(kKey);
    EXPECT_FALSE(fs::exists(store.AdjustmentPath(kKey)));
    // Locking a key in a folder that does not exist must not throw.
    EXPECT_NO_THROW(TSidecarLock(dir / "missing", kKey, 100ms));
}

TEST(TemporaryNames, FitTheFolderWhateverTheTargetsLength) {
    TempDir dir;
    // The longest file name, in bytes, that this folder's file system accepts.
    const long nameMax = ::pathconf(dir.path.c_str(), _PC_NAME_MAX);
    // 240 bytes of "a", and 80 three-byte characters (240 bytes) that must not be cut in two.
    std::string cjk;
    for (int i = 0; i < 80; ++i) cjk += "\xE5\x86\x99";
    // The temporary name adds a leading dot, a marker with the process id and more to the stem, so
    // long stems have to be shortened to stay within nameMax. The short stem checks the ordinary
    // case.
    for (const std::string& stem : {std::string(240, 'a'), cjk, std::string("short")}) {
        const std::string target = dir / (stem + ".jpg");
        const std::string temp = IETemporaryNameBeside(target);
        const std::string name = fs::path(temp).filename().string();
        EXPECT_EQ(fs::path(temp).parent_path(), dir.path);
        EXPECT_LE(long(name.size()), nameMax);
        EXPECT_EQ(name.front(), '.');
        EXPECT_EQ(fs::path(temp).extension(), ".jpg");
        EXPECT_NE(name.find(".brisca-" + std::to_string(::getpid()) + "-"), std::string::npos) << name;
        // Whole characters only: a cut in the middle of one would leave a continuation byte first.
        std::ofstream(temp) << "x";
        // Creating the file proves the file system accepts the name.
        EXPECT_TRUE(fs::exists(temp)) << name;
        // A second call for the same target gives a different name.
        EXPECT_NE(IETemporaryNameBeside(target), temp);
        if (stem == cjk) {
            const size_t mark = name.find(".brisca-");
            // mark - 1 is the byte length of the stem kept after the leading dot; a multiple of 3
            // means only whole three-byte characters survived.
            EXPECT_EQ((mark - 1) % 3, 0u) << "cut inside a character";
        }
    }
}

TEST(TemporaryNames, ALaterRunRemovesOnlyThoseOfWritersThatEnded) {
    TempDir dir;
    // A process id that no longer runs: a child that has ended and been reaped.
    const pid_t child = ::fork();
    // The child exits at once and is reaped below, so its id names a process that is no longer
    // running.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string mine = IETemporaryNameBeside(dir / "photo.png");
    const std::string pidText = ".brisca-" + std::to_string(::getpid()) + "-";
    std::string dead = mine;
    // Swaps this process's id for the ended child's, making the name a finished writer would have
    // left behind.
    dead.replace(dead.find(pidText), pidText.size(), ".brisca-" + std::to_string(child) + "-");
    std::string otherHost = dead;
    // Skips the 8-character marker, the child's id and one separator, then overwrites the next 8
    // characters, so the name appears to come from another machine.
    otherHost.replace(otherHost.find(".brisca-") + 8 + std::to_string(child).size() + 1, 8, "zzzzzzzz");
    // photo.png and .hidden do not follow the temporary-name pattern and must survive the sweep.
    for (const std::string& p : {mine, dead, otherHost, dir / "photo.png", dir / ".hidden"}) std::ofstream(p) << "x";
    IERemoveStaleTemporaryFiles(dir.path.string());
    EXPECT_TRUE(fs::exists(mine));        // this process runs
    EXPECT_FALSE(fs::exists(dead));       // its writer ended
    EXPECT_TRUE(fs::exists(otherHost));   // another machine's, whose processes this one cannot see
    EXPECT_TRUE(fs::exists(dir / "photo.png"));
    EXPECT_TRUE(fs::exists(dir / ".hidden"));
}

TEST(PendingFile, IsNamedOnlyWhenCompleteAndReplacesInOneStep) {
    TempDir dir;
    const std::string target = dir / "KEY.zadi";
    std::ofstream(target) << "old";
    {
        // Going out of scope without Commit discards the pending file: only the old target
        // remains, with its old bytes.
        TIEPendingFile abandoned(target);
        ASSERT_EQ(::write(abandoned.Fd(), "half", 4), 4);
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"KEY.zadi"});
    EXPECT_EQ(ReadAll(target), "old");

    TIEPendingFile file(target);
    ASSERT_EQ(::write(file.Fd(), "new", 3), 3);
    // Commit puts the written bytes under the target name, replacing the old file and leaving no
    // extra entry.
    file.Commit();
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"KEY.zadi"});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and restored straight away.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // an ordinary file, not a private temporary one

    // The callback form writes through a TIEStream and also creates a target that did not exist
    // before.
    IEWriteFileAtomically(dir / "fresh.nder", [](TIEStream& s) { s.Write("abc", 3); });
    EXPECT_EQ(ReadAll(dir / "fresh.nder"), "abc");
}

TEST(SettingsFiles, AFifoOrAFolderIsRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir / "KEY.zadi";
    // A FIFO and a folder stand where sidecars would be; opening either for reading or for
    // creation must fail with an error instead of blocking or succeeding.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.nder");
    for (const std::string& path : {fifo, dir / "folder.nder"}) {
        for (TIEFileStream::Mode mode : {TIEFileStream::Mode::Read, TIEFileStream::Mode::Create}) {
            std::string message;
            // Each open is tried in a child first, so a blocking open fails the test after 5 s
            // instead of hanging it. Only when that child ended is the same open repeated here to
            // capture its message.
            const bool ended = EndsWithin(5s, [&] { TIEFileStream f(path, mode); });
            EXPECT_TRUE(ended) << path << " blocked";
            if (!ended) continue;
            try {
                TIEFileStream f(path, mode);
                ADD_FAILURE() << path << " opened";
            } catch (const std::runtime_error& e) {
                message = e.what();
            }
            EXPECT_NE(message.find(path), std::string::npos) << message;
            // Any of these wordings passes, since a folder may be refused either by the stream's
            // own check or with the system's error text.
            EXPECT_TRUE(message.find("not a regular file") != std::string::npos ||
                        message.find("a folder") != std::string::npos ||
                        message.find("Is a directory") != std::string::npos)
                << message;
        }
    }
    // The store reads it as a damaged sidecar, with the sidecar's name.
    TIEImageEffectsList chain;
    EXPECT_THROW(TSidecarStore(dir.path.string()).LoadAdjustments("KEY", chain), EIEException);
}
