#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory/fast_int_vector.h"
#include "base/memory/fast_memory.h"
#include "vm/heap/heap_layout.h"

namespace kelp3vm {

class CPageManager;
class CPageViews;
// Frees the views components were given of a page (vm/native/page_views.cpp).
void DeletePageViews(CPageViews* views);

enum EPageKind : std::int32_t {
    kPageGlobal = 0,
    kPageLocal = 1,
    kPageString = 2,
    kPageArray = 3,
    kPageStruct = 4,
    kPageDelegate = 5,
};

// One object of the script heap, named by its page number in the manager's
// table. Global, local, struct and array pages hold 32-bit slots; a string page
// holds NUL-terminated CP932 bytes; a delegate page holds 12-byte entries.
class CPage {
public:
    // Largest block a page grows to: a script cannot make the heap allocate without bound.
    static constexpr int kMaxBytes = 1 << 28;
    // Deepest array the heap builds (each level is one recursion).
    static constexpr int kMaxRank = 255;

    // A new page: count 1, a fresh serial, every -1 field -1; a string page is "".
    CPage(CPageManager* manager, int kind);
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;
    virtual ~CPage();

    // Re-initialises an object taken from the cache; false when a string page
    // cannot get its byte back. Inline (page_manager.h): every call frame comes through it.
    inline bool Reinit(int kind);

    // Used size := bytes (the block only grows); the first leaves the page
    // empty on failure, the second keeps the old size.
    bool ResizeMemory(int bytes);
    bool ReallocMemory(int bytes);
    // Null while the used size is 0. Writable access forgets what the page
    // knew of its text: whoever holds the pointer may change the bytes.
    unsigned char* GetData()
    {
        ForgetText();
        return memory_.GetSize() > 0 ? memory_.GetData() : nullptr;
    }
    // The block itself, for readers that check the size on their own.
    unsigned char* RawData()
    {
        ForgetText();
        return memory_.GetData();
    }
    int GetSize() const { return memory_.GetSize(); }
    // The used size is never negative: unsigned division is a shift.
    int GetSlotCount() const { return static_cast<int>(static_cast<unsigned>(memory_.GetSize()) / 4); }
    bool GetSlot(int index, std::int32_t& out) const
    {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(GetSlotCount())) [[unlikely]]
            return false;
        std::memcpy(&out, const_cast<memory::CFastMemory&>(memory_).GetData() + index * 4, 4);
        return true;
    }
    bool SetSlot(int index, std::int32_t value)
    {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(GetSlotCount())) [[unlikely]]
            return false;
        std::memcpy(memory_.GetData() + index * 4, &value, 4);
        return true;
    }
    // Null outside the slots; inline because every slot instruction goes through it.
    std::int32_t* GetSlotAddress(int index)
    {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(GetSlotCount())) [[unlikely]]
            return nullptr;
        return reinterpret_cast<std::int32_t*>(memory_.GetData()) + index;
    }
    void ClearMemory();

    bool PrefillSlots(const std::vector<SHeapVariable>& variables);
    bool InitLocalSlots(int function, const std::vector<SHeapVariable>& variables);
    bool InitStructSlots(const std::vector<SHeapVariable>& variables, int layoutIndex, bool runConstructors);
    // values: argument words as popped (last argument first).
    bool SetArguments(const std::int32_t* values, int count);
    const SHeapStruct* GetStructInfo() const;

    // Fields.
    CPageManager* GetManager() const { return manager_; }
    int GetKind() const { return kind_; }
    int GetRefCount() const { return refCount_; }
    void SetRefCount(int count) { refCount_ = count; }
    int GetSerial() const { return serial_; }
    void SetSerial(int serial) { serial_ = serial; }
    int GetLayoutIndex() const { return layoutIndex_; }
    void SetLayoutIndex(int index) { layoutIndex_ = index; }
    // Handing the types out for writing drops the all-plain mark: the caller may store any type.
    memory::CFastIntVector& GetSlotTypes()
    {
        plainSlots_ = false;
        return slotTypes_;
    }
    const memory::CFastIntVector& GetSlotTypes() const { return slotTypes_; }
    int GetSlotType(int index) const // -1 outside the type vector
    {
        return static_cast<unsigned>(index) < static_cast<unsigned>(slotTypes_.GetCount()) ? slotTypes_[index] : -1;
    }
    // True when every slot has a plain type, so that releasing the page or
    // storing arguments has nothing to count (call frames take this path).
    bool HasOnlyPlainSlots() const { return plainSlots_ && GetSlotCount() <= slotTypes_.GetCount(); }
    int GetDimensionLevel() const { return dimensionLevel_; }
    void SetDimensionLevel(int level) { dimensionLevel_ = level; }
    int GetArrayType() const { return arrayType_; }
    void SetArrayType(int type) { arrayType_ = type; }
    int GetElementStruct() const { return elementStruct_; }
    void SetElementStruct(int structNumber) { elementStruct_ = structNumber; }
    int GetRank() const { return rank_; }
    void SetRank(int rank) { rank_ = rank; }
    bool IsAllocated() const { return allocated_ != 0; }
    void SetAllocated(bool allocated) { allocated_ = allocated ? 1 : 0; }
    int GetThisPage() const { return thisPage_; }
    void SetThisPage(int page) { thisPage_ = page; }
    // The views handed to components, made on first request and kept with the page object.
    CPageViews* GetViews() const { return views_; }
    void SetViews(CPageViews* views) { views_ = views; }

    // String pages (a page of used size 0 reads as ""). The page remembers
    // its text's length in bytes and in characters once measured, so reading
    // either is constant time and appending costs the appended bytes.
    const char* GetText() const;
    int GetTextLength() const; // bytes before the NUL
    bool SetText(const char* text);
    bool SetText(const char* text, int length);
    bool CopyString(const CPage* source);
    // The used size becomes exactly the new length + 1.
    bool AppendString(const CPage* source);
    // Appends length bytes (no NUL among them) as SetText of the joined text
    // would: a used size already larger stays.
    bool AppendText(const char* text, int length);
    // Grows the block so that a text of bytes - 1 bytes fits without moving
    // it; the used size and the text stay.
    bool ReserveText(int bytes);
    bool EqualsText(const char* text) const;
    bool DiffersFrom(const CPage* other) const;
    std::string Substring(int start, int length) const;
    int CharLength() const;
    bool EraseChar(int index);
    int GetChar(int index) const;
    bool SetChar(int index, int code);

    // Array pages. sizes[k] is the size of level k (sizes[rank-1] the outermost).
    int GetElementType() const;
    int GetCount() const;
    bool AllocArray(int rank, const int* sizes, bool runConstructors);
    bool AllocOne();
    bool GetSizes(int* sizes, int capacity) const; // capacity: entries in sizes
    bool GetNumof(int dimension, int& out) const;
    bool FreeArray();
    bool ReleaseAllElements();
    bool ReleaseElement(int index);
    bool ReallocArray(int count);
    bool GrowArray(int count);
    bool ShrinkArray(int count);
    bool CopyContents(const CPage* source);
    bool CopyRange(int destIndex, const CPage* source, int sourceIndex, int& count);
    bool Fill(int index, int& count, std::int32_t value);

    // Delegate pages: entries of (object page, function, object serial).
    int GetDelegateCount() const { return static_cast<int>(static_cast<unsigned>(memory_.GetSize()) / 12); }
    // Inline: a delegate call reads its entry through it.
    bool GetDelegate(int index, std::int32_t& object, std::int32_t& function, std::int32_t& serial) const
    {
        if (index < 0 || index >= GetDelegateCount()) [[unlikely]]
            return false;
        std::int32_t entry[3];
        std::memcpy(entry, const_cast<memory::CFastMemory&>(memory_).GetData() + index * 12, sizeof entry);
        object = entry[0];
        function = entry[1];
        serial = entry[2];
        return true;
    }
    // True when CleanDelegates would keep every entry (it then changes nothing).
    // Inline for entries of plain functions, which need no look-up.
    bool DelegatesAreClean() const
    {
        const int count = GetDelegateCount();
        const unsigned char* data = const_cast<memory::CFastMemory&>(memory_).GetData();
        for (int i = 0; i < count; ++i) {
            std::int32_t entry[2];
            std::memcpy(entry, data + i * 12, sizeof entry);
            if ((entry[0] != -1 || entry[1] <= 0) && !KeepsDelegate(data + i * 12))
                return false;
        }
        return true;
    }
    bool SetDelegate(int object, int function, int serial);
    bool AddDelegate(int object, int function, int serial);
    bool RemoveDelegate(int object, int function);
    bool ContainsDelegate(int object, int function) const;
    bool CleanDelegates();
    bool AssignDelegates(const CPage* source);
    bool AppendDelegates(const CPage* source);
    bool RemoveDelegates(CPage* target) const;

