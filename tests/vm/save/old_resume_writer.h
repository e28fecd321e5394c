/*
 * Walks through a live script machine and writes its state as an old resume payload, so that a
 * reader can be tried on formats that need not be saved any more. Header, code position, stacks,
 * page table and function names follow one another without an index, so a field that is missing or
 * too many shifts what comes after it. The version decides which fields are present, and whether
 * functions and structs are given by number or by name. The machine is read and not changed.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/jaffa_vm.h"
#include "vm/save/memory_file.h"

namespace kelp3vm::savetest {

// Writes the machine's state as a resume payload of an older version (0 to 8),
// the way the saves of those versions were laid out.
inline std::vector<unsigned char> MakeOldResume(CJaffaVM& vm, int version, const std::string& key,
                                                const std::vector<std::string>& comments = {})
{
    const CJabFile& image = vm.Image();
    CPageManager& pages = vm.PageManager();
    CWriteFile out;
    // An index without a function gives an empty name, as for a struct that has no constructor.
    auto name = [&](int function) {
        const CFunction* f = image.GetFunction(function);
        return f ? f->name : std::string();
    };
    // From version 4 on, a position also carries its function's name, the distance from the
    // function's start and the function's checksum. For example, offset 130 in a function at 100
    // is written with the distance 30. A negative offset is no place in the code, so it stays a
    // bare number.
    auto position = [&](std::int32_t offset) {
        out.WriteInt(offset);
        if (version < 4 || offset < 0)
            return;
        const CFunction* f = image.FindFunctionAt(offset);
        out.WriteString(f->name);
        out.WriteInt(offset - f->address);
        out.WriteInt(static_cast<std::int32_t>(f->crc));
    };
    // Writes the count and then the entries from the highest index down to 0. The loop tests
    // before it decrements, so an empty stack writes the count 0 and nothing more, although the
    // index is unsigned.
    auto stack = [&](const CIntStack& s, bool positions) {
        out.WriteInt(static_cast<std::int32_t>(s.Size()));
        for (std::size_t d = s.Size(); d-- > 0;) {
            std::int32_t v = 0;
            s.At(d, v);
            if (positions)
                position(v);
            else
                out.WriteInt(v);
        }
    };
    out.WriteString("RSM");
    out.WriteInt(version);
    out.WriteString(key);
    // A count is written even without comments, because the reader expects one from version 7 on.
    if (version >= 7) {
        out.WriteInt(static_cast<std::int32_t>(comments.size()));
        for (const auto& c : comments)
            out.WriteString(c);
    }
    position(vm.CodeOffset());
    out.WriteInt(0);
    const auto operands = vm.OperandStack().CopyUsed();
    out.WriteInt(static_cast<std::int32_t>(operands.size()));
    out.WriteInts(operands);
    // The return offsets change place with version 4. Before it they come ahead of the other
    // stacks as bare numbers; from then on they follow them, as full positions.
    if (version < 4)
        stack(vm.ReturnOffsets(), false);
    stack(vm.LocalPages(), false);
    stack(vm.CallKinds(), false);
    stack(vm.StructPages(), false);
    if (version >= 4)
        stack(vm.ReturnOffsets(), true);
    out.WriteInt(pages.GetGlobalPageNumber());
    out.WriteInt(0);
    out.WriteInt(1); // one pair, which a reader skips
    out.WriteInts({0, 0});
    if (version >= 9)
        out.WriteInt(pages.GetSerialCounter());
    // The table is written with its gaps, so the place of an entry is its page number and the
    // numbers held in slots and stacks stay right.
    out.WriteInt(pages.GetTableSize());
    for (int n = 0; n < pages.GetTableSize(); ++n) {
        CPage* p = pages.GetPage(n);
        if (!p) {
            // A free number is marked by -1 where a used one has its kind, and has no further
            // fields.
            out.WriteInt(-1);
            continue;
        }
        out.WriteInt(p->GetKind());
        if (version >= 1)
            out.WriteInt(p->GetRefCount());
        auto types = [&] {
            const auto& t = p->GetSlotTypes();
            out.WriteInt(t.GetCount());
            for (int i = 0; i < t.GetCount(); ++i)
                out.WriteInt(t[i]);
        };
        // Layout indexes count the functions first and the structs after them. With 3 function
        // layouts, layout 4 is struct 1. The result has a meaning just for struct pages, the one
        // case that uses it.
        const StructType* st = image.GetStruct(p->GetLayoutIndex() - image.GetLayoutFunctionCount());
        switch (p->GetKind()) {
        case kPageGlobal:
            out.WriteInt(-1);
            types();
            break;
        case kPageLocal:
            // From version 5 on the function is named. A name still finds it after functions were
            // renumbered, which an index does not.
            if (version >= 5)
                out.WriteString(name(p->GetLayoutIndex()));
            else
                out.WriteInt(p->GetLayoutIndex());
            types();
            if (version >= 8)
                out.WriteInt(p->GetThisPage());
            break;
        case kPageString: out.WriteInt(0); break;
        case kPageArray:
            out.WriteInt(p->GetDimensionLevel());
            out.WriteInt(p->GetArrayType());
            // An array whose elements are not structs has no struct to name and gets an empty
            // text, so the field is still there.
            if (version >= 5)
                out.WriteString(image.GetStruct(p->GetElementStruct()) ? image.GetStruct(p->GetElementStruct())->name
                                                                       : "");
            else
                out.WriteInt(p->GetElementStruct());
            out.WriteInt(p->GetRank());
            out.WriteInt(p->IsAllocated() ? 1 : 0);
            break;
        case kPageStruct:
            if (version >= 5) {
                out.WriteString(name(st->constructorIndex));
                out.WriteString(name(st->destructorIndex));
            } else {
                // Constructor and destructor keep the same order in both forms, as two numbers
                // here and as two names above.
                out.WriteInts({st->constructorIndex, st->destructorIndex});
            }
            if (version >= 2)
                out.WriteInt(0);
            if (version >= 5)
                out.WriteString(st->name);
            else
                out.WriteInt(p->GetLayoutIndex());
            types();
            break;
        default: break;
        }
        // Size and raw bytes end the entry of each kind of page, after the fields of its own.
        out.WriteInt(p->GetSize());
        out.Write(p->GetData(), p->GetSize());
    }
    // The names stand in index order, so a reader can turn an old function number back into a
    // name.
    if (version >= 6) {
        out.WriteInt(image.GetFunctionCount());
        for (int i = 0; i < image.GetFunctionCount(); ++i)
            out.WriteString(name(i));
    }
    // Copied out, because the buffer belongs to the writer and goes away with it on return.
    return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetPosition());
}

} // namespace kelp3vm::savetest
