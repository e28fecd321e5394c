#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vm/heap/value_types.h"

class IVM;
class IVMDebug;
class IVMDebugPage3;
class IVMDebugJabFile;

namespace dpvariable {

// Page kinds of the machine's heap.
enum PageKind {
    kFreePage = -1,
    kGlobalPage = 0,
    kLocalPage = 1,
    kStringPage = 2,
    kArrayPage = 3,
    kStructPage = 4,
    kDelegatePage = 5
};

// Type codes are the machine's.
namespace valuetype = kelp3vm::valuetype;

// int, float, string, functype and bool; every other code is a reference.
bool IsPlainType(int type);

// One variable, member or element as a pane draws it. A row whose word lies
// outside its page has no word and no value text.
struct VarRow {
    int type = -1;
    std::string typeName;
    std::string name;
    std::optional<std::int32_t> word;
    std::string value;
};

// Texts go through a 1024-byte formatting buffer in the panes: at most 1023
// bytes, cut where a character ends.
std::string FitFormatBuffer(const std::string& text);

// The variable watch's model: the globals list with its groups and filter,
// the texts of heap words, the rows of the panes, write-back and the
// page-reference check. Nothing is copied from the heap; every text is read
// from the machine when asked.
class CVarDocument {
public:
    // The machine of the main system; false when a debug view is missing.
    bool Attach();
    bool Attach(IVM* vm);
    bool IsAttached() const { return pages_ && image_; }
    IVMDebug* Debug() const { return debug_; }

    // Reads the group file once (until it loads) and rebuilds the visible globals and widths.
    bool Build(const std::string& groupFilePath);
    bool GroupsLoaded() const { return groupsLoaded_; }
    // A text replaces the filter; null keeps it. Rebuilds the visible globals.
    void SetFilter(const char* text);
    const std::string& GetFilterText() const { return filter_; }

    int GetGroupCount() const { return static_cast<int>(groupNames_.size()); }
    std::string GetGroupName(int index) const;
    bool IsGroupShown(int index) const;
    void SetGroupShown(int index, bool shown);

    const std::vector<int>& GetVisibleGlobals() const { return visible_; }
    int GetGlobalTypeWidth() const { return globalTypeWidth_; }
    int GetGlobalNameWidth() const { return globalNameWidth_; }

    // Texts of heap words.
    std::string GetTypeName(int type, std::int32_t word);
    std::string FormatValue(int type, std::int32_t word);
    std::string GetPageText(int page);
    // The elements' type code of an array page; none when they have no displayable type.
    std::optional<int> GetElementType(int page);
    std::optional<std::string> GetDelegateEntryText(int page, int entry);
    std::optional<std::string> GetStackFunctionName(int row);
    // The function a local frame runs, -1 for another page.
    int GetFunctionOfPage(int page);
    // The image's name of a function; empty when none.
    std::string GetFunctionName(int function);

    // Word `index` of a page; none outside its memory.
    std::optional<std::int32_t> ReadWord(int page, int index);

    // Rows of the panes.
    int GetPageCount();
    int GetPageKind(int page);
    int GetPageRefCount(int page);
    int GetVisibleGlobalCount() const { return static_cast<int>(visible_.size()); }
    std::optional<VarRow> GetGlobalRow(int row);
    int GetCurrentLocalPage();
    // Locals of a local frame's function (0 for anything else).
    int GetLocalCount(int page);
    std::optional<VarRow> GetLocalRow(int page, int index);
    int GetCallStackRowCount();
    // The local frame of a call-stack row, -1 when none.
    int GetCallStackPage(int row);
    // Rows of the detail pane for the page (by its kind).
    int GetDetailRowCount(int page);
    std::optional<VarRow> GetElementRow(int page, int index);
    std::optional<VarRow> GetMemberRow(int page, int index);
    int GetThisPage(int page);

    // Column widths, in bytes of text.
    int GetPageTextWidth();
    int GetGlobalValueWidth();
    struct Widths {
        int type = 0;
        int name = 0;
        int value = 0;
    };
    Widths GetLocalWidths(int page);
    int GetCallStackNameWidth();
    int GetElementValueWidth(int page);
    Widths GetMemberWidths(int page); // name from the struct type's cached width
    int GetMemberNameWidth(int structType);

    // Write-back into the heap; false when the word lies outside the page.
    bool WriteGlobal(int global, std::int32_t word);
    bool WriteLocal(int local, std::int32_t word);
    bool WritePageWord(int page, int index, std::int32_t word);
    // Only into a string page.
    bool WriteString(int page, const std::string& text);

    long long GetMemoryUse();
    // True with an empty report when every page's count agrees with the references seen.
    bool CheckPageReferences(std::string& report);

private:
    bool LoadGroupFile(const std::string& path);
    void AddVisibleGlobal(int global);
    std::string StructName(int structType);
    std::string RankSuffix(int page);
    std::optional<VarRow> MakeRow(int type, const char* name, int page, int index);
    bool VisitReferences(int root, std::vector<int>& counters);

    IVMDebug* debug_ = nullptr;
    IVMDebugPage3* pages_ = nullptr;
    IVMDebugJabFile* image_ = nullptr;
    int globalTypeWidth_ = 0;
    int globalNameWidth_ = 0;
    std::map<int, int> memberNameWidths_;
    std::map<std::string, int> globalIndex_;
    std::vector<int> visible_;
    std::map<std::string, int> groupOfName_;
    std::vector<std::string> groupNames_;
    std::vector<int> groupShown_;
    std::string filter_;
    bool groupsLoaded_ = false;
};

// Whether `text` occurs in `name` starting at a character boundary, byte-exact.
bool ContainsText(const std::string& name, const std::string& text);

// The group file's records: each global's name and the path of its source.
struct GroupRecord {
    std::string name;
    std::string path;
};
// Reads a whole group file; false for another magic or version, or records past the bytes.
bool ParseGroupFile(const std::vector<unsigned char>& bytes, std::vector<GroupRecord>& records);
// The group a source path names: the text between its first and second backslash.
std::string GroupOfPath(const std::string& path);

} // namespace dpvariable
