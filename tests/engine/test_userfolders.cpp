// The user's documents folder as read from the XDG user-dirs file, and the folders
// below it that the desktop program and the command line share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

#include "engine/base/userfolders.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for a scope and puts the old value back.
class TEnvScope {
public:
    TEnvScope(const char* name, const std::optional<std::string>& value) : fName(name) {
        if (const char* old = std::getenv(name)) fOld = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~TEnvScope() {
        if (fOld)
            ::setenv(fName, fOld->c_str(), 1);
        else
            ::unsetenv(fName);
    }

private:
    const char* fName;
    std::optional<std::string> fOld;
};

}  // namespace

TEST(UserFolders, DocumentsFolderFromTheUserDirsFile) {
    const fs::path root = fs::temp_directory_path() / ("brisca-userfolders-" + std::to_string(::getpid()));
    const std::string home = (root / "home").string(), other = (root / "elsewhere").string();
    struct Case {
        const char* name;
        std::optional<std::string> file;  // user-dirs.dirs; none: no file
        enum { kDotConfig, kConfigHome, kRelativeConfigHome } config;  // where the file is and what
                                                                        // $XDG_CONFIG_HOME says
        std::string expected;
    };
    const Case cases[] = {
        {"no file", std::nullopt, Case::kDotConfig, home + "/Documents"},
        {"file without the entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", Case::kDotConfig, home + "/Documents"},
        {"$HOME form", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", Case::kDotConfig, home + "/Papers"},
        {"absolute, trailing slash", "XDG_DOCUMENTS_DIR=\"" + other + "/docs/\"\n", Case::kDotConfig, other + "/docs"},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Plain\n", Case::kDotConfig, home + "/Plain"},
        {"escaped quote and spaces", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\r\n", Case::kDotConfig, home + "/My \"Docs\""},
        {"commented out", "# XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n#XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n", Case::kDotConfig,
         home + "/Documents"},
        {"the last entry counts", "XDG_DOCUMENTS_DIR=\"$HOME/First\"\nXDG_DOCUMENTS_DIR=\"$HOME/Second\"\n", Case::kDotConfig,
         home + "/Second"},
        // The desktop's way of saying "no documents folder".
        {"equal to $HOME", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", Case::kDotConfig, home + "/Documents"},
        {"equal to $HOME/", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", Case::kDotConfig, home + "/Documents"},
        {"relative path ignored", "XDG_DOCUMENTS_DIR=\"Documents2\"\n", Case::kDotConfig, home + "/Documents"},
        {"$HOMEX is no $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEX/a\"\n", Case::kDotConfig, home + "/Documents"},
        {"in $XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR=\"$HOME/Configured\"\n", Case::kConfigHome, home + "/Configured"},
        // A relative $XDG_CONFIG_HOME is ignored, as the XDG base directories say.
        {"relative $XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR=\"$HOME/Dot\"\n", Case::kRelativeConfigHome, home + "/Dot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        const bool own = c.config == Case::kConfigHome;
        const fs::path configHome = own ? root / "config" : fs::path(home) / ".config";
        fs::create_directories(configHome);
        // A file in the folder that is not the one read must change nothing.
        const fs::path decoy = own ? fs::path(home) / ".config" : root / "config";
        fs::create_directories(decoy);
        std::ofstream(decoy / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Decoy\"\n";
        if (c.file) std::ofstream(configHome / "user-dirs.dirs") << *c.file;
        TEnvScope homeScope("HOME", home + "/");
        std::optional<std::string> configValue;
        if (own) configValue = configHome.string();
        if (c.config == Case::kRelativeConfigHome) configValue = "relative/config";
        TEnvScope configScope("XDG_CONFIG_HOME", configValue);
        EXPECT_EQ(UserDocumentsFolder(), c.expected);
        EXPECT_EQ(DefaultSidecarFolder(), c.expected + "/Brisca/ZOV");
    }
    fs::remove_all(root);
}
