/*
 * Turns an object's debug lines into one line list view, made at the first update that has lines
 * and deleted when there are none.
 */
#include "engine3d/render3d/line_instance_view.h"

#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/line_list_view.h"
#include "engine3d/scene/instance.h"

namespace sealengine {

void CLineInstanceView::Clear()
{
    delete lines_;
    lines_ = nullptr;
}

bool CLineInstanceView::Update(CInstance& object, const InstanceViewFrame& frame)
{
    if (object.debugLines.empty()) {
        Clear();
        return true;
    }
    if (!lines_)
        lines_ = new CLineListView;
    const auto& flags = object.lineFlags;
    // A switch missing from the flags counts as on: flags holding just one 0 turn the depth test
    // off and leave depth writing on.
    const bool depthTest = flags.size() < 1 || flags[0] != 0;
    const bool depthWrite = flags.size() < 2 || flags[1] != 0;
    const CInstance::Color& c = object.mulColor;
    return lines_->UpdateVertexBuffer(frame.engine, object.debugLines, math::Color{c.r, c.g, c.b, c.a}, depthTest,
                                      depthWrite);
}

void CLineInstanceView::AddToDrawList(CDrawInstanceList& list)
{
    if (lines_)
        list.Add(lines_);
}

} // namespace sealengine
