/*
 * Implements the masked storage, the tree links and the handle list behind the EX data model.
 * Setters mask a value before storing it and getters apply the same operation again. Naming a
 * definition passes its masked name to the owning factory, whose index is therefore searched with
 * masked names too. Handles are positions in the factory's vector plus one, so a deletion empties
 * a place but never moves the others.
 */
#include "data/ex/ex_data.h"

#include <cstring>
#include <unordered_set>

#include "base/debug/debug_print.h"
#include "platform/text/sjis.h"

namespace exfile {

namespace {
// Any fixed value works: masked forms never leave the process.
constexpr unsigned char kMask = 0xA7;

// Masked floats are kept as integers because a masked bit pattern may be a NaN, which need not
// survive being copied as a float. The memcpy carries the bits over without breaking the aliasing
// rules.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Names repeat within one sequence of column formats, checked down every nested level.
bool FormatNamesRepeat(const std::vector<CFormatData>& formats)
{
    // Each level has its own set, so a nested column may share its name with an outer one.
    std::unordered_set<std::string> seen;
    for (const CFormatData& format : formats) {
        if (!seen.insert(format.GetName()).second)
            return true;
        if (format.type == kEXTable && FormatNamesRepeat(format.nested))
            return true;
    }
    return false;
}

// Children of some node share a name; walked with an explicit stack.
bool TreeNamesRepeat(const CTree& root)
{
    std::vector<const CTree*> pending{&root};
    while (!pending.empty()) {
        const CTree* node = pending.back();
        pending.pop_back();
        std::unordered_set<std::string> seen;
        for (const auto& child : node->children) {
            if (!seen.insert(child->GetName()).second)
                return true;
            pending.push_back(child.get());
        }
    }
    return false;
}
} // namespace

std::string MaskEXText(std::string_view text)
{
    std::string out(text);
    // XOR with a constant is its own inverse: 'A' (0x41) is stored as 0xE6 and comes back as 0x41.
    // The length stays the same, and zero bytes inside the text survive.
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ kMask);
    return out;
}

std::uint32_t MaskEXInt(std::uint32_t word)
{
    // Repeats the mask in all four bytes, giving 0xA7A7A7A7; the value 1 is stored as 0xA7A7A7A6.
    constexpr std::uint32_t wide = kMask * 0x01010101u;
    return word ^ wide;
}

void CFormatData::SetDefaultInt(std::int32_t value) { defaultInt_ = MaskEXInt(static_cast<std::uint32_t>(value)); }
std::int32_t CFormatData::GetDefaultInt() const { return static_cast<std::int32_t>(MaskEXInt(defaultInt_)); }
void CFormatData::SetDefaultFloat(float value) { defaultFloat_ = MaskEXInt(FloatBits(value)); }
float CFormatData::GetDefaultFloat() const { return BitsFloat(MaskEXInt(defaultFloat_)); }

CTree::~CTree()
{
    // Move every descendant into one flat list first, so destruction never recurses.
    std::vector<std::unique_ptr<CTree>> doomed = std::move(children);
    // The loop goes by index because doomed grows while it runs. The inner loop stays valid, as it
    // walks a vector inside a heap node, not doomed itself.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        for (auto& child : doomed[i]->children)
            doomed.push_back(std::move(child));
        // Moving left null pointers behind. Without the clear, the node's own destructor would
        // collect and dereference them.
        doomed[i]->children.clear();
    }
}

// The child must not be null. The returned pointer stays good when more children are added, since
// the vector moves only the owning pointers.
CTree* CTree::AddChild(std::unique_ptr<CTree> child)
{
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

void CDefineData::SetName(std::string_view name)
{
    name_ = MaskEXText(name);
    // Renaming adds another index entry and leaves the old name pointing here as well.
    if (owner_)
        owner_->RegisterName(name_, handle_);
}

void CDefineData::SetInt(std::int32_t value) { int_ = MaskEXInt(static_cast<std::uint32_t>(value)); }
std::int32_t CDefineData::GetInt() const { return static_cast<std::int32_t>(MaskEXInt(int_)); }
void CDefineData::SetFloat(float value) { float_ = MaskEXInt(FloatBits(value)); }
float CDefineData::GetFloat() const { return BitsFloat(MaskEXInt(float_)); }

CDefineData* CDefineDataFactory::CreateDefinition()
{
    // Deleted places still count: after three definitions and Delete(2), the next handle is 4.
    // Definitions stay at their address as the vector grows, which rows, elements and tree nodes
    // rely on.
    const auto handle = static_cast<std::int32_t>(definitions_.size() + 1);
    definitions_.push_back(std::make_unique<CDefineData>(this, handle));
    return definitions_.back().get();
}

void CDefineDataFactory::RegisterName(const std::string& maskedName, std::int32_t handle)
{
    names_.emplace(maskedName, handle);
}

std::int32_t CDefineDataFactory::FindByName(std::string_view name) const
{
    if (name.empty())
        return 0;
    // The handle may belong to a deleted definition, so pass it through Get before use.
    const auto found = names_.find(MaskEXText(name));
    return found == names_.end() ? 0 : found->second;
}

// Handles start again at 1 afterwards, so handles and definition pointers from before must be
// dropped.
void CDefineDataFactory::Clear()
{
    definitions_.clear();
    names_.clear();
}

CDefineData* CDefineDataFactory::Get(std::int32_t handle) const
{
    if (handle < 1 || handle > GetCount())
        return nullptr;
    return definitions_[static_cast<std::size_t>(handle - 1)].get();
}

void CDefineDataFactory::Delete(std::int32_t handle)
{
    if (handle >= 1 && handle <= GetCount())
        definitions_[static_cast<std::size_t>(handle - 1)].reset();
}

bool CDefineDataFactory::CheckDuplicates() const
{
    bool found = false;
    std::unordered_set<std::string> seen;
    for (const auto& definition : definitions_) {
        // CAnalyseEX leaves topLevel at 0, so definitions as it makes them are skipped here.
        if (!definition || !definition->topLevel)
            continue;
        const std::string name = definition->GetName();
        if (!seen.insert(name).second) {
            DebugPrint(platform::text::Sjis("外部定義に重複がありました【%s】"), name.c_str());
            // The scan goes on after a hit so that each repeat is printed: three definitions of
            // one name give two lines.
            found = true;
        }
        if (definition->type == kEXTable && FormatNamesRepeat(definition->formats))
            found = true;
        if (definition->type == kEXTree && definition->tree && TreeNamesRepeat(*definition->tree))
            found = true;
    }
    return found;
}

} // namespace exfile
