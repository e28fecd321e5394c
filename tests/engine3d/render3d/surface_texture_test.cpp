/*
 * Checks how a surface texture manager shares, sweeps and fills its entries. Get hands out one
 * reference-counted texture per surface and leaves it without a device texture; CreateTextures
 * later fills in the missing ones, and ReleaseUnused drops entries that no caller holds any more.
 * The first two tests need no graphics device and watch reference counts, one of them with worker
 * threads. The other two run on the engine fixture and follow CreateTextures from call to call, up
 * to a material that needs two textures.
 */
#include "engine3d/render3d/surface_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine3d/model/poly_material.h"
#include "engine3d/render3d/material.h"
#include "render/surface_factory.h"
#include "tests/render/graphics/engine_fixture.h"

namespace sealengine {
namespace {

// The surface's count, read by taking and giving back one reference.
int Count(ISurface* surface)
{
    surface->AddRef();
    return surface->Release();
}

TEST(SurfaceTextureManagerTest, SharesOneTexturePerSurfaceUntilOnlyTheManagerHoldsIt)
{
    ISurface* surface = surfacefactory::CSurface::Create(4, 4, true, false);
    // Later counts are compared with this one, so the test does not depend on how many references
    // Create itself leaves.
    const int before = Count(surface);
    {
        CSurfaceTextureManager manager;
        EXPECT_TRUE(manager.IsAllCreated()); // nothing to make
        EXPECT_FALSE(manager.Get(nullptr));

        // References taken by hand, to count them.
        CSurfaceTexture* first = manager.Get(surface).Release();
        CSurfaceTexture* second = manager.Get(surface).Release();
        ASSERT_EQ(first, second);
        // The manager's entry holds one reference and the two callers one each, 1 + 2 = 3, while
        // the surface gains a single reference because both calls share one texture.
        EXPECT_EQ(first->GetReferenceCount(), 3);
        EXPECT_EQ(Count(surface), before + 1);
        EXPECT_FALSE(first->HasTexture()); // Get never touches the device
        EXPECT_FALSE(manager.IsAllCreated());

        // ReleaseReference returns the count that is left: 2 here, 1 for the second caller, and 0
        // when the last reference goes or the pointer is null.
        EXPECT_EQ(ReleaseReference(first), 2);
        manager.ReleaseUnused(); // still held by the second caller
        EXPECT_EQ(manager.GetEntryCount(), 1u);
        EXPECT_EQ(ReleaseReference(second), 1);
        manager.ReleaseUnused();
        EXPECT_EQ(manager.GetEntryCount(), 0u);
        EXPECT_EQ(Count(surface), before);

        // Clear drops the entry while a caller still holds its texture.
        CSurfaceTexture* held = manager.Get(surface).Release();
        manager.Clear();
        // The texture lives on in the caller's hands, yet after Clear it no longer holds a
        // reference to the surface.
        EXPECT_EQ(Count(surface), before);
        EXPECT_EQ(held->GetReferenceCount(), 1);
        EXPECT_EQ(ReleaseReference(held), 0);
        EXPECT_EQ(ReleaseReference(nullptr), 0);
    }
    surface->Release();
}

TEST(SurfaceTextureManagerTest, WorkerGetsAndReleasesRaceTheMainThreadsSweep)
{
    // ReleaseUnused reads the counts under the manager's lock only, while
    // workers change them under the textures' own locks.
    ISurface* surfaces[4];
    for (auto*& s : surfaces)
        s = surfacefactory::CSurface::Create(2, 2, true, false);
    CSurfaceTextureManager manager;
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 2000; ++i) {
                const RefPtr<CSurfaceTexture> t = manager.Get(surfaces[(i + w) % 4]);
                ASSERT_TRUE(t);
                // While t lives, the worker and the manager both hold the texture; a sweep that
                // dropped the entry now would leave 1.
                EXPECT_GE(t->GetReferenceCount(), 2);
            }
        });
    for (int i = 0; i < 500; ++i)
        manager.ReleaseUnused();
    for (auto& w : workers)
        w.join();
    // With the workers joined no caller holds a texture, so one last sweep must empty the manager
    // and leave each surface with its creator's reference alone.
    manager.ReleaseUnused();
    EXPECT_EQ(manager.GetEntryCount(), 0u);
    for (auto* s : surfaces) {
        EXPECT_EQ(Count(s), 1);
        s->Release();
    }
}

