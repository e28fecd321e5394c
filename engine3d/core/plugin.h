#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/layer_3d_plugins.h"

class IGraphEngine;

namespace sealengine {

// What a 3D layer shows: the 3D engine's renderer of one scene view. The
// plug-in asks it to prepare the coming frame and to draw with the device at
// the moment the sprite engine reaches the layer's sprite.
class ILayerView {
public:
    virtual bool Build() = 0;
    virtual bool Draw() = 0;

protected:
    ~ILayerView() = default;
};

// One 3D layer as the sprite engine sees it: a draw plug-in bound to the
// layer's sprite number. Reference counted; deleted at 0.
class CPlugin final : public IDrawD3DPlugin {
public:
    // The view is not owned: it belongs to the layer and outlives the binding.
    explicit CPlugin(ILayerView* view) : view_(view) {}
    CPlugin(const CPlugin&) = delete;
    CPlugin& operator=(const CPlugin&) = delete;

    int AddRef() override { return ++refs_; }
    int Release() override;
    // Builds the view for the coming frame while the draw mode is above 0.
    bool Build() override;
    bool Draw() override;

    void SetDrawMode(int mode) { drawMode_ = mode; }
    int GetDrawMode() const { return drawMode_; }
    // The layer is gone: the plug-in draws nothing from now on.
    void ForgetView() { view_ = nullptr; }

    // Bound through the sprite engine's manager, which holds its own reference.
    bool Bind(IDrawD3DPluginManager* manager, int spriteNumber) { return manager && manager->Bind(spriteNumber, this); }
    bool UnbindEverywhere(IDrawD3DPluginManager* manager) { return manager && manager->UnbindEverywhere(this); }

private:
    ~CPlugin() override = default;

    int refs_ = 1;
    int drawMode_ = 1;
    ILayerView* view_;
};

// Stands in for a 3D scene until the 3D engine draws scenes: it fills the
// layer's place in the draw order with one colour, covering what lies below.
class CStandInScene final : public ILayerView {
public:
    static constexpr std::uint32_t kColor = 0xFF203048;

    // Draws with that graphics engine (not owned); null: the main system's,
    // asked at each draw.
    explicit CStandInScene(IGraphEngine* engine = nullptr) : engine_(engine) {}
    bool Build() override { return true; }
    bool Draw() override;

    // The scene's save block: four zero bytes, the model state (the stand-in
    // holds no models, so none), the thread-loading and suspended flags.
    void Save(fileimage::CFileImageMaker& image) const;
    // False for a short block or one whose first four bytes are not zero.
    bool Load(fileimage::CFileImageAnalyser& image);

private:
    IGraphEngine* engine_;
};

// The 3D engine's plug-in list: one scene per plug-in, numbered by its place
// in the list. A removed plug-in leaves an empty place, so a number is never
// given twice and a layer made anew gets a new one.
class CPluginList final : public I3DLayerPlugins {
public:
    CPluginList() = default;
    // Every plug-in still in the list is unbound and released.
    ~CPluginList();
    CPluginList(const CPluginList&) = delete;
    CPluginList& operator=(const CPluginList&) = delete;

    int AddPlugin() override;
    bool BindPlugin(int plugin, int spriteNumber) override;
    // Unbinds the plug-in wherever it is bound: the sprite number it was bound
    // to may name another layer's sprite by now (a whole load clears them all).
    bool UnbindPlugin(int plugin) override;
    bool RemovePlugin(int plugin) override;
    bool SavePluginState(int plugin, fileimage::CFileImageMaker& image) override;
    bool LoadPluginState(int plugin, fileimage::CFileImageAnalyser& image) override;

    // The plug-in of a number, or null.
    CPlugin* Find(int plugin) const;
    // How many plug-ins the list holds.
    int Count() const;

private:
    struct Entry {
        RefPtr<CPlugin> plugin;
        std::unique_ptr<CStandInScene> scene;
    };
    Entry* At(int plugin);

    std::vector<Entry> entries_;
};

} // namespace sealengine
