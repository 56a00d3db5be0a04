#include "engine/base/userfolders.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Home() {
    const char* home = std::getenv("HOME");
    return WithoutTrailingSlashes(home ? home : "");
}

// $XDG_CONFIG_HOME when it is an absolute path (a relative one is ignored, as the XDG
// base directories say), else ~/.config.
std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    return Home() + "/.config";
}

// The value after '=' as the shell reads it: quotes removed and a backslash taking the
// next character literally inside them; an unquoted value stands as written.
std::string UnquotedValue(std::string value) {
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
    std::string text;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

// The documents entry of user-dirs.dirs as a path, when the file has a usable one. Its
// values are "$HOME/..." or absolute; the last entry counts, as when the shell sources it.
std::optional<std::string> ConfiguredDocumentsFolder(const std::string& home) {
    std::ifstream file(ConfigFolder() + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::optional<std::string> found;
    for (std::string line; std::getline(file, line);) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = UnquotedValue(line.substr(start + key.size()));
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            found = home + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            found = value;
    }
    if (found) found = WithoutTrailingSlashes(*found);
    return found;
}

}  // namespace

std::string UserDocumentsFolder() {
    const std::string home = Home();
    const std::optional<std::string> configured = ConfiguredDocumentsFolder(home);
    if (configured && *configured != home && !configured->empty()) return *configured;
    return home + "/Documents";
}

std::string ProgramDocumentsFolder() { return UserDocumentsFolder() + "/Brisca"; }

std::string DefaultSidecarFolder() { return ProgramDocumentsFolder() + "/ZOV"; }
