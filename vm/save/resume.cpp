/*
 * Saves a running VM to a resume payload and restores it: instruction offset, stacks, page table
 * and function names, with a list of comments near the front. Write streams the VM straight into a
 * CWriteFile. Read goes the other way in two steps: Parse checks the payload and collects it in an
 * SResumeState, then Apply moves that into the VM, so a payload that Parse refuses leaves the VM
 * untouched. Functions and structs are stored by name, which lets a payload survive a renumbered
 * image. Parse must consume fields in exactly the order Write emits them, with branches for older
 * versions.
 */
#include "vm/save/resume.h"

#include <cstdio>
#include <cstring>

#include "base/bytes/byte_order.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/image/jab_file.h"
#include "vm/int_stack.h"
#include "vm/jaffa_vm.h"
#include "vm/save/memory_file.h"
#include "vm/save/resume_manager.h"

namespace kelp3vm {

using platform::text::Sjis;

namespace {

// Takes four bytes in the payload, the text and its NUL, so the version starts at offset 4.
constexpr char kMagic[] = "RSM";

// Writes the count, then the entries from the greatest depth down to depth 0. With three entries
// the depths go out as 2, 1, 0, the order in which Apply pushes them back.
bool WriteStack(CWriteFile& out, const CIntStack& stack)
{
    if (!out.WriteInt(static_cast<std::int32_t>(stack.Size())))
        return false;
    // The test comes before the decrement, so an empty stack ends the loop at once and the
    // unsigned depth is not used after wrapping.
    for (std::size_t depth = stack.Size(); depth-- > 0;) {
        std::int32_t v = 0;
        if (!stack.At(depth, v) || !out.WriteInt(v))
            return false;
    }
    return true;
}

// A count of entries of at least `minimum` bytes each, no more than `capacity`.
bool ReadCount(CReadFile& in, std::int32_t& n, std::size_t capacity, int minimum = 4)
{
    // Dividing the bytes left avoids the overflow that n * minimum could cause. With 40 bytes left
    // and a minimum of 8, a count of 5 passes and 6 is refused, so callers can resize to n without
    // a broken count asking for huge memory.
    return in.ReadInt(n) && n >= 0 && static_cast<std::size_t>(n) <= capacity && n <= in.GetRemaining() / minimum;
}

// Reads a count and that many words. On a failure part way the vector keeps its full size with
// zeros at the end, so the caller must drop it.
bool ReadInts(CReadFile& in, std::vector<std::int32_t>& out, std::size_t capacity)
{
    std::int32_t n = 0;
    if (!ReadCount(in, n, capacity))
        return false;
    out.resize(static_cast<std::size_t>(n));
    for (std::int32_t& v : out) {
        if (!in.ReadInt(v))
            return false;
    }
    return true;
}

// Reads the words instead of moving the cursor, so a payload that ends too early is noticed here.
// A count of 0 succeeds.
bool SkipInts(CReadFile& in, int count)
{
    std::int32_t ignored = 0;
    for (int i = 0; i < count; ++i) {
        if (!in.ReadInt(ignored))
            return false;
    }
    return true;
}

// "RSM", the version and the key: the start of every resume payload.
bool ReadHead(CReadFile& in, const std::string& key, std::int32_t& version)
{
    std::string magic, savedKey;
    // The checks run in file order and stop at the first failure. A version above kVersion is
    // refused because its layout is unknown here, and a payload saved under another key is refused
    // as well.
    return in.ReadString(magic) && magic == kMagic && in.ReadInt(version) && version >= 0 &&
        version <= CResume::kVersion && in.ReadString(savedKey) && savedKey == key;
}

// Gives an empty name for an index without a function; Parse turns an empty name on a local page
// back into layout index -1.
std::string FunctionName(const CJabFile& image, int index)
{
    const CFunction* f = image.GetFunction(index);
    return f ? f->name : std::string();
}

// Functype slot positions of a page: the variable list its layout index names.
const std::vector<Variable>* SlotVariables(const CJabFile& image, const SResumePage& page)
{
    if (page.kind == kPageGlobal)
        return &image.GetGlobals();
    if (page.kind == kPageLocal) {
        const CFunction* f = image.GetFunction(page.layoutIndex);
        return f ? &f->variables : nullptr;
    }
    if (page.kind == kPageStruct) {
        // Layout indices number the functions first and the structs after them. With 100 layout
        // functions, layout index 103 means struct 3.
        const StructType* s = image.GetStruct(page.layoutIndex - image.GetLayoutFunctionCount());
        return s ? &s->members : nullptr;
    }
    return nullptr;
}

// The sign is tested before the cast, since a negative number would otherwise become a huge
// unsigned index.
bool IsLivePage(const SResumeState& state, std::int32_t number)
{
    return number >= 0 && static_cast<std::size_t>(number) < state.pages.size() &&
        !state.pages[static_cast<std::size_t>(number)].empty;
}

} // namespace

CResume::~CResume() = default;

// ---------------------------------------------------------------------------
// Code positions and function names

bool CResume::WriteCodePosition(CJaffaVM& vm, CWriteFile& out, std::int32_t offset)
{
    // A position is stored as the absolute offset, the function's name, the offset inside it and
    // its CRC. For a function at 1000, offset 1024 becomes 1024, the name, 24 and the CRC.
    if (!out.WriteInt(offset))
        return false;
    // A negative offset lies in no function and is written alone. ReadCodePosition stops on the
    // same sign test, so the two must change together.
    if (offset < 0)
        return true;
    const CFunction* f = vm.Image().FindFunctionAt(offset);
    if (!f)
        return ShowErrorMessage("%s", Sjis("ＩＰ変換に失敗しました"));
    return out.WriteString(f->name) && out.WriteInt(offset - f->address) &&
        out.WriteInt(static_cast<std::int32_t>(f->crc));
}

bool CResume::ReadCodePosition(CJaffaVM& vm, CReadFile& in, std::int32_t& offset)
{
    std::int32_t saved = 0;
    if (!in.ReadInt(saved))
        return false;
    if (saved < 0) {
        offset = saved;
        return true;
    }
    std::string name;
    std::int32_t relative = 0, crc = 0;
    int index = -1;
    // Only the sign of the absolute offset is used on loading. The position itself is rebuilt from
    // the name and the relative offset, so it follows a function that has moved in the image.
    if (!in.ReadString(name) || !in.ReadInt(relative) || !in.ReadInt(crc) || !vm.Image().FindFunction(name, index))
        return false;
    const CFunction* f = vm.Image().GetFunction(index);
    if (!f)
        return false;
    // A relative offset is only meaningful in the same function body, so a different CRC refuses
    // the load. The name and both CRCs are kept in the members, where they stay until the next
    // Read clears them.
    if (f->crc != static_cast<std::uint32_t>(crc)) {
        crcMismatch_ = true;
        mismatchFunction_ = name;
        char text[64];
        std::snprintf(text, sizeof text, Sjis(" 元CRC %08x セーブデータCRC %08x"), f->crc, static_cast<unsigned>(crc));
        mismatchText_ = name + text;
        return false;
    }
    // The sum is made in 64 bits so that a large saved offset cannot wrap before the range check.
    // An offset equal to the code size is still accepted.
    const std::int64_t at = std::int64_t(f->address) + relative;
    if (at < 0 || at > static_cast<std::int64_t>(vm.CodeSize()))
        return false;
    offset = static_cast<std::int32_t>(at);
    return true;
}

// Stores the names in index order, so that a function index found in the saved pages can be turned
// into a name when the payload is loaded.
bool CResume::WriteFunctionNames(CJaffaVM& vm, CWriteFile& out)
{
    const CJabFile& image = vm.Image();
    if (!out.WriteInt(image.GetFunctionCount()))
        return false;
    for (int i = 0; i < image.GetFunctionCount(); ++i) {
        if (!out.WriteString(FunctionName(image, i)))
            return false;
    }
    return true;
}

bool CResume::ReadFunctionNames(CReadFile& in)
{
    functionNames_.clear();
    std::int32_t n = 0;
    // The minimum is 1 byte because even an empty name occupies its NUL.
    if (!ReadCount(in, n, SIZE_MAX, 1))
        return false;
    functionNames_.resize(static_cast<std::size_t>(n));
    for (std::string& name : functionNames_) {
        if (!in.ReadString(name))
            return false;
    }
    return true;
}

// Translates function indices inside page memory from the image that saved them to the current
// one. A saved 7 is looked up as functionNames_[7], and if that name is now function 9, the slot
// becomes 9. It needs the names from ReadFunctionNames and must run just once per state, since a
// second pass would translate the new indices again.
void CResume::RenumberFunctions(CJaffaVM& vm, SResumeState& state)
{
    const CJabFile& image = vm.Image();
    auto renumber = [&](std::int32_t v) -> std::int32_t {
        // Zero stays zero, and an index outside the name list or a name the image no longer has
        // also becomes 0 instead of failing the load.
        if (v == 0)
            return 0;
        int index = -1;
        if (v < 0 || static_cast<std::size_t>(v) >= functionNames_.size() ||
            !image.FindFunction(functionNames_[static_cast<std::size_t>(v)], index))
            return 0;
        return index;
    };
    for (SResumePage& page : state.pages) {
        if (page.empty)
            continue;
        std::vector<unsigned char>& m = page.memory;
        if (const std::vector<Variable>* variables = SlotVariables(image, page)) {
            // Both limits matter, as the variable list comes from the current image and the memory
            // from the payload. A 12-byte page has slots 0 to 2 even if the list is longer.
            for (std::size_t i = 0; i < variables->size() && (i + 1) * 4 <= m.size(); ++i) {
                if ((*variables)[i].type == valuetype::kFuncType)
                    bytes::StoreI32(m.data() + i * 4, renumber(bytes::LoadI32(m.data() + i * 4)));
            }
        } else if (page.kind == kPageArray && page.arrayType == valuetype::kArrayFuncType) {
            // An array of this type holds nothing but function indices, so each word is
            // translated.
            for (std::size_t at = 0; at + 4 <= m.size(); at += 4)
                bytes::StoreI32(m.data() + at, renumber(bytes::LoadI32(m.data() + at)));
        } else if (page.kind == kPageDelegate) {
            // A delegate entry is three words and the function index is the second. In a 24-byte
            // page the words at offsets 4 and 20 minus 4, that is 4 and 16, are changed.
            for (std::size_t at = 0; at + 12 <= m.size(); at += 12)
                bytes::StoreI32(m.data() + at + 4, renumber(bytes::LoadI32(m.data() + at + 4)));
        }
    }
}

// ---------------------------------------------------------------------------
// Saving

bool CResume::Write(CJaffaVM& vm, const std::string& folder, const std::string& name, const std::string& key)
{
    std::vector<std::string> comments;
    // Carries the comments of an existing save over into the new one, so this must come before the
    // Save at the end. The result is not checked: when there is nothing to load, the list is
    // simply empty.
    ReadComments(folder, name, key, comments);

    const CJabFile& image = vm.Image();
    CPageManager& pages = vm.PageManager();
    CWriteFile out;
    bool ok = out.WriteString(kMagic) && out.WriteInt(kVersion) && out.WriteString(key) &&
        out.WriteInt(static_cast<std::int32_t>(comments.size()));
    for (const std::string& c : comments)
        ok = ok && out.WriteString(c);
    // The zero after the instruction position is a word that Parse skips. The operand count and
    // values are written in the form ReadInts expects, and the three page and call stacks follow
    // in a fixed order.
    ok = ok && WriteCodePosition(vm, out, vm.CodeOffset()) && out.WriteInt(0) &&
        out.WriteInt(static_cast<std::int32_t>(vm.OperandStack().Size())) &&
        out.WriteInts(vm.OperandStack().CopyUsed()) && WriteStack(out, vm.LocalPages()) &&
        WriteStack(out, vm.CallKinds()) && WriteStack(out, vm.StructPages());
    const CIntStack& returns = vm.ReturnOffsets();
    ok = ok && out.WriteInt(static_cast<std::int32_t>(returns.Size()));
    // Return offsets go out deepest first like the other stacks, but as code positions, so that
    // each is tied to a function and its CRC.
    for (std::size_t depth = returns.Size(); ok && depth-- > 0;) {
        std::int32_t offset = 0;
        ok = returns.At(depth, offset) && WriteCodePosition(vm, out, offset);
    }
    // Of the two zeros, Parse skips the first and reads the second as a count of word pairs, here
    // none.
    ok = ok && out.WriteInt(pages.GetGlobalPageNumber()) && out.WriteInt(0) && out.WriteInt(0) &&
        out.WriteInt(pages.GetSerialCounter()) && out.WriteInt(pages.GetTableSize());

    // Empty table entries are written too, as a lone -1. A page's number is its place in this
    // sequence, and the saved stacks refer to pages by that number, so leaving out a gap would
    // shift the later ones.
    for (int number = 0; ok && number < pages.GetTableSize(); ++number) {
        CPage* page = pages.GetPage(number);
        if (!page) {
            ok = out.WriteInt(-1);
            continue;
        }
        const int kind = page->GetKind();
        ok = out.WriteInt(kind) && out.WriteInt(page->GetRefCount()) && out.WriteInt(page->GetSerial());
        const memory::CFastIntVector& types = page->GetSlotTypes();
        auto writeTypes = [&] {
            if (!out.WriteInt(types.GetCount()))
                return false;
            for (int i = 0; i < types.GetCount(); ++i) {
                if (!out.WriteInt(types[i]))
                    return false;
            }
            return true;
        };
        switch (kind) {
        case kPageGlobal: ok = ok && out.WriteInt(-1) && writeTypes(); break;
        case kPageLocal:
            // The function is stored by name because its index may differ in the image that loads
            // the payload.
            ok = ok && out.WriteString(FunctionName(image, page->GetLayoutIndex())) && writeTypes() &&
                out.WriteInt(page->GetThisPage());
            break;
        case kPageString: ok = ok && out.WriteInt(0); break;
        case kPageArray: {
            // An array without an element struct gets an empty name, which Parse reads back as -1.
            const StructType* element = image.GetStruct(page->GetElementStruct());
            ok = ok && out.WriteInt(page->GetDimensionLevel()) && out.WriteInt(page->GetArrayType()) &&
                out.WriteString(element ? element->name : std::string()) && out.WriteInt(page->GetRank()) &&
                out.WriteInt(page->IsAllocated() ? 1 : 0);
            break;
        }
        case kPageStruct: {
            // A struct page whose type cannot be found fails the save. Parse skips the constructor
            // and destructor names and finds the struct by its own name.
            const StructType* type = image.GetStruct(page->GetLayoutIndex() - image.GetLayoutFunctionCount());
            ok = ok && type && out.WriteString(FunctionName(image, type->constructorIndex)) &&
                out.WriteString(FunctionName(image, type->destructorIndex)) && out.WriteInt(0) &&
                out.WriteString(type->name) && writeTypes();
            break;
        }
        case kPageDelegate: break;
        default: ok = false;
        }
        ok = ok && out.WriteInt(page->GetSize()) && out.Write(page->GetData(), page->GetSize());
    }
    // The names come after the pages; Parse reads them there and only then renumbers the function
    // indices it has collected.
    ok = ok && WriteFunctionNames(vm, out);
    // Save is reached only when all the writes before it succeeded, so a half-built payload is not
    // handed to the manager.
    return ok && manager_.Save(folder, name, out, true);
}

// ---------------------------------------------------------------------------
// Loading

bool CResume::Parse(CJaffaVM& vm, CReadFile& in, const std::string& key, SResumeState& state)
{
    const CJabFile& image = vm.Image();
    // A reference, so ReadHead fills state.version directly and the version tests below use the
    // same value.
    std::int32_t& version = state.version;
    if (!ReadHead(in, key, version))
        return false;
    // Comments exist from version 7 on. They are read only to get past them; ReadComments is what
    // returns them.
    if (version >= 7) {
        std::int32_t n = 0;
        std::string ignored;
        if (!ReadCount(in, n, SIZE_MAX, 1))
            return false;
        for (std::int32_t i = 0; i < n; ++i) {
            if (!in.ReadString(ignored))
                return false;
        }
    }
    // From version 4 on, offsets are stored as code positions with a function name; older payloads
    // hold plain offsets into the code.
    const bool positions = version >= 4;
    if (!(positions ? ReadCodePosition(vm, in, state.ip) : in.ReadInt(state.ip)) || !SkipInts(in, 1))
        return false;
    if (state.ip < 0 || static_cast<std::size_t>(state.ip) > vm.CodeSize())
        return false;

    // The capacities bound the counts, so Apply does not push more entries than a stack of
    // kCapacity holds.
    const std::size_t calls = CIntStack::kCapacity;
    if (!ReadInts(in, state.operands, vm.OperandStack().Capacity()))
        return false;
    // The place of the return offsets depends on the version: before version 4 they come ahead of
    // the local pages as plain words, later they follow the struct pages as code positions.
    if (!positions && !ReadInts(in, state.returnOffsets, calls))
        return false;
    if (!ReadInts(in, state.localPages, calls) || !ReadInts(in, state.callKinds, calls) ||
        !ReadInts(in, state.structPages, calls))
        return false;
    if (positions) {
        std::int32_t n = 0;
        if (!ReadCount(in, n, calls))
            return false;
        state.returnOffsets.resize(static_cast<std::size_t>(n));
        for (std::int32_t& offset : state.returnOffsets) {
            if (!ReadCodePosition(vm, in, offset))
                return false;
        }
    }
    // Zero and negative return offsets pass as they are; a positive one may not lie beyond the
    // code.
    for (std::int32_t offset : state.returnOffsets) {
        if (offset > 0 && static_cast<std::size_t>(offset) > vm.CodeSize())
            return false;
    }

    // A pair takes 8 bytes, so the count is at most an eighth of the bytes left and pairs * 2
    // cannot overflow.
    std::int32_t pairs = 0, tableSize = 0;
    if (!in.ReadInt(state.globalPage) || !SkipInts(in, 1) || !ReadCount(in, pairs, SIZE_MAX, 8) ||
        !SkipInts(in, pairs * 2))
        return false;
    // Payloads older than version 9 have no serial counter and start again at 1.
    state.serialCounter = 1;
    if (version >= 9 && !in.ReadInt(state.serialCounter))
        return false;
    if (!ReadCount(in, tableSize, SIZE_MAX))
        return false;

    const int functionCount = image.GetFunctionCount();
    const int structCount = image.GetStructCount();
    state.pages.resize(static_cast<std::size_t>(tableSize));
    for (SResumePage& page : state.pages) {
        std::int32_t kind = 0;
        if (!in.ReadInt(kind))
            return false;
        // An empty entry has no further fields. It keeps its place in the vector so that the later
        // pages keep their numbers.
        if (kind == -1)
            continue;
        if (kind < kPageGlobal || kind > kPageDelegate)
            return false;
        page.empty = false;
        page.kind = kind;
        // Reference counts are present from version 1 and serials from version 9; in older
        // payloads the fields keep their defaults.
        if ((version >= 1 && !in.ReadInt(page.refCount)) || (version >= 9 && !in.ReadInt(page.serial)))
            return false;
        if (page.refCount < 1)
            return false;
        auto readTypes = [&] {
            std::int32_t k = 0;
            if (!ReadCount(in, k, SIZE_MAX))
                return false;
            page.slotTypes.resize(static_cast<std::size_t>(k));
            for (std::int32_t& t : page.slotTypes) {
                if (!in.ReadInt(t))
                    return false;
            }
            return true;
        };
        std::string name;
        switch (kind) {
        case kPageGlobal:
            page.layoutIndex = image.GetGlobalLayoutIndex();
            if (!SkipInts(in, 1) || !readTypes())
                return false;
            break;
        case kPageLocal:
            if (version >= 5) {
                if (!in.ReadString(name))
                    return false;
                int index = -1;
                // An empty name gives layout index -1, but a name missing from the image fails the
                // load, because the page's slots would have no function to belong to.
                if (!name.empty() && !image.FindFunction(name, index))
                    return false;
                page.layoutIndex = index;
            } else if (!in.ReadInt(page.layoutIndex) || page.layoutIndex < -1 || page.layoutIndex >= functionCount) {
                return false;
            }
            if (!readTypes() || (version >= 8 && !in.ReadInt(page.thisPage)))
                return false;
            break;
        case kPageString:
            if (!SkipInts(in, 1))
                return false;
            break;
        case kPageArray: {
            if (!in.ReadInt(page.dimensionLevel) || !in.ReadInt(page.arrayType))
                return false;
            if (version >= 5) {
                if (!in.ReadString(name))
                    return false;
                page.elementStruct = name.empty() ? -1 : image.GetStructIndex(name);
            } else if (!in.ReadInt(page.elementStruct)) {
                return false;
            }
            // An element struct outside the image's range is not an error; the array is kept and
            // treated as having none.
            if (page.elementStruct < -1 || page.elementStruct >= structCount)
                page.elementStruct = -1;
            std::int32_t allocated = 0;
            if (!in.ReadInt(page.rank) || !in.ReadInt(allocated) || page.rank > CPage::kMaxRank)
                return false;
            page.allocated = allocated == 1;
            break;
        }
        case kPageStruct:
            if (version >= 5) {
                std::string ignored;
                if (!in.ReadString(ignored) || !in.ReadString(ignored))
                    return false;
            } else if (!SkipInts(in, 2)) {
                return false;
            }
            if (version >= 2 && !SkipInts(in, 1))
                return false;
            if (version >= 5) {
                if (!in.ReadString(name))
                    return false;
                page.layoutIndex = image.GetLayoutIndex(name);
            } else if (!in.ReadInt(page.layoutIndex)) {
                return false;
            }
            // Struct layout indices follow the functions, so with 100 functions and 20 structs
            // only 100 to 119 are accepted. This also catches a name that gave an index outside
            // that range.
            if (page.layoutIndex < functionCount || page.layoutIndex >= functionCount + structCount || !readTypes())
                return false;
            break;
        default: break;
        }

        std::int32_t size = 0;
        // The size is compared with the bytes left and with kMaxBytes before memory is reserved
        // for it.
        if (!in.ReadInt(size) || size > in.GetRemaining() || size > CPage::kMaxBytes)
            return false;
        if (size > 0) {
            page.memory.resize(static_cast<std::size_t>(size));
            if (!in.Read(page.memory.data(), size))
                return false;
        }
        // Slots are words and delegate entries three words; a text needs its NUL.
        const std::size_t bytes = page.memory.size();
        // An empty string page needs no NUL, but any other must contain one somewhere, so that
        // reading the text stops inside the page.
        if (kind == kPageString && bytes > 0 && !std::memchr(page.memory.data(), 0, bytes))
            return false;
        // The conditional splits by kind: a delegate page of 24 bytes passes and one of 20 is
        // refused, other pages need a multiple of 4, and strings may have any length.
        if (kind == kPageDelegate ? bytes % 12 != 0 : kind != kPageString && bytes % 4 != 0)
            return false;
    }

    // Payloads before version 6 carry no names, so their function indices are used as stored.
    if (version >= 6) {
        if (!ReadFunctionNames(in))
            return false;
        RenumberFunctions(vm, state);
    }

    // The stacks and the global page must name pages of this table.
    auto isKind = [&](std::int32_t number, std::int32_t kind) {
        return IsLivePage(state, number) && state.pages[static_cast<std::size_t>(number)].kind == kind;
    };
    // A global page of -1 means none. Otherwise the number must name a live page of the global
    // kind.
    if (state.globalPage != -1 && !isKind(state.globalPage, kPageGlobal))
        return false;
    for (std::int32_t number : state.localPages) {
        // Local entries may be -1, for a call without a local page, whereas struct entries below
        // must name a live page, of whatever kind.
        if (number != -1 && !isKind(number, kPageLocal))
            return false;
    }
    for (std::int32_t number : state.structPages) {
        if (!IsLivePage(state, number))
            return false;
    }
    return true;
}

// Replaces the VM's state in place without keeping the old one, so false from here can leave the
// VM partly restored. It relies on the checks in Parse and must not be given a state that has not
// passed them.
bool CResume::Apply(CJaffaVM& vm, SResumeState& state)
{
    // The first entry is pushed first and ends up at the bottom: 5, 6, 7 leaves 7 on top.
    auto fill = [](CIntStack& stack, const std::vector<std::int32_t>& entries) {
        stack.Clear();
        for (std::int32_t v : entries)
            stack.Push(v);
    };
    vm.ip_ = static_cast<std::size_t>(state.ip);
    vm.stack_.Restore(state.operands);
    fill(vm.returnStack_, state.returnOffsets);
    fill(vm.localStack_, state.localPages);
    fill(vm.kindStack_, state.callKinds);
    fill(vm.structStack_, state.structPages);

    CPageManager& pages = vm.PageManager();
    // The old pages go first, because the saved ones are stored under their own numbers, which may
    // already be taken.
    pages.Clear();
    pages.SetGlobalPageNumber(state.globalPage);
    pages.SetSerialCounter(state.serialCounter);
    bool ok = true;
    for (std::size_t number = 0; number < state.pages.size(); ++number) {
        const SResumePage& saved = state.pages[number];
        if (saved.empty)
            continue;
        auto* page = new CPage(&pages, saved.kind);
        page->SetRefCount(saved.refCount);
        page->SetSerial(saved.serial);
        page->SetLayoutIndex(saved.layoutIndex);
        memory::CFastIntVector& types = page->GetSlotTypes();
        // A failed resize skips the copying of types. The page still goes on to StorePage, which
        // settles who owns it, and the loop ends after that.
        if (!types.Resize(static_cast<int>(saved.slotTypes.size())))
            ok = false;
        for (std::size_t i = 0; ok && i < saved.slotTypes.size(); ++i)
            types[static_cast<int>(i)] = saved.slotTypes[i];
        page->SetThisPage(saved.thisPage);
        page->SetDimensionLevel(saved.dimensionLevel);
        page->SetArrayType(saved.arrayType);
        page->SetElementStruct(saved.elementStruct);
        page->SetRank(saved.rank);
        page->SetAllocated(saved.allocated);
        const int size = static_cast<int>(saved.memory.size());
        if (!page->ResizeMemory(size))
            ok = false;
        else if (size > 0)
            std::memcpy(page->GetData(), saved.memory.data(), saved.memory.size());
        // A page that could not be stored still belongs to this function and is deleted here; a
        // stored one is left to the page manager.
        if (!pages.StorePage(static_cast<int>(number), page)) {
            delete page;
            ok = false;
        }
        if (!ok)
            break;
    }
    // Runs after the loop, since pages were placed at chosen numbers and the gaps are known only
    // once the table is filled.
    pages.RebuildFreeNumbers();
    vm.globalPageNumber_ = state.globalPage;
    vm.globalPage_ = pages.GetPage(state.globalPage);
    // The refreshes come last because they depend on the restored stacks and page table.
    return ok && vm.RefreshLocalPage() && vm.RefreshStructPage();
}

bool CResume::Read(CJaffaVM& vm, const std::string& folder, const std::string& name, const std::string& key)
{
    // Cleared before the load, so that a missing file does not leave the mismatch of an earlier
    // attempt behind.
    crcMismatch_ = false;
    mismatchText_.clear();
    mismatchFunction_.clear();
    CReadFile in;
    if (!manager_.Load(folder, name, in, true))
        return false;
    SResumeState state;
    if (!Parse(vm, in, key, state))
        return false;
    return Apply(vm, state);
}

// ---------------------------------------------------------------------------
// Comments

bool CResume::ReadComments(const std::string& folder, const std::string& name, const std::string& key,
                           std::vector<std::string>& comments)
{
    // The list is emptied first, so a payload that cannot be loaded, has another key or is older
    // than version 7 gives false and no comments.
    comments.clear();
    CReadFile in;
    std::int32_t version = 0, n = 0;
    if (!manager_.Load(folder, name, in, true) || !ReadHead(in, key, version) || version < 7 ||
        !ReadCount(in, n, SIZE_MAX, 1))
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::string text;
        if (!in.ReadString(text))
            return false;
        comments.push_back(std::move(text));
    }
    return true;
}