// Device textures through the GL device layer.
// gl-tests: SurfaceTextureDeviceTest.*
class SurfaceTextureDeviceTest : public enginetest::EngineTest {};

TEST_F(SurfaceTextureDeviceTest, OneAtATimeMakesOneDeviceTexturePerCallInKeyOrder)
{
    CSurfaceTextureManager manager;
    std::vector<ISurface*> surfaces;
    std::vector<RefPtr<CSurfaceTexture>> held;
    for (int i = 0; i < 3; ++i) {
        surfaces.push_back(enginetest::NewSurface(4, 4, true, i == 1));
        held.push_back(manager.Get(surfaces.back()));
    }
    // Key order is the surfaces' address order.
    std::vector<std::size_t> order = {0, 1, 2};
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return surfaces[a] < surfaces[b]; });
    // Calls 0, 1 and 2 fill keys 0, 1 and 2 in turn, so after call 1 the keys 0 and 1 have
    // textures and key 2 has none.
    for (std::size_t call = 0; call < 3; ++call) {
        EXPECT_FALSE(manager.IsAllCreated());
        ASSERT_TRUE(manager.CreateTextures(engine_, true));
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(held[order[k]]->HasTexture(), k <= call) << "call " << call << ", key " << k;
    }
    EXPECT_TRUE(manager.IsAllCreated());
    ITexture* made = held[0]->GetTexture();
    ASSERT_TRUE(manager.CreateTextures(engine_, false)); // nothing left to make
    EXPECT_EQ(held[0]->GetTexture(), made);
    EXPECT_TRUE(made->IsCreated());
    EXPECT_EQ(made->GetWidth(), 4);

    // A device loss leaves textures that report themselves not created.
    made->ReleaseTexture();
    EXPECT_FALSE(manager.IsAllCreated());
    ASSERT_TRUE(manager.CreateTextures(engine_, false));
    EXPECT_TRUE(manager.IsAllCreated());

    CSurfaceTextureManager other;
    const RefPtr<CSurfaceTexture> lone = other.Get(surfaces[0]);
    // The new entry still lacks its device texture, so there is something to make and the missing
    // engine fails the call.
    EXPECT_FALSE(other.CreateTextures(nullptr, false));

    held.clear();
    for (auto* s : surfaces)
        s->Release();
}

TEST_F(SurfaceTextureDeviceTest, MaterialIsReadyOnlyWhenItsLightMapHasItsDeviceTextureToo)
{
    CPolyMaterial source("lit", false, {});
    auto frame = RefPtr<CGameTexture>::Adopt(new CGameTexture);
    frame->image.Reset(enginetest::NewSurface(4, 4, true, false));
    source.gameTextures.textures.push_back(std::move(frame));
    source.lightMap.Reset(new CGameTexture);
    source.lightMap->image.Reset(enginetest::NewSurface(2, 2, true, false));

    CSurfaceTextureManager manager;
    CMaterial material;
    ASSERT_TRUE(material.Create(&source, &manager));
    ASSERT_NE(material.lightMap.Get(), nullptr);
    EXPECT_FALSE(material.IsReady());
    // The manager has two textures to make, for the frame and for the light map. Which comes first
    // depends on the surface addresses, so the test checks just that one is not enough.
    ASSERT_TRUE(manager.CreateTextures(engine_, true));
    EXPECT_FALSE(material.IsReady()); // one of the two made
    ASSERT_TRUE(manager.CreateTextures(engine_, true));
    EXPECT_TRUE(material.IsReady());
}

} // namespace
} // namespace sealengine
