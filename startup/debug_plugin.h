#pragma once
#include <string>

#include "base/component/ref_ptr.h"

class IJaffaDebugPlugin;

namespace kelp0 {

// The developer tools started when the script runs in debug mode, one menu
// entry each. The slots keep their order across resets so the menu stays valid.
class CDebugPlugin {
public:
    static constexpr int kSlotCount = 10;

    CDebugPlugin();
    CDebugPlugin(const CDebugPlugin&) = delete;
    CDebugPlugin& operator=(const CDebugPlugin&) = delete;
    ~CDebugPlugin();

    bool LoadAll();
    bool Load(const char* name);
    void UnloadAll();
    // Empty when the index is outside the slots or the slot is empty.
    std::string GetMenuCaption(int index) const;
    // Opens the plug-in of menu entry index, when it was loaded.
    void Open(int index);

    int GetCount() const { return count_; }
    IJaffaDebugPlugin* GetSlot(int index) const;

private:
    RefPtr<IJaffaDebugPlugin> slots_[kSlotCount];
    int count_ = 0;
};

} // namespace kelp0
