/*
 * Checks the lifetime of pictures shared through a cache by key. A loader's picture starts with
 * the caller's reference and Add gives the cache one of its own; a Release that leaves the cache's
 * reference alone queues the key, and the next Trim destroys the queued pictures that are still
 * unheld. TrackedSurface raises a counter when it is destroyed, which is how the tests see the
 * moment of death. The last test leaves lifetimes aside and sends a real PNG through the decoder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/component/shared_ref_counted.h"
#include "engine3d/foundation/resource_surface.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"

namespace sealengine {
namespace {

// A 4 x 2 picture that counts its destructions.
class TrackedSurface final : public CSharedRefCounted<ISurface> {
public:
    // Keeps a reference to the counter, not a copy, so the counter must outlive the picture.
    explicit TrackedSurface(std::atomic<int>& destroyed) : destroyed_(destroyed) {}
    // Four bytes a pixel and four pixels a row give the pitch of 16. The last pixel (3, 1) starts
    // at (4 + 3) * 4 = 28 and ends with the array's 32 bytes.
    unsigned char* GetPixelAddress(int x, int y) override { return bytes_ + (y * 4 + x) * 4; }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return 4; }
    int GetHeight() override { return 2; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return 16; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAlpha() override { return false; }

private:
    // Private, so a picture can go through Release but not by a plain delete or as a local
    // variable. The counter is atomic because the last release may come on another thread.
    ~TrackedSurface() override { ++destroyed_; }
    std::atomic<int>& destroyed_;
    unsigned char bytes_[32] = {};
};

class ResourceCacheTest : public ::testing::Test {
protected:
    // What a loader does: a new picture with the caller's reference, added
    // under its key.
    CResourceSurface* Load(const std::string& key)
    {
        auto* tracked = new TrackedSurface(destroyed_);
        // The resource surface holds its own reference to the tracked picture. Dropping the
        // creating one leaves the resource surface as sole owner, so destroyed_ rises when the
        // resource surface goes.
        auto* surface = new CResourceSurface(tracked, key, &cache_);
        tracked->Release();
        EXPECT_TRUE(cache_.Add(key, surface));
        return surface;
    }

    // Declared before the cache and so destroyed after it: pictures still cached at the end of a
    // test can raise the counter from the cache's destructor.
    std::atomic<int> destroyed_{0};
    CResourceSurface::Cache cache_;
};

TEST_F(ResourceCacheTest, ReleasedAndFetchedWithinAFrameIsTheSameObject)
{
    CResourceSurface* first = Load("CG/a.png");
    EXPECT_EQ(first->Release(), 1); // the cache alone holds it: queued
    EXPECT_TRUE(cache_.IsPending("CG/a.png"));

    // Find returns a counted reference, which takes the count from 1 back to 2.
    RefPtr<CResourceSurface> again = cache_.Find("CG/a.png");
    EXPECT_EQ(again.Get(), first);
    cache_.Trim(); // fetched since it was queued: it stays
    EXPECT_EQ(destroyed_, 0);
    EXPECT_FALSE(cache_.IsPending("CG/a.png"));
    EXPECT_EQ(cache_.GetEntryCount(), 1u);

    // Dropping the RefPtr queues the key a second time. The earlier Trim had taken it off the
    // queue, so without this the next one would find nothing to do.
    again.Reset();
    cache_.Trim();
    EXPECT_EQ(destroyed_, 1);
    EXPECT_FALSE(cache_.Find("CG/a.png")); // a new fetch has to load anew
    EXPECT_EQ(cache_.GetEntryCount(), 0u);
}

TEST_F(ResourceCacheTest, TrimDropsOnlyWhatNobodyHolds)
{
    // After Load a picture counts 2, the caller and the cache. The extra AddRef makes "shared" 3,
    // and its first Release leaves 2, so it is not queued.
    CResourceSurface* dropped = Load("dropped");
    CResourceSurface* held = Load("held");
    CResourceSurface* shared = Load("shared");
    shared->AddRef(); // two users
    dropped->Release();
    shared->Release(); // one user left: not queued
    EXPECT_FALSE(cache_.IsPending("shared"));
    cache_.Trim();
    EXPECT_EQ(destroyed_, 1);
    EXPECT_EQ(cache_.GetEntryCount(), 2u);

    // A queued name whose entry went meanwhile is skipped and forgotten.
    cache_.Remove("absent");
    cache_.Trim();
    EXPECT_FALSE(cache_.IsPending("absent"));

    held->Release();
    shared->Release();
    cache_.Trim();
    EXPECT_EQ(destroyed_, 3);
}

TEST_F(ResourceCacheTest, SecondAddOfANameKeepsTheFirst)
{
    CResourceSurface* first = Load("key");
    auto* tracked = new TrackedSurface(destroyed_);
    auto* second = new CResourceSurface(tracked, "key", &cache_);
    tracked->Release();
    // A refused Add takes no reference, and the caller still owns the picture. That is why the
    // Release below returns 0 and destroys it while the first stays cached.
    EXPECT_FALSE(cache_.Add("key", second));
    EXPECT_FALSE(cache_.Add("other", nullptr));
    EXPECT_EQ(second->Release(), 0);
    EXPECT_EQ(destroyed_, 1);

    EXPECT_EQ(cache_.Find("key").Get(), first);
    first->Release();
}

TEST_F(ResourceCacheTest, HoldersSurviveAClearAndTheCache)
{
    auto cache = std::make_unique<CResourceSurface::Cache>();
    auto* tracked = new TrackedSurface(destroyed_);
    auto* held = new CResourceSurface(tracked, "held", cache.get());
    tracked->Release();
    ASSERT_TRUE(cache->Add("held", held));
    held->AddRef(); // a second user
    // The count goes from 3 to 2. Clear must also cut the tie from picture to cache, because a
    // later Release down to 1 would otherwise queue the key in a cache that is already destroyed.
    cache->Clear();
    EXPECT_EQ(cache->GetEntryCount(), 0u);
    cache.reset();
    EXPECT_EQ(destroyed_, 0);

    // Down to one reference and then none: neither reaches the gone cache.
    EXPECT_EQ(held->Release(), 1);
    EXPECT_EQ(held->GetWidth(), 4);
    EXPECT_EQ(held->Release(), 0);
    EXPECT_EQ(destroyed_, 1);
}

TEST_F(ResourceCacheTest, DestroyingTheCacheReleasesItsEntries)
{
    {
        CResourceSurface::Cache cache;
        auto* tracked = new TrackedSurface(destroyed_);
        auto* surface = new CResourceSurface(tracked, "k", &cache);
        tracked->Release();
        ASSERT_TRUE(cache.Add("k", surface));
        // Queued but never trimmed; the end of the scope has to release the cache's reference.
        surface->Release();
    }
    EXPECT_EQ(destroyed_, 1);
}

// Users on two threads fetch and drop one picture while the main thread trims:
// the picture is destroyed once at most, never while a user holds it.
TEST_F(ResourceCacheTest, FetchesOnAnotherThreadRaceTrimsSafely)
{
    Load("shared")->Release();
    std::atomic<bool> stop{false};
    // Nothing loads the key again, so a miss means that a trim has already removed the entry.
    std::atomic<int> misses{0};
    std::vector<std::thread> users;
    for (int t = 0; t < 2; ++t)
        users.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (RefPtr<CResourceSurface> s = cache_.Find("shared")) {
                    EXPECT_EQ(s->GetWidth(), 4);
                } else {
                    ++misses;
                }
            }
        });
    // Ends once the picture is destroyed or a user has missed it. It cannot spin for good: the
    // users stop after 2000 fetches, and a trim after that finds the picture unheld.
    while (destroyed_ == 0 && !stop) {
        cache_.Trim();
        stop = misses > 0;
    }
    for (auto& u : users)
        u.join();
    // With both users joined, no reference but the cache's can remain.
    cache_.Trim();
    EXPECT_EQ(destroyed_, 1);
    EXPECT_EQ(cache_.GetEntryCount(), 0u);
}

TEST(ResourceSurfaceTest, DecodesAndForwardsThePicture)
{
    // The decoder makes its pictures through the factory component.
    ASSERT_TRUE(kSurfaceFactoryComponent.create(ComponentContext{}));
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    ISurface* source = factory->CreateSurfaceWithAlpha(3, 2, 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            unsigned char* p = source->GetPixelAddress(x, y);
            // The pixel (2, 1) becomes 20, 20, 7 and 52, the values looked for after decoding. PNG
            // is lossless, so they must come back exactly.
            p[0] = 10 * x, p[1] = 20 * y, p[2] = 7, p[3] = 50 + x;
        }
    const cgconv::Bytes png = cgconv::EncodePNG(*source);
    source->Release();

    auto* codec = new decodecg::CDecodeCG;
    IDecodeCG& decoder = *codec;
    CResourceSurface::Cache cache;
    // The cache is passed as owner but Decode does not add the picture to it, so the caller has
    // the one reference and the Release below returns 0.
    CResourceSurface* surface = CResourceSurface::Decode(decoder, png.data(), int(png.size()), "p", &cache);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetWidth(), 3);
    EXPECT_EQ(surface->GetHeight(), 2);
    EXPECT_EQ(surface->GetBitsPerPixel(), 32);
    EXPECT_TRUE(surface->HasPixel());
    EXPECT_TRUE(surface->HasAlpha());
    const unsigned char* p = surface->GetPixelAddress(2, 1);
    EXPECT_EQ(p[0], 20);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[3], 52);
    EXPECT_EQ(surface->GetKey(), "p");
    EXPECT_EQ(surface->Release(), 0);

    const unsigned char junk[] = {1, 2, 3, 4};
    EXPECT_EQ(CResourceSurface::Decode(decoder, junk, 4, "j", &cache), nullptr);
    EXPECT_EQ(CResourceSurface::Decode(decoder, nullptr, 4, "j", &cache), nullptr);
    EXPECT_EQ(CResourceSurface::Decode(decoder, junk, -1, "j", &cache), nullptr);
    // The decoder goes before the factory component through which it makes its pictures.
    codec->Release();
    kSurfaceFactoryComponent.release();
}

} // namespace
} // namespace sealengine
