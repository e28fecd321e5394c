/*
 * Loads a numbered picture sequence, makes a device texture for each picture, and draws one of
 * them on a quad whose four vertices are rewritten every frame. The order is Load,
 * CreateDeviceObjects, then Update and Draw each frame; Update does nothing until the device
 * objects are ready. The image index chosen by Update selects from the picture and texture lists
 * alike, and Draw checks it against both. Most missing pieces make Draw skip the quad and report
 * success.
 */
#include "engine3d/render3d/billboard.h"

#include <cstring>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/render3d/renderer.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

// Position, normal, colour 0, texture coordinates 0 (u, v) and 1 (corner z, 0).
constexpr std::int32_t kVertexKinds[] = {1, 2, 4, 6, 7};

// The fields follow the order of kVertexKinds and are copied to the buffer byte for byte: eleven
// 4-byte values make the 44 bytes of kVertexSize. A change here needs the same change in both.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u, v;
    float cornerZ, zero;
};
static_assert(sizeof(Vertex) == CBillboard::kVertexSize);

math::Vector3 Cross(const math::Vector3& a, const math::Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

CBillboard::CBillboard() = default;

// Textures go before the pictures they were made from, the same order as in Load.
CBillboard::~CBillboard()
{
    ReleaseTextures();
    ReleaseGameTextures();
    ReleaseVertexBuffer();
}

// The last part of the name is used both as folder and as file: "fx\fire" gives "fx\fire\fire.png"
// for index 0 and "fx\fire\fire[2].png" for index 2.
std::string CBillboard::FrameFileName(const std::string& name, int index)
{
    std::string file = name;
    if (file.empty() || file.back() != '\\')
        file += '\\';
    const std::size_t slash = name.rfind('\\');
    file += slash == std::string::npos ? name : name.substr(slash + 1);
    if (index == 0)
        return file + ".png";
    return file + "[" + std::to_string(index) + "].png";
}

// The name and count are stored only after every picture was found. A load that stops halfway
// leaves imageCount_ at 0, so Draw shows nothing, and the pictures fetched so far stay until the
// next load or release.
bool CBillboard::Load(const std::string& name, int count)
{
    ReleaseTextures();
    ReleaseGameTextures();
    ReleaseVertexBuffer();
    currentImage_ = -1;
    name_.clear();
    imageCount_ = 0;
    ready_ = false;
    if (!gameTextures_)
        return false;
    for (int i = 0; i < count; ++i) {
        RefPtr<CGameTexture> picture = gameTextures_->GetTexture(FrameFileName(name, i), "", true);
        if (!picture)
            return false;
        pictures_.push_back(std::move(picture));
    }
    name_ = name;
    imageCount_ = count;
    return true;
}

bool CBillboard::CreateDeviceObjects(IGraphEngine* engine)
{
    if (CreateTextures(engine) && CreateVertexBuffer(engine))
        ready_ = true;
    // A failure has been reported (or has no message); the view draws nothing
    // until ready, so the frame goes on.
    return true;
}

// Textures are added in picture order, so one index serves both lists. After a failure the list
// may be partly filled; the next call starts by emptying it.
bool CBillboard::CreateTextures(IGraphEngine* engine)
{
    ReleaseTextures();
    if (!engine)
        return false;
    for (const RefPtr<CGameTexture>& picture : pictures_) {
        ISurface* image = picture ? picture->image.Get() : nullptr;
        if (!image)
            return false;
        auto texture = RefPtr<ITexture>::Adopt(engine->GetCachedTexture(image, false, 0, nullptr, nullptr));
        if (!texture)
            return ReportSealEngineError(Sjis("テクスチャの生成に失敗しました\nピクセルサイズ = (%d x %d)\n"
                                              "ビデオカードメモリが足りないか、ビデオカードがこのサイズのテクスチャに\n"
                                              "対応していない可能性があります"),
                                         image->GetWidth(), image->GetHeight());
        textures_.push_back(std::move(texture));
    }
    return true;
}

bool CBillboard::CreateVertexBuffer(IGraphEngine* engine)
{
    // The buffer object is kept between calls, and its storage is created only while it holds
    // fewer than four vertices. The 5 passed to Create is the length of kVertexKinds.
    if (!vertexBuffer_) {
        vertexBuffer_.Reset(engine ? engine->CreateVertexBuffer() : nullptr);
        if (!vertexBuffer_)
            return false;
    }
    if (vertexBuffer_->GetVertexCount() < kVertexCount)
        return vertexBuffer_->Create(kVertexCount, kVertexKinds, 5, true);
    return true;
}

bool CBillboard::Update(const math::Matrix4& m, int image, const math::Vector3& axisX, const math::Vector3& axisY)
{
    if (!ready_)
        return true;
    // The index is stored unchecked; CurrentTexture and Draw test its range before using it.
    currentImage_ = image;
    blendKind_ = kBlendNormal;
    const math::Vector3& p = position_;
    // The position is taken as a row vector with w = 1, so d and w come from the matrix's third
    // and fourth columns. With d = 50 and w = 2 the depth is 25; w = 0 skips the division and
    // leaves d.
    const float d = p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2);
    const float w = p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3);
    depth_ = (w == 1.0f || w == 0.0f) ? d : d / w;
    return WriteVertices(axisX, axisY);
}

