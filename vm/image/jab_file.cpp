// The script image's loader: the file's header and inflation, its chunks read
// into the program tables, the checks that keep later indexing inside them,
// and the look-ups the machine makes by number and name.
//
// Sections, each opened by its marker line "// [name]":
//   [readers] variables, functions, function types and the string tables read
//   [load]    the code block; the header, inflation and the steps after reading; clearing
//   [chunks]  the chunks by tag, one reader each
//   [checks]  indices and addresses checked once; string switches and layouts built
//   [lookups] functions, structs, layouts, groups, libraries, switches and texts
#include "vm/image/jab_file.h"
#include <cstring>
#include "base/bytes/byte_order.h"
#include "base/filesystem/file_ops.h"
#include "base/usernotice/message_box.h"
#include "base/zlib/inflate.h"
#include "platform/text/sjis.h"
#include "vm/image/memory_image_analyser.h"
#include "vm/image/message_transform.h"

using platform::text::Sjis;

namespace kelp3vm {

// [readers] Variables, functions, function types and the string tables.
namespace {

// Covers four 4-byte fields: the mark at 0, a zero at 4, the unpacked size at 8 and the packed
// size at 12.
constexpr std::size_t kHeaderSize = 16;
// The limit is inclusive: ReadLibraries accepts 26 arguments and reports 27.
constexpr int kMaxHLLArguments = 26;
// 256 MiB, the ceiling Load hands to InflateExactly for the unpacked body.
constexpr std::size_t kMaxBodySize = 256u * 1024u * 1024u;

// The fields are read in stored order, and && stops at the first failed read. A global's group
// number isn't part of this record; ReadGlobals reads it afterwards.
bool ReadVariable(CMemoryImageAnalyser& in, Variable& v)
{
    return in.ReadString(v.name) && in.ReadInt(v.type) && in.ReadInt(v.structIndex) && in.ReadInt(v.rank);
}

// Replaces the list. It grows as entries are read instead of being reserved from the declared
// count, so a huge count costs nothing up front. A zero or negative count gives an empty list and
// succeeds.
bool ReadVariables(CMemoryImageAnalyser& in, std::int32_t count, std::vector<Variable>& list)
{
    list.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        Variable v;
        if (!ReadVariable(in, v))
            return false;
        list.push_back(std::move(v));
    }
    return true;
}

// The argument count indexes the variable list when a call stores arguments.
bool HasConsistentCounts(const CFunction& f)
{
    // With 3 variables in the list, 3 arguments pass and 4 fail.
    return f.argumentCount <= static_cast<std::int32_t>(f.variables.size());
}

// Reads one FUNC record. The order of the reads is the stored layout, so moving one would shift
// every field after it.
bool ReadFunction(CMemoryImageAnalyser& in, CFunction& f)
{
    std::int32_t crc = 0;
    if (!in.ReadInt(f.address) || !in.ReadString(f.name) || !in.ReadInt(f.scenario) || !in.ReadInt(f.returnType) ||
        !in.ReadInt(f.returnStructIndex) || !in.ReadInt(f.argumentCount) || !in.ReadInt(f.variableCount) ||
        !in.ReadInt(crc))
        return false;
    // ReadInt delivers a signed value; the cast keeps its bits, so -1 becomes 0xFFFFFFFF.
    f.crc = static_cast<std::uint32_t>(crc);
    return ReadVariables(in, f.variableCount, f.variables) && HasConsistentCounts(f);
}

// Function types and delegate types share this record, which is a FUNC record without the address,
// scenario and crc fields.
bool ReadFunctionType(CMemoryImageAnalyser& in, CFunction& f)
{
    // The record holds no address, and Validate checks none for these types.
    f.address = 0;
    if (!in.ReadString(f.name) || !in.ReadInt(f.returnType) || !in.ReadInt(f.returnStructIndex) ||
        !in.ReadInt(f.argumentCount) || !in.ReadInt(f.variableCount))
        return false;
    return ReadVariables(in, f.variableCount, f.variables) && HasConsistentCounts(f);
}

bool ReadFunctionTypes(CMemoryImageAnalyser& in, std::vector<CFunction>& list)
{
    // The first number isn't used, but it has to be consumed so that the next read lands on the
    // count.
    std::int32_t unused = 0, count = 0;
    if (!in.ReadInt(unused) || !in.ReadInt(count))
        return false;
    list.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        CFunction f;
        if (!ReadFunctionType(in, f))
            return false;
        // The index is the position within this list, so function types and delegate types are
        // each numbered from 0.
        f.index = i;
        list.push_back(std::move(f));
    }
    return true;
}

