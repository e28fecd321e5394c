/*
 * Checks two growable buffers: they keep their contents when they grow and refuse negative sizes,
 * and a copied vector is independent of its source.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/memory/fast_int_vector.h"
#include "base/memory/fast_memory.h"

namespace {

TEST(FastMemory, ResizeKeepsBytesAndNeverShrinks)
{
    memory::CFastMemory m;
    EXPECT_TRUE(m.Resize(0));
    EXPECT_EQ(m.GetData(), nullptr); // nothing allocated for size 0
    EXPECT_FALSE(m.Resize(-1));
    ASSERT_TRUE(m.Resize(4));
    std::memcpy(m.GetData(), "abcd", 4);
    ASSERT_TRUE(m.Resize(100));
    EXPECT_EQ(std::memcmp(m.GetData(), "abcd", 4), 0);
    // This pointer must stay valid through both resizes below, as neither may move the block.
    unsigned char* before = m.GetData();
    ASSERT_TRUE(m.Resize(2));
    EXPECT_EQ(m.GetSize(), 2);
    EXPECT_EQ(m.GetData(), before);
    ASSERT_TRUE(m.Resize(100)); // within the capacity grown earlier
    EXPECT_EQ(m.GetData(), before);
}

TEST(FastIntVector, PushBackResizeAndCopy)
{
    memory::CFastIntVector v;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(v.PushBack(i * 3));
    EXPECT_EQ(v.GetCount(), 100);
    EXPECT_FALSE(v.Resize(-1));
    EXPECT_EQ(v.GetCount(), 100);
    memory::CFastIntVector copy(v);
    // Shrinking the source after the copy would show up in the copy if the two shared a count.
    ASSERT_TRUE(v.Resize(10));
    EXPECT_EQ(copy.GetCount(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(copy[i], i * 3);
    EXPECT_EQ(v[9], 27);
    // Copying a vector that never held an element must work too.
    memory::CFastIntVector empty;
    memory::CFastIntVector emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetCount(), 0);
}

} // namespace
