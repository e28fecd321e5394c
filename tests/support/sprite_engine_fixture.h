#pragma once
// The real sprite engine for parts tests: a main system with the fake
// services, the components the engine needs, and a CG archive written from a
// table of CGs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace chipmunk {
class CSactEngine;
class CSprite;
} // namespace chipmunk

namespace testsupport {

class FakeMainSystem;

class SpriteEngineFixture {
public:
    // A CG of the archive. Without a colour its pixels are a pattern:
    // blue x, green y, red 128. An alpha below 0 makes a picture without alpha.
    struct CG {
        std::string name; // Shift-JIS bytes
        int width = 1;
        int height = 1;
        bool filled = false;
        std::uint8_t r = 0, g = 0, b = 0;
        int alpha = 255;
        // When not empty: the alpha of each pixel, width x height bytes row
        // after row, in place of alpha.
        std::vector<std::uint8_t> alphaMap{};
    };

    SpriteEngineFixture();
    // Adds the CGs and starts at once.
    explicit SpriteEngineFixture(const std::vector<CG>& cgs);
    // Over a main system that is already the program's: it answers the
    // engine's services and takes the fixture's folder; the archive is named
    // after its code name.
    explicit SpriteEngineFixture(FakeMainSystem& mainSystem);
    ~SpriteEngineFixture();
    SpriteEngineFixture(const SpriteEngineFixture&) = delete;
    SpriteEngineFixture& operator=(const SpriteEngineFixture&) = delete;

    // After Start the archive is written anew and the CG manager reopens it
    // (one already there of that name is replaced).
    SpriteEngineFixture& AddCG(const CG& cg);
    // Writes the archive and starts the CG manager and the sprite engine; false when one fails.
    bool Start();

    chipmunk::CSactEngine& Engine();
    // The current scene's sprite of that number, or null.
    chipmunk::CSprite* Sprite(int number);
    // The user-data (and game) folder, in the engine's path form, ending in a backslash.
    std::string UserDataFolder() const;
    // A file of the game folder, in the engine's path form.
    std::string GamePath(const std::string& name) const;
    // Writes a file into the game folder.
    void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const;

private:
    void Open(FakeMainSystem& mainSystem);
    bool WriteArchive();
    std::string ArchiveName() const;
    std::string ArchivePath() const;

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace testsupport