// Packs the strings into one buffer, each closed by a NUL, and records where each begins. The
// strings "ab", "" and "c" give the offsets 0, 3 and 4: an empty string still takes one byte, so
// each entry has its own offset.
bool ReadStringTable(CMemoryImageAnalyser& in, std::vector<std::int32_t>& offsets, std::string& pool)
{
    std::int32_t count = 0;
    if (!in.ReadInt(count))
        return false;
    offsets.clear();
    pool.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::string text;
        if (!in.ReadString(text))
            return false;
        offsets.push_back(static_cast<std::int32_t>(pool.size()));
        pool.append(text);
        pool.push_back('\0');
    }
    return true;
}

// An index outside the table returns false and leaves text as it was.
bool GetPooledString(const std::vector<std::int32_t>& offsets, const std::string& pool, int index, std::string& text)
{
    if (index < 0 || static_cast<std::size_t>(index) >= offsets.size())
        return false;
    // The copy ends at the first NUL after the offset, normally the one ReadStringTable appended.
    text = pool.c_str() + offsets[index];
    return true;
}

// Tells ReadInitialValues which types store their initial value as an integer. Floats and strings
// have their own readers there, and a type accepted by none of the three ends the load.
bool IsIntInitialType(std::int32_t type)
{
    switch (type) {
    case TYPE_INT:
    case TYPE_FUNCTYPE:
    case TYPE_REF_ARRAY_FUNCTYPE:
    case TYPE_BOOL:
    case TYPE_REF_BOOL:
    case TYPE_REF_ARRAY_BOOL: return true;
    // The range test takes in every code from TYPE_REF_INT to TYPE_REF_ARRAY_STRUCT, so a code
    // placed between them would count as an integer too.
    default: return type >= TYPE_REF_INT && type <= TYPE_REF_ARRAY_STRUCT;
    }
}

// For other types Validate leaves structIndex unchecked, so it must not be used as an index into
// the structs without this test.
bool UsesStructIndex(std::int32_t type)
{
    return type == TYPE_STRUCT || type == TYPE_ARRAY_STRUCT || type == TYPE_REF_STRUCT || type == TYPE_REF_ARRAY_STRUCT;
}

} // namespace

// [load] The code block; the header, inflation and the steps after reading.
const unsigned char* CJabFile::GetCode() const { return code_.GetSize() > 0 ? code_.GetData() : nullptr; }

// Reads the file and passes its bytes to the overload below, where path serves only for error
// messages.
bool CJabFile::Load(const std::string& path)
{
    std::vector<unsigned char> file;
    if (!filesystem::ReadFileToBuffer(path, file))
        return ShowErrorMessage(Sjis("Ｊａｂファイル【 %s 】\nの読み込みに失敗しました"), path.c_str());
    return Load(file.data(), file.size(), path);
}

