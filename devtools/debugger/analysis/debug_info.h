#pragma once
// The debugger's tables from the debug-information file (".DebugA"): where
// each source line's code begins, the source texts split into lines, the
// functions, structs and variable sources, and the lookups over them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dpanalysis {

// One source file's line table: the code offset where each line's code
// begins, all bits set for a line without code.
class CAddressMap {
public:
    static constexpr std::uint32_t kNoCode = 0xFFFFFFFFu;

    void Assign(std::vector<std::uint32_t> lines);
    const std::vector<std::uint32_t>& Lines() const { return lines_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    // Compared unsigned: a line without code makes the highest all bits set.
    std::uint32_t Lowest() const { return lowest_; }
    std::uint32_t Highest() const { return highest_; }

private:
    std::vector<std::uint32_t> lines_;
    std::uint32_t lowest_ = kNoCode;
    std::uint32_t highest_ = 0;
};

// One source file's text, kept whole and split into lines.
class CTextMemory {
public:
    // bytes without a NUL of their own; an empty text has no lines.
    void Assign(std::string name, std::string_view bytes);

    const std::string& Name() const { return name_; }
    // The bytes as stored (for the source export), without the appended NUL.
    std::string_view Unsplit() const { return {unsplit_.data(), unsplit_.size() - (unsplit_.empty() ? 0 : 1)}; }
    int LineCount() const { return static_cast<int>(lineStarts_.size()); }
    // A line without its end (CR and LF); empty outside the text.
    std::string_view Line(int line) const;
    // Largest line width in half-width columns.
    int WidestLine() const { return widest_; }

private:
    std::string name_;
    std::string text_;    // split in place: each CR and LF became a NUL
    std::string unsplit_; // with the appended NUL
    std::vector<std::size_t> lineStarts_;
    int widest_ = 0;
};

// The ordered source-file names and whether each file is shown.
class CSourceFileTable {
public:
    void SetSourceFileCount(int count); // every file shown
    void SetSourceFileName(int index, std::string name);
    // Empty outside the table.
    const std::string& GetSourceFileName(int index) const;
    // The first name equal byte for byte, -1 when none.
    int FindSourceFile(std::string_view name) const;
    int Count() const { return static_cast<int>(names_.size()); }
    bool IsShown(int index) const;
    void SetShown(int index, bool shown);

private:
    std::vector<std::string> names_;
    std::vector<unsigned char> shown_;
};

struct SFunctionEntry {
    std::int32_t type = 0;
    std::int32_t rank = 0;
    std::string typeName;
    std::string name;
};

struct SFunctionInfo {
    std::int32_t kept1 = 0;
    std::string name;
    std::int32_t mark = 0;
    std::int32_t returnType = 0;
    std::int32_t kept5 = 0;
    std::string returnStruct;
    std::vector<SFunctionEntry> params;
    std::string file;
    std::int32_t line = 0; // from 1
};

struct SStructInfo {
    std::string name;
    std::string file;
    std::int32_t line = 0;
    std::vector<SFunctionInfo> members;
};

// One occurrence of a variable or constant name in a source.
struct SVarSource {
    enum Kind { kGlobal = 0, kLocal = 1, kConstant = 2, kMember = 3 };
    std::int32_t kind = 0;
    std::string name;
    std::int32_t startColumn = 0;
    std::int32_t endColumn = 0; // exclusive
    std::int32_t line = 0;      // from 0
    std::int32_t valueA = 0;
    std::int32_t index = 0;
    std::int32_t type = 0;
    std::int32_t valueB = 0;
    std::string typeName;
    std::int32_t function = 0;
    std::int32_t valueC = -1;
    std::int32_t intConstant = 0;
    float floatConstant = 0;
    std::string stringConstant;
};

struct SVarSourceList {
    std::vector<SVarSource> entries;
};

class CVarSourceManager {
public:
    std::vector<SVarSourceList>& Lists() { return lists_; }
    const std::vector<SVarSourceList>& Lists() const { return lists_; }
    // The list of a source file, null outside.
    const SVarSourceList* List(int file) const;

private:
    std::vector<SVarSourceList> lists_;
};

// Functions by name; a later record of a name replaces the earlier one.
class CFunctionList {
public:
    void Clear() { byName_.clear(); }
    void Add(const SFunctionInfo& info) { byName_.insert_or_assign(info.name, info); }
    const SFunctionInfo* Find(std::string_view name) const;
    std::size_t Size() const { return byName_.size(); }

private:
    std::map<std::string, SFunctionInfo, std::less<>> byName_;
};

struct SSourcePosition {
    int file = -1;
    int line = -1;
    bool operator==(const SSourcePosition&) const = default;
};

// Every table read from one debug-information file.
class CDebugImage {
public:
    // The file's bytes, header included. Fills the tables and the source-file
    // table; false on any fault, the tables then as far as they were read.
    bool Load(const void* data, std::size_t size, CSourceFileTable& files);
    // The inflated block alone, as Load reads it after the header.
    bool LoadTables(const void* block, std::size_t size, CSourceFileTable& files);
    // Reads the file first; a missing, unreadable or empty file fails.
    bool LoadFile(const std::string& path, CSourceFileTable& files);

    // The file and line whose code holds the offset; both -1 for none.
    SSourcePosition FindSourcePosition(std::uint32_t offset) const;
    // The code offset of the line, or of the nearest line above it with code.
    bool LineToCodeOffset(int line, int file, std::uint32_t& offset) const;

    const std::vector<CAddressMap>& AddressMaps() const { return maps_; }
    const std::vector<CTextMemory>& Texts() const { return texts_; }
    const std::vector<SFunctionInfo>& Functions() const { return functions_; }
    const CFunctionList& FunctionList() const { return functionList_; }
    const std::vector<SStructInfo>& Structs() const { return structs_; }
    const CVarSourceManager& VarSources() const { return varSources_; }

private:
    // The lines' code ranges of every file sorted by start, when no two
    // overlap: then at most one holds an offset, and a binary search finds it.
    struct SCodeRange {
        std::uint32_t start, end;
        int file, line;
    };
    void BuildRangeIndex();
    SSourcePosition FindByWalk(std::uint32_t offset) const;

    std::vector<SCodeRange> ranges_;
    bool rangesIndexed_ = false;
    // The range last found: stepping asks for the same line many times over.
    mutable std::size_t lastRange_ = 0;
    std::vector<CAddressMap> maps_;
    std::vector<CTextMemory> texts_;
    std::vector<SFunctionInfo> functions_;
    CFunctionList functionList_;
    std::vector<SStructInfo> structs_;
    CVarSourceManager varSources_;
};

} // namespace dpanalysis
