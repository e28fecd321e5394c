#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kelp3vm {

class CJaffaVM;
class CReadFile;
class CResumeManager;
class CWriteFile;

// One page record of a resume save as read, before it becomes a page.
struct SResumePage {
    bool empty = true;
    std::int32_t kind = 0;
    std::int32_t refCount = 1;
    std::int32_t serial = 0;
    std::int32_t layoutIndex = -1;
    std::vector<std::int32_t> slotTypes;
    std::int32_t thisPage = -1;
    std::int32_t dimensionLevel = -1;
    std::int32_t arrayType = -1;
    std::int32_t elementStruct = -1;
    std::int32_t rank = -1;
    bool allocated = false;
    std::vector<unsigned char> memory;
};

// The whole machine state read from a resume save, checked before it replaces the running one.
struct SResumeState {
    std::int32_t version = 0;
    std::int32_t ip = 0;                // code offset
    std::vector<std::int32_t> operands; // bottom first, as are the four call stacks
    std::vector<std::int32_t> localPages;
    std::vector<std::int32_t> callKinds;
    std::vector<std::int32_t> structPages;
    std::vector<std::int32_t> returnOffsets;
    std::int32_t globalPage = -1;
    std::int32_t serialCounter = 1;
    std::vector<SResumePage> pages;
};

// One resume save or load: the whole machine state (code position, operand
// stack, call stacks, every heap page) under a key, with comment texts.
class CResume {
public:
    static constexpr std::int32_t kVersion = 9;

    explicit CResume(CResumeManager& manager) : manager_(manager) {}
    CResume(const CResume&) = delete;
    CResume& operator=(const CResume&) = delete;
    virtual ~CResume();

    bool Write(CJaffaVM& vm, const std::string& folder, const std::string& name, const std::string& key);
    // A refused load (wrong key, CRC mismatch, any fault of the data) leaves the machine untouched.
    bool Read(CJaffaVM& vm, const std::string& folder, const std::string& name, const std::string& key);
    bool ReadComments(const std::string& folder, const std::string& name, const std::string& key,
                      std::vector<std::string>& comments);
    bool WriteComments(const std::string& folder, const std::string& key, const std::string& name,
                       const std::vector<std::string>& comments);

    // Set when Read was refused because a function on the call stack changed.
    bool IsCrcMismatch() const { return crcMismatch_; }
    // "<name> 元CRC <image's> セーブデータCRC <saved>" (Shift-JIS).
    const std::string& GetMismatchText() const { return mismatchText_; }
    const std::string& GetMismatchFunction() const { return mismatchFunction_; }

    // Parses and checks a payload against the machine's image and capacities
    // without changing the machine; then Apply puts it in place.
    bool Parse(CJaffaVM& vm, CReadFile& in, const std::string& key, SResumeState& state);
    bool Apply(CJaffaVM& vm, SResumeState& state);

private:
    bool WriteCodePosition(CJaffaVM& vm, CWriteFile& out, std::int32_t offset);
    bool ReadCodePosition(CJaffaVM& vm, CReadFile& in, std::int32_t& offset);
    bool WriteFunctionNames(CJaffaVM& vm, CWriteFile& out);
    bool ReadFunctionNames(CReadFile& in);
    void RenumberFunctions(CJaffaVM& vm, SResumeState& state);

    std::vector<std::string> functionNames_;
    bool crcMismatch_ = false;
    std::string mismatchText_;
    std::string mismatchFunction_;
    CResumeManager& manager_;
};

} // namespace kelp3vm