// Each step relies on the ones before it: the chunks fill the tables, Validate checks their
// cross-references, and the rest derives data from them. A failure in the header or the inflation
// returns before ReadChunks clears anything, so tables from an earlier load stay. A later failure
// leaves the new tables as far as they were filled.
bool CJabFile::Load(const unsigned char* data, std::size_t size, const std::string& path)
{
    // The size test comes before the comparisons, which keeps the reads at offsets 0 to 12 inside
    // the buffer. Three bytes of the mark are compared; the fourth may hold anything.
    if (!data || size < kHeaderSize || std::memcmp(data, "QI2", 3) != 0 || bytes::LoadI32(data + 4) != 0)
        return ShowErrorMessage(
            Sjis("Ｊａｂファイル【 %s 】\nの解析に失敗しました\n旧バージョンのファイルの可能性があります"),
            path.c_str());

    std::int32_t unpacked = bytes::LoadI32(data + 8);
    std::int32_t packed = bytes::LoadI32(data + 12);
    // Declared sizes are checked before anything is allocated for them.
    std::vector<unsigned char> body;
    // The signs are tested before the casts, since -1 would turn into a huge unsigned size. A
    // 116-byte file has 100 bytes after its header, so a packed size of 100 passes this bound and
    // 101 fails. A smaller packed size is accepted too, and the bytes behind it are not passed on.
    if (unpacked < 0 || packed < 0 || static_cast<std::uint64_t>(packed) > size - kHeaderSize ||
        !nutria::InflateExactly(data + kHeaderSize, static_cast<std::size_t>(packed),
                                static_cast<std::size_t>(unpacked), kMaxBodySize, body))
        return ShowErrorMessage(Sjis("Ｊａｂファイル【 %s 】\nの展開に失敗しました"), path.c_str());

    if (!ReadChunks(body.data(), body.size(), path))
        return false;
    if (!Validate())
        return false;
    // Waits until all chunks are read, because a switch chunk may come before the string table its
    // cases refer to.
    if (!BuildStringSwitches())
        return false;
    if (!BindHLL())
        return false;
    // Runs after the tables are complete, because the layouts keep pointers into functions_ and
    // structs_ that a later insertion could invalidate.
    BuildLayouts();

    // Keeps the order of functions_, so a position in this list is also the function's index.
    functionNames_.clear();
    for (const CFunction& f : functions_)
        functionNames_.push_back(f.name);
    return true;
}

// Run before every read of chunks, so that a table whose chunk is absent ends up empty instead of
// keeping an earlier image's entries. Pointers handed out by the look-ups don't survive this call.
void CJabFile::Clear()
{
    code_.Resize(0);
    messages_.clear();
    stringOffsets_.clear();
    stringPool_.clear();
    fileNameOffsets_.clear();
    fileNamePool_.clear();
    functions_.clear();
    functionTypes_.clear();
    delegateTypes_.clear();
    structs_.clear();
    libraries_.clear();
    globals_.clear();
    initialValues_.clear();
    layouts_.clear();
    switches_.clear();
    groupNames_.clear();
    functionByName_.clear();
    structByName_.clear();
    functionByAddress_.clear();
    layoutByStructName_.clear();
    // The numbers from here on are the values that stand when their chunk is absent: without MAIN
    // the index stays -1, and without GVER the game version stays 100.
    key_ = 0;
    formatVersion_ = 0;
    mainIndex_ = -1;
    messageFunctionIndex_ = -1;
    onJumpIndex_ = 0;
    gameVersion_ = 100;
    layoutFunctionCount_ = 0;
    globalLayoutIndex_ = -1;
    functionNames_.clear();
}

// [chunks] The chunks by tag, one reader each.
bool CJabFile::ReadChunks(const unsigned char* body, std::size_t size, const std::string& path)
{
    Clear();
    CMemoryImageAnalyser in(body, size);
    // A chunk is a 4-byte tag followed directly by its data, with no general length to skip by.
    // Each reader must therefore consume exactly its own data, and an unknown tag has to end the
    // load. Chunks are handled in the order they appear.
    while (!in.AtEnd()) {
        std::string tag;
        if (!in.ReadBytesAsString(4, tag))
            return ShowErrorMessage(Sjis("Ｊａｂファイル【 %s 】でチャンク解析に失敗しました"), path.c_str());
        bool ok = false;
        if (tag == "CODE")
            ok = ReadCode(in);
        else if (tag == "MSG1")
            ok = ReadMessages(in);
        else if (tag == "FUNC")
            ok = ReadFunctions(in);
        else if (tag == "STRT")
            ok = ReadStructs(in);
        else if (tag == "MAIN")
            ok = in.ReadInt(mainIndex_);
        else if (tag == "MSGF")
            ok = in.ReadInt(messageFunctionIndex_);
        else if (tag == "GLOB")
            ok = ReadGlobals(in);
        else if (tag == "GSET")
            ok = ReadInitialValues(in);
        else if (tag == "HLL0")
            ok = ReadLibraries(in);
        else if (tag == "SWI0")
            ok = ReadSwitches(in);
        else if (tag == "STR0")
            ok = ReadStringTable(in, stringOffsets_, stringPool_);
        else if (tag == "FNAM")
            ok = ReadStringTable(in, fileNameOffsets_, fileNamePool_);
        else if (tag == "OJMP")
            ok = in.ReadInt(onJumpIndex_);
        else if (tag == "GVER")
            ok = in.ReadInt(gameVersion_);
        else if (tag == "VERS") {
            if (!in.ReadInt(formatVersion_))
                return false;
            // Only 6 is accepted. An image without this chunk keeps the 0 set by Clear and isn't
            // stopped here.
            if (formatVersion_ != 6)
                return ShowErrorMessage(Sjis("このJABファイルのバージョン【 %d 】は対応していません"), formatVersion_);
            ok = true;
        } else if (tag == "FNCT")
            ok = ReadFunctionTypes(in, functionTypes_);
        else if (tag == "DELG")
            ok = ReadFunctionTypes(in, delegateTypes_);
        else if (tag == "KEYC")
            ok = in.ReadInt(key_);
        else if (tag == "OBJG")
            ok = ReadGroupNames(in);
        else {
            std::string shown(tag.c_str()); // a tag may hold NUL bytes
            return ShowErrorMessage(Sjis("Ｊａｂファイル【 %s 】の中に解析不能なチャンク【 %s 】が現れました"),
                                    path.c_str(), shown.c_str());
        }
        // Readers that fail without a message of their own end the load silently at this point.
        if (!ok)
            return false;
    }
    return true;
}

