/*
 * Shows a 3D layer as a part by binding a plug-in to a one-pixel engine sprite. CreateLayer makes
 * the sprite first, since the plug-in is bound to its number, and ReleaseLayer undoes this in
 * reverse. A pluginNumber of 0 or above marks a held layer, and saving and loading depend on it.
 * All layers share one plug-in host, which SetPlugins must supply before a layer can be made.
 */
#include "parts/sprites/layer_3d_sprite.h"

#include "base/debug/debug_print.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/layer_3d_plugins.h"
#include "parts/sprites/parts_services.h"
#include "platform/text/sjis.h"
#include "render/sprites/sprite.h"

namespace partsengine {
namespace {

// A plain pointer with no reference taken: the host must outlive the layers or be replaced through
// SetPlugins.
I3DLayerPlugins* g_plugins = nullptr;
// Goes up when a plug-in is bound and down when it is removed, always together with a change of
// pluginNumber.
int g_heldLayers = 0;

void Report(const char* utf8) { DebugPrint("%s", platform::text::Sjis(utf8)); }

} // namespace

void C3DLayerSprite::SetPlugins(I3DLayerPlugins* plugins) { g_plugins = plugins; }

I3DLayerPlugins* C3DLayerSprite::GetPlugins() { return g_plugins; }

int C3DLayerSprite::HeldLayers() { return g_heldLayers; }

C3DLayerSprite::C3DLayerSprite(const PartsServices* services)
    : engine_(services ? services->sprites : nullptr),
      sprite_(engine_, services ? services->spriteSurfaces : nullptr, services ? services->spriteGraph : nullptr)
{}

C3DLayerSprite::~C3DLayerSprite()
{
    ReleaseLayer();
    // Needed although ReleaseLayer also does it: that method returns early when the plug-in cannot
    // be unbound or removed.
    sprite_.Release();
}

void C3DLayerSprite::Update(const CSpritePlacement& p)
{
    CSprite::Update(p);
    // Only position and projection are taken from the part; the rest is fixed, so the placeholder
    // ignores the part's other placement values.
    const CSpritePlacement plain{p.x, p.y, 1, 1, 1, 0, 0, 0, p.projection};
    PlaceSprite(sprite_, CRect(0, 0, 1, 1), plain);
}

bool C3DLayerSprite::CreateLayer()
{
    ReleaseLayer();
    dirty = true;
    // Made on the number held, or on the smallest free one; a failure lets the sprite go.
    if (!engine_ || !sprite_.CreateSurface(1, 1)) {
        NoteEngineSprite(sprite_);
        Report("【３Ｄレイヤパーツ】スプライトの作成に失敗しました。");
        return false;
    }
    NoteEngineSprite(sprite_);
    // A layer without its plug-in would show the placeholder's one pixel:
    // the sprite goes, and so does a plug-in that cannot be bound.
    auto fail = [&](const char* text, int plugin) {
        // A plug-in number of 0 or above can only have come from g_plugins, so the pointer is not
        // null here; -1 means there is nothing to remove.
        if (plugin >= 0)
            g_plugins->RemovePlugin(plugin);
        sprite_.Release();
        NoteEngineSprite(sprite_);
        Report(text);
        return false;
    };
    const int plugin = g_plugins ? g_plugins->AddPlugin() : -1;
    if (plugin < 0)
        return fail("【３Ｄレイヤパーツ】プラグインの作成に失敗しました。", -1);
    if (!g_plugins->BindPlugin(plugin, sprite_.GetNumber()))
        return fail("【３Ｄレイヤパーツ】プラグインのバインドに失敗しました。", plugin);
    // Stored only once the binding holds, so a failed attempt is neither counted nor saved as a
    // layer.
    pluginNumber = plugin;
    ++g_heldLayers;
    return true;
}

bool C3DLayerSprite::ReleaseLayer()
{
    if (pluginNumber >= 0) {
        // Unbind, remove, then release the sprite. A failure stops with the number and sprite
        // still held, so the call can be repeated.
        if (!g_plugins || !g_plugins->UnbindPlugin(pluginNumber)) {
            Report("【３Ｄレイヤパーツ】プラグインのアンバインドに失敗しました\n");
            return false;
        }
        if (!g_plugins->RemovePlugin(pluginNumber)) {
            Report("【３Ｄレイヤパーツ】プラグインの解放に失敗しました\n");
            return false;
        }
        pluginNumber = -1;
        --g_heldLayers;
        dirty = true;
    }
    sprite_.Release();
    NoteEngineSprite(sprite_);
    return true;
}

void C3DLayerSprite::ForgetEngineSprites()
{
    // No unbinding here: the plug-in is just removed, and the sprite is forgotten rather than
    // released.
    if (pluginNumber >= 0 && g_plugins && g_plugins->RemovePlugin(pluginNumber)) {
        pluginNumber = -1;
        --g_heldLayers;
    }
    sprite_.Forget();
    CSprite::ForgetEngineSprites();
}

bool C3DLayerSprite::Save(fileimage::CFileImageMaker& image) const
{
    const bool held = pluginNumber >= 0;
    // One byte tells Load whether plug-in state follows; without a layer nothing more is written.
    image.WriteU8(held ? 1 : 0);
    if (!held)
        return true;
    return g_plugins && g_plugins->SavePluginState(pluginNumber, image);
}

bool C3DLayerSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::uint8_t held = 0;
    if (!image.ReadU8(held))
        return false;
    // Any flag but 1 means no layer. In the other branch a successful CreateLayer guarantees that
    // g_plugins is set.
    if (held != 1)
        ReleaseLayer();
    else if (!CreateLayer() || !g_plugins->LoadPluginState(pluginNumber, image))
        return false;
    dirty = true;
    return true;
}

} // namespace partsengine
