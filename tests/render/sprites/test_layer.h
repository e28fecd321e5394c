#pragma once
#include "base/interfaces/draw_d3d_plugin.h"

namespace rendertest {

// What a test layer shows.
class ILayerView {
public:
    virtual bool Build() = 0;
    virtual bool Draw() = 0;

protected:
    ~ILayerView() = default;
};

// A 3D layer as the sprite engine sees it: a reference-counted draw plug-in
// that builds its view only in a positive draw mode.
class TestLayer final : public IDrawD3DPlugin {
public:
    explicit TestLayer(ILayerView* view) : view_(view) {}
    int AddRef() override { return ++refs_; }
    int Release() override
    {
        const int left = --refs_;
        if (left <= 0)
            delete this;
        return left < 0 ? 0 : left;
    }
    bool Build() override { return drawMode_ <= 0 || !view_ || view_->Build(); }
    bool Draw() override { return !view_ || view_->Draw(); }
    void SetDrawMode(int mode) { drawMode_ = mode; }
    void ForgetView() { view_ = nullptr; }
    bool Bind(IDrawD3DPluginManager* manager, int spriteNumber) { return manager && manager->Bind(spriteNumber, this); }
    bool UnbindEverywhere(IDrawD3DPluginManager* manager) { return manager && manager->UnbindEverywhere(this); }

private:
    ~TestLayer() override = default;
    int refs_ = 1;
    int drawMode_ = 1;
    ILayerView* view_;
};

} // namespace rendertest