bool CJabFile::ReadCode(CMemoryImageAnalyser& in)
{
    std::int32_t n = 0;
    if (!in.ReadInt(n))
        return false;
    // A negative size is treated as an empty code block, not as an error.
    if (n < 0)
        n = 0;
    // The size is compared with the bytes left before the buffer is resized: 1000 declared bytes
    // with 200 remaining fail without an allocation.
    if (static_cast<std::size_t>(n) > in.GetRemaining() || !code_.Resize(n))
        return false;
    std::string bytes;
    if (!in.ReadBytesAsString(static_cast<std::size_t>(n), bytes))
        return false;
    // An empty block has nothing to copy, and GetCode then returns null.
    if (n > 0)
        std::memcpy(code_.GetData(), bytes.data(), bytes.size());
    return true;
}

bool CJabFile::ReadMessages(CMemoryImageAnalyser& in)
{
    std::int32_t count = 0, reserved = 0;
    // The second number must be 0; any other value rejects the image.
    if (!in.ReadInt(count) || !in.ReadInt(reserved) || reserved != 0)
        return false;
    messages_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t length = 0;
        std::string text;
        // Messages carry a length instead of relying on a terminator, so they may contain NUL
        // bytes. The sign is tested before the cast to an unsigned size.
        if (!in.ReadInt(length) || length < 0 || !in.ReadBytesAsString(static_cast<std::size_t>(length), text))
            return false;
        // Kept exactly as stored; GetMessage unscrambles a text when it is asked for.
        messages_.push_back(std::move(text));
    }
    return true;
}

bool CJabFile::ReadFunctions(CMemoryImageAnalyser& in)
{
    std::int32_t count = 0;
    if (!in.ReadInt(count))
        return false;
    // The list and both look-up maps are reset together, because the maps hold positions in the
    // list.
    functions_.clear();
    functionByName_.clear();
    functionByAddress_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        CFunction f;
        if (!ReadFunction(in, f))
            return false;
        f.index = i;
        // With duplicate names the later function wins the look-up, while the earlier one stays
        // reachable by index. The same holds for duplicate addresses in the next map.
        functionByName_[f.name] = i;
        functionByAddress_[f.address] = i;
        functions_.push_back(std::move(f));
    }
    return true;
}

bool CJabFile::ReadStructs(CMemoryImageAnalyser& in)
{
    std::int32_t count = 0;
    if (!in.ReadInt(count))
        return false;
    structs_.clear();
    structByName_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        StructType s;
        std::int32_t members = 0;
        // The constructor and destructor are function indices, with -1 for none. They can't be
        // checked yet, as the functions may be read later; Validate does it.
        if (!in.ReadString(s.name) || !in.ReadInt(s.constructorIndex) || !in.ReadInt(s.destructorIndex) ||
            !in.ReadInt(members) || !ReadVariables(in, members, s.members))
            return false;
        // A repeated struct name resolves to its last entry.
        structByName_[s.name] = i;
        structs_.push_back(std::move(s));
    }
    return true;
}

