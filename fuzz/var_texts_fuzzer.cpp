// The variable watch's texts, rows, widths, writes and page check over a heap
// made from arbitrary bytes: page kinds, sizes, types and words all untrusted.
// The input starts with a group file: a 16-bit length (low byte first), then
// its bytes, which the watch reads from a file; the rest makes the heap, whose
// globals may take the group file's names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devtools/debugger/variable/var_dialogs.h"
#include "devtools/debugger/variable/var_document.h"
#include "fuzz/temporary_file.h"
#include "tests/devtools/debugger/variable/fake_heap.h"

namespace {

// Hands out the input as small numbers, words and texts. Once the bytes run out every read gives
// 0, so a short input still builds a complete heap and no caller has to check for the end.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int Next() { return at < size ? data[at++] : 0; }
    // Gives low up to low + range - 1: Small(4) is -1 to 2 and Small(12, 1) is 1 to 12. The
    // default low of -1 mixes an invalid index in with the valid ones. The range must be above
    // zero, as it is a divisor.
    int Small(int range, int low = -1) { return Next() % range + low; }
    std::int32_t Word()
    {
        // The word is put together unsigned, low byte first, so that a top byte of 0x80 or more
        // does not shift into a sign bit: bytes 1, 2, 0, 0 give 513.
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= static_cast<std::uint32_t>(Next()) << (8 * i);
        return static_cast<std::int32_t>(w);
    }
    // Zero to five copies of one byte, which may be a NUL or no valid character at all.
    std::string Text() { return std::string(Small(6, 0), static_cast<char>(Next())); }
};

// The heap's types are drawn from this list, and the page loop below formats values with every
// entry of it, so a type added here is covered in both places.
const int kTypes[] = {0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 25, 26, 27, 30, 32, 47, 50, 52, 63, 66, 99, -1};

