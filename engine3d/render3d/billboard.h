#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/drawable.h"

class IGraphEngine;
class ITexture;
class IVertexBuffer;

namespace sealengine {

class CGameTexture;
class CGameTextureManager;

// A textured quadrilateral at an instance's position, spanned by two axes
// that its instance view hands down every frame. Its pictures are a
// numbered PNG sequence (name\last.png, name\last[1].png, ...); the frame's
// image index picks one, so the quad plays as a flip-book. Drawn in the
// alpha-blended pass only.
//
// Load runs on the worker thread when the view builds by jobs; every other
// operation on the main thread. Reference counted because the view's
// drawables may be held across threads: starts at 1, Release deletes at 0.
class CBillboard : public CDrawInstance, public CSharedRefCounted<IInterface> {
public:
    static constexpr int kVertexSize = 44; // position, normal, colour, uv, corner z, 0
    static constexpr int kVertexCount = 4;

    // Blend kinds; Update sets kNormal every frame.
    enum BlendKind : int { kBlendNormal = 0, kBlendAdditive = 1 };

    CBillboard();
    ~CBillboard() override;
    CBillboard(const CBillboard&) = delete;
    CBillboard& operator=(const CBillboard&) = delete;

    // Not owned; set before Load.
    void SetGameTextureManager(CGameTextureManager* manager) { gameTextures_ = manager; }

    // Drops everything, then fetches count pictures of the sequence; false
    // without a manager or at the first missing picture (the name and count
    // are then not stored, so IsLoaded keeps answering false).
    bool Load(const std::string& name, int count);
    bool IsLoaded(const std::string& name, int count) const { return name == name_ && count == imageCount_; }

    // CreateTextures then CreateVertexBuffer; ready once both succeed.
    bool CreateDeviceObjects(IGraphEngine* engine);
    bool CreateTextures(IGraphEngine* engine);
    bool CreateVertexBuffer(IGraphEngine* engine);

    void SetPosition(const math::Vector3& position) { position_ = position; }
    void SetCorners(const std::array<math::Vector3, 4>& corners) { corners_ = corners; }
    struct TexCoord {
        float u, v;
    };
    void SetTexCoords(const std::array<TexCoord, 4>& uvs) { uvs_ = uvs; }
    void SetDrawFactor(float factor) { drawFactor_ = factor; }
    void SetGrayscale(float grayscale) { grayscale_ = grayscale; }

    // One frame: picks the image, takes the depth of the position under the
    // matrix and rewrites the four vertices around it. True without doing
    // anything while not ready.
    bool Update(const math::Matrix4& matrix, int image, const math::Vector3& axisX, const math::Vector3& axisY);

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTransparent() override { return true; }
    float GetDepth() override { return depth_; }
    std::uintptr_t GetSortKey(bool indexed) override;

    void ReleaseTextures();
    void ReleaseGameTextures();

    // The file of picture index of the sequence name; index 0 has no number.
    static std::string FrameFileName(const std::string& name, int index);

    bool IsReady() const { return ready_; }
    const std::string& GetName() const { return name_; }
    int GetImageCount() const { return imageCount_; }
    int GetCurrentImage() const { return currentImage_; }
    int GetBlendKind() const { return blendKind_; }
    const std::vector<RefPtr<CGameTexture>>& GetPictures() const { return pictures_; }

private:
    bool WriteVertices(const math::Vector3& axisX, const math::Vector3& axisY);
    void ReleaseVertexBuffer();
    ITexture* CurrentTexture() const;

    bool ready_ = false;
    math::Vector3 position_{0.0f, 0.0f, 0.0f};
    std::array<math::Vector3, 4> corners_{};
    std::array<TexCoord, 4> uvs_{{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}};
    int blendKind_ = kBlendNormal;
    RefPtr<IVertexBuffer> vertexBuffer_;
    std::vector<RefPtr<CGameTexture>> pictures_;
    std::vector<RefPtr<ITexture>> textures_; // one per picture
    std::string name_;
    int imageCount_ = 0;
    int currentImage_ = -1;
    float drawFactor_ = 1.0f;
    float grayscale_ = 0.0f;
    float depth_ = 0.0f;
    CGameTextureManager* gameTextures_ = nullptr;
};

} // namespace sealengine
