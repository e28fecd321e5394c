/*
 * Checks the page manager: page numbers, reference counts, the cache of released objects, serials,
 * and the creation, copying and release of structs, frames and globals. A page whose last
 * reference goes leaves the table; its object goes to the cache while there is room, and its
 * number goes to a free list used from the end. Later tests build nested structs from the
 * fixture's layout and compare the recorded calls to prove the order of construction and
 * destruction.
 */
#include <string>
#include <vector>

#include "tests/support/message_capture.h"
#include "tests/vm/heap/heap_fixture.h"

using heaptest::HeapTest;
using kelp3vm::CPage;
using kelp3vm::CPageManager;

namespace {

// The last element of the result is the number that the next new page takes.
std::vector<int> FreeNumbers(CPageManager& m)
{
    const auto& v = m.GetFreeNumbers();
    return std::vector<int>(v.GetData(), v.GetData() + v.GetCount());
}

} // namespace

TEST_F(HeapTest, ReleaseDecrementsThenCachesAndReusesTheNumber)
{
    const int a = manager.NewStringPage();
    const int b = manager.NewStringPage();
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    ASSERT_TRUE(manager.AddRef(a));
    EXPECT_EQ(Page(a)->GetRefCount(), 2);

    EXPECT_TRUE(manager.ReleasePage(a));
    EXPECT_TRUE(manager.IsValid(a));
    EXPECT_EQ(Page(a)->GetRefCount(), 1);

    // The second release drops the last reference: the table entry empties, the object moves to
    // the cache and the number to the free list.
    EXPECT_TRUE(manager.ReleasePage(a));
    EXPECT_FALSE(manager.IsValid(a));
    EXPECT_EQ(manager.GetCache().GetCount(), 1);
    EXPECT_EQ(FreeNumbers(manager), std::vector<int>{a});

    // Invalid and empty numbers change nothing.
    for (int n : {-1, a, 2, 1000})
        EXPECT_FALSE(manager.ReleasePage(n)) << n;
    EXPECT_EQ(Page(b)->GetRefCount(), 1);
    EXPECT_EQ(manager.GetCache().GetCount(), 1);

    EXPECT_EQ(manager.NewDelegatePage(), a);
    // The free list is empty again, so the table grows by the next unused number, 2.
    EXPECT_EQ(manager.NewDelegatePage(), 2);
}

TEST_F(HeapTest, CacheKeepsThirtyTwoObjectsAndReusedStringsAreEmpty)
{
    std::vector<int> pages;
    // All 33 pages must exist before the first is released. Releasing each one at once would reuse
    // a single object and never fill the cache.
    for (int i = 0; i < 33; ++i)
        pages.push_back(StringPage("some text"));
    for (int n : pages)
        ASSERT_TRUE(manager.ReleasePage(n));
    EXPECT_EQ(manager.GetCache().GetCount(), 32);

    // The most recently cached object comes back, re-initialised for its new kind.
    const int s = manager.NewStringPage();
    EXPECT_EQ(Text(s), "");
    // An empty string still counts one byte, its terminator.
    EXPECT_EQ(Page(s)->GetSize(), 1);
    int st = -1;
    // A struct has a layout index and slot types. Both must be gone when its object returns as a
    // string page, or the string would carry the description of slots it does not have.
    ASSERT_TRUE(manager.NewStruct(3, st, false));
    ASSERT_TRUE(manager.ReleasePage(st));
    const int again = manager.NewStringPage();
    EXPECT_EQ(Text(again), "");
    EXPECT_EQ(Page(again)->GetLayoutIndex(), -1);
    EXPECT_EQ(Page(again)->GetSlotTypes().GetCount(), 0);
}

TEST_F(HeapTest, SerialsWrapAfterTheLimitAndChangeOnReuse)
{
    manager.SetSerialCounter(CPageManager::kMaxSerial);
    const int a = manager.NewStringPage();
    const int b = manager.NewStringPage();
    EXPECT_EQ(Page(a)->GetSerial(), 9999999);
    // After the limit the counter restarts at 1, not 0.
    EXPECT_EQ(Page(b)->GetSerial(), 1);
    ASSERT_TRUE(manager.ReleasePage(b));
    const int c = manager.NewStringPage();
    ASSERT_EQ(c, b);
    // Number b is used again but the serial moves on from 1 to 2, which lets a stored number and
    // serial be recognised as out of date.
    EXPECT_EQ(Page(c)->GetSerial(), 2);
}