int Type(Bytes& in) { return kTypes[in.Next() % (sizeof kTypes / sizeof kTypes[0])]; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // With fewer than two bytes there is no length, and the group part is empty. A length beyond
    // the input is cut to what is left: bytes 5, 0 and two more give a group of 2 and leave
    // nothing for the heap.
    const std::size_t prefix = std::min<std::size_t>(size, 2);
    const std::size_t groupSize =
        std::min<std::size_t>(size - prefix, prefix == 2 ? std::size_t(data[0]) | std::size_t(data[1]) << 8 : 0);
    const std::vector<unsigned char> group(data + prefix, data + prefix + groupSize);
    // Rewritten only when it changed: most inputs change the heap's bytes alone.
    static std::vector<unsigned char> written;
    static bool valid = false;
    if (!valid || group != written) {
        // When the write fails, valid stays false, so the next input writes again even if its
        // group bytes are the same.
        valid = WriteTemporaryFile(group.data(), group.size());
        written = group;
    }
    // Parsed here only to borrow names for the globals; the document reads the same bytes from the
    // file itself.
    std::vector<dpvariable::GroupRecord> records;
    dpvariable::ParseGroupFile(group, records);

    Bytes in{data + prefix + groupSize, size - prefix - groupSize};
    // A name from the group file or made up.
    const auto globalName = [&] {
        // An odd pick takes a record's name when there are records: pick 5 with three records
        // gives 5 / 2 % 3 = 2, the last one. An even pick, or an empty list, gives a made-up text.
        const int pick = in.Next();
        return pick % 2 == 1 && !records.empty() ? records[std::size_t(pick / 2) % records.size()].name : in.Text();
    };
    varwatchtest::FakeHeap heap;
    const int pageCount = in.Small(12, 1);
    for (int p = 0; p < pageCount; ++p) {
        varwatchtest::FakePage& page = heap.Kind(p, in.Small(9, -2));
        page.layout = in.Small(4);
        page.structType = in.Small(4);
        page.dimension = in.Small(4, -2);
        page.arrayType = Type(in);
        page.elementStruct = in.Small(4);
        page.refs = in.Small(4);
        // Runs from -2 to pageCount, so it may name a page below the first or one just past the
        // last.
        page.thisPage = in.Small(pageCount + 3, -2);
        // Lengths 0 to 35 replace the page's bytes; 36 to 39 leave the page with what Kind gave
        // it.
        const int length = in.Next() % 40;
        if (length < 36) {
            std::string bytes;
            // The bytes are kept between -2 and pageCount + 1, near the page numbers, rather than
            // spread over all byte values.
            for (int i = 0; i < length; ++i)
                bytes += static_cast<char>(in.Small(pageCount + 4, -2));
            page.Bytes(bytes);
        }
    }
    heap.globalPage = in.Small(pageCount + 2);
    for (int f = 0; f < 3; ++f)
        for (int i = in.Small(4, 0); i > 0; --i)
            heap.functions[f].locals.push_back({Type(in), in.Text()});
    heap.functions[in.Small(3, 0)].name = "F@G@1";
    for (int s = 0; s < 3; ++s) {
        heap.structs[s].name = in.Text();
        for (int i = in.Small(4, 0); i > 0; --i)
            heap.structs[s].members.push_back({Type(in), in.Text()});
    }
    for (int g = in.Small(6, 0); g > 0; --g) {
        const int type = Type(in);
        heap.globals.push_back({type, globalName()});
    }
    // Stack entries run from -1 to pageCount, so both stacks can refer to pages that are not
    // there.
    for (int i = in.Small(4, 0); i > 0; --i)
        heap.callStack.push_back(in.Small(pageCount + 2));
    for (int i = in.Small(3, 0); i > 0; --i)
        heap.structStack.push_back(in.Small(pageCount + 2));

    // Declared after the heap it is attached to, so it is destroyed first and the heap outlives
    // it.
    dpvariable::CVarDocument doc;
    if (!doc.Attach(&heap))
        __builtin_trap();
    doc.Build(TemporaryFilePath());
    // Goes one step beyond the groups at either end. A group is hidden when its byte is a multiple
    // of 4, and the second build runs with those choices made.
    for (int g = -1; g <= doc.GetGroupCount(); ++g) {
        doc.GetGroupName(g);
        doc.SetGroupShown(g, in.Next() % 4 != 0);
    }
    doc.Build(TemporaryFilePath());
    // The filter: none, the start of a global's name, or made up.
    std::string filter;
    // The low part of the pick chooses the filter and the rest chooses the global: pick 7 gives 7
    // % 3 = 1 and global 7 / 3 = 2, wrapped to the list's size.
    if (const int pick = in.Next(); pick % 3 == 1 && !heap.globals.empty()) {
        const std::string& name = heap.globals[std::size_t(pick / 3) % heap.globals.size()].name;
        // The cut is taken modulo the length plus one, so it may give an empty filter or the whole
        // name.
        filter = name.substr(0, std::size_t(in.Next()) % (name.size() + 1));
    } else if (pick % 3 == 2) {
        filter = in.Text();
    }
    doc.SetFilter(filter.c_str());
    // The rows are counted after the filter is set; -1 and the count itself are the two indices
    // just outside them.
    for (int r = -1; r <= doc.GetVisibleGlobalCount(); ++r)
        doc.GetGlobalRow(r);
    std::string report;
    doc.CheckPageReferences(report);
    doc.GetPageTextWidth();
    doc.GetGlobalValueWidth();
    doc.GetCallStackNameWidth();
    for (int r = -1; r <= doc.GetCallStackRowCount(); ++r)
        doc.GetStackFunctionName(r);
    dpvariable::MakeStatusText(doc, "");
    // Two page numbers on each side of the real pages are asked for as well.
    for (int p = -2; p < pageCount + 2; ++p) {
        doc.GetPageText(p);
        doc.GetElementType(p);
        doc.GetLocalWidths(p);
        doc.GetElementValueWidth(p);
        doc.GetMemberWidths(p);
        const int rows = doc.GetDetailRowCount(p);
        for (int i = -1; i <= rows + 1; ++i) {
            doc.GetLocalRow(p, i);
            doc.GetElementRow(p, i);
            doc.GetMemberRow(p, i);
            doc.GetDelegateEntryText(p, i);
        }
        const std::int32_t word = in.Word();
        // Each type meets both an arbitrary word and the page number, a small value that often
        // names a real page.
        for (int type : kTypes) {
            doc.GetTypeName(type, p);
            doc.FormatValue(type, word);
            doc.FormatValue(type, p);
            dpvariable::EditStartText(doc, type, p);
        }
        // Page p is written only after it has been read, so the later pages are read from a heap
        // already changed by these writes.
        doc.WritePageWord(p, in.Small(12), word);
        doc.WriteString(p, in.Text());
    }
    doc.WriteGlobal(in.Small(8), in.Word());
    doc.WriteLocal(in.Small(8), in.Word());
    doc.GetMemoryUse();
    return 0;
}
