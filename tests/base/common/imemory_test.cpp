/*
 * Checks a reference-counted memory block, a string wrapper and a bounded formatter at their
 * edges: null text, negative sizes and buffers too small for the result.
 */
#include "base/common/imemory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/common/format.h"
#include "base/common/string_wrapper.h"

namespace {

TEST(CIMemory, CountsAndFreesAtZero)
{
    IMemory* fresh = new common::CIMemory;
    EXPECT_EQ(fresh->Release(), 0); // ASan would report a leak were it not freed

    // The creator holds the first reference, so AddRef gives 2 and the second Release deletes the
    // object; m must not be used after it.
    IMemory* m = new common::CIMemory;
    EXPECT_EQ(m->AddRef(), 2);
    EXPECT_EQ(m->Release(), 1);
    EXPECT_EQ(m->Release(), 0);
}

TEST(CIMemory, AllocZeroesResizeKeeps)
{
    IMemory* m = new common::CIMemory;
    EXPECT_EQ(m->GetData(), nullptr);
    EXPECT_FALSE(m->Alloc(-1));
    EXPECT_FALSE(m->Resize(-1));
    ASSERT_TRUE(m->Alloc(3));
    std::memcpy(m->GetData(), "abc", 3);
    ASSERT_TRUE(m->Resize(5));
    EXPECT_EQ(std::memcmp(m->GetData(), "abc\0\0", 5), 0);
    // Alloc drops the old contents even when shrinking, where Resize above kept "abc" and zeroed
    // only the two added bytes.
    ASSERT_TRUE(m->Alloc(2));
    EXPECT_EQ(std::memcmp(m->GetData(), "\0\0", 2), 0);
    m->Clear();
    EXPECT_EQ(m->GetSize(), 0);
    EXPECT_EQ(m->GetData(), nullptr);
    m->Release();
}

TEST(StringWrapper, CopiesAndTreatsNullAsEmpty)
{
    char text[] = "abc";
    common::CStringWrapper s(text);
    text[0] = 'z';
    EXPECT_STREQ(s.Get(), "abc");
    s.Set(nullptr);
    EXPECT_STREQ(s.Get(), "");
}

TEST(FormatBounded, CutsAndTerminates)
{
    char buf[6];
    std::memset(buf, '#', sizeof buf);
    // The size counts the terminator: "123-long" is cut to four characters plus NUL, and the
    // result is the length written, not the 8 that snprintf would return.
    EXPECT_EQ(common::FormatBounded(buf, 5, "%d-%s", 123, "long"), 4u);
    EXPECT_STREQ(buf, "123-");
    EXPECT_EQ(buf[5], '#'); // nothing written past the stated size
    EXPECT_EQ(common::FormatBounded(buf, sizeof buf, "%s", "ok"), 2u);
    EXPECT_STREQ(buf, "ok");
    EXPECT_EQ(common::FormatBounded(buf, 0, "%s", "x"), 0u);
}

} // namespace
