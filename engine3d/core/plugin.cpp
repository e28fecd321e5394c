#include "engine3d/core/plugin.h"

#include <climits>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
#include "render/sact_engine.h"

namespace sealengine {
namespace {

// The sprite engine's binder with a reference for the caller, or null; asked
// at each use, as the sprite engine is a component of its own.
RefPtr<IDrawD3DPluginManager> Binder()
{
    return RefPtr<IDrawD3DPluginManager>::Adopt(
        static_cast<IDrawD3DPluginManager*>(ChipmunkQueryDrawD3DPluginManager(guids::DrawD3DPluginManager)));
}

} // namespace

int CPlugin::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

bool CPlugin::Build()
{
    if (drawMode_ <= 0)
        return true;
    return !view_ || view_->Build();
}

// A layer without a view has nothing to draw, which is not a failure.
bool CPlugin::Draw() { return !view_ || view_->Draw(); }

bool CStandInScene::Draw()
{
    if (engine_)
        return engine_->ClearTarget(kColor);
    IMainSystem* mainSystem = GetMainSystemObject();
    const auto engine = RefPtr<IGraphEngine>::Adopt(
        mainSystem ? static_cast<IGraphEngine*>(mainSystem->QueryInterface(guids::GraphEngine)) : nullptr);
    return engine && engine->ClearTarget(kColor);
}

void CStandInScene::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(0);
    image.WriteU8(0); // thread loading
    image.WriteU8(0); // suspended
}

bool CStandInScene::Load(fileimage::CFileImageAnalyser& image)
{
    std::int32_t head = -1;
    bool threadLoading = false, suspended = false;
    return image.ReadInt(head) && head == 0 && image.ReadBool(threadLoading) && image.ReadBool(suspended);
}

CPluginList::~CPluginList()
{
    for (int i = 0; i < int(entries_.size()); ++i)
        RemovePlugin(i);
}

CPluginList::Entry* CPluginList::At(int plugin)
{
    if (plugin < 0 || std::size_t(plugin) >= entries_.size() || !entries_[std::size_t(plugin)].plugin)
        return nullptr;
    return &entries_[std::size_t(plugin)];
}

CPlugin* CPluginList::Find(int plugin) const
{
    const Entry* e = const_cast<CPluginList*>(this)->At(plugin);
    return e ? e->plugin.Get() : nullptr;
}

int CPluginList::Count() const
{
    int count = 0;
    for (const Entry& e : entries_)
        count += e.plugin ? 1 : 0;
    return count;
}

int CPluginList::AddPlugin()
{
    if (entries_.size() >= std::size_t(INT_MAX))
        return -1;
    Entry e;
    e.scene = std::make_unique<CStandInScene>();
    e.plugin = RefPtr<CPlugin>::Adopt(new CPlugin(e.scene.get()));
    entries_.push_back(std::move(e));
    return int(entries_.size() - 1);
}

bool CPluginList::BindPlugin(int plugin, int spriteNumber)
{
    Entry* e = At(plugin);
    if (!e)
        return false;
    const auto binder = Binder();
    e->plugin->UnbindEverywhere(binder.Get());
    return e->plugin->Bind(binder.Get(), spriteNumber);
}

bool CPluginList::UnbindPlugin(int plugin)
{
    Entry* e = At(plugin);
    if (!e)
        return false;
    // Without a sprite engine there is no binding left to undo.
    if (const auto binder = Binder())
        e->plugin->UnbindEverywhere(binder.Get());
    return true;
}

bool CPluginList::RemovePlugin(int plugin)
{
    if (!UnbindPlugin(plugin))
        return false;
    Entry& e = entries_[std::size_t(plugin)];
    // A frame built earlier may still hold the plug-in: it must not reach the scene.
    e.plugin->ForgetView();
    e.plugin.Reset();
    e.scene.reset();
    return true;
}

bool CPluginList::SavePluginState(int plugin, fileimage::CFileImageMaker& image)
{
    Entry* e = At(plugin);
    if (!e)
        return false;
    e->scene->Save(image);
    return true;
}

bool CPluginList::LoadPluginState(int plugin, fileimage::CFileImageAnalyser& image)
{
    Entry* e = At(plugin);
    return e && e->scene->Load(image);
}

} // namespace sealengine
