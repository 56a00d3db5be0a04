// The "Legacy (DCRaw)" engine: the dcraw program run as a child process with an
// argument vector (never a shell), writing a PPM to its standard output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

// POSIX headers need not declare environ, so it is declared here to pass this program's
// environment to dcraw.
extern char** environ;

namespace ieio {

namespace {

// Prints at most six significant digits, so 2.222222222 becomes "2.22222" and 4.5 stays "4.5".
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

// -c sends the picture to standard output, where RunCapturingOutput reads it. With -e, dcraw
// extracts the embedded preview and none of the development options follow. Option values above
// dcraw's last choice are clamped to it.
std::vector<std::string> DcrawArguments(const std::string& path, const TIOParams& p) {
    std::vector<std::string> a = {"dcraw", "-c"};
    if (p.RAW_GetEmbeddedJpeg) {
        a.push_back("-e");
    } else {
        if (p.RAW_UseCameraWB) a.push_back("-w");
        if (p.RAW_UseAutoWB) a.push_back("-a");
        a.insert(a.end(), {"-o", std::to_string(std::min<int>(p.RAW_OutputColorSpace, iercsXYZ))});
        a.insert(a.end(), {"-H", std::to_string(std::min<int>(p.RAW_Highlight, ieRAWHighlightRebuild7))});
        // dcraw knows bilinear, VNG, PPG and AHD.
        const int q = p.RAW_QuickInterpolate ? 0 : std::min<int>(p.RAW_Interpolation, ieRAWInterpolationAHD);
        a.insert(a.end(), {"-q", std::to_string(q)});
        if (p.RAW_FourColorRGB) a.push_back("-f");
        if (p.RAW_HalfSize) a.push_back("-h");
        a.insert(a.end(), {"-g", Num(p.RAW_Gamma), Num(p.RAW_GammaToeSlope)});
        a.insert(a.end(), {"-b", Num(p.RAW_Bright)});
        if (!p.RAW_AutoBright) a.push_back("-W");
        if (!p.EnableAdjustOrientation) a.insert(a.end(), {"-t", "0"});
        if ((p.RAW_RedScale > 0 && p.RAW_RedScale != 1.0) || (p.RAW_BlueScale > 0 && p.RAW_BlueScale != 1.0))
            a.insert(a.end(), {"-C", Num(p.RAW_RedScale), Num(p.RAW_BlueScale)});
    }
    // dcraw has no "--": a name that starts like an option is given as ./name.
    a.push_back(path.size() && path[0] == '-' ? "./" + path : path);
    return a;
}

// Runs dcraw, found through PATH, with stdout on a pipe and stderr on /dev/null. It reads to end
// of file and then reaps the child. A failed start, a non-zero exit, a signal or no output at all
// throws.
Bytes RunCapturingOutput(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw EIEException("dcraw: cannot create a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "dcraw", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that read sees end of file once dcraw exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw EIEException("dcraw: cannot start the program (" + std::string(std::strerror(rc)) + ")");
    }
    Bytes out;
    uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // A read interrupted by a signal is retried; any other error stops the reading with
        // whatever came so far.
        if (n > 0) out.insert(out.end(), buf, buf + n);
        else if (n == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    // The child is reaped even after a read error, with waits interrupted by a signal retried.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) throw EIEException("dcraw could not decode the file");
    return out;
}

}  // namespace

// The output is a JPEG when -e found a JPEG preview and a PNM otherwise. Scratch params keep the
// decoders away from the caller's record, and the original size is taken from the bitmap only when
// nothing set it before.
void LoadRAWWithDcraw(const std::string& path, TIEBitmap& bitmap, TIOParams& params) {
    const Bytes out = RunCapturingOutput(DcrawArguments(path, params));
    if (DetectByContent(out) == ioJPEG) {
        TIOParams scratch;
        LoadJPEG(out, bitmap, scratch);
    } else {
        TIOParams scratch;
        LoadPNM(out, bitmap, scratch);
    }
    if (params.OriginalWidth == 0) {
        params.OriginalWidth = bitmap.Width();
        params.OriginalHeight = bitmap.Height();
    }
}

}  // namespace ieio
