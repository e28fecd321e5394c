/*
 * Checks the entry lists of delegate pages: adding, removing, assigning and cleaning. An entry is
 * an object page, a function and the object's serial; object and function identify it, while the
 * serial tells whether the page number still belongs to the same object.
 */
#include <tuple>
#include <vector>

#include "tests/vm/heap/heap_fixture.h"

using heaptest::HeapTest;
using kelp3vm::CPage;

namespace {

using Entry = std::tuple<int, int, int>;

std::vector<Entry> Entries(const CPage* page)
{
    std::vector<Entry> out;
    for (int i = 0; i < page->GetDelegateCount(); ++i) {
        std::int32_t o, f, s;
        page->GetDelegate(i, o, f, s);
        out.emplace_back(o, f, s);
    }
    return out;
}

} // namespace

TEST_F(HeapTest, DelegateEntryOperations)
{
    CPage* d = Page(manager.NewDelegatePage());
    EXPECT_EQ(d->GetSize(), 0);
    ASSERT_TRUE(d->AddDelegate(1, 5, 100));
    ASSERT_TRUE(d->AddDelegate(2, 6, 200));
    // The pair (1, 5) is already listed, so its old entry goes and a new one with serial 101 joins
    // the end.
    ASSERT_TRUE(d->AddDelegate(1, 5, 101)); // moves to the end
    ASSERT_TRUE(d->AddDelegate(3, 0, 0));   // no function: no change
    EXPECT_EQ(Entries(d), (std::vector<Entry>{{2, 6, 200}, {1, 5, 101}}));
    EXPECT_TRUE(d->ContainsDelegate(1, 5));
    EXPECT_FALSE(d->ContainsDelegate(1, 6));

    ASSERT_TRUE(d->RemoveDelegate(2, 6));
    ASSERT_TRUE(d->RemoveDelegate(9, 9));
    EXPECT_EQ(Entries(d), (std::vector<Entry>{{1, 5, 101}}));
    // One entry takes three 4-byte words, so a single entry gives 12.
    EXPECT_EQ(d->GetSize(), 12);

    // SetDelegate replaces the whole list with one entry, and function 0 leaves it empty.
    ASSERT_TRUE(d->SetDelegate(-1, 4, 0));
    EXPECT_EQ(Entries(d), (std::vector<Entry>{{-1, 4, 0}}));
    ASSERT_TRUE(d->SetDelegate(-1, 0, 0));
    EXPECT_TRUE(Entries(d).empty());
}

TEST_F(HeapTest, DelegateListOperations)
{
    CPage* a = Page(manager.NewDelegatePage());
    CPage* b = Page(manager.NewDelegatePage());
    a->AddDelegate(1, 1, 0);
    a->AddDelegate(2, 2, 0);
    b->AddDelegate(2, 2, 7);
    b->AddDelegate(3, 3, 0);

    ASSERT_TRUE(a->AppendDelegates(b));
    EXPECT_EQ(Entries(a), (std::vector<Entry>{{1, 1, 0}, {2, 2, 7}, {3, 3, 0}}));
    // The argument is the list that changes: b's entries are taken out of a, and b stays as it
    // was.
    ASSERT_TRUE(b->RemoveDelegates(a));
    EXPECT_EQ(Entries(a), (std::vector<Entry>{{1, 1, 0}}));
    ASSERT_TRUE(b->AssignDelegates(a));
    EXPECT_EQ(Entries(b), Entries(a));
    ASSERT_TRUE(a->AppendDelegates(a));
    EXPECT_EQ(Entries(a), (std::vector<Entry>{{1, 1, 0}}));
}

TEST_F(HeapTest, CleanDelegatesDropsReleasedAndReusedObjects)
{
    const int d = manager.NewDelegatePage();
    const int live = StringPage("live");
    const int gone = StringPage("gone");
    const int reused = StringPage("reused");
    Page(d)->AddDelegate(live, 1, Page(live)->GetSerial());
    Page(d)->AddDelegate(gone, 2, Page(gone)->GetSerial());
    Page(d)->AddDelegate(reused, 3, Page(reused)->GetSerial());
    Page(d)->AddDelegate(-1, 4, 0);
    ASSERT_TRUE(manager.ReleasePage(gone));
    ASSERT_TRUE(manager.ReleasePage(reused));
    // The last number released is reused first, so the new page takes reused's number under
    // another serial, while gone's number stays empty. The entry with object -1 has no page to
    // check and is kept.
    ASSERT_EQ(manager.NewStringPage(), reused);

    ASSERT_TRUE(Page(d)->CleanDelegates());
    EXPECT_EQ(Entries(Page(d)), (std::vector<Entry>{{live, 1, Page(live)->GetSerial()}, {-1, 4, 0}}));
}
