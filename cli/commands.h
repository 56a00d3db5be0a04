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
bool WantsHelp(const Args& args);

int RunKey(const Args& args);
int RunChainInfo(const Args& args);
int RunChainRoundtrip(const Args& args);
int RunRender(const Args& args);
int RunPreview(const Args& args);
int RunInfo(const Args& args);
int RunParams(const Args& args);
int RunExport(const Args& args);
int RunPasteAdjustments(const Args& args);
