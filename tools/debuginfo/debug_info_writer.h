#pragma once
// Writes debug-information files (".DebugA"): the key header, then the zlib
// stream of the debugger's block. Every field can be set by hand, and the
// damage options make the broken files the readers must refuse.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace debuginfo {

struct Param {
    std::int32_t type = 0;
    std::int32_t rank = 0;
    std::string typeName;
    std::string name;
};

// A function record; also a struct's member record.
struct Function {
    std::int32_t kept1 = 0;
    std::string name;
    std::int32_t mark = 0;
    std::int32_t returnType = 0;
    std::int32_t kept5 = -1;
    std::string returnStruct;
    std::vector<Param> params;
    std::string file;
    std::int32_t line = 1; // from 1
};

struct Struct {
    std::string name;
    std::string file;
    std::int32_t line = 0;
    std::vector<Function> members;
};

// One occurrence of a variable or constant name in a source.
struct VarSource {
    std::int32_t kind = 0;
    std::string name;
    std::int32_t start = 0;
    std::int32_t line = 0;
    std::int32_t end = 0;
    std::int32_t a = 0;
    std::int32_t index = 0;
    std::int32_t type = 0;
    std::int32_t b = 0;
    std::string typeName;
    std::int32_t function = -1;
    // Written only at extension level 1 or more.
    std::int32_t c = -1;
    std::int32_t intConstant = 0;
    float floatConstant = 0;
    std::string stringConstant;
};

struct SourceFile {
    std::string name;
    std::string text; // Shift-JIS bytes as stored
};

struct DebugInfo {
    std::vector<std::vector<std::int32_t>> maps; // per file: the code offset of each line, -1 without code
    std::vector<SourceFile> files;
    std::vector<Function> functions;
    std::vector<Struct> structs;
    std::int32_t extension = 1;
    std::vector<std::vector<VarSource>> varLists; // per file
};

// What a damaged file gets wrong; the defaults make a sound file.
struct Damage {
    std::string magic = "JDBG";
    std::int32_t version = 3;
    std::string keyTag = "KEYC";
    std::string sectionTag = "JDG2";          // empty: left out
    std::optional<std::int32_t> packedSize;   // the header's P
    std::optional<std::int32_t> unpackedSize; // the header's U: above the block a short stream, below a long one
    std::optional<std::size_t> cutBlock;      // the block ends after this many bytes
    std::optional<std::size_t> cutFile;       // the file ends after this many bytes
    // Counts written in place of the real ones.
    std::optional<std::int32_t> mapCount, lineCount, fileCount, textLength, functionCount, paramCount, structCount,
        memberCount, listCount, entryCount;
};

// The debug block as the debugger reads it after inflating.
std::vector<unsigned char> MakeBlock(const DebugInfo& info, const Damage& damage = {});
// The whole file: header with the image's key, then the packed block.
std::vector<unsigned char> MakeFile(std::int32_t key, const DebugInfo& info, const Damage& damage = {});

// Reads the readable description of README.md into info and damage; false with
// "line N: reason" in error.
bool ParseDescription(const std::string& text, std::int32_t& key, DebugInfo& info, Damage& damage, std::string& error);

} // namespace debuginfo
