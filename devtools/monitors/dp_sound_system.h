#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"
#include "platform/text/sjis.h"

namespace dpsound {

// Debugger plug-in object; its windows arrive with the debugger itself.
class CDPSoundSystem final : public CRefCounted<IJaffaDebugPlugin> {
public:
    bool Init() override { return true; }
    // No window yet: nothing opens.
    bool Open() override { return false; }
    bool Close() override { return true; }
    const char* GetMenuCaption() override { return platform::text::Sjis("ｻｳﾝﾄﾞ(&S)"); }
};

} // namespace dpsound

// The DPSound component as the main system lists it.
extern const ComponentDescriptor kDPSoundComponent;
// The slot's object without a reference added, or null.
dpsound::CDPSoundSystem* GetDPSound();
