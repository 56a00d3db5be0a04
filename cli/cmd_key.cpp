/*
 * brisca-cli key prints GetFileMD5Hash's key beside each file name. It reports problems per file
 * and goes on to the next one.
 */
#include <iostream>

#include "commands.h"
#include "engine/photo/photokey.h"

static const CliCommand& Self() { return CliCommands()[0]; }  // "key"

int RunKey(const Args& given) {
    const Args args = WithoutSeparator(given);
    if (args.empty()) return UsageError(Self(), "no file given");
    int status = 0;
    for (const auto& file : args) {
        try {
            std::string key = GetFileMD5Hash(file);
            // An empty key is reported as a missing file. The status becomes 1, but the remaining
            // files are still processed.
            if (key.empty()) {
                std::cerr << "brisca-cli key: " << file << ": no such file\n";
                status = 1;
                continue;
            }
            std::cout << key << "  " << file << "\n";
        } catch (const std::exception& e) {
            std::cerr << "brisca-cli key: " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}
