#pragma once
// The brisca-cli commands. Each returns the exit status: 0 success, 1 failure
// (message on stderr), 2 usage error (usage on stderr).
#include <string>
#include <vector>

using Args = std::vector<std::string>;

struct CliCommand {
    const char* name;
    const char* summary;
    const char* usage;  // full help text of the command
    int (*run)(const Args& args);
};

// All commands, in the order the help lists them.
const std::vector<CliCommand>& CliCommands();

// Helpers shared by the commands.
int UsageError(const CliCommand& cmd, const std::string& problem);
const CliCommand& FindCommand(const char* name);
// Whether the command was asked for its help: "-h" or "--help" before any "--", and
// not the name of an existing file.
bool WantsHelp(const Args& args);
// Whether an argument is a file to work on rather than an option: it does not start
// with "-" (or is "-" alone), or it names an existing file or folder. A photo named
// like an option ("-h", "--help") is thus still a photo; after "--" every argument is.
bool IsFileOperand(const std::string& arg);
// The arguments of a command that takes files only, without the first "--".
Args WithoutSeparator(const Args& args);

int RunKey(const Args& args);
int RunChainInfo(const Args& args);
int RunChainRoundtrip(const Args& args);
int RunRender(const Args& args);
int RunPreview(const Args& args);
int RunInfo(const Args& args);
int RunParams(const Args& args);
int RunExport(const Args& args);
int RunPasteAdjustments(const Args& args);
