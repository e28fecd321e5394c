/*
 * Loads the debugger plug-ins into numbered slots and serves them to the menu by index. LoadAll
 * empties the slots, restarts the count and loads five names in fixed order, so a name gets the
 * same index each time; it stops at the first failure. UnloadAll leaves the count as it is, so a
 * single Load after it takes the next slot, not the first.
 */
#include "startup/debug_plugin.h"

#include <utility>

#include "base/interfaces/i_debug_plugin.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "startup/component_manager.h"

namespace kelp0 {

CDebugPlugin::CDebugPlugin() = default;
CDebugPlugin::~CDebugPlugin() { UnloadAll(); }

bool CDebugPlugin::LoadAll()
{
    UnloadAll();
    count_ = 0;
    for (const char* name : {"DPAnalysis", "DPVariable", "DPLogViewer", "DPParts", "DPSound"})
        if (!Load(name))
            return false;
    return true;
}

bool CDebugPlugin::Load(const char* name)
{
    using platform::text::Sjis;
    if (count_ >= kSlotCount)
        return ShowErrorMessage(Sjis("%d個以上のデバッグプラグインＤＬＬは読み込めません"), count_);
    // The slot is used up before the look-up, so a name that fails leaves an empty slot behind and
    // still counts.
    const int slot = count_++;

    bool known = false;
    IJaffaDebugPlugin* plugin = CComponentManager::FindDebugPlugin(name, &known);
    if (!known)
        return ShowErrorMessage(Sjis("【 %s 】不明なデバッグプラグインです"), name);
    if (!plugin)
        return ShowErrorMessage(Sjis("【 %s 】のCreatePlugin関数が失敗しました"), name);
    slots_[slot] = RefPtr<IJaffaDebugPlugin>::Share(plugin);
    // A plug-in that fails keeps its slot: the menu still reaches it and unloading closes it.
    if (!plugin->Init())
        return ShowErrorMessage(Sjis("【 %s 】の初期化に失敗しました"), name);
    return true;
}

void CDebugPlugin::UnloadAll()
{
    // Each slot is emptied before its plug-in closes and goes.
    for (RefPtr<IJaffaDebugPlugin>& slot : slots_)
        if (RefPtr<IJaffaDebugPlugin> plugin = std::move(slot))
            plugin->Close();
}

std::string CDebugPlugin::GetMenuCaption(int index) const
{
    IJaffaDebugPlugin* plugin = GetSlot(index);
    if (!plugin)
        return {};
    const char* caption = plugin->GetMenuCaption();
    return caption ? caption : "";
}

void CDebugPlugin::Open(int index)
{
    // A negative index passes this test, but GetSlot answers it with null.
    if (index < count_)
        if (IJaffaDebugPlugin* plugin = GetSlot(index))
            plugin->Open();
}

IJaffaDebugPlugin* CDebugPlugin::GetSlot(int index) const
{
    return index >= 0 && index < kSlotCount ? slots_[index].Get() : nullptr;
}

} // namespace kelp0
