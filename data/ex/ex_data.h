#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/ex/debug_output_wrapper.h"

// The in-memory model of one EX data file: definitions, column formats, tree
// nodes and the list that owns them. Names, texts and numbers stay masked in
// memory and are unmasked on every read.
namespace exfile {

// Type codes of definitions, cells, list elements and column formats.
inline constexpr std::int32_t kEXInt = 1;
inline constexpr std::int32_t kEXFloat = 2;
inline constexpr std::int32_t kEXString = 3;
inline constexpr std::int32_t kEXTable = 4;
inline constexpr std::int32_t kEXList = 5;
inline constexpr std::int32_t kEXTree = 6;

// Deepest nesting (tables in tables, tree levels) any reader of outside data
// accepts, so that recursion stays far from the stack's end.
inline constexpr int kMaxEXNesting = 256;

// The same call masks and unmasks.
std::string MaskEXText(std::string_view text);
std::uint32_t MaskEXInt(std::uint32_t word);

class CDefineData;
class CDefineDataFactory;

// One column of a table; copied by value between tables and cells.
class CFormatData {
public:
    std::uint8_t hasDefault = 0;
    std::uint8_t key = 0;
    std::vector<CFormatData> nested; // the columns of a type-4 column
    std::int32_t type = 0;

    void SetName(std::string_view name) { name_ = MaskEXText(name); }
    std::string GetName() const { return MaskEXText(name_); }
    void SetDefaultInt(std::int32_t value);
    std::int32_t GetDefaultInt() const;
    void SetDefaultFloat(float value);
    float GetDefaultFloat() const;
    void SetDefaultString(std::string_view text) { defaultString_ = MaskEXText(text); }
    std::string GetDefaultString() const { return MaskEXText(defaultString_); }

private:
    std::string name_;
    std::uint32_t defaultInt_ = MaskEXInt(0);
    std::uint32_t defaultFloat_ = MaskEXInt(0);
    std::string defaultString_;
};

// One tree node; owns its children, not its leaf value (the list does).
class CTree {
public:
    CTree() = default;
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;
    // Children are freed without recursion, so any depth is safe.
    ~CTree();

    void SetName(std::string_view name) { name_ = MaskEXText(name); }
    std::string GetName() const { return MaskEXText(name_); }
    // Appends the child, sets its parent and answers it.
    CTree* AddChild(std::unique_ptr<CTree> child);

    CDefineData* value = nullptr;
    std::vector<std::unique_ptr<CTree>> children;
    CTree* parent = nullptr;

private:
    std::string name_;
};

// One definition: a named top-level value, or a table cell, list element or tree leaf value.
class CDefineData {
public:
    CDefineData(CDefineDataFactory* owner, std::int32_t handle) : owner_(owner), handle_(handle) {}
    CDefineData(const CDefineData&) = delete;
    CDefineData& operator=(const CDefineData&) = delete;

    CDefineDataFactory* GetOwner() const { return owner_; }
    std::int32_t GetHandle() const { return handle_; }

    // Stores the name masked and registers it with the owner (the first registration wins).
    void SetName(std::string_view name);
    std::string GetName() const { return MaskEXText(name_); }
    void SetString(std::string_view text) { string_ = MaskEXText(text); }
    std::string GetString() const { return MaskEXText(string_); }
    void SetInt(std::int32_t value);
    std::int32_t GetInt() const;
    void SetFloat(float value);
    float GetFloat() const;

    std::uint8_t topLevel = 0; // written at the top level of a text source
    std::int32_t type = 0;
    std::vector<CFormatData> formats;            // a table's columns
    std::vector<std::vector<CDefineData*>> rows; // a table's cells, owned by the list
    std::vector<CDefineData*> elements;          // a list's elements, owned by the list
    std::unique_ptr<CTree> tree;                 // a tree's root

private:
    CDefineDataFactory* owner_;
    std::int32_t handle_;
    std::string name_;
    std::uint32_t int_ = MaskEXInt(0);
    std::uint32_t float_ = MaskEXInt(0);
    std::string string_;
};

// Owns every definition in handle order and indexes them by name.
class CDefineDataFactory {
public:
    CDefineDataFactory() = default;
    CDefineDataFactory(const CDefineDataFactory&) = delete;
    CDefineDataFactory& operator=(const CDefineDataFactory&) = delete;
    ~CDefineDataFactory() { Clear(); }

    // A new empty definition (type 0) with handle = count + 1, appended to the list.
    CDefineData* CreateDefinition();
    // Keeps the first handle registered for a masked name.
    void RegisterName(const std::string& maskedName, std::int32_t handle);
    // Handle of a plain name, 0 for an empty or unknown name.
    std::int32_t FindByName(std::string_view name) const;
    void Clear();
    // True when a top-level name, a column name of a top-level table or a
    // child name in a top-level tree repeats; names repeated at the top level
    // go to the debug output.
    bool CheckDuplicates() const;

    // Number of handles issued (deleted places included).
    std::int32_t GetCount() const { return static_cast<std::int32_t>(definitions_.size()); }
    // The definition of a handle, or null when the handle is out of range or its place is empty.
    CDefineData* Get(std::int32_t handle) const;
    // Deletes a definition and leaves its place empty; its handle is then invalid.
    void Delete(std::int32_t handle);

private:
    std::vector<std::unique_ptr<CDefineData>> definitions_;
    std::unordered_map<std::string, std::int32_t> names_;
    [[maybe_unused]] CDebugOutputWrapper debug_;
};

} // namespace exfile
