#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kelp3vm {

// The sections of a group save as held in memory by the saver and the loader.
struct SGroupSaveData {
    static constexpr std::int32_t kMagic = 1000;
    static constexpr std::int32_t kVersion = 7;
    static constexpr std::int32_t kHeaderSize = 56;
    // Saved value of the empty string.
    static constexpr std::int32_t kEmptyString = 2147483647;
    // Ranks the loader hands to the heap.
    static constexpr std::int32_t kMaxRank = 4;

    struct Block {
        // Saver: the struct number (-1 for block 0); file: the struct-type table index.
        std::int32_t structType = -1;
        std::vector<std::int32_t> words;
    };
    struct Global {
        std::int32_t type = 0;
        std::int32_t value = 0;
        std::string name;
    };
    struct Run {
        std::int32_t elementType = 0;
        std::vector<std::int32_t> values;
    };
    struct Array {
        std::int32_t rank = 0;
        std::vector<std::int32_t> sizes; // sizes[k]: dimension level k (outermost last)
        std::vector<Run> runs;           // level-0 arrays, depth first
    };
    struct Member {
        std::int32_t type = 0;
        std::string name;
    };
    struct StructType {
        std::string name;
        std::vector<Member> members;
    };

    // Nested structs and arrays are followed by recursion: a heap or file that
    // loops back on itself must end the call, not the stack.
    class CNesting {
    public:
        static constexpr int kMaxDepth = 1024;
        explicit CNesting(int& depth) : depth_(depth) { ++depth_; }
        ~CNesting() { --depth_; }
        CNesting(const CNesting&) = delete;
        CNesting& operator=(const CNesting&) = delete;
        bool TooDeep() const { return depth_ > kMaxDepth; }

    private:
        int& depth_;
    };

    std::vector<Block> blocks;
    std::vector<Global> globals;
    std::vector<std::string> strings;
    std::vector<Array> arrays;
    std::vector<std::int32_t> values;
    std::vector<StructType> structTypes;

    void Clear()
    {
        blocks.clear();
        globals.clear();
        strings.clear();
        arrays.clear();
        values.clear();
        structTypes.clear();
    }
};

} // namespace kelp3vm
