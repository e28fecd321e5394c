#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes activity images and activity files (".pact") from plain
// descriptions, and damaged copies of a file, for fixtures and by hand.
namespace pactfile {

// One part record; a part's own save image comes from the engine that has it.
struct PartRecord {
    std::string name;
    std::vector<std::string> children;
    // Alpha clipper, fade source, horizontal, vertical and rate scroll bars,
    // show check box; "" for none.
    std::array<std::string, 6> references;
    std::vector<unsigned char> part;
    bool radio = false; // a member list follows the part
    std::vector<std::string> members;
};

// A record of a part that is no radio-button box.
inline PartRecord Part(std::string name, std::vector<unsigned char> part, std::vector<std::string> children = {},
                       std::array<std::string, 6> references = {})
{
    PartRecord record;
    record.name = std::move(name);
    record.children = std::move(children);
    record.references = std::move(references);
    record.part = std::move(part);
    return record;
}

struct Intent {
    std::string name;
    std::vector<std::string> strings;
    std::int32_t value = 0;
};

// One key's table of a part name's function maps: (function, value) pairs.
struct FuncTable {
    std::int32_t key = 0;
    std::vector<std::pair<std::string, std::string>> pairs;
};

struct ActivityImage {
    std::int32_t version = 1;
    std::vector<PartRecord> parts;
    std::vector<std::string> names;
    std::vector<Intent> intents;
    std::vector<std::pair<std::string, std::vector<FuncTable>>> funcMaps;
    std::vector<std::int32_t> ints;
};

// The image, records in the order given.
std::vector<unsigned char> WriteImage(const ActivityImage& activity);

// The file of an image: its size as a u32, its zlib stream (default level),
// zero bytes to a multiple of 4; no bytes for an empty image.
std::vector<unsigned char> PackFile(const std::vector<unsigned char>& image);

// Damaged copies of a sound file.
enum class Damage {
    SizeWordOnly, // the first 4 bytes
    CutStream,    // the stream cut in half
    SizeOneMore,  // the stated size one byte more than the stream holds
    SizeOneLess,  // one byte less
    SizeHuge,     // 0xFFFFFFFF
    FlippedByte,  // a byte of the stream's middle inverted
};
inline constexpr const char* kDamageNames[] = {"size-word-only", "cut-stream", "size-one-more",
                                               "size-one-less",  "size-huge",  "flipped-byte"};
bool ParseDamage(const std::string& name, Damage& damage);
std::vector<unsigned char> Damaged(const std::vector<unsigned char>& file, Damage damage);

} // namespace pactfile