TEST_F(HeapTest, RebuildFreeNumbersReusesTheHighestFirst)
{
    for (int i = 0; i < 9; ++i)
        manager.NewStringPage();
    ASSERT_TRUE(manager.ReleasePage(7));
    ASSERT_TRUE(manager.ReleasePage(3));
    // Releasing 7 and then 3 would hand out 3 first. The rebuild orders the list by number
    // instead, so 7 comes first, then 3, and then 9, the first number past the nine pages.
    manager.RebuildFreeNumbers();
    EXPECT_EQ(manager.AllocatePageNumber(), 7);
    EXPECT_EQ(manager.AllocatePageNumber(), 3);
    EXPECT_EQ(manager.AllocatePageNumber(), 9);
}

TEST_F(HeapTest, FreeNumberStillHoldingAPageIsReported)
{
    testsupport::MessageCapture capture;
    const int a = manager.NewStringPage();
    ASSERT_TRUE(manager.ReleasePage(a));
    // Storing a page by hand under a number that is still on the free list creates the conflict.
    // NewStringPage then takes that number, finds it occupied, and reports it and returns -1
    // instead of overwriting the page.
    ASSERT_TRUE(manager.StorePage(a, new CPage(&manager, kelp3vm::kPageString)));
    EXPECT_EQ(manager.NewStringPage(), -1);
    ASSERT_EQ(capture.texts.size(), 1u);
    EXPECT_EQ(capture.texts[0], "ページNULLチェックエラー");
}

TEST_F(HeapTest, MembersAreConstructedFirstAndDestroyedAfterTheirOwner)
{
    int outer = -1;
    ASSERT_TRUE(manager.NewStruct(1, outer, true));
    const int a = Slot(outer, 0);
    const int b = Slot(outer, 2);
    using Calls = std::vector<std::pair<int, int>>;
    // Constructor 10 runs for both Inner members in slot order before Outer's constructor 12, so
    // an owner can rely on finished members. Release mirrors this: destructor 13 first, then the
    // members from the last to the first.
    EXPECT_EQ(host.calls, (Calls{{10, a}, {10, b}, {12, outer}}));
    // Layout indexes count the functions first, then the structs: three functions plus struct 1
    // gives 4.
    EXPECT_EQ(Page(outer)->GetLayoutIndex(), 3 + 1);
    EXPECT_EQ(Page(outer)->GetStructInfo()->name, "Outer");

    host.calls.clear();
    ASSERT_TRUE(manager.ReleasePage(outer));
    EXPECT_EQ(host.calls, (Calls{{13, outer}, {11, b}, {11, a}}));
    for (int n = 0; n < manager.GetTableSize(); ++n)
        EXPECT_FALSE(manager.IsValid(n)) << n;
}

