/*
 * Checks the interface objects through which native code reads and changes script data: strings,
 * arrays, structs, raw page memory and the global variables. The PageViews tests create pages in a
 * bare page manager with a two-struct layout, ask for a view by page number, and compare what the
 * view does with the page beneath it. The last test gets its view from a loaded machine instead.
 * Messages are captured throughout, because an index out of range must be reported while a wrong
 * element type is refused silently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/interfaces/memory.h"
#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "base/interfaces/vm_global.h"
#include "tests/support/message_capture.h"
#include "tests/support/script_machine.h"
#include "vm/heap/page_manager.h"
#include "vm/jaffa_vm.h"
#include "vm/native/page_views.h"

namespace kelp3vm {
namespace {

// The two range messages differ in spelling and spacing, and they are compared exactly.
const char* const kArrayRange = "データー範囲外のアクセス【IVMArray】";
const char* const kStructRange = "データ範囲外のアクセス【 IVMStruct 】";

// Struct 0 "Item": int, float, string, struct Leaf, int[], bool; struct 1 "Leaf": int.
class PageViews : public ::testing::Test {
protected:
    PageViews() : pages(nullptr, &layout)
    {
        // A member is a pair of type number and struct number, with -1 where no struct applies.
        // {13, 1} is therefore a struct member that holds struct 1, Leaf.
        layout.structs = {
            {"Item", -1, -1, {{10, -1}, {11, -1}, {12, -1}, {13, 1}, {14, -1}, {47, -1}}},
            {"Leaf", -1, -1, {{10, -1}}},
        };
    }

    int Array(int type, int structNumber = -1) { return pages.NewArrayPage(type, structNumber); }
    IVMArray* ArrayView(int number) { return GetArrayView(pages, number); }

    // Declared before pages, which keeps its address: members are built in this order and
    // destroyed in reverse, so the layout outlives the manager.
    SHeapLayout layout;
    CPageManager pages;
    testsupport::MessageCapture messages;
};

TEST_F(PageViews, StringViewReadsAndGrowsItsPageAndIsMadeOnce)
{
    int number = -1;
    ASSERT_TRUE(pages.NewStringPageFromText("longer text", number));
    IString* text = GetStringView(pages, number);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(GetStringView(pages, number), text);
    EXPECT_STREQ(text->Get(), "longer text");

    // The page was made for 11 characters and a NUL, 12 bytes. The shorter text needs 3, but the
    // size stays at 12.
    text->Set("ab");
    EXPECT_STREQ(text->Get(), "ab");
    EXPECT_EQ(pages.GetPage(number)->GetSize(), 12); // never shrinks
    // This text does not fit in 12 bytes, so the page must grow while the view obtained earlier
    // stays usable.
    text->Set("a much longer text than before");
    EXPECT_STREQ(pages.GetPage(number)->GetText(), "a much longer text than before");
    text->Set(nullptr);
    EXPECT_STREQ(text->Get(), "");

    // Views exist only for pages of their kind.
    EXPECT_EQ(GetStringView(pages, 9999), nullptr);
    EXPECT_EQ(GetStringView(pages, Array(14)), nullptr);
    EXPECT_EQ(GetStructView(pages, number), nullptr);
    EXPECT_EQ(GetArrayView(pages, number), nullptr);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PageViews, UnallocatedArrayIsEmptyAndElementAccessIsOutOfRange)
{
    IVMArray* a = ArrayView(Array(14));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNumof(), 0);
    EXPECT_EQ(a->GetIntPointer(0), nullptr);
    // Together with the read above this makes two messages. An unallocated array has no valid
    // index, not even 0.
    EXPECT_FALSE(a->SetInt(-1, 5));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{kArrayRange, kArrayRange}));
}

TEST_F(PageViews, TwoDimensionalArrayHandsOutRowsNotElements)
{
    // Dimensions {3, 2} give a top level of three sub-arrays, each a page of two ints. Only the
    // rows have int elements, hence type 14 above and type 10 in a row.
    IVMArray* a = ArrayView(Array(14));
    const int dims[] = {3, 2};
    ASSERT_TRUE(a->Alloc(dims, 2));
    EXPECT_EQ(a->GetNumof(), 3);
    EXPECT_EQ(a->GetRank(), 2);
    EXPECT_EQ(a->GetType(), 14); // a level of sub-arrays
    EXPECT_EQ(a->GetIntPointer(0), nullptr);
    EXPECT_TRUE(messages.texts.empty()); // index 0 is valid: no message

    IVMArray* row = a->GetArray(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetType(), 10);
    EXPECT_EQ(row->GetNumof(), 2);
    ASSERT_NE(row->GetIntPointer(1), nullptr);
    EXPECT_EQ(*row->GetIntPointer(1), 0);
    EXPECT_TRUE(row->SetInt(1, 9));
    EXPECT_EQ(*row->GetIntPointer(1), 9);
    // A row is the last level, so it has no sub-arrays to hand out.
    EXPECT_EQ(row->GetArray(0), nullptr);

    // Growing the top level adds rows of the same shape, never bare words.
    const int more[] = {5};
    ASSERT_TRUE(a->Realloc(more, 1));
    EXPECT_EQ(a->GetNumof(), 5);
    ASSERT_NE(a->GetArray(4), nullptr);
    EXPECT_EQ(a->GetArray(4)->GetNumof(), 2);
    const int fewer[] = {1};
    // Pages in use are the table size minus the free numbers. Shrinking from 5 rows to 1 must give
    // back 4 row pages, or they would leak.
    const int before = pages.GetTableSize() - static_cast<int>(pages.GetFreeNumbers().GetCount());
    ASSERT_TRUE(a->Realloc(fewer, 1));
    EXPECT_EQ(a->GetNumof(), 1);
    EXPECT_EQ(pages.GetTableSize() - static_cast<int>(pages.GetFreeNumbers().GetCount()), before - 4);

    EXPECT_TRUE(a->Free());
    EXPECT_EQ(a->GetNumof(), 0);
}

TEST_F(PageViews, ArrayAllocRefusesMoreThanFourDimensions)
{
    IVMArray* a = ArrayView(Array(14));
    const int dims[] = {2, 2, 2, 2, 2};
    // Both refusals happen before anything is allocated, so the array is still empty afterwards.
    EXPECT_FALSE(a->Alloc(dims, 5));
    EXPECT_FALSE(a->Realloc(dims, 5));
    EXPECT_EQ(a->GetNumof(), 0);
    EXPECT_TRUE(a->Alloc(dims, 0)); // no dimensions: freed
    EXPECT_TRUE(a->Alloc(dims, 4));
    EXPECT_EQ(a->GetRank(), 4);
}

TEST_F(PageViews, StringArrayReallocAppendsEmptyStringPages)
{
    IVMArray* a = ArrayView(Array(16));
    const int three[] = {3};
    ASSERT_TRUE(a->Alloc(three, 1));
    EXPECT_TRUE(a->SetString(2, "two"));
    const int five[] = {5};
    ASSERT_TRUE(a->Realloc(five, 1));
    ASSERT_EQ(a->GetNumof(), 5);
    EXPECT_STREQ(a->GetString(2)->Get(), "two");
    for (int i : {3, 4}) {
        ASSERT_NE(a->GetString(i), nullptr);
        EXPECT_STREQ(a->GetString(i)->Get(), "");
    }
    // Each new element needs a page of its own; with a shared one, writing to element 3 would
    // change element 4 as well.
    EXPECT_NE(a->GetString(3), a->GetString(4));
    EXPECT_EQ(a->GetType(), 12);
    EXPECT_EQ(a->GetIntPointer(0), nullptr);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PageViews, ArrayElementTypesAndStructNames)
{
    // Several array types share an element type. Type 18 has none and yields -1.
    const struct {
        int arrayType;
        int elementType;
    } types[] = {{14, 10}, {22, 10}, {15, 11}, {23, 11}, {16, 12}, {24, 12}, {17, 13}, {25, 13},
                 {30, 27}, {32, 27}, {50, 47}, {52, 47}, {66, 63}, {68, 63}, {18, -1}};
    for (const auto& t : types)
        EXPECT_EQ(ArrayView(Array(t.arrayType, 0))->GetType(), t.elementType) << t.arrayType;

    // A name needs both an array type that carries one and a struct number within the layout: type
    // 25 gives null even for Leaf, and number 7 is past the two structs.
    EXPECT_STREQ(ArrayView(Array(17, 1))->GetStructName(), "Leaf");
    EXPECT_EQ(ArrayView(Array(25, 1))->GetStructName(), nullptr);
    EXPECT_EQ(ArrayView(Array(17, 7))->GetStructName(), nullptr);

    IVMArray* items = ArrayView(Array(17, 0));
    const int two[] = {2};
    ASSERT_TRUE(items->Alloc(two, 1));
    IVMStruct* item = items->GetStruct(1);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetStructName(), "Item");

    IVMArray* floats = ArrayView(Array(15));
    ASSERT_TRUE(floats->Alloc(two, 1));
    EXPECT_TRUE(floats->SetFloat(1, 2.5f));
    EXPECT_EQ(*floats->GetFloatPointer(1), 2.5f);
    // An int would fit in the same word, but setters and pointers insist on the element type, so
    // float bits are not overwritten with an int.
    EXPECT_FALSE(floats->SetInt(1, 3));
    EXPECT_EQ(floats->GetIntPointer(1), nullptr);
}

TEST_F(PageViews, StructViewChecksMemberIndexAndType)
{
    int number = -1;
    ASSERT_TRUE(pages.NewStruct(0, number, false));
    IVMStruct* s = GetStructView(pages, number);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GetStructView(pages, number), s);
    EXPECT_STREQ(s->GetStructName(), "Item");
    EXPECT_EQ(s->GetNumof(), 6);
    EXPECT_EQ(s->GetType(4), 14);

    EXPECT_TRUE(s->SetInt(0, 11));
    EXPECT_EQ(*s->GetIntPointer(0), 11);
    EXPECT_TRUE(s->SetInt(5, 1)); // bool members take ints too
    EXPECT_TRUE(s->SetFloat(1, 0.5f));
    EXPECT_EQ(*s->GetFloatPointer(1), 0.5f);
    EXPECT_TRUE(s->SetString(2, "member"));
    EXPECT_STREQ(s->GetString(2)->Get(), "member");
    // The nested struct and the array member have pages as soon as the outer struct is created;
    // the array simply starts with no elements.
    ASSERT_NE(s->GetStruct(3), nullptr);
    EXPECT_STREQ(s->GetStruct(3)->GetStructName(), "Leaf");
    ASSERT_NE(s->GetArray(4), nullptr);
    EXPECT_EQ(s->GetArray(4)->GetNumof(), 0);

    // Wrong type: null or false, no message.
    EXPECT_EQ(s->GetIntPointer(1), nullptr);
    EXPECT_FALSE(s->SetFloat(0, 1.0f));
    EXPECT_EQ(s->GetString(0), nullptr);
    EXPECT_EQ(s->GetArray(2), nullptr);
    EXPECT_TRUE(messages.texts.empty());

    // Valid members are 0 to 5, so 6 and -1 lie just outside. Each of these three calls reports
    // once, GetType included.
    EXPECT_EQ(s->GetType(6), -1);
    EXPECT_EQ(s->GetIntPointer(-1), nullptr);
    EXPECT_FALSE(s->SetString(6, "x"));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{kStructRange, kStructRange, kStructRange}));
}

TEST_F(PageViews, MemoryViewWorksOnThePageBytesAndIsNeverFreedByRelease)
{
    int number = -1;
    ASSERT_TRUE(pages.NewStringPageFromText("abc", number));
    IMemory* memory = GetMemoryView(pages, number);
    ASSERT_NE(memory, nullptr);
    // Three characters and the terminating NUL.
    EXPECT_EQ(memory->GetSize(), 4);
    // The count starts at 1 and stops at 0 instead of going negative. Reaching 0 does not destroy
    // the view, which is tied to the page, so the next lookup returns the same pointer.
    EXPECT_EQ(memory->AddRef(), 2);
    EXPECT_EQ(memory->Release(), 1);
    EXPECT_EQ(memory->Release(), 0);
    EXPECT_EQ(memory->Release(), 0);
    EXPECT_EQ(GetMemoryView(pages, number), memory);

    EXPECT_TRUE(memory->Resize(8));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory->GetData())), "abc");
    // A refused Resize leaves the 8 bytes as they were, unlike a refused Alloc, which drops the
    // contents first.
    EXPECT_FALSE(memory->Resize(-1));
    EXPECT_EQ(memory->GetSize(), 8);
    EXPECT_FALSE(memory->Alloc(-1));
    EXPECT_EQ(memory->GetSize(), 0); // emptied before the size was refused
    EXPECT_EQ(memory->GetData(), nullptr);
    EXPECT_TRUE(memory->Alloc(2));
    EXPECT_EQ(memory->GetSize(), 2);
    memory->Clear();
    EXPECT_EQ(memory->GetSize(), 0);
}

TEST(GlobalView, ComesFromTheMachineAndGuardsPageHoldingGlobals)
{
    testsupport::MessageCapture messages;
    testsupport::ScriptMachine machine("main main\n"
                                       "global int count = 3\n"
                                       "global string title = \"old\"\n"
                                       "global array_int table\n"
                                       "global delegate handlers\n"
                                       "func main int\nPUSH 0\nRETURN\nend\n");
    ASSERT_TRUE(machine.loaded);
    CJaffaVM* vm = machine.vm;
    auto* globals = static_cast<IVMGlobal*>(vm->QueryInterface(&guids::IVMGlobal));
    ASSERT_NE(globals, nullptr);
    // Asking again returns the same object, not a new one.
    EXPECT_EQ(vm->QueryInterface(&guids::IVMGlobal), globals);

    EXPECT_EQ(globals->GetNumof(), 4);
    EXPECT_STREQ(globals->GetName(1), "title");
    EXPECT_EQ(globals->GetType(2), 14);
    // Index 4 is one past the last global. GetType answers -1 without a message, as the empty list
    // below confirms, whereas the struct view's GetType does report.
    EXPECT_EQ(globals->GetType(4), -1);
    EXPECT_EQ(globals->Get(0), 3);
    // Get returns one word for any type: the value itself for an int, but the address of a view
    // for a string or an array, which the caller must cast back.
    auto* title = reinterpret_cast<IString*>(globals->Get(1));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->Get(), "old");
    EXPECT_NE(reinterpret_cast<IVMArray*>(globals->Get(2)), nullptr);
    EXPECT_TRUE(messages.texts.empty());

    const int value = 42;
    // Set reads its pointer by the global's type: the address of an int here, the characters
    // themselves for a string.
    EXPECT_TRUE(globals->Set(0, &value));
    EXPECT_EQ(globals->Get(0), 42);
    EXPECT_TRUE(globals->Set(1, "new"));
    // The view fetched before the Set shows the new text, so the string was changed in place and
    // pointers already handed out stay current.
    EXPECT_STREQ(title->Get(), "new");
    const std::intptr_t tableBefore = globals->Get(2); // the view of the page the global holds
    // Overwriting the page number with 42 would lose the array the global holds, so the call is
    // refused and the same view is still returned.
    EXPECT_FALSE(globals->Set(2, &value));
    EXPECT_EQ(globals->Get(2), tableBefore);
    EXPECT_FALSE(globals->Set(3, &value)); // a delegate page number is no plain word
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"このメンバには設定できない【IVMGlobal】",
                                        "このメンバには設定できない【IVMGlobal】"}));
    messages.texts.clear();

    EXPECT_EQ(globals->GetName(4), nullptr);
    // The 0 returned here could also be a real value; only the message tells them apart.
    EXPECT_EQ(globals->Get(-1), 0);
    EXPECT_FALSE(globals->Set(4, &value));
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"データー範囲外のアクセス【IVMGlobal】", "データ範囲外のアクセス【IVMGlobal】",
                                        "データー範囲外のアクセス【IVMGlobal】"}));
}

} // namespace
} // namespace kelp3vm
