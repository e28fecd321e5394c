/*
 * Checks the sprite's vertices, reference counting and failure paths without a device.
 * BufferEngine hands out one in-memory buffer; the sprite writes its corners there and the tests
 * read them back through At. Flags on the buffer and engine let a test refuse creation or locking,
 * or pretend that the contents were lost.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine3d/render3d/screen_sprite.h"
#include "tests/support/fake_graph_engine.h"

namespace sealengine {
namespace {

// A vertex buffer in memory that records what the sprite asks of it.
class FakeVertexBuffer : public IVertexBuffer {
public:
    // A bare counter that deletes nothing, because the buffer is a member of BufferEngine. It
    // starts at 1, so a balanced sprite leaves it at 1.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int count, const std::int32_t* k, int kindCount, bool isDynamic) override
    {
        kinds.assign(k, k + kindCount);
        dynamic = isDynamic;
        vertexCount = count;
        // A vertex takes 28 bytes: four floats (16), the colour (4) and two texture coordinates
        // (8).
        memory.assign(static_cast<std::size_t>(count) * 28, 0);
        return canCreate;
    }
    void ReleaseBuffer() override {}
    bool IsCreated() override { return true; }
    void* Lock() override
    {
        ++locks;
        return canLock ? memory.data() : nullptr;
    }
    // The single equals sign is meant: unlocking marks the contents as written and returns true.
    bool Unlock() override { return (filled = true); }
    int GetVertexCount() override { return vertexCount; }
    bool SetStream() override
    {
        streamed = true;
        // Fails until an Unlock has marked the buffer filled, which is how an unwritten buffer
        // refuses to draw.
        return filled;
    }
    bool DrawTriangles(int, int) override { return false; }
    bool DrawIndexedTriangles(int, int, int, int, int) override { return false; }
    bool DrawStrip() override { return (drewStrip = true); }
    bool DrawLines() override { return false; }
    bool IsFilled() override { return filled; }

    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    Vertex At(int i) const
    {
        Vertex v;
        std::memcpy(&v, memory.data() + 28 * i, 28);
        return v;
    }

    int refs = 1;
    bool canCreate = true, canLock = true, filled = false, streamed = false, drewStrip = false;
    bool dynamic = true;
    int vertexCount = 0, locks = 0;
    std::vector<std::int32_t> kinds;
    std::vector<std::uint8_t> memory;
};

class BufferEngine : public testsupport::FakeGraphEngine {
public:
    IVertexBuffer* CreateVertexBuffer() override
    {
        if (!hasBuffer)
            return nullptr;
        // The caller receives its own reference, so the count goes from 1 to 2 and must return to
        // 1 on release.
        buffer.AddRef();
        return &buffer;
    }
    FakeVertexBuffer buffer;
    bool hasBuffer = true;
};

TEST(ScreenSpriteTest, FullScreenQuadSitsHalfAPixelUpAndLeft)
{
    BufferEngine engine;
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(&engine, 0.0f, 0.0f, 1024.0f, 768.0f, 0.75f, 0.5f));
    EXPECT_TRUE(sprite.IsCreated());
    EXPECT_EQ(engine.buffer.kinds, (std::vector<std::int32_t>{0, 4, 6}));
    EXPECT_FALSE(engine.buffer.dynamic);
    EXPECT_EQ(engine.buffer.vertexCount, 4);
    struct Expected {
        float x, y, u, v;
    };
    // Strip order: top left, top right, bottom left, bottom right. The right edge is 0 + 1024 -
    // 0.5 = 1023.5, and the texture coordinates end at the 0.75 and 0.5 passed to Create.
    const Expected corners[4] = {
        {-0.5f, -0.5f, 0.0f, 0.0f},
        {1023.5f, -0.5f, 0.75f, 0.0f},
        {-0.5f, 767.5f, 0.0f, 0.5f},
        {1023.5f, 767.5f, 0.75f, 0.5f},
    };
    for (int i = 0; i < 4; ++i) {
        const FakeVertexBuffer::Vertex v = engine.buffer.At(i);
        EXPECT_EQ(v.x, corners[i].x) << i;
        EXPECT_EQ(v.y, corners[i].y) << i;
        EXPECT_EQ(v.z, 0.5f) << i;
        EXPECT_EQ(v.rhw, 1.0f) << i;
        EXPECT_EQ(v.colour, 0xFFFFFFFFu) << i;
        EXPECT_EQ(v.u, corners[i].u) << i;
        EXPECT_EQ(v.v, corners[i].v) << i;
    }

    EXPECT_TRUE(sprite.Draw());
    EXPECT_TRUE(engine.buffer.streamed && engine.buffer.drewStrip);

    sprite.Release();
    EXPECT_FALSE(sprite.IsCreated());
    EXPECT_EQ(engine.buffer.refs, 1) << "the sprite's reference is given back";
    EXPECT_FALSE(sprite.Draw());
}

TEST(ScreenSpriteTest, RefreshRewritesOnlyLostContents)
{
    BufferEngine engine;
    CSprite sprite;
    ASSERT_TRUE(sprite.Create(&engine, 10.0f, 20.0f, 30.0f, 40.0f, 1.0f, 1.0f));
    EXPECT_EQ(engine.buffer.locks, 1);
    EXPECT_TRUE(sprite.Refresh(&engine));
    EXPECT_EQ(engine.buffer.locks, 1) << "contents still valid";

    engine.buffer.filled = false; // device reset
    // Wiping the memory proves that the corner read below comes from the second write, not the
    // first.
    std::fill(engine.buffer.memory.begin(), engine.buffer.memory.end(), 0);
    EXPECT_TRUE(sprite.Refresh(&engine));
    EXPECT_EQ(engine.buffer.locks, 2);
    // Corner 3 is the bottom right: 10 + 30 - 0.5 = 39.5 across and 20 + 40 - 0.5 = 59.5 down.
    EXPECT_EQ(engine.buffer.At(3).x, 39.5f);
    EXPECT_EQ(engine.buffer.At(3).y, 59.5f);

    engine.buffer.filled = false;
    engine.buffer.canLock = false;
    EXPECT_FALSE(sprite.Refresh(&engine));
}

// Each case breaks one step of creation. A count of 1 afterwards shows that a buffer already
// obtained is given back when a later step fails.
TEST(ScreenSpriteTest, FailedCreationLeavesNoSprite)
{
    struct Case {
        const char* what;
        bool hasBuffer, canCreate, canLock;
    };
    for (const Case& c : {Case{"no buffer", false, true, true}, Case{"buffer refused", true, false, true},
                          Case{"lock refused", true, true, false}}) {
        BufferEngine engine;
        engine.hasBuffer = c.hasBuffer;
        engine.buffer.canCreate = c.canCreate;
        engine.buffer.canLock = c.canLock;
        CSprite sprite;
        EXPECT_FALSE(sprite.Create(&engine, 0.0f, 0.0f, 8.0f, 8.0f, 1.0f, 1.0f)) << c.what;
        EXPECT_FALSE(sprite.IsCreated()) << c.what;
        EXPECT_EQ(engine.buffer.refs, 1) << c.what;
        EXPECT_FALSE(sprite.Draw()) << c.what;
    }
    CSprite sprite;
    EXPECT_FALSE(sprite.Create(nullptr, 0.0f, 0.0f, 8.0f, 8.0f, 1.0f, 1.0f));
}

} // namespace
} // namespace sealengine
