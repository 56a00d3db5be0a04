#include "user_folders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace {

// The first line `xdg-user-dir DOCUMENTS` prints, "" when the tool is missing or fails.
// Run directly, not through a shell; its errors stay off our stderr.
std::string AskXdgUserDir() {
    int out[2];
    if (::pipe(out) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char arg0[] = "xdg-user-dir", arg1[] = "DOCUMENTS";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, "xdg-user-dir", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (started) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    if (!started || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    text = text.substr(0, text.find('\n'));
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string UserDocumentsFolder() {
    const char* h = std::getenv("HOME");
    std::string home = h ? h : "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    const std::string xdg = AskXdgUserDir();
    // The tool answers the home folder itself when no documents folder is configured.
    if (!xdg.empty() && xdg != home) return xdg;
    return home + "/Documents";
}

std::string DefaultSidecarFolder() { return UserDocumentsFolder() + "/Brisca/ZOV"; }
