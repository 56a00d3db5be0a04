// brisca-cli: Brisca's headless tool.
#include <cstring>
#include <iostream>

#include "commands.h"

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"key", "print the photo key of each file",
         "usage: brisca-cli key FILE...\n"
         "Prints \"<KEY>  <FILE>\" per file, like md5sum, with the upper-case photo key\n"
         "that names the file's sidecars.\n",
         RunKey},
        {"chain-info", "list the records of an adjustment sidecar",
         "usage: brisca-cli chain-info FILE.zadi\n"
         "Prints one line per record: <index>TAB<hash>TAB<text form>.\n",
         RunChainInfo},
        {"chain-roundtrip", "read an adjustment sidecar and write it again",
         "usage: brisca-cli chain-roundtrip IN.zadi OUT.zadi\n"
         "Loads the chain (replacing, not appending) and saves it to OUT.\n",
         RunChainRoundtrip},
    };
    return commands;
}

bool WantsHelp(const Args& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

int UsageError(const CliCommand& cmd, const std::string& problem) {
    if (!problem.empty()) std::cerr << "brisca-cli " << cmd.name << ": " << problem << "\n";
    std::cerr << cmd.usage;
    return 2;
}

static void PrintHelp(std::ostream& out) {
    out << "Brisca's command-line tool.\n\nusage: brisca-cli COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& c : CliCommands()) {
        out << "  " << c.name;
        for (size_t i = std::strlen(c.name); i < 18; ++i) out << ' ';
        out << c.summary << "\n";
    }
    out << "\nRun \"brisca-cli COMMAND --help\" for a command's options.\n";
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(std::cerr);
        return 2;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp(std::cout);
        return 0;
    }
    Args args(argv + 2, argv + argc);
    for (const auto& c : CliCommands()) {
        if (name != c.name) continue;
        if (WantsHelp(args)) {
            std::cout << c.usage;
            return 0;
        }
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            std::cerr << "brisca-cli " << c.name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "brisca-cli: unknown command \"" << name << "\"\n";
    PrintHelp(std::cerr);
    return 2;
}
