#pragma once
#include "engine3d/render3d/instance_kind_view.h"

namespace sealengine {

class CLineListView;

// A scene object of kind 9: its debug lines as a line list, remade every
// frame on the main thread.
class CLineInstanceView final : public CInstanceKindView {
public:
    using CInstanceKindView::CInstanceKindView;
    ~CLineInstanceView() override { Clear(); }

    bool Update(CInstance& object, const InstanceViewFrame& frame) override;
    void AddToDrawList(CDrawInstanceList& list) override;
    void Clear() override;

    CLineListView* GetLineView() const { return lines_; }

private:
    CLineListView* lines_ = nullptr;
};

} // namespace sealengine