bool CJabFile::ReadGlobals(CMemoryImageAnalyser& in)
{
    std::int32_t count = 0;
    if (!in.ReadInt(count))
        return false;
    globals_.clear();
    // Depends on VERS having been read already: with version 6 each global is followed by a group
    // number. If GLOB comes first, formatVersion_ is still 0 and no group is read, so the order of
    // these two chunks matters.
    bool withGroup = formatVersion_ >= 5;
    for (std::int32_t i = 0; i < count; ++i) {
        Variable v;
        if (!ReadVariable(in, v))
            return false;
        if (withGroup && !in.ReadInt(v.group))
            return false;
        globals_.push_back(std::move(v));
    }
    return true;
}

bool CJabFile::ReadInitialValues(CMemoryImageAnalyser& in)
{
    std::int32_t count = 0;
    if (!in.ReadInt(count))
        return false;
    initialValues_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        InitialValue value;
        if (!in.ReadInt(value.globalIndex) || !in.ReadInt(value.type))
            return false;
        // The type read just before decides how the value is stored and which field of the entry
        // receives it.
        bool ok;
        if (IsIntInitialType(value.type))
            ok = in.ReadInt(value.intValue);
        else if (value.type == TYPE_FLOAT)
            ok = in.ReadFloat(value.floatValue);
        else if (value.type == TYPE_STRING)
            ok = in.ReadString(value.stringValue);
        else
            return ShowErrorMessage(Sjis("グローバル変数初期化情報内に無効な型【 %s 】が現れました"),
                                    std::to_string(value.type).c_str());
        if (!ok)
            return false;
        initialValues_.push_back(std::move(value));
    }
    return true;
}

// Reads what each library declares; the native addresses and dispatchers are filled in later by
// BindHLL.
bool CJabFile::ReadLibraries(CMemoryImageAnalyser& in)
{
    std::int32_t count = 0;
    if (!in.ReadInt(count))
        return false;
    libraries_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        HLLLibrary library;
        std::int32_t functions = 0;
        if (!in.ReadString(library.name) || !in.ReadInt(functions))
            return false;
        for (std::int32_t j = 0; j < functions; ++j) {
            HLLFunction f;
            // The number is the function's position in its library, the same index GetHLLFunction
            // takes.
            f.number = j;
            std::int32_t arguments = 0;
            if (!in.ReadString(f.name) || !in.ReadInt(f.returnType) || !in.ReadInt(arguments))
                return false;
            for (std::int32_t k = 0; k < arguments; ++k) {
                // Argument names are read only to move past them; just the types are kept.
                std::string unusedName;
                std::int32_t type = 0;
                if (!in.ReadString(unusedName) || !in.ReadInt(type))
                    return false;
                f.argumentTypes.push_back(type);
            }
            library.functions.push_back(std::move(f));
        }
        libraries_.push_back(std::move(library));
    }

    // The limit is checked after everything is read, so one message can name each function that
    // exceeds it.
    std::string report;
    for (const HLLLibrary& library : libraries_) {
        for (const HLLFunction& f : library.functions) {
            if (f.argumentTypes.size() > kMaxHLLArguments)
                report += "HLL [" + library.name + "] Function [" + f.name + "] Over NumofParameter [" +
                    std::to_string(f.argumentTypes.size()) + "]\n";
        }
    }
    // The names come from the image and may contain percent signs, so the report is passed as an
    // argument and not as the format.
    if (!report.empty())
        return ShowErrorMessage("%s", report.c_str());
    return true;
}

bool CJabFile::ReadSwitches(CMemoryImageAnalyser& in)
{
    std::int32_t count = 0;
    if (!in.ReadInt(count))
        return false;
    switches_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        SwitchTable table;
        std::int32_t cases = 0;
        if (!in.ReadInt(table.caseType) || !in.ReadInt(table.defaultAddress) || !in.ReadInt(cases))
            return false;
        for (std::int32_t j = 0; j < cases; ++j) {
            std::int32_t value = 0, address = 0;
            if (!in.ReadInt(value) || !in.ReadInt(address))
                return false;
            // A case value that occurs twice keeps the address read last.
            table.cases[value] = address;
        }
        switches_.push_back(std::move(table));
    }
    return true;
}

bool CJabFile::ReadGroupNames(CMemoryImageAnalyser& in)
{
    std::int32_t count = 0;
    if (!in.ReadInt(count))
        return false;
    // Names are appended without clearing the list first, so a second OBJG chunk would continue
    // the numbering of the first.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!in.ReadString(name))
            return false;
        groupNames_.push_back(std::move(name));
    }
    return true;
}