private:
    inline void ResetFields(int kind);
    void ForgetText()
    {
        textLength_ = -1;
        charCount_ = -1;
    }
    // Appends bytes known to hold no NUL at the end of the text; size: the used size after it.
    bool Extend(const char* text, int length, int size, int tailChars, bool tailLoneLead);
    // Slot types and size for a typed block; every slot prefilled so that a
    // failure half-way leaves a page that releases cleanly.
    bool ShapeTypedSlots(const std::vector<SHeapVariable>& variables, bool& holdsPages);
    int FindDelegate(int object, int function) const;
    bool KeepsDelegate(const unsigned char* entry) const;
    bool CopyElement(int destIndex, const CPage* source, int sourceIndex);

    CPageManager* manager_;
    memory::CFastMemory memory_;
    std::int32_t kind_ = 0;
    std::int32_t refCount_ = 1;
    std::int32_t serial_ = 0;
    std::int32_t layoutIndex_ = -1;
    memory::CFastIntVector slotTypes_;
    std::int32_t dimensionLevel_ = -1;
    std::int32_t arrayType_ = -1;
    std::int32_t elementStruct_ = -1;
    std::int32_t rank_ = -1;
    std::uint8_t allocated_ = 0;
    std::int32_t thisPage_ = -1;
    // Set while CPageManager::ReleasePage empties the page: a cycle back to it
    // fails instead of recursing or freeing the object under its caller.
    bool releasing_ = false;
    // Set by ShapeTypedSlots when no slot type holds a page.
    bool plainSlots_ = false;
    CPageViews* views_ = nullptr;
    // What the page knows of its text while it is a string page, -1 for not
    // known: bytes before the first NUL, characters, and whether the last
    // character is a lead byte standing alone (a byte appended would pair with it).
    mutable std::int32_t textLength_ = -1;
    mutable std::int32_t charCount_ = -1;
    mutable bool loneLead_ = false;

    friend class CPageManager;
};

} // namespace kelp3vm
