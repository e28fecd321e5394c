/*
 * Turns an unpacked save payload into tables of integers and strings, then copies the saved values
 * into the live heap. LoadGroup drives both halves: Read and ReadPayload fill data_, then
 * LoadValue handles each matching global, passing strings, structs and arrays to helpers that call
 * it back for nested values. A saved string, struct or array is an index into a table of data_,
 * while a live one is a page number. The helpers rely on pages_ and image_, which are set only
 * while LoadGroup runs; ReadPayload needs neither and can be called by itself.
 */
#include "vm/save/global_loader.h"

#include <map>

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/image/jab_file.h"
#include "vm/save/memory_file.h"
#include "vm/save/memory_file_compress.h"

namespace kelp3vm {

using namespace valuetype;
using platform::text::Sjis;

namespace {

// A record count must be non-negative and fit the bytes left at `minimum` bytes a record.
bool ReadCount(CReadFile& in, std::int32_t& count, int minimum)
{
    // ReadInt has to run first, so that the bytes left are measured behind the count word. With 23
    // bytes left and a minimum of 8, 23 / 8 = 2, so a count of 3 is refused before any record is
    // read.
    return in.ReadInt(count) && count >= 0 && count <= in.GetRemaining() / minimum;
}

bool ReadInts(CReadFile& in, std::int32_t count, std::vector<std::int32_t>& out)
{
    // The bound is tested before the resize, so a damaged count cannot ask for more memory than
    // the payload could fill. With 10 bytes left, at most 2 integers pass.
    if (count < 0 || count > in.GetRemaining() / 4)
        return false;
    out.resize(static_cast<std::size_t>(count));
    for (std::int32_t& v : out) {
        if (!in.ReadInt(v))
            return false;
    }
    return true;
}

} // namespace

bool CGlobalLoader::Read(const std::string& key, const std::string& path)
{
    CReadFile in;
    if (!compress_.Read(path, in) || in.GetSize() <= 0)
        return false;
    return ReadPayload(key, path, in);
}

// Parses in the order BuildPayload writes: key, header words, group name, sections. A false return
// can leave data_ partly filled, which LoadGroup clears; a direct caller must not rely on Data()
// then.
bool CGlobalLoader::ReadPayload(const std::string& key, const std::string& path, CReadFile& in)
{
    data_.Clear();
    fileGroupName_.clear();
    std::string fileKey;
    if (!in.ReadString(fileKey))
        return false;
    if (fileKey != key)
        return ShowErrorMessage(Sjis("セーブファイル【 %s 】の読み込みに失敗しました\nキーが違います"), path.c_str());
    // Words 0 and 1 are the magic and the version. From word 4 on, pairs hold the offset and
    // record count of a section: 4 blocks, 6 globals, 8 strings, 10 arrays, 12 values.
    std::int32_t header[14];
    for (std::int32_t& word : header) {
        if (!in.ReadInt(word))
            return false;
    }
    if (header[0] != SGroupSaveData::kMagic)
        return false;
    if (header[1] != SGroupSaveData::kVersion)
        return ShowErrorMessage(Sjis("このセーブデータのバージョン【 %d 】は未対応です"), header[1]);
    if (!in.ReadString(fileGroupName_))
        return false;

    // Each section starts at its recorded offset when that lies inside the payload.
    auto seek = [&](int word, std::int32_t& count) {
        // Offsets count from the start of the payload, key included. One that lies outside leaves
        // the cursor where the previous section ended, which is also where BuildPayload starts the
        // next, as it writes them back to back. Only a negative count fails.
        const std::int32_t offset = header[word];
        if (offset >= 0 && offset < in.GetSize())
            in.SetPosition(offset);
        count = header[word + 1];
        return count >= 0;
    };
    std::int32_t count = 0;
    if (!seek(4, count))
        return false;
    // The count is not compared with the bytes left, yet the loop is bounded: a record takes up
    // bytes of its own, so too large a count ends in a failed read.
    for (std::int32_t i = 0; i < count; ++i) {
        SGroupSaveData::Block b;
        std::int32_t n = 0;
        if (!in.ReadInt(b.structType) || !in.ReadInt(n) || !ReadInts(in, n, b.words))
            return false;
        data_.blocks.push_back(std::move(b));
    }
    if (!seek(6, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        SGroupSaveData::Global g;
        if (!in.ReadInt(g.type) || !in.ReadInt(g.value) || !in.ReadString(g.name))
            return false;
        data_.globals.push_back(std::move(g));
    }
    if (!seek(8, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string s;
        if (!in.ReadString(s))
            return false;
        data_.strings.push_back(std::move(s));
    }
    if (!seek(10, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        SGroupSaveData::Array a;
        std::int32_t runs = 0;
        // The rank limit matches the fixed sizes buffer in WriteArray. A rank of 0 or less has no
        // size words. A run takes at least 8 bytes, its length and its element type.
        if (!in.ReadInt(a.rank) || a.rank > SGroupSaveData::kMaxRank ||
            (a.rank > 0 && !ReadInts(in, a.rank, a.sizes)) || !ReadCount(in, runs, 8))
            return false;
        for (std::int32_t r = 0; r < runs; ++r) {
            SGroupSaveData::Run run;
            std::int32_t c = 0;
            if (!in.ReadInt(c) || !in.ReadInt(run.elementType) || !ReadInts(in, c, run.values))
                return false;
            a.runs.push_back(std::move(run));
        }
        data_.arrays.push_back(std::move(a));
    }
    if (!seek(12, count) || !ReadInts(in, count, data_.values))
        return false;

    // The struct table has no header word: it starts right after the last value, so the values
    // must have been read in full. A type takes at least 5 bytes, the NUL of an empty name and a
    // 4-byte member count; a member takes a 4-byte type and a NUL.
    std::int32_t types = 0;
    if (!ReadCount(in, types, 5))
        return false;
    for (std::int32_t i = 0; i < types; ++i) {
        SGroupSaveData::StructType t;
        std::int32_t members = 0;
        if (!in.ReadString(t.name) || !ReadCount(in, members, 5))
            return false;
        for (std::int32_t m = 0; m < members; ++m) {
            SGroupSaveData::Member member;
            if (!in.ReadInt(member.type) || !in.ReadString(member.name))
                return false;
            t.members.push_back(std::move(member));
        }
        data_.structTypes.push_back(std::move(t));
    }
    return true;
}

// Globals are matched by name, not position, so the image may have gained, lost or reordered some
// since the save; those without a match keep their value. On failure the caller's count is left
// alone.
bool CGlobalLoader::LoadGroup(const std::string& key, const std::string& path, int& count, const CJabFile& image,
                              CPageManager& pages)
{
    count_ = 0;
    data_.Clear();
    if (!Read(key, path)) {
        data_.Clear();
        return false;
    }
    // A save of another group is not an error: the heap stays untouched and the result is true
    // with a count of 0. If either name is empty, the load goes ahead.
    if (!fileGroupName_.empty() && !groupName_.empty() && fileGroupName_ != groupName_) {
        data_.Clear();
        count = 0;
        return true;
    }
    pages_ = &pages;
    image_ = &image;
    bool loaded = false;
    CPage* globals = pages.GetPage(pages.GetGlobalPageNumber());
    std::map<std::string, std::size_t> byName;
    if (globals && !data_.blocks.empty()) {
        loaded = true;
        // Block 0 lists the saved globals as indexes into data_.globals. When a name occurs twice,
        // the later index replaces the earlier one in the map.
        for (std::int32_t index : data_.blocks[0].words) {
            if (index < 0 || static_cast<std::size_t>(index) >= data_.globals.size()) {
                loaded = false;
                break;
            }
            byName[data_.globals[static_cast<std::size_t>(index)].name] = static_cast<std::size_t>(index);
        }
    }
    const std::vector<Variable>& list = image.GetGlobals();
    for (std::size_t i = 0; i < list.size() && loaded; ++i) {
        std::int32_t value = 0;
        // LoadValue needs the slot's present content: for a string, struct or array it is the page
        // to fill, and for types that are not restored it is the value to put back.
        if (!globals->GetSlot(static_cast<int>(i), value)) {
            loaded = false;
            break;
        }
        const auto it = byName.find(list[i].name);
        if (it == byName.end() || data_.globals[it->second].type != list[i].type)
            continue;
        loaded = LoadValue(list[i].type, value, data_.globals[it->second].value);
        // The slot may have been replaced by a nested call: look it up again.
        globals = pages.GetPage(pages.GetGlobalPageNumber());
        if (loaded && (!globals || !globals->SetSlot(static_cast<int>(i), value)))
            loaded = false;
        if (loaded)
            ++count_;
    }
    data_.Clear();
    pages_ = nullptr;
    image_ = nullptr;
    if (!loaded)
        return false;
    count = count_;
    return true;
}

// On entry value is what the slot holds, on return what the caller must store back. Scalars take
// the saved word; strings, structs and arrays are filled inside their page and keep its number.
bool CGlobalLoader::LoadValue(std::int32_t type, std::int32_t& value, std::int32_t saved)
{
    // depth_ is shared with WriteArrayLevel, so one array inside a struct uses up several steps of
    // the limit.
    SGroupSaveData::CNesting guard(depth_);
    if (guard.TooDeep())
        return false;
    if (type == kInt || type == kFloat || type == kBool) {
        value = saved;
        return true;
    }
    // Nothing is restored for these types, but a global of such a type still adds to count_.
    if (type == kVoid || type == kFuncType || type == kDelegate || IsReference(type))
        return true;
    if (type == kString)
        return LoadString(value, saved);
    // Mind the argument order: LoadString takes the page first, LoadStruct and WriteArray the
    // saved index first. Both are plain integers, so the compiler does not catch a swap.
    if (type == kStruct)
        return LoadStruct(saved, value);
    // A negative index stands for an array that had no page when saved; the live array then stays
    // as it is.
    if (IsArray(type))
        return saved < 0 || WriteArray(saved, value);
    return false;
}

bool CGlobalLoader::LoadString(std::int32_t page, std::int32_t saved)
{
    CPage* p = pages_->GetPage(page);
    if (!p || p->GetKind() != kPageString)
        return false;
    // The marker must be tested before the range check, which 2147483647 would fail as an index.
    if (saved == SGroupSaveData::kEmptyString)
        return p->SetText("");
    if (saved < 0 || static_cast<std::size_t>(saved) >= data_.strings.size())
        return false;
    const std::string& text = data_.strings[static_cast<std::size_t>(saved)];
    return p->SetText(text.c_str(), static_cast<int>(text.size()));
}

bool CGlobalLoader::LoadStruct(std::int32_t saved, std::int32_t page)
{
    CPage* p = pages_->GetPage(page);
    if (!p || p->GetKind() != kPageStruct)
        return false;
    // With 100 function layouts, layout index 103 is struct 3.
    const StructType* current = image_->GetStruct(p->GetLayoutIndex() - image_->GetLayoutFunctionCount());
    if (!current || saved < 0 || static_cast<std::size_t>(saved) >= data_.blocks.size())
        return false;
    const SGroupSaveData::Block& block = data_.blocks[static_cast<std::size_t>(saved)];
    if (block.structType < 0 || static_cast<std::size_t>(block.structType) >= data_.structTypes.size())
        return false;
    const SGroupSaveData::StructType& type = data_.structTypes[static_cast<std::size_t>(block.structType)];
    // Member j of the type describes word j of the block, so both lists must have the same length.
    if (type.members.size() != block.words.size())
        return false;
    for (std::size_t j = 0; j < type.members.size(); ++j) {
        const std::int32_t at = block.words[j];
        if (at < 0 || static_cast<std::size_t>(at) >= data_.values.size())
            return false;
        // With saved members a, b and current members b, c, a, the saved a goes to slot 2 and b to
        // slot 0, while c keeps its value. A member that is gone or has changed type is skipped
        // without failing the load.
        const int slot = FindVariableIndex(current->members, type.members[j].name);
        if (slot < 0 || current->members[static_cast<std::size_t>(slot)].type != type.members[j].type)
            continue;
        std::int32_t value = 0;
        if (!p->GetSlot(slot, value) ||
            !LoadValue(type.members[j].type, value, data_.values[static_cast<std::size_t>(at)]))
            return false;
        p = pages_->GetPage(page);
        if (!p || !p->SetSlot(slot, value))
            return false;
    }
    return true;
}

// Replaces the live array: frees it, allocates it at the saved sizes and fills it from the runs.
// The record is checked before the freeing, so a bad rank does not cost the old contents.
bool CGlobalLoader::WriteArray(std::int32_t saved, std::int32_t page)
{
    if (saved < 0 || static_cast<std::size_t>(saved) >= data_.arrays.size())
        return ShowErrorMessage("%s", "WriteArray error");
    if (page < 0)
        return false;
    CPage* p = pages_->GetPage(page);
    if (!p || p->GetKind() != kPageArray)
        return ShowErrorMessage("%s", Sjis("CGlobalLoader::WriteArray()\nページエラー"));
    const SGroupSaveData::Array& record = data_.arrays[static_cast<std::size_t>(saved)];
    if (record.rank > SGroupSaveData::kMaxRank ||
        (record.rank > 0 && record.sizes.size() < static_cast<std::size_t>(record.rank)))
        return false;
    int sizes[SGroupSaveData::kMaxRank] = {};
    for (std::int32_t k = 0; k < record.rank; ++k)
        sizes[k] = record.sizes[static_cast<std::size_t>(k)];
    if (p->IsAllocated() && !p->FreeArray())
        return false;
    // A record without dimensions leaves the live array freed, and that counts as success.
    if (record.rank <= 0)
        return true;
    p = pages_->GetPage(page);
    if (!p || !p->AllocArray(record.rank, sizes, false))
        return false;
    // One counter serves the whole recursion, so each level-0 array takes the next run. For 2
    // outer by 3 inner elements, sizes is {3, 2}; the first inner array takes run 0, the second
    // run 1.
    std::size_t run = 0;
    return WriteArrayLevel(record.rank, page, run, record);
}

// levels counts down from the rank to 1, where the slots hold elements. Above that they hold the
// page numbers of sub-arrays.
bool CGlobalLoader::WriteArrayLevel(int levels, std::int32_t page, std::size_t& run,
                                    const SGroupSaveData::Array& record)
{
    SGroupSaveData::CNesting guard(depth_);
    CPage* p = pages_->GetPage(page);
    if (guard.TooDeep() || !p || p->GetKind() != kPageArray)
        return false;
    const int count = p->IsAllocated() ? p->GetSlotCount() : 0;
    if (levels > 1) {
        for (int i = 0; i < count; ++i) {
            std::int32_t sub = -1;
            p = pages_->GetPage(page);
            if (!p || !p->GetSlot(i, sub) || !WriteArrayLevel(levels - 1, sub, run, record))
                return false;
        }
        return true;
    }
    if (run >= record.runs.size())
        return false;
    const SGroupSaveData::Run& values = record.runs[run++];
    const std::int32_t arrayType = p->GetArrayType();
    const std::int32_t element = IsArray(arrayType) ? ElementType(arrayType) : -1;
    if (element < 0)
        return false;
    // The saved values drive the loop, so a run shorter than the array leaves the remaining
    // elements as allocated. String and struct elements are filled through the page their slot
    // already holds.
    for (std::size_t j = 0; j < values.values.size(); ++j) {
        std::int32_t value = 0;
        p = pages_->GetPage(page);
        if (!p || !p->GetSlot(static_cast<int>(j), value) || !LoadValue(element, value, values.values[j]))
            return false;
        p = pages_->GetPage(page);
        if (!p || !p->SetSlot(static_cast<int>(j), value))
            return false;
    }
    return true;
}

} // namespace kelp3vm
