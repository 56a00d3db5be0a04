/*
 * Two commands over an effects-chain sidecar: chain-info prints each effect's index, hash and text
 * on one tab-separated line, and chain-roundtrip loads one file and saves it to another. Both drop
 * the separator from the arguments first.
 */
#include <iostream>

#include "commands.h"
#include "engine/effects/effectslist.h"

// Looks up a command's usage entry by name. If no name matches, it falls back to the first
// registered command.
static const CliCommand& Find(const char* name) {
    for (const auto& c : CliCommands())
        if (std::string(c.name) == name) return c;
    return CliCommands()[0];
}

int RunChainInfo(const Args& given) {
    const Args args = WithoutSeparator(given);
    if (args.size() != 1) return UsageError(Find("chain-info"), "expected one sidecar file");
    TIEImageEffectsList chain;
    chain.LoadFromFile(args[0], false);
    for (int i = 0; i < chain.Count(); ++i) {
        const TIEImageEffect& e = chain.Item(i);
        std::cout << i << "\t" << e.AsHash() << "\t" << e.AsString() << "\n";
    }
    return 0;
}

int RunChainRoundtrip(const Args& given) {
    const Args args = WithoutSeparator(given);
    if (args.size() != 2) return UsageError(Find("chain-roundtrip"), "expected IN.zadi and OUT.zadi");
    TIEImageEffectsList chain;
    chain.LoadFromFile(args[0], false);
    chain.SaveToFile(args[1]);
    return 0;
}
