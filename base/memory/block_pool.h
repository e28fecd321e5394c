#pragma once
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TOBIN_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOBIN_POOL_POISONS 1
#endif
#endif
#ifdef TOBIN_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace memory {

// Freed blocks of one class's size, kept by the thread that freed them for
// its next object of that class. A screen makes and drops its objects by the
// thousand; once the allocator has seen them all freed at once, each new one
// costs it a search of its bins, where a kept block costs a pointer swap.
// Objects of a larger derived class go to the allocator. Under the address
// sanitizer a kept block is poisoned, so that a use after free still shows.
template <class T>
class CBlockPool {
public:
    static void* Allocate(std::size_t size)
    {
        Blocks& kept = blocks_;
        if (size != sizeof(T) || !kept.head)
            return ::operator new(size);
        Block* block = kept.head;
        Unpoison(block);
        kept.head = block->next;
        --kept.count;
        return block;
    }

    static void Free(void* p, std::size_t size) noexcept
    {
        if (!p)
            return;
        Blocks& kept = blocks_;
        if (size != sizeof(T) || kept.ended || kept.count >= kMaxKept) {
            ::operator delete(p);
            return;
        }
        if (!kept.owner) // the first block kept on this thread: they go at its end
            kept.owner = &owner_;
        auto* block = static_cast<Block*>(p);
        block->next = kept.head;
        kept.head = block;
        ++kept.count;
        Poison(block);
    }

private:
    // Enough for the largest screens; past it blocks go back to the allocator.
    static constexpr std::size_t kMaxKept = std::size_t(1) << 16;

    struct Block {
        Block* next;
    };
    static_assert(sizeof(T) >= sizeof(Block));
    // Trivially destroyed, so that it can still be read after the thread's
    // owner has gone: later frees then go straight to the allocator.
    struct Blocks {
        Block* head = nullptr;
        std::size_t count = 0;
        bool ended = false;
        const void* owner = nullptr;
    };
    // Hands the kept blocks back when the thread ends.
    struct Owner {
        ~Owner()
        {
            Blocks& kept = blocks_;
            kept.ended = true;
            while (Block* block = kept.head) {
                Unpoison(block);
                kept.head = block->next;
                ::operator delete(block);
            }
            kept.count = 0;
        }
    };

    static void Poison([[maybe_unused]] Block* block)
    {
#ifdef TOBIN_POOL_POISONS
        ASAN_POISON_MEMORY_REGION(block, sizeof(T));
#endif
    }
    static void Unpoison([[maybe_unused]] Block* block)
    {
#ifdef TOBIN_POOL_POISONS
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(T));
#endif
    }

    static inline thread_local Blocks blocks_;
    static inline thread_local Owner owner_;
};

} // namespace memory

// The class-specific new and delete that keep the class's blocks in its pool.
#define TOBIN_POOLED_ALLOCATION(T)                                                                                     \
    static void* operator new(std::size_t size) { return ::memory::CBlockPool<T>::Allocate(size); }                    \
    static void operator delete(void* p, std::size_t size) noexcept { ::memory::CBlockPool<T>::Free(p, size); }
