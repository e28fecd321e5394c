#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/math/matrix_quaternion.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/drawable.h"

namespace sealengine {

class CPolyData;
class CSphereVolume;
struct PolyVertexRecord;

// The vertex normals of a skinned model as short lines, red at the vertex
// and green 0.015 along the normal, two vertices (position, ARGB colour) per
// normal record of the model.
class CDebugNormal {
public:
    static constexpr float kLength = 0.015f;
    static constexpr std::uint32_t kStartColour = 0xFFFF0000u;
    static constexpr std::uint32_t kEndColour = 0xFF00FF00u;

    struct Vertex {
        float x, y, z;
        std::uint32_t colour;
    };

    CDebugNormal() = default;
    virtual ~CDebugNormal();
    CDebugNormal(const CDebugNormal&) = delete;
    CDebugNormal& operator=(const CDebugNormal&) = delete;

    // Drops the old buffer; a count of 0 or less needs none and answers true.
    bool Create(IGraphEngine* engine, int normalCount);
    // Refills the lines for the pose. False without a buffer or when the
    // buffer cannot be locked or unlocked; a model without normals is true.
    bool Update(const CPolyData& data, const std::vector<math::Matrix4>& boneMatrices);
    // Draws the filled lines placed by the world matrix; true without drawing
    // while the lines are not ready.
    bool Draw(CRenderer* renderer, IGraphEngine* engine, const math::Matrix4& world);
    void Release();

    // The normal of a record of the data posed by the bones: a lone bone's
    // rotation, else the weighted sum of the bones' rotated unit normals,
    // normalised (a zero vector stays zero). A bone outside the set counts
    // as the identity.
    static math::Vector3 GetSkinnedNormal(const CPolyData& data, std::size_t record,
                                          const std::vector<math::Matrix4>& boneMatrices);
    // The vertex posed by its bones: a lone bone's transform, else the
    // weighted sum of the bones' transforms.
    static math::Vector3 GetSkinnedPosition(const PolyVertexRecord& vertex,
                                            const std::vector<math::Matrix4>& boneMatrices);

    IVertexBuffer* Buffer() const { return buffer_.Get(); }
    bool IsFilled() const { return filled_; }

private:
    bool CreateBuffer(IGraphEngine* engine, int normalCount);

    RefPtr<IVertexBuffer> buffer_;
    bool filled_ = false;
};

// A half-transparent red unit sphere placed by a world matrix, drawn in the
// transparent pass.
class CSphere : public CDrawInstance {
public:
    static constexpr int kRings = 16;
    static constexpr int kSegments = 16;
    static constexpr std::uint32_t kColour = 0x80FF0000u;

    // Position, normal and ARGB colour.
    struct Vertex {
        float x, y, z;
        float nx, ny, nz;
        std::uint32_t colour;
    };

    CSphere() = default;
    ~CSphere() override;
    CSphere(const CSphere&) = delete;
    CSphere& operator=(const CSphere&) = delete;

    // Makes and fills both buffers for 16 rings of 16 segments.
    bool Create(IGraphEngine* engine);
    // Refills buffers that lost their contents, then scales the unit sphere
    // to the volume's radius and moves it to its centre.
    bool SetVolume(const CSphereVolume& volume);
    void Release();

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTransparent() override { return true; }
    float GetDepth() override { return 0.0f; }
    std::uintptr_t GetSortKey(bool) override { return 0; }

    // (rings - 2) x segments + 2 vertices and (rings - 2) x segments x 6 indices.
    int VertexCount() const { return (rings_ - 2) * segments_ + 2; }
    int IndexCount() const { return (rings_ - 2) * segments_ * 6; }
    bool IsCreated() const { return created_; }
    const math::Matrix4& World() const { return world_; }

private:
    bool CreateVertexBuffer(IGraphEngine* engine);
    bool FillVertices();
    bool CreateIndexBuffer(IGraphEngine* engine);
    bool FillIndices();

    int rings_ = 0;
    int segments_ = 0;
    RefPtr<IVertexBuffer> vertices_;
    RefPtr<IIndexBuffer> indices_;
    bool created_ = false;
    math::Matrix4 world_ = math::MatrixTranslation({0, 0, 0});
};

// A motion object's shadow-caster sphere as a drawable of the scene: drawn
// behind every other transparent drawable.
class CMotionObjectShadowSphere : public CDrawInstance {
public:
    CMotionObjectShadowSphere() = default;
    ~CMotionObjectShadowSphere() override = default;

    bool Create(IGraphEngine* engine) { return sphere_.Create(engine); }
    bool SetVolume(const CSphereVolume& volume) { return sphere_.SetVolume(volume); }
    CSphere& Sphere() { return sphere_; }

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override
    {
        return sphere_.Draw(pass, renderer, engine);
    }
    bool IsTransparent() override { return true; }
    float GetDepth() override { return -3.4028235e38f; }
    std::uintptr_t GetSortKey(bool) override { return 0; }

private:
    CSphere sphere_;
};

} // namespace sealengine
