#pragma once
// The command line every drawing example takes, and the game folder it
// writes under its output folder.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "base/filesystem/base_folder.h"
#include "platform/fs/native_path.h"

namespace examples {

struct ExampleOptions {
    std::string out;
    bool window = false;
    bool check = false;
};

// [--out DIR] [--window] [--check]; nothing (after the usage line) for
// anything else.
inline std::optional<ExampleOptions> ParseExampleOptions(int argc, char** argv, const char* defaultOut,
                                                         const char* program)
{
    ExampleOptions options{defaultOut};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            options.out = argv[++i];
        else if (arg == "--window")
            options.window = true;
        else if (arg == "--check")
            options.check = true;
        else {
            std::fprintf(stderr, "usage: %s [--out DIR] [--window] [--check]\n", program);
            return std::nullopt;
        }
    }
    return options;
}

// OUT/game, made and set as the base folder: its native path and its name
// as the engine names folders.
struct GameFolder {
    std::string native;
    std::string engine;
};

inline GameFolder PrepareGameFolder(const std::string& out)
{
    GameFolder game;
    game.native = (std::filesystem::path(out) / "game").string();
    std::filesystem::create_directories(game.native);
    game.engine = platform::fs::FromNativePath(std::filesystem::absolute(game.native).string());
    filesystem::SetBaseFolder(game.engine);
    return game;
}

// An example's options, its output folder made absolute (the example may
// change the current folder), and its game folder prepared.
struct ExampleStart {
    ExampleOptions options;
    GameFolder game;
};

inline std::optional<ExampleStart> StartExample(int argc, char** argv, const char* defaultOut, const char* program)
{
    std::optional<ExampleOptions> options = ParseExampleOptions(argc, argv, defaultOut, program);
    if (!options)
        return std::nullopt;
    options->out = std::filesystem::absolute(options->out).string();
    return ExampleStart{*options, PrepareGameFolder(options->out)};
}

} // namespace examples
