#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "base/memory/fast_memory.h"
#include "vm/image/program_tables.h"
#include "vm/image/script_type.h"

namespace kelp3vm {

class CMemoryImageAnalyser;

// Message texts as stored in the image (scrambled); unscrambled one at a time on fetch.
using CMessageTextList = std::vector<std::string>;

// The loaded script image: its program tables, read-only after Load.
class CJabFile {
public:
    CJabFile() = default;
    CJabFile(const CJabFile&) = delete;
    CJabFile& operator=(const CJabFile&) = delete;
    virtual ~CJabFile() = default;

    // Reads the image at a game path and loads it; on false a message was shown
    // (or the failing chunk was rejected silently) and the tables are unusable.
    bool Load(const std::string& path);
    // Loads image bytes already in memory; path is used in the messages only.
    bool Load(const unsigned char* data, std::size_t size, const std::string& path = std::string());

    // Binds every HLL library (built-in dispatcher or loaded module's exports).
    bool BindHLL();

    // Code
    const unsigned char* GetCode() const; // null when empty
    std::int32_t GetCodeSize() const { return code_.GetSize(); }

    // Functions
    int GetFunctionCount() const { return static_cast<int>(functions_.size()); }
    const CFunction* GetFunction(int index) const;
    bool FindFunction(const std::string& name, int& index) const;
    int GetFunctionIndex(const std::string& name) const;
    const CFunction* FindFunctionAt(std::int32_t address) const;
    const std::vector<CFunction>& GetFunctionTypes() const { return functionTypes_; }
    const std::vector<CFunction>& GetDelegateTypes() const { return delegateTypes_; }
    // The debugger's function list: names by index.
    const std::vector<std::string>& GetFunctionNames() const { return functionNames_; }

    // Structs and layouts
    int GetStructCount() const { return static_cast<int>(structs_.size()); }
    const StructType* GetStruct(int index) const;
    int GetStructIndex(const std::string& name) const;
    int GetLayoutIndex(const std::string& structName) const;
    const LayoutEntry* GetLayout(int index) const;
    int GetLayoutCount() const { return static_cast<int>(layouts_.size()); }
    int GetLayoutFunctionCount() const { return layoutFunctionCount_; }
    int GetGlobalLayoutIndex() const { return globalLayoutIndex_; }

    // Globals
    const std::vector<Variable>& GetGlobals() const { return globals_; }
    const std::vector<InitialValue>& GetInitialValues() const { return initialValues_; }
    const std::vector<std::string>& GetGroupNames() const { return groupNames_; }
    int GetGroupIndex(const std::string& name) const;

    // Native libraries
    int GetHLLLibraryCount() const { return static_cast<int>(libraries_.size()); }
    const HLLLibrary* GetHLLLibrary(int library) const;
    const HLLFunction* GetHLLFunction(int library, int function) const;

    // Switch tables
    int GetSwitchCount() const { return static_cast<int>(switches_.size()); }
    const SwitchTable* GetSwitchTable(int index) const;

    // Strings (STR0), file names (FNAM), messages (MSG1)
    int GetStringCount() const { return static_cast<int>(stringOffsets_.size()); }
    bool GetString(int index, std::string& text) const;
    int GetFileNameCount() const { return static_cast<int>(fileNameOffsets_.size()); }
    bool GetFileName(int index, std::string& text) const;
    int GetMessageCount() const { return static_cast<int>(messages_.size()); }
    std::string GetMessage(int index) const; // empty out of range

    // Single values
    std::int32_t GetKey() const { return key_; }
    std::int32_t GetFormatVersion() const { return formatVersion_; }
    std::int32_t GetMainIndex() const { return mainIndex_; }
    std::int32_t GetMessageFunctionIndex() const { return messageFunctionIndex_; }
    std::int32_t GetOnJumpIndex() const { return onJumpIndex_; }
    std::int32_t GetGameVersion() const { return gameVersion_; }

private:
    void Clear();
    bool ReadChunks(const unsigned char* body, std::size_t size, const std::string& path);
    bool ReadCode(CMemoryImageAnalyser& in);
    bool ReadMessages(CMemoryImageAnalyser& in);
    bool ReadFunctions(CMemoryImageAnalyser& in);
    bool ReadStructs(CMemoryImageAnalyser& in);
    bool ReadGlobals(CMemoryImageAnalyser& in);
    bool ReadInitialValues(CMemoryImageAnalyser& in);
    bool ReadLibraries(CMemoryImageAnalyser& in);
    bool ReadSwitches(CMemoryImageAnalyser& in);
    bool ReadGroupNames(CMemoryImageAnalyser& in);
    bool Validate() const;
    bool BuildStringSwitches();
    void BuildLayouts();

    mutable memory::CFastMemory code_; // read-only after Load; its accessor is not const
    CMessageTextList messages_;
    std::vector<std::int32_t> stringOffsets_;
    std::string stringPool_;
    std::vector<std::int32_t> fileNameOffsets_;
    std::string fileNamePool_;
    std::vector<CFunction> functions_;
    std::vector<CFunction> functionTypes_;
    std::vector<CFunction> delegateTypes_;
    std::vector<StructType> structs_;
    std::vector<HLLLibrary> libraries_;
    std::vector<Variable> globals_;
    std::vector<InitialValue> initialValues_;
    std::vector<LayoutEntry> layouts_;
    std::vector<SwitchTable> switches_;
    std::vector<std::string> groupNames_;
    std::map<std::string, int> functionByName_;
    std::map<std::string, int> structByName_;
    std::map<std::int32_t, int> functionByAddress_;
    std::map<std::string, int> layoutByStructName_;
    std::int32_t key_ = 0;
    std::int32_t formatVersion_ = 0;
    std::int32_t mainIndex_ = -1;
    std::int32_t messageFunctionIndex_ = -1;
    std::int32_t onJumpIndex_ = 0;
    std::int32_t gameVersion_ = 100;
    int layoutFunctionCount_ = 0;
    int globalLayoutIndex_ = -1;
    std::vector<std::string> functionNames_;
};

} // namespace kelp3vm