// [checks] Indices and addresses checked once; string switches and layouts built.
// Indices and addresses that later code uses to index tables or the code
// are checked once here, so a malformed image cannot reach past them.
bool CJabFile::Validate() const
{
    // Runs after all chunks because the tables refer to each other in both directions: a
    // function's variable may name a struct, and a struct names its constructor function.
    const std::int32_t codeSize = code_.GetSize();
    const std::int32_t functionCount = GetFunctionCount();
    const std::int32_t structCount = GetStructCount();
    // Valid addresses run from 0 to codeSize - 1: with 100 bytes of code 99 passes and 100 fails.
    // An image without code therefore can't contain functions.
    auto codeAddress = [&](std::int32_t a) { return a >= 0 && a < codeSize; };
    auto functionIndexOrNone = [&](std::int32_t i) { return i == -1 || (i >= 0 && i < functionCount); };
    auto structOk = [&](const Variable& v) {
        // The index is ignored for types that don't use it, so any value is accepted there.
        return !UsesStructIndex(v.type) || (v.structIndex >= 0 && v.structIndex < structCount);
    };
    auto variablesOk = [&](const std::vector<Variable>& list) {
        for (const Variable& v : list)
            if (!structOk(v))
                return false;
        return true;
    };

    for (const CFunction& f : functions_)
        if (!codeAddress(f.address) || !variablesOk(f.variables))
            return false;
    // These entries have no code of their own, so only their variables are checked.
    for (const auto* list : {&functionTypes_, &delegateTypes_})
        for (const CFunction& f : *list)
            if (!variablesOk(f.variables))
                return false;
    for (const StructType& s : structs_)
        if (!functionIndexOrNone(s.constructorIndex) || !functionIndexOrNone(s.destructorIndex) ||
            !variablesOk(s.members))
            return false;
    if (!variablesOk(globals_))
        return false;
    // Each initial value has to name an existing global; with 10 globals the index runs from 0 to
    // 9.
    for (const InitialValue& value : initialValues_)
        if (value.globalIndex < 0 || value.globalIndex >= static_cast<std::int32_t>(globals_.size()))
            return false;
    for (const SwitchTable& table : switches_) {
        // A default address of -1 stands for no default and is let through; case addresses have no
        // such exception.
        if (table.defaultAddress != -1 && !codeAddress(table.defaultAddress))
            return false;
        for (const auto& [value, address] : table.cases)
            if (!codeAddress(address))
                return false;
    }
    return true;
}

// For string switches the case value is an index into the string table. This adds a map from the
// text itself to the address: if string 5 is "yes", the case 5 -> 40 also becomes "yes" -> 40. The
// numeric cases stay as they are.
bool CJabFile::BuildStringSwitches()
{
    for (SwitchTable& table : switches_) {
        if (table.caseType != SwitchTable::kStringSwitch)
            continue;
        table.texts.clear();
        for (const auto& [value, address] : table.cases) {
            std::string text;
            // A case value outside the string table fails the load.
            if (!GetString(value, text))
                return ShowErrorMessage("%s", Sjis("switchテーブル生成に失敗しました"));
            // Two different indices with equal text share one entry, and the one visited later
            // sets the address.
            table.texts[text] = address;
        }
    }
    return true;
}

// Numbers functions, structs and the globals in one sequence. With 3 functions and 2 structs there
// are 6 layouts: 0 to 2 are functions, 3 and 4 structs, and 5 the globals.
void CJabFile::BuildLayouts()
{
    const int functionCount = GetFunctionCount();
    const int structCount = GetStructCount();
    layouts_.assign(static_cast<std::size_t>(functionCount + structCount + 1), LayoutEntry{});
    for (int i = 0; i < functionCount; ++i) {
        layouts_[i].kind = LayoutEntry::kKindFunction;
        layouts_[i].function = &functions_[i];
    }
    layoutByStructName_.clear();
    for (int j = 0; j < structCount; ++j) {
        layouts_[functionCount + j].kind = LayoutEntry::kKindStruct;
        layouts_[functionCount + j].structType = &structs_[j];
        layoutByStructName_[structs_[j].name] = functionCount + j;
    }
    layouts_[functionCount + structCount].kind = LayoutEntry::kKindGlobals;
    layouts_[functionCount + structCount].globals = &globals_;
    // The end of the function range, which is also where the structs begin: struct j has layout
    // layoutFunctionCount_ + j.
    layoutFunctionCount_ = functionCount;
    globalLayoutIndex_ = functionCount + structCount;
}

