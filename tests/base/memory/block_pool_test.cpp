#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "base/memory/block_pool.h"

namespace {

struct Pooled {
    TOBIN_POOLED_ALLOCATION(Pooled)
    virtual ~Pooled() = default;
    int values[8] = {};
};

// Larger than the pool's blocks: it goes to the allocator.
struct Larger final : Pooled {
    int more[64] = {};
};

TEST(BlockPool, AFreedBlockServesTheNextObjectAndALargerClassGoesToTheAllocator)
{
    auto* first = new Pooled;
    void* block = first;
    delete first;
    auto* second = new Pooled;
    EXPECT_EQ(static_cast<void*>(second), block);
    // Deleted through the base, with its own size: never kept for the base.
    Pooled* larger = new Larger;
    larger->values[0] = 1;
    static_cast<Larger*>(larger)->more[63] = 2;
    delete larger;
    auto* third = new Pooled;
    EXPECT_NE(static_cast<void*>(third), static_cast<void*>(larger));
    delete second;
    delete third;
}

TEST(BlockPool, LiveObjectsNeverShareABlockAndAThreadHandsItsBlocksBackAtItsEnd)
{
    // On another thread, so that its kept blocks go when it ends (the leak
    // checker of sanitised builds sees any left).
    std::thread worker([] {
        for (int round = 0; round < 3; ++round) {
            std::vector<std::unique_ptr<Pooled>> live;
            for (int i = 0; i < 500; ++i) {
                live.push_back(std::make_unique<Pooled>());
                live.back()->values[0] = i;
            }
            for (int i = 0; i < 500; ++i)
                ASSERT_EQ(live[std::size_t(i)]->values[0], i);
        }
    });
    worker.join();
}

} // namespace
