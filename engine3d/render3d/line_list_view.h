#pragma once
#include <cstdint>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/math/color_math.h"
#include "engine3d/model/detect_polygon.h"
#include "engine3d/render3d/drawable.h"

namespace sealengine {

// Coloured 3D line segments in a vertex buffer (position and ARGB colour,
// two vertices a line), drawn as a line list in the opaque pass: the lines
// of a kind-9 object, or the scene's own debug lines.
class CLineListView : public CDrawInstance {
public:
    struct Vertex {
        float x, y, z;
        std::uint32_t colour;
    };

    CLineListView() = default;
    ~CLineListView() override;
    CLineListView(const CLineListView&) = delete;
    CLineListView& operator=(const CLineListView&) = delete;

    // Writes the lines, each end's colour modulated by the tint, and keeps
    // the depth switches for the draw. The buffer is made again only when
    // the number of lines changes; no lines empty the view. False when no
    // buffer can be had, made, locked or unlocked.
    bool UpdateVertexBuffer(IGraphEngine* engine, const std::vector<CLine>& lines, const math::Color& colour,
                            bool depthTest, bool depthWrites);
    // Lets go of the buffer (the device is going); the next update makes it again.
    void ReleaseBuffer();

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTransparent() override { return false; }
    float GetDepth() override { return 3.4028235e38f; }
    std::uintptr_t GetSortKey(bool) override { return 0; }

    // Each 8-bit channel of a times the same channel of b, divided by 255.
    static std::uint32_t ModulateColor(std::uint32_t a, std::uint32_t b);

    int GetLineCount() const { return lineCount_; }
    IVertexBuffer* GetVertexBuffer() const { return vertexBuffer_.Get(); }
    bool GetDepthTest() const { return depthTest_ != 0; }
    bool GetDepthWrites() const { return depthWrites_ != 0; }

private:
    RefPtr<IVertexBuffer> vertexBuffer_;
    std::int32_t lineCount_ = 0;
    std::uint8_t depthTest_ = 1;
    std::uint8_t depthWrites_ = 1;
};

} // namespace sealengine