// [lookups] Tables by number and name.
const CFunction* CJabFile::GetFunction(int index) const
{
    // An index out of range, including the -1 used for none, gives null, so callers can pass an
    // unchecked index but must test the result.
    return index >= 0 && index < GetFunctionCount() ? &functions_[index] : nullptr;
}

// On failure index is left unchanged, so it must not be read unless the result is true.
bool CJabFile::FindFunction(const std::string& name, int& index) const
{
    auto it = functionByName_.find(name);
    if (it == functionByName_.end())
        return false;
    index = it->second;
    return true;
}

int CJabFile::GetFunctionIndex(const std::string& name) const
{
    int index = -1;
    return FindFunction(name, index) ? index : -1;
}

// Finds the function whose start is the nearest at or before the address. With starts at 0, 100
// and 250, address 120 finds 250 as the first later start and steps back to 100. Nothing bounds
// the last function, so any address from 250 up yields it.
const CFunction* CJabFile::FindFunctionAt(std::int32_t address) const
{
    auto it = functionByAddress_.upper_bound(address);
    // No start lies at or before the address, so there is nothing to step back to.
    if (it == functionByAddress_.begin())
        return nullptr;
    return GetFunction(std::prev(it)->second);
}

const StructType* CJabFile::GetStruct(int index) const
{
    return index >= 0 && index < GetStructCount() ? &structs_[index] : nullptr;
}

// Gives the position among the structs, as GetStruct takes it, and not a layout number.
int CJabFile::GetStructIndex(const std::string& name) const
{
    auto it = structByName_.find(name);
    return it == structByName_.end() ? -1 : it->second;
}

// Gives a number in the combined sequence of BuildLayouts, to be used with GetLayout. With 3
// functions, struct 1 is layout 4. Until the layouts are built, the result is -1.
int CJabFile::GetLayoutIndex(const std::string& structName) const
{
    auto it = layoutByStructName_.find(structName);
    return it == layoutByStructName_.end() ? -1 : it->second;
}

const LayoutEntry* CJabFile::GetLayout(int index) const
{
    return index >= 0 && index < GetLayoutCount() ? &layouts_[index] : nullptr;
}

int CJabFile::GetGroupIndex(const std::string& name) const
{
    // An empty name means no group, even if the table holds an empty entry.
    if (name.empty())
        return -1;
    // A linear search in which the first of several equal names wins, unlike the function and
    // struct maps, where the last one does.
    for (std::size_t i = 0; i < groupNames_.size(); ++i)
        if (groupNames_[i] == name)
            return static_cast<int>(i);
    return -1;
}

const HLLLibrary* CJabFile::GetHLLLibrary(int library) const
{
    return library >= 0 && library < GetHLLLibraryCount() ? &libraries_[library] : nullptr;
}

const HLLFunction* CJabFile::GetHLLFunction(int library, int function) const
{
    const HLLLibrary* lib = GetHLLLibrary(library);
    // The library is tested first, since a bad library number gives null here.
    if (!lib || function < 0 || static_cast<std::size_t>(function) >= lib->functions.size())
        return nullptr;
    return &lib->functions[function];
}

const SwitchTable* CJabFile::GetSwitchTable(int index) const
{
    return index >= 0 && index < GetSwitchCount() ? &switches_[index] : nullptr;
}

// The index is the one that BuildStringSwitches finds as a case value in string switches.
bool CJabFile::GetString(int index, std::string& text) const
{
    return GetPooledString(stringOffsets_, stringPool_, index, text);
}

bool CJabFile::GetFileName(int index, std::string& text) const
{
    return GetPooledString(fileNameOffsets_, fileNamePool_, index, text);
}

// Returns a new string on each call and leaves the stored message scrambled. An index out of range
// gives an empty string, which can't be told apart from an empty message.
std::string CJabFile::GetMessage(int index) const
{
    if (index < 0 || index >= GetMessageCount())
        return std::string();
    return UnscrambleMessage(messages_[index]);
}

} // namespace kelp3vm
