/*
 * Owns one render texture and the values it was made with. Creation drops the old texture, checks
 * the size, asks the engine for a texture object and builds its surface, and it records the values
 * only once that has succeeded. Begin and End bracket the rendering into it; without a texture
 * Begin fails while End succeeds.
 */
#include "engine3d/render3d/render_target.h"

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/foundation/error_report.h"
#include "platform/text/sjis.h"

namespace sealengine {

bool CRenderTarget::Create(int multisampleKind, int width, int height, int formatKind, bool withDepth,
                           IGraphEngine* engine)
{
    Release();
    // The device takes no empty target and none past its texture limit;
    // asking for one would fail there or allocate without bound.
    constexpr int kMaxSize = 16384;
    const bool sizeOk = width > 0 && height > 0 && width <= kMaxSize && height <= kMaxSize;
    texture_.Reset(sizeOk && engine ? engine->CreateRenderTexture() : nullptr);
    // A refused size or a null engine leaves texture_ null, so one error path serves these cases
    // and a failed device call.
    if (!texture_ || !texture_->Create(width, height, 1, formatKind, multisampleKind, withDepth)) {
        Release();
        return ReportSealEngineError(
            "%s",
            platform::text::Sjis(
                "レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります"));
    }
    width_ = width;
    height_ = height;
    depth_ = withDepth ? 1 : 0;
    multisample_ = multisampleKind;
    created_ = true;
    return true;
}

void CRenderTarget::Release()
{
    texture_.Reset();
    width_ = height_ = depth_ = multisample_ = 0;
    created_ = false;
}

bool CRenderTarget::Begin() { return texture_ && texture_->BeginRender(); }

bool CRenderTarget::End() { return !texture_ || texture_->EndRender(); }

} // namespace sealengine