TEST_F(HeapTest, StructCreationFailures)
{
    int out = -1;
    EXPECT_FALSE(manager.NewStruct(99, out, true));
    EXPECT_FALSE(manager.NewStruct(-1, out, true));
    // A struct that contains itself fails instead of recursing without end.
    EXPECT_FALSE(manager.NewStruct(2, out, true));
    // The host now reports failure for Outer's constructor, which makes the whole creation fail.
    // With the last argument false no constructor is called, so the same struct can be created.
    host.failingFunction = 12;
    EXPECT_FALSE(manager.NewStruct(1, out, true));
    host.calls.clear();
    EXPECT_TRUE(manager.NewStruct(1, out, false));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(HeapTest, LocalPageArgumentsAndRelease)
{
    int target = -1;
    ASSERT_TRUE(manager.NewStruct(3, target, false));
    int local = -1;
    ASSERT_TRUE(manager.NewLocalPage(1, local));
    // The frame makes an empty string for its string slot. SetArguments puts the caller's string
    // there instead and must release this one, or its page would leak.
    const int madeString = Slot(local, 1);
    EXPECT_EQ(Text(madeString), "");
    EXPECT_EQ(Slot(local, 2), -1);
    EXPECT_EQ(Page(local)->GetLayoutIndex(), 1);

    const int arg = StringPage("arg");
    // As popped from the operand stack: last argument first.
    const std::int32_t words[] = {2, target, arg, 5};
    // The words are read backwards: 5 goes to slot 0, arg to slot 1, and target with its index 2
    // to slots 2 and 3.
    ASSERT_TRUE(Page(local)->SetArguments(words, 4));
    EXPECT_FALSE(manager.IsValid(madeString));
    EXPECT_EQ(Slot(local, 0), 5);
    EXPECT_EQ(Slot(local, 1), arg);
    EXPECT_EQ(Slot(local, 2), target);
    EXPECT_EQ(Slot(local, 3), 2);
    // The reference slot adds a count to target, so it has 2 until the frame is released. The
    // string argument is handed over instead: arg disappears together with the frame.
    EXPECT_EQ(Page(target)->GetRefCount(), 2);

    ASSERT_TRUE(manager.ReleasePage(local));
    EXPECT_FALSE(manager.IsValid(arg));
    EXPECT_FALSE(manager.IsValid(local));
    EXPECT_EQ(Page(target)->GetRefCount(), 1);

    int method = -1;
    ASSERT_TRUE(manager.NewMethodPage(2, method, target));
    EXPECT_EQ(Page(method)->GetThisPage(), target);
    EXPECT_EQ(Page(Slot(method, 0))->GetArrayType(), 14);
    EXPECT_EQ(Page(Slot(method, 1))->GetKind(), kelp3vm::kPageDelegate);
    // A struct local starts as -1, unlike a struct member, for which NewStruct creates a page at
    // once.
    EXPECT_EQ(Slot(method, 2), -1);
    // Only functions 0 to 2 exist; layout index 3 belongs to the first struct and is no valid
    // frame.
    EXPECT_FALSE(manager.NewLocalPage(3, local));
}

// A frame released by the call path is held back for the next call, but every
// other user of the cache and the free list sees them as a plain release leaves them.
TEST_F(HeapTest, ReleasedPlainFramesComeBackInReleaseOrder)
{
    // Leaves the free list as 0, 1, 2 and three objects in the cache, so the first frame below
    // takes number 2.
    for (int i = 0; i < 3; ++i)
        StringPage("x");
    for (int n : {0, 1, 2})
        ASSERT_TRUE(manager.ReleasePage(n));
    const kelp3vm::SHeapVariable ints[] = {{10, -1}, {10, -1}};
    // The slots come from the list passed in, not from the layout of the function: function 0 has
    // no locals there, yet its frame gets two words. The one argument fills slot 0 and the other
    // slot starts at 0.
    auto frame = [this, &ints](int function, std::int32_t argument, int& number) {
        CPage* page = nullptr;
        EXPECT_EQ(manager.NewPlainFrame(function, ints, 2, &argument, 1, number, page), 1);
        EXPECT_EQ(page, Page(number));
        return page;
    };

    int a = -1;
    CPage* pa = frame(0, 7, a);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(Slot(a, 0), 7);
    EXPECT_EQ(Slot(a, 1), 0);
    manager.ReleasePlainFrame(a, pa);
    EXPECT_FALSE(manager.IsValid(a));
    // The same number and object again, fresh words and serial.
    const int serial = manager.GetSerialCounter();
    int again = -1;
    EXPECT_EQ(frame(1, 9, again), pa);
    EXPECT_EQ(again, a);
    EXPECT_EQ(Slot(again, 0), 9);
    EXPECT_EQ(Page(again)->GetSerial(), serial);
    EXPECT_EQ(Page(again)->GetLayoutIndex(), 1);
    EXPECT_TRUE(Page(again)->HasOnlyPlainSlots());

    // Two releases in a row: the first is on the list below the second.
    int b = -1;
    CPage* pb = frame(0, 1, b);
    manager.ReleasePlainFrame(b, pb);
    manager.ReleasePlainFrame(again, pa);
    // Number 2 was released last and is at the end, above b = 1; the untouched 0 stays at the
    // bottom.
    EXPECT_EQ(FreeNumbers(manager), (std::vector<int>{0, b, again}));
    EXPECT_EQ(manager.GetCache().GetCount(), 3);

    // Any other page takes the last released number and object.
    frame(0, 3, a);
    manager.ReleasePlainFrame(a, Page(a));
    const int s = manager.NewStringPage();
    EXPECT_EQ(s, a);
    EXPECT_EQ(Page(s), pa);
    EXPECT_EQ(Text(s), "");
    EXPECT_EQ(FreeNumbers(manager), (std::vector<int>{0, b}));
}

TEST_F(HeapTest, StructCopiesKeepDistinctPagesAndCounts)
{
    int src = -1;
    ASSERT_TRUE(manager.NewStruct(0, src, true));
    ASSERT_TRUE(Page(Slot(src, 1))->SetText("hi"));
    ASSERT_TRUE(manager.SetSlot(src, 0, 42));
    host.calls.clear();

    int copy = -1;
    ASSERT_TRUE(manager.NewStructCopy(src, 0, copy));
    // Copying a struct runs no constructor; the members are filled from the source.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(Slot(copy, 0), 42);
    EXPECT_NE(Slot(copy, 1), Slot(src, 1));
    EXPECT_EQ(Text(Slot(copy, 1)), "hi");

    // A counted reference member: assignment moves the count, self-assignment keeps it.
    int a = -1, b = -1;
    ASSERT_TRUE(manager.NewStruct(3, a, false));
    ASSERT_TRUE(manager.NewStruct(3, b, false));
    const int target = StringPage("t");
    ASSERT_TRUE(manager.SetSlotPair(b, 1, target, 0));
    // SetSlotPair writes the page and its index into slots 1 and 2. Together with AddRefReferences
    // it adds exactly one count to target, from 1 to 2.
    ASSERT_TRUE(manager.AddRefReferences(Page(b)));
    EXPECT_EQ(Page(target)->GetRefCount(), 2);
    ASSERT_TRUE(manager.AssignStruct(a, b));
    EXPECT_EQ(Slot(a, 1), target);
    EXPECT_EQ(Page(target)->GetRefCount(), 3);
    // Assigning again gives up the old reference and takes the same one anew, so the count stays 3
    // rather than growing with each assignment.
    ASSERT_TRUE(manager.AssignStruct(a, b));
    ASSERT_TRUE(manager.AssignStruct(a, a));
    EXPECT_EQ(Page(target)->GetRefCount(), 3);
    // The struct has three slots, so a pair at slot 2 lacks room for its second word. The call
    // fails, but the first word has been written.
    EXPECT_FALSE(manager.SetSlotPair(b, 2, 1, 2));
    EXPECT_EQ(Slot(b, 2), 1);
}

TEST_F(HeapTest, NestedStructCopyCopiesArraysAndDelegates)
{
    int src = -1, dst = -1;
    ASSERT_TRUE(manager.NewStruct(1, src, false));
    ASSERT_TRUE(manager.NewStruct(1, dst, false));
    ASSERT_TRUE(Page(Slot(Slot(src, 2), 1))->SetText("inner"));
    const int sizes[] = {2};
    ASSERT_TRUE(Page(Slot(src, 1))->AllocArray(1, sizes, false));
    ASSERT_TRUE(Page(Slot(Slot(src, 1), 1))->SetText("elem"));
    ASSERT_TRUE(Page(Slot(src, 3))->AddDelegate(-1, 7, 0));

    // The array in dst is still unallocated here, so the assignment has to allocate it, give each
    // element its own page and go down into the nested structs.
    ASSERT_TRUE(manager.AssignStruct(dst, src));
    EXPECT_EQ(Text(Slot(Slot(dst, 2), 1)), "inner");
    const CPage* array = Page(Slot(dst, 1));
    EXPECT_EQ(array->GetCount(), 2);
    EXPECT_EQ(Text(Slot(Slot(dst, 1), 1)), "elem");
    EXPECT_NE(Slot(Slot(dst, 1), 1), Slot(Slot(src, 1), 1));
    EXPECT_TRUE(Page(Slot(dst, 3))->ContainsDelegate(-1, 7));
}

TEST_F(HeapTest, TeardownRunsEachDestructorOnceAndKeepsPages)
{
    testsupport::MessageCapture capture;
    int global = -1;
    ASSERT_TRUE(manager.NewGlobalPage(global));
    EXPECT_EQ(manager.GetGlobalPageNumber(), global);
    // The globals come after three functions and four structs, hence 7.
    EXPECT_EQ(Page(global)->GetLayoutIndex(), 3 + 4);
    const int outer = Slot(global, 1);
    const int a = Slot(outer, 0), b = Slot(outer, 2);
    host.calls.clear();

    ASSERT_TRUE(manager.ReleasePage(global));
    using Calls = std::vector<std::pair<int, int>>;
    EXPECT_EQ(host.calls, (Calls{{13, outer}, {11, b}, {11, a}}));
    EXPECT_EQ(manager.GetGlobalPageNumber(), -1);
    // Releasing the globals runs the destructors in the usual order but keeps the pages in the
    // table with a count of 0, so a number held elsewhere still leads to a page during teardown.
    ASSERT_TRUE(manager.IsValid(outer));
    EXPECT_EQ(Page(outer)->GetRefCount(), 0);

    // The count is already 0, so one more release takes it to -1, which is reported and returned
    // as a failure.
    EXPECT_FALSE(manager.TeardownRelease(outer));
    ASSERT_EQ(capture.texts.size(), 1u);
    EXPECT_EQ(capture.texts[0], "ReleasePage(" + std::to_string(outer) + ")で参照カウンタが【 -1 】です");
}

TEST_F(HeapTest, SwapArraysAndTotalBytes)
{
    const int ints = manager.NewArrayPage(14, -1);
    const int strings = manager.NewArrayPage(16, -1);
    const int three[] = {3}, one[] = {1};
    ASSERT_TRUE(Page(ints)->AllocArray(1, three, false));
    ASSERT_TRUE(Page(strings)->AllocArray(1, one, false));
    const int element = Slot(strings, 0);
    ASSERT_TRUE(manager.SetSlot(ints, 2, 9));
    const int s = StringPage("abc");
    // 12 + 4 + 1 (element string) + 4 ("abc")
    EXPECT_EQ(manager.TotalPageBytes(), 21);

    // Type, count and elements change places while both page numbers stay, so a holder of the
    // number ints now finds the string array. The element page keeps its own number as well.
    ASSERT_TRUE(manager.SwapArrays(ints, strings));
    EXPECT_EQ(Page(ints)->GetArrayType(), 16);
    EXPECT_EQ(Page(ints)->GetCount(), 1);
    EXPECT_EQ(Slot(ints, 0), element);
    EXPECT_EQ(Page(strings)->GetArrayType(), 14);
    EXPECT_EQ(Slot(strings, 2), 9);
    EXPECT_FALSE(manager.SwapArrays(ints, 999));
    (void)s;
}

TEST_F(HeapTest, PagesThatNameThemselvesFailInsteadOfRecursing)
{
    // A full cache: any page freed under a running loop would be deleted.
    std::vector<int> filler;
    // The strings are created together and released afterwards, since 32 cached objects need 32
    // live pages first.
    for (int i = 0; i < 32; ++i)
        filler.push_back(manager.NewStringPage());
    for (int n : filler)
        manager.ReleasePage(n);

    const int a = manager.NewArrayPage(14, -1);
    const int sizes[] = {1, 1};
    ASSERT_TRUE(Page(a)->AllocArray(2, sizes, false));
    // The only slot of the outer array now names the array itself, so following the elements would
    // never reach an end. Copying, freeing and releasing must each detect this, fail and leave the
    // page valid.
    ASSERT_TRUE(manager.SetSlot(a, 0, a));
    int copy = -1;
    EXPECT_FALSE(manager.NewArrayCopy(a, copy));
    EXPECT_FALSE(Page(a)->FreeArray());
    EXPECT_FALSE(manager.ReleasePage(a));
    EXPECT_TRUE(manager.IsValid(a));

    int outer = -1;
    ASSERT_TRUE(manager.NewStruct(1, outer, false));
    // The same loop through a struct member: the failed release must leave outer in the table with
    // its count still 1.
    ASSERT_TRUE(manager.SetSlot(outer, 0, outer));
    EXPECT_FALSE(manager.ReleasePage(outer));
    ASSERT_TRUE(manager.IsValid(outer));
    EXPECT_EQ(Page(outer)->GetRefCount(), 1);
}
