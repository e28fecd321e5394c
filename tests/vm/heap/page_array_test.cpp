/*
 * Checks how array pages allocate, resize, copy, fill and free their elements. Slots for
 * sub-arrays, strings and structs hold page numbers of the fixture's manager, so the tests follow
 * results from page to page with Slot and Page. Element types are raw type numbers, and the
 * recording host shows which constructors and destructors ran and in what order.
 */
#include <vector>

#include "tests/vm/heap/heap_fixture.h"

using heaptest::HeapTest;
using kelp3vm::CPage;

namespace {

// Words come back as stored, so for arrays of strings, structs or sub-arrays the result lists page
// numbers, not contents.
std::vector<int> Words(CPage* page)
{
    std::vector<int> out;
    for (int i = 0; i < page->GetSlotCount(); ++i) {
        std::int32_t v = 0;
        page->GetSlot(i, v);
        out.push_back(v);
    }
    return out;
}

} // namespace

TEST_F(HeapTest, MultiDimensionalAllocation)
{
    const int a = manager.NewArrayPage(14, -1);
    // Sizes run from the innermost dimension outwards: {3, 2} makes an outer array of two
    // sub-arrays with three ints each.
    const int sizes[] = {3, 2};
    ASSERT_TRUE(Page(a)->AllocArray(2, sizes, true));
    EXPECT_FALSE(Page(a)->AllocArray(2, sizes, true));
    EXPECT_EQ(Page(a)->GetCount(), 2);
    EXPECT_EQ(Page(a)->GetDimensionLevel(), 1);
    // The outer array keeps type 14 for its elements because they are int arrays themselves; at
    // level 0 the element type becomes 10, a plain int.
    EXPECT_EQ(Page(a)->GetElementType(), 14);
    for (int i = 0; i < 2; ++i) {
        CPage* sub = Page(Slot(a, i));
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetDimensionLevel(), 0);
        EXPECT_EQ(sub->GetRank(), 1);
        EXPECT_EQ(sub->GetElementType(), 10);
        EXPECT_EQ(Words(sub), (std::vector<int>{0, 0, 0}));
    }
    int n = -1;
    // GetNumof counts dimensions from 1, outermost first, the reverse of the size list: dimension
    // 1 is sizes[1] = 2 and dimension 2 is sizes[0] = 3.
    EXPECT_TRUE(Page(a)->GetNumof(1, n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(Page(a)->GetNumof(2, n));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(Page(a)->GetNumof(3, n));
    EXPECT_FALSE(Page(a)->GetNumof(0, n));
    int got[2] = {};
    ASSERT_TRUE(Page(a)->GetSizes(got, 2));
    EXPECT_EQ(got[0], 3);
    EXPECT_EQ(got[1], 2);

    // Freeing releases the sub-arrays.
    const int sub0 = Slot(a, 0);
    ASSERT_TRUE(Page(a)->FreeArray());
    EXPECT_FALSE(Page(a)->IsAllocated());
    EXPECT_FALSE(manager.IsValid(sub0));
    // A freed array still answers for dimension 1, with a count of 0 instead of a failure.
    EXPECT_TRUE(Page(a)->GetNumof(1, n));
    EXPECT_EQ(n, 0);
}

TEST_F(HeapTest, AllocationEdgesAndSizeCaps)
{
    // Rank 0, or a size of zero or less, succeeds but leaves the page unallocated, while a
    // negative rank or an oversized request fails. Two sizes of 1 << 16 multiply to 2^32, which
    // would wrap to 0 in 32 bits, so the limit has to hold for the product too.
    struct Case {
        int rank;
        std::vector<int> sizes;
        bool ok, allocated;
    } cases[] = {
        {0, {}, true, false},
        {1, {0}, true, false},
        {2, {4, -1}, true, false},
        {1, {1 << 30}, false, false},
        {2, {1 << 16, 1 << 16}, false, false},
        {-1, {}, false, false},
        {1, {4}, true, true},
    };
    for (const Case& c : cases) {
        const int a = manager.NewArrayPage(14, -1);
        EXPECT_EQ(Page(a)->AllocArray(c.rank, c.sizes.data(), true), c.ok) << c.rank;
        EXPECT_EQ(Page(a)->IsAllocated(), c.allocated) << c.rank;
    }
    const int a = manager.NewArrayPage(14, -1);
    ASSERT_TRUE(Page(a)->ReallocArray(2));
    // A refused size must leave the existing two elements in place.
    EXPECT_FALSE(Page(a)->ReallocArray(1 << 30));
    EXPECT_EQ(Page(a)->GetCount(), 2);
}

TEST_F(HeapTest, StructElementsRunConstructorsAndDestructors)
{
    const int a = manager.NewArrayPage(17, 0);
    const int sizes[] = {2};
    ASSERT_TRUE(Page(a)->AllocArray(1, sizes, true));
    const int e0 = Slot(a, 0), e1 = Slot(a, 1);
    using Calls = std::vector<std::pair<int, int>>;
    EXPECT_EQ(host.calls, (Calls{{10, e0}, {10, e1}}));
    host.calls.clear();
    ASSERT_TRUE(Page(a)->ReallocArray(1));
    EXPECT_EQ(host.calls, (Calls{{11, e1}}));
    ASSERT_TRUE(Page(a)->FreeArray());
    // The calls were not cleared after the shrink, so the list holds e1's destructor from
    // ReallocArray(1), then e0's from FreeArray.
    EXPECT_EQ(host.calls, (Calls{{11, e1}, {11, e0}}));

    const int b = manager.NewArrayPage(17, 0);
    ASSERT_TRUE(Page(b)->AllocOne());
    EXPECT_FALSE(Page(b)->AllocOne());
    EXPECT_EQ(Page(Slot(b, 0))->GetKind(), kelp3vm::kPageStruct);
}

TEST_F(HeapTest, ReallocStringArray)
{
    const int a = manager.NewArrayPage(16, -1);
    ASSERT_TRUE(Page(a)->ReallocArray(5));
    // The page numbers are saved first because the shrink removes the slots that hold them.
    const std::vector<int> elements = Words(Page(a));
    ASSERT_TRUE(Page(a)->ReallocArray(2));
    EXPECT_EQ(Page(a)->GetCount(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(manager.IsValid(elements[i]), i < 2) << i;
    // Released from the last element down: element 2's number is reused first.
    EXPECT_EQ(manager.NewStringPage(), elements[2]);
    EXPECT_EQ(manager.NewStringPage(), elements[3]);

    ASSERT_TRUE(Page(a)->ReallocArray(4));
    EXPECT_EQ(Text(Slot(a, 3)), "");
    // A negative size on an allocated array frees it and returns false; once nothing is allocated,
    // 0 and -3 both succeed without effect.
    EXPECT_FALSE(Page(a)->ReallocArray(-1));
    EXPECT_FALSE(Page(a)->IsAllocated());
    EXPECT_TRUE(Page(a)->ReallocArray(0));
    EXPECT_TRUE(Page(a)->ReallocArray(-3));
    const int bad = manager.NewArrayPage(22, -1);
    ASSERT_TRUE(Page(bad)->ReallocArray(1));
    EXPECT_FALSE(Page(bad)->GrowArray(2));
}

TEST_F(HeapTest, CopyRangeClipsAndHandlesOverlap)
{
    const int a = manager.NewArrayPage(14, -1);
    const int b = manager.NewArrayPage(14, -1);
    // Each case starts with a = 1..5 and b = 10..14. Clipping one end shifts the other: dest -1
    // with count 3 drops the first element, so b[1] and b[2], 11 and 12, land in slots 0 and 1.
    // Within one array the source must be read as it was before the copy: a plain forward loop
    // would turn the first case into 1, 1, 1, 1, 5.
    struct Case {
        int dest, src, count;
        bool self;
        int copied;
        std::vector<int> expected;
    } cases[] = {
        {1, 0, 3, true, 3, {1, 1, 2, 3, 5}},     {0, 1, 3, true, 3, {2, 3, 4, 4, 5}},
        {-1, 0, 3, false, 2, {11, 12, 3, 4, 5}}, {0, -2, 3, false, 1, {1, 2, 10, 4, 5}},
        {3, 0, 10, false, 2, {1, 2, 3, 10, 11}}, {0, 0, -1, false, 0, {1, 2, 3, 4, 5}},
        {5, 0, 1, false, 0, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        for (int p : {a, b}) {
            Page(p)->FreeArray();
            ASSERT_TRUE(Page(p)->ReallocArray(5));
        }
        for (int i = 0; i < 5; ++i) {
            manager.SetSlot(a, i, i + 1);
            manager.SetSlot(b, i, i + 10);
        }
        // CopyRange replaces the count with the number really copied, hence the local variable. A
        // range clipped to nothing still returns true, with 0.
        int n = c.count;
        ASSERT_TRUE(Page(a)->CopyRange(c.dest, Page(c.self ? a : b), c.src, n));
        EXPECT_EQ(n, c.copied) << c.dest << "," << c.src;
        EXPECT_EQ(Words(Page(a)), c.expected) << c.dest << "," << c.src;
    }
}

TEST_F(HeapTest, FillAndStringElementCopies)
{
    const int a = manager.NewArrayPage(16, -1);
    ASSERT_TRUE(Page(a)->ReallocArray(5));
    const int value = StringPage("zz");
    int n = 3;
    ASSERT_TRUE(Page(a)->Fill(1, n, value));
    EXPECT_EQ(n, 3);
    const char* expected[] = {"", "zz", "zz", "zz", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Text(Slot(a, i)), expected[i]) << i;
    // Each filled element gets a page of its own; with a shared page, changing one element would
    // change its neighbours.
    EXPECT_NE(Slot(a, 1), Slot(a, 2));

    const int ints = manager.NewArrayPage(14, -1);
    ASSERT_TRUE(Page(ints)->ReallocArray(3));
    n = 3;
    // Three elements from index -1 cover -1, 0 and 1, so two are written and n becomes 2.
    ASSERT_TRUE(Page(ints)->Fill(-1, n, 7));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Words(Page(ints)), (std::vector<int>{7, 7, 0}));
    const int delegates = manager.NewArrayPage(66, -1);
    ASSERT_TRUE(Page(delegates)->ReallocArray(1));
    n = 1;
    EXPECT_FALSE(Page(delegates)->Fill(0, n, 1));

    int copy = -1;
    ASSERT_TRUE(manager.NewArrayCopy(a, copy));
    EXPECT_EQ(Page(copy)->GetCount(), 5);
    EXPECT_EQ(Text(Slot(copy, 2)), "zz");
    EXPECT_NE(Slot(copy, 2), Slot(a, 2));
}

TEST_F(HeapTest, ArrayCopyOfTwoDimensionsIsIndependent)
{
    const int a = manager.NewArrayPage(14, -1);
    const int sizes[] = {2, 3};
    ASSERT_TRUE(Page(a)->AllocArray(2, sizes, false));
    manager.SetSlot(Slot(a, 2), 1, 99);
    int copy = -1;
    ASSERT_TRUE(manager.NewArrayCopy(a, copy));
    ASSERT_EQ(Page(copy)->GetCount(), 3);
    EXPECT_NE(Slot(copy, 2), Slot(a, 2));
    EXPECT_EQ(Slot(Slot(copy, 2), 1), 99);
    // A write to the copy's sub-array must not reach the original, which keeps its 99.
    manager.SetSlot(Slot(copy, 2), 1, 5);
    EXPECT_EQ(Slot(Slot(a, 2), 1), 99);

    int unallocated = -1;
    ASSERT_TRUE(manager.NewArrayCopy(manager.NewArrayPage(16, -1), unallocated));
    EXPECT_FALSE(Page(unallocated)->IsAllocated());
    EXPECT_FALSE(manager.NewArrayCopy(StringPage("x"), unallocated));
}
