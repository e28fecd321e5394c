/*
 * Flattens globals, with the strings, structs and arrays they reach, into tables linked by index,
 * and writes them as one payload. SaveGroup gathers first: SaveValue picks a helper by type, and
 * the struct and array helpers come back to it for nested values. CollectStructTypes must then run
 * before Write, because until then blocks hold the image's struct numbers instead of table
 * positions. data_ carries the result from step to step.
 */
#include "vm/save/global_saver.h"

#include <set>

#include "base/bytes/byte_order.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/image/jab_file.h"
#include "vm/save/memory_file.h"
#include "vm/save/memory_file_compress.h"

namespace kelp3vm {

using namespace valuetype;

namespace {
// The struct number of a struct page, -1 when its layout index names no struct.
int StructNumberOf(const CPage* page, const CJabFile& image)
{
    const int number = page->GetLayoutIndex() - image.GetLayoutFunctionCount();
    return image.GetStruct(number) ? number : -1;
}

} // namespace

// The first global that cannot be saved ends the loop, and Write is not reached. count is set only
// on success, and data_ is emptied either way.
bool CGlobalSaver::SaveGroup(const std::string& path, CPageManager& pages, const std::string& key, int& count,
                             const CJabFile& image)
{
    count_ = 0;
    data_.Clear();
    pages_ = &pages;
    image_ = &image;
    bool saved = false;
    CPage* globals = pages.GetPage(pages.GetGlobalPageNumber());
    if (globals) {
        const int group = image.GetGroupIndex(groupName_);
        // Block 0 lists the saved globals. It must be pushed before any struct is saved, since
        // CollectStructTypes takes the blocks from index 1 on as structs.
        data_.blocks.push_back(SGroupSaveData::Block{});
        saved = true;
        const std::vector<Variable>& list = image.GetGlobals();
        for (std::size_t i = 0; i < list.size() && saved; ++i) {
            const Variable& v = list[i];
            // Testing -1 separately leaves out a global whose group is -1 even when the lookup of
            // groupName_ gives -1 too.
            if (filter_ && (v.group == -1 || v.group != group))
                continue;
            std::int32_t value = 0;
            SGroupSaveData::Global record{v.type, 0, v.name};
            saved = globals->GetSlot(static_cast<int>(i), value) && SaveValue(v.type, value, record.value);
            if (saved) {
                // The index is taken before push_back, so it names the place the record is about
                // to fill. blocks[0] is looked up each time because SaveValue may have grown the
                // vector and moved its elements.
                data_.blocks[0].words.push_back(static_cast<std::int32_t>(data_.globals.size()));
                data_.globals.push_back(std::move(record));
                ++count_;
            }
        }
        // list.size() counts the globals of the image, not those saved: with 10 globals and 3
        // saved, header word 3 is 10 and word 7 is 3.
        saved = saved && CollectStructTypes() && Write(key, path, static_cast<std::int32_t>(list.size()));
    }
    data_.Clear();
    pages_ = nullptr;
    image_ = nullptr;
    if (!saved)
        return false;
    count = count_;
    return true;
}

// Finds the word that stands for a value in the file: the bits themselves for scalars, a table
// index for strings, structs and arrays.
bool CGlobalSaver::SaveValue(std::int32_t type, std::int32_t value, std::int32_t& saved)
{
    SGroupSaveData::CNesting guard(depth_);
    if (guard.TooDeep())
        return false;
    if (type == kInt || type == kFloat || type == kBool) {
        saved = value;
        return true;
    }
    if (type == kVoid || type == kFuncType || type == kDelegate) {
        saved = 0;
        return true;
    }
    // References are not followed. The loader ignores this word, as it does the 0 above, and keeps
    // the live value.
    if (IsReference(type)) {
        saved = -1;
        return true;
    }
    if (type != kString && type != kStruct && !IsArray(type))
        return false;
    // A missing page is saved as -1 without an error. This must be settled before the helpers run,
    // because their -1 means failure and makes the final test return false.
    if (!pages_->GetPage(value)) {
        saved = -1;
        return true;
    }
    if (type == kString)
        saved = SaveString(value);
    else if (type == kStruct)
        saved = SaveStruct(value);
    else
        saved = SaveArray(value);
    return saved >= 0;
}

std::int32_t CGlobalSaver::SaveString(std::int32_t page)
{
    CPage* p = pages_->GetPage(page);
    if (!p || p->GetKind() != kPageString || p->GetSize() <= 0)
        return -1;
    // Empty text takes no entry in strings. The marker is positive, so SaveValue accepts it as
    // success.
    if (p->GetTextLength() == 0)
        return SGroupSaveData::kEmptyString;
    data_.strings.emplace_back(p->GetText(), static_cast<std::size_t>(p->GetTextLength()));
    return static_cast<std::int32_t>(data_.strings.size() - 1);
}

// The block is built locally and appended once its members are done, so an inner struct gets a
// lower block number than the one around it.
std::int32_t CGlobalSaver::SaveStruct(std::int32_t page)
{
    CPage* p = pages_->GetPage(page);
    const int number = p && p->GetKind() == kPageStruct ? StructNumberOf(p, *image_) : -1;
    if (number < 0)
        return -1;
    const StructType* type = image_->GetStruct(number);
    SGroupSaveData::Block block;
    block.structType = number;
    for (std::size_t i = 0; i < type->members.size(); ++i) {
        std::int32_t value = 0;
        std::int32_t saved = 0;
        if (!p->GetSlot(static_cast<int>(i), value) || !SaveValue(type->members[i].type, value, saved))
            return -1;
        // Nested members push their own values in between, so words records positions. For an
        // outer struct with the int 5 and an inner struct of 6 and 7, values becomes 5, 6, 7 and
        // the inner block number, and the outer words are 0 and 3.
        block.words.push_back(static_cast<std::int32_t>(data_.values.size()));
        data_.values.push_back(saved);
    }
    data_.blocks.push_back(std::move(block));
    return static_cast<std::int32_t>(data_.blocks.size() - 1);
}

std::int32_t CGlobalSaver::SaveArray(std::int32_t page)
{
    CPage* p = pages_->GetPage(page);
    if (!p || p->GetKind() != kPageArray)
        return -1;
    SGroupSaveData::Array record;
    record.rank = p->GetRank();
    // An array of rank below 1 is stored with neither sizes nor runs.
    if (record.rank >= 1) {
        if (record.rank > CPage::kMaxRank)
            return -1;
        record.sizes.assign(static_cast<std::size_t>(record.rank), 0);
        // The outermost dimension has the highest level: rank 2 starts at level 1, and its inner
        // arrays are level 0.
        if (!SaveArrayLevel(page, record.rank - 1, record))
            return -1;
    }
    data_.arrays.push_back(std::move(record));
    return static_cast<std::int32_t>(data_.arrays.size() - 1);
}

bool CGlobalSaver::SaveArrayLevel(std::int32_t page, int level, SGroupSaveData::Array& record)
{
    SGroupSaveData::CNesting guard(depth_);
    CPage* p = pages_->GetPage(page);
    if (guard.TooDeep() || !p || p->GetKind() != kPageArray || level < 0)
        return false;
    const int count = p->IsAllocated() ? p->GetSlotCount() : 0;
    // Arrays of the same level write the same entry. Two inner arrays of 3 elements give sizes {3,
    // 2}; an unallocated array counts as 0.
    record.sizes[static_cast<std::size_t>(level)] = count;
    std::vector<std::int32_t> slots(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        p->GetSlot(i, slots[static_cast<std::size_t>(i)]);
    if (level > 0) {
        // Runs carry no position of their own, so this slot order must stay the one in which
        // WriteArrayLevel visits the arrays.
        for (std::int32_t sub : slots) {
            if (!SaveArrayLevel(sub, level - 1, record))
                return false;
        }
        return true;
    }
    const std::int32_t arrayType = p->GetArrayType();
    const std::int32_t element = IsArray(arrayType) ? ElementType(arrayType) : -1;
    if (element < 0)
        return false;
    SGroupSaveData::Run run;
    run.elementType = element;
    run.values.reserve(slots.size());
    for (std::int32_t v : slots) {
        std::int32_t saved = v;
        if (element != kInt && element != kFloat && element != kBool && !SaveValue(element, v, saved))
            return false;
        run.values.push_back(saved);
    }
    record.runs.push_back(std::move(run));
    return true;
}

// Builds the table of struct types in use and renumbers the blocks to match. The set sorts and
// drops duplicates: blocks of structs 7, 2, 7 give the table 2, 7 and become 1, 0, 1. A second run
// would take those positions for struct numbers.
bool CGlobalSaver::CollectStructTypes()
{
    std::set<std::int32_t> used;
    for (std::size_t b = 1; b < data_.blocks.size(); ++b)
        used.insert(data_.blocks[b].structType);
    std::vector<std::int32_t> numbers(used.begin(), used.end());
    data_.structTypes.clear();
    for (std::int32_t number : numbers) {
        const StructType* type = image_->GetStruct(number);
        if (!type)
            return false;
        SGroupSaveData::StructType entry;
        entry.name = type->name;
        for (const Variable& m : type->members)
            entry.members.push_back(SGroupSaveData::Member{m.type, m.name});
        data_.structTypes.push_back(std::move(entry));
    }
    // Blocks name their struct by its position in the table from here on.
    for (std::size_t b = 1; b < data_.blocks.size(); ++b) {
        // The lookup finds its entry, because the set was filled from these same blocks.
        const auto it = used.find(data_.blocks[b].structType);
        data_.blocks[b].structType = static_cast<std::int32_t>(std::distance(used.begin(), it));
    }
    return true;
}

bool CGlobalSaver::BuildPayload(const std::string& key, std::int32_t globalCount, CWriteFile& out) const
{
    std::int32_t header[14] = {SGroupSaveData::kMagic, SGroupSaveData::kVersion, SGroupSaveData::kHeaderSize,
                               globalCount};
    // The offsets are known only after the sections are written, so zeros hold the header's place
    // until Overwrite.
    const unsigned char placeholder[SGroupSaveData::kHeaderSize] = {};
    if (!out.WriteString(key))
        return false;
    // With the key ab, the header sits at 3 and the group name at 59; a group name of g then puts
    // the first section at 61.
    const int headerAt = out.GetPosition();
    if (!out.Write(placeholder, sizeof placeholder) || !out.WriteString(groupName_))
        return false;
    // Once ok is false the remaining writes are skipped, and the offsets noted after that are
    // dropped with the early return.
    bool ok = true;
    auto section = [&](int word, std::size_t count) {
        header[word] = out.GetPosition();
        header[word + 1] = static_cast<std::int32_t>(count);
    };
    section(4, data_.blocks.size());
    for (const auto& b : data_.blocks)
        ok = ok && out.WriteInt(b.structType) && out.WriteInt(static_cast<std::int32_t>(b.words.size())) &&
            out.WriteInts(b.words);
    section(6, data_.globals.size());
    for (const auto& g : data_.globals)
        ok = ok && out.WriteInt(g.type) && out.WriteInt(g.value) && out.WriteString(g.name);
    section(8, data_.strings.size());
    for (const auto& s : data_.strings)
        ok = ok && out.WriteString(s);
    section(10, data_.arrays.size());
    for (const auto& a : data_.arrays) {
        ok = ok && out.WriteInt(a.rank) && out.WriteInts(a.sizes) &&
            out.WriteInt(static_cast<std::int32_t>(a.runs.size()));
        for (const auto& r : a.runs)
            ok = ok && out.WriteInt(static_cast<std::int32_t>(r.values.size())) && out.WriteInt(r.elementType) &&
                out.WriteInts(r.values);
    }
    section(12, data_.values.size());
    ok = ok && out.WriteInts(data_.values);
    ok = ok && out.WriteInt(static_cast<std::int32_t>(data_.structTypes.size()));
    for (const auto& t : data_.structTypes) {
        ok = ok && out.WriteString(t.name) && out.WriteInt(static_cast<std::int32_t>(t.members.size()));
        for (const auto& m : t.members)
            ok = ok && out.WriteInt(m.type) && out.WriteString(m.name);
    }
    if (!ok)
        return false;
    unsigned char words[SGroupSaveData::kHeaderSize];
    // StoreI32 also serves WriteInt, so header words have the same byte form as the rest.
    for (int i = 0; i < 14; ++i)
        bytes::StoreI32(words + i * 4, header[i]);
    // Overwrite does not move the position, which Write still needs as the payload length.
    return out.Overwrite(headerAt, words, sizeof words);
}

bool CGlobalSaver::Write(const std::string& key, const std::string& path, std::int32_t globalCount)
{
    CWriteFile out;
    return BuildPayload(key, globalCount, out) && compress_.Write(path, out.GetData(), out.GetPosition());
}

} // namespace kelp3vm