// Replaces the comments and copies the rest of the payload byte for byte, without needing a VM.
// The key comes before the name here, the other way round from ReadComments, and as both are
// strings the compiler does not notice a swap.
bool CResume::WriteComments(const std::string& folder, const std::string& key, const std::string& name,
                            const std::vector<std::string>& comments)
{
    // Version 7 is the first with comments and is used when no usable save exists. The result then
    // holds only the head and the comments: ReadComments accepts it, while Parse fails at the
    // first code position.
    std::int32_t version = 7;
    int bodyAt = -1;
    CReadFile in;
    std::int32_t savedVersion = 0, n = 0;
    if (manager_.Load(folder, name, in, true) && ReadHead(in, key, savedVersion) && savedVersion >= 7 &&
        ReadCount(in, n, SIZE_MAX, 1)) {
        std::string ignored;
        bool skipped = true;
        for (std::int32_t i = 0; i < n && skipped; ++i)
            skipped = in.ReadString(ignored);
        if (skipped) {
            // The body keeps its own version because its layout depends on it; a copied version 8
            // body labelled 9 would be read with serials it does not have.
            version = savedVersion;
            bodyAt = in.GetPosition();
        }
    }
    CWriteFile out;
    bool ok = out.WriteString(kMagic) && out.WriteInt(version) && out.WriteString(key) &&
        out.WriteInt(static_cast<std::int32_t>(comments.size()));
    for (const std::string& c : comments)
        ok = ok && out.WriteString(c);
    // The body starts right after the last old comment and runs to the end of the payload, so a
    // longer or shorter new list does not affect it.
    if (ok && bodyAt >= 0)
        ok = out.Write(in.GetData() + bodyAt, in.GetSize() - bodyAt);
    return ok && manager_.Save(folder, name, out, true);
}

} // namespace kelp3vm
