#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/interface.h"
#include "base/win32only/dib_surface.h"
#include "base/win32only/menu.h"
#include "devtools/kit/cell_text.h"
#include "devtools/debugger/kit/kit_window.h"

namespace crayfish {

class CLogList;

// Where the log window was, kept in "LogViewerWindowPos.sav" of the viewer's
// folder: the whole window's left and top edge on the screen and its size.
struct CPlacement {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 640;
    std::int32_t height = 480;
};

inline constexpr char kPlacementFileName[] = "LogViewerWindowPos.sav";

// The file's 24 bytes: the tag "CFL" and its NUL, version 0, then the four edges and sizes.
std::vector<unsigned char> MakePlacementFile(const CPlacement& placement);
// False, the placement untouched, for a short file, another tag or a version other than 0.
bool ParsePlacementFile(const unsigned char* data, std::size_t size, CPlacement& placement);
// Nothing without a folder; a file that cannot be read or written is given up silently.
bool ReadPlacement(const std::string& folder, CPlacement& placement);
bool WritePlacement(const std::string& folder, const CPlacement& placement);

// The viewer's one setting.
class CCrayfishSetting {
public:
    bool autoScroll = true;
};

// One scroll bar of the window: its item count, page size and position. The
// range runs from 0 to count - 1; the bar keeps its position within the
// range less the page, as a window's scroll bar does.
class CScrollState {
public:
    void SetCount(int count);
    void SetPage(int page);
    int GetCount() const { return count_; }
    int GetPage() const { return page_; }
    int GetMax() const { return count_ > 0 ? count_ - 1 : 0; }
    int GetPosition() const { return position_; }
    // Where the bar is put.
    void SetPosition(int position);
    // A position a scroll request asks for: raised to 0, and one at or past
    // the range's maximum becomes the maximum - 1.
    void Request(int position);

private:
    void Clamp();

    int count_ = 0;
    int page_ = 0;
    int position_ = 0;
};
class CWindowHScroll : public CScrollState {};
class CWindowVScroll : public CScrollState {};

// The window's text in a fixed-width font: a half-width character 8 pixels
// wide, a two-byte one 16, lines 16 pixels apart, after a margin of 4.
class CTextView {
public:
    static constexpr int kFontHeight = 16;
    static constexpr int kMargin = 4;

    // The font; false when it cannot be made.
    bool CreateFont();
    void Release();
    // The back buffer at the client's size.
    bool Resize(int width, int height);
    // The log from its first line and column on, into the back buffer.
    void Paint(const CLogList* log, int firstLine, int firstColumn);
    win32only::CDIBSurface& GetBackBuffer() { return backBuffer_; }

private:
    win32only::CDIBSurface backBuffer_;
    devkit::CCellText font_;
};

// The log's own window: the text with scroll bars, a menu to save the log,
// close the window and switch auto scroll, and its placement kept on close.
// Closing it leaves the game running.
class CLogViewerWindow final : public debuggerkit::CWindow {
public:
    static constexpr std::uint32_t kSaveCommand = 40031;
    static constexpr std::uint32_t kCloseCommand = 40003;
    static constexpr std::uint32_t kAutoScrollCommand = 40033;

    CLogViewerWindow();
    ~CLogViewerWindow() override;

    void SetLog(CLogList* log, CCrayfishSetting* setting)
    {
        log_ = log;
        setting_ = setting;
    }
    // The window with this caption, placed from the folder's placement file.
    bool Create(const std::string& caption, const std::string& folder, InstanceHandle instance);
    platform::window::Handle GetHandle() const { return GetWindow(); }

    // After the log changed: counts, auto scroll, the bars and the text.
    void Refresh();
    // The vertical position to the end of the range.
    void ScrollToEnd();
    // The save command: the dialog, the file and the message box.
    void SaveLog();

    const CWindowHScroll& GetHScroll() const { return hScroll_; }
    const CWindowVScroll& GetVScroll() const { return vScroll_; }
    CTextView& GetTextView() { return textView_; }
    const std::string& GetCaption() const { return caption_; }
    win32only::CMenu* GetMenu() { return menu_.get(); }

protected:
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnSize(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;

private:
    // The text's pane, filling the client area: it holds the picture and the scroll bars.
    class CTextPane;
    friend class CTextPane;

    void UpdateCounts();
    // The bars as the scroll states have them.
    void UpdateBars();
    void Repaint();
    void ScrollBy(CScrollState& bar, std::uint32_t request, int trackPosition);
    // What the pane receives.
    void PaneSize(int clientWidth, int clientHeight);
    void PaneWheel(std::uintptr_t wparam);
    void PaneKey(std::uintptr_t wparam);

    std::unique_ptr<CTextPane> pane_;
    std::unique_ptr<win32only::CMenu> menu_;
    CWindowHScroll hScroll_;
    CWindowVScroll vScroll_;
    CTextView textView_;
    CLogList* log_ = nullptr;
    CCrayfishSetting* setting_ = nullptr;
    std::string caption_;
    std::string folder_;
};

} // namespace crayfish