bool CBillboard::WriteVertices(const math::Vector3& X, const math::Vector3& Y)
{
    if (!vertexBuffer_ || !vertexBuffer_->IsCreated())
        return true;
    void* memory = vertexBuffer_->Lock();
    if (!memory)
        return false;
    // The axes are crossed as Y by X: for X (1, 0, 0) and Y (0, 1, 0) the normal is (0, 0, -1). It
    // is not normalised, so its length grows with the axes.
    const math::Vector3 normal = Cross(Y, X);
    Vertex quad[kVertexCount];
    for (int k = 0; k < kVertexCount; ++k) {
        const math::Vector3& c = corners_[k];
        // Each corner's x and y are distances along the two axes. Position (10, 0, 0), X (1, 0,
        // 0), Y (0, 1, 0) and corner (-2, 3, 0) give (8, 3, 0). The corner's z does not move the
        // vertex; it travels in the second texture coordinates.
        quad[k] = {position_.x + X.x * c.x + Y.x * c.y,
                   position_.y + X.y * c.x + Y.y * c.y,
                   position_.z + X.z * c.x + Y.z * c.y,
                   normal.x,
                   normal.y,
                   normal.z,
                   0xFFFFFFFFu,
                   uvs_[k].u,
                   uvs_[k].v,
                   c.z,
                   0.0f};
    }
    std::memcpy(memory, quad, sizeof(quad));
    return vertexBuffer_->Unlock();
}

ITexture* CBillboard::CurrentTexture() const
{
    if (currentImage_ < 0 || currentImage_ >= static_cast<int>(textures_.size()))
        return nullptr;
    return textures_[currentImage_].Get();
}

// The key is the texture's address, so billboards showing the same texture get equal keys. It is 0
// without a texture or when no key is asked for.
std::uintptr_t CBillboard::GetSortKey(bool indexed)
{
    return indexed ? reinterpret_cast<std::uintptr_t>(CurrentTexture()) : 0;
}

bool CBillboard::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    if (pass != kPassTransparent || currentImage_ < 0 || currentImage_ >= imageCount_)
        return true;
    if (!vertexBuffer_ || !vertexBuffer_->IsCreated())
        return true;
    if (currentImage_ >= static_cast<int>(pictures_.size()) || !pictures_[currentImage_])
        return true;
    ITexture* texture = CurrentTexture();
    if (!texture)
        return true;
    // From here on a problem is a failure; the checks above only mean there is nothing to draw.
    if (!engine || !renderer)
        return false;
    if (blendKind_ != kBlendNormal && blendKind_ != kBlendAdditive)
        return false;
    if (!vertexBuffer_->SetStream())
        return false;

    CDrawParam param; // identity world, white multiply, no add colour
    param.factor = drawFactor_;
    param.texture = texture;
    param.zOffset = 1;
    param.grayscale = grayscale_;
    // Unlike the pass's other drawables it writes depth. A picture with
    // alpha blends by it (or adds by it) and drops what is fully clear; one
    // without is drawn as it is (or added).
    param.state.DepthWrite(true).Lighting(false).Clamp(0, true);
    // The choice follows the device texture's alpha, not the object's draw factor.
    if (texture->HasAlpha())
        param.state.Blend(blendKind_ == kBlendNormal ? 1 : 3).AlphaTest(true, 1);
    else
        param.state.Blend(blendKind_ == kBlendNormal ? 0 : 2);
    // The four vertices are in strip order (two triangles); as a list they
    // would ask for six.
    return renderer->SetupDraw(*engine, param) && vertexBuffer_->DrawStrip();
}

void CBillboard::ReleaseTextures()
{
    for (RefPtr<ITexture>& texture : textures_)
        texture.Reset(); // first picture first
    textures_.clear();
}

void CBillboard::ReleaseGameTextures()
{
    for (RefPtr<CGameTexture>& picture : pictures_)
        picture.Reset(); // first picture first
    pictures_.clear();
}

void CBillboard::ReleaseVertexBuffer() { vertexBuffer_.Reset(); }

} // namespace sealengine
