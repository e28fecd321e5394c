#pragma once
#include <memory>

#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "platform/text/sjis.h"

namespace inspectorkit {

// The plug-in object of an inspector: its menu entry opens the inspector's
// main window (a kit window with Open), a fresh one at every opening.
template <class MainWindow>
class CInspectorPlugin : public CRefCounted<IJaffaDebugPlugin> {
public:
    ~CInspectorPlugin() override { Close(); }

    bool Init() override { return true; }
    // False when no window was made.
    bool Open() override
    {
        Close();
        mainWindow_ = std::make_unique<MainWindow>();
        return mainWindow_->Open();
    }
    // Destroys the window; answers true, or, without a window, the answer the
    // plug-in was made with.
    bool Close() override
    {
        if (!mainWindow_)
            return closedWithoutWindow_;
        mainWindow_->Destroy();
        mainWindow_.reset();
        return true;
    }
    const char* GetMenuCaption() override { return platform::text::Sjis(caption_); }

    MainWindow* GetMainWindow() const { return mainWindow_.get(); }

protected:
    // The caption in UTF-8.
    CInspectorPlugin(const char* caption, bool closedWithoutWindow)
        : caption_(caption),
          closedWithoutWindow_(closedWithoutWindow)
    {}

private:
    const char* caption_;
    bool closedWithoutWindow_;
    std::unique_ptr<MainWindow> mainWindow_;
};

} // namespace inspectorkit
