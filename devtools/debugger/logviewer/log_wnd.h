#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devtools/debugger/kit/log_text.h"
#include "devtools/debugger/logviewer/char_surface_manager.h"
#include "platform/ui/dev_window.h"

namespace win32only {
class CDIBSurface;
}

namespace dplogviewer {

class CLogPageWnd;

// A page's geometry: a half-width cell is 7 by 14 pixels, a two-byte
// character's 14 by 14, and each row 16 pixels high.
inline constexpr int kLineHeight = 14;
inline constexpr int kRowHeight = 16;
inline constexpr int kLeftMargin = 4;
inline constexpr int kHalfCellWidth = 7;

struct CPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CPoint&) const = default;
};

// Whether the cell at (x, y), width pixels wide and one line high, lies in
// the selection from anchor to end (client pixels). A cell at either end of
// the selection counts once the selection covers four fifths of it.
bool IsCellSelected(std::int64_t x, std::int64_t width, int y, CPoint anchor, CPoint end);

// One page of the log viewer: lines of Shift-JIS text growing at their end,
// a selection, and its view onto a back buffer.
class CLogWnd {
public:
    // saveFolder: where relative saves go; empty when there is none.
    CLogWnd(std::string caption, std::string saveFolder);
    ~CLogWnd();
    CLogWnd(const CLogWnd&) = delete;
    CLogWnd& operator=(const CLogWnd&) = delete;

    // The only way text enters the page: appended to the last line, every
    // line feed starting a new one.
    void AddText(const char* text);
    // Removes every line and forgets the widest.
    void Clear();
    // The context menu's clear: the lines go, the widest stays.
    void RemoveLines();
    // Every line followed by "\r\n". A relative name is joined to the save
    // folder (made when missing) and must stay inside it.
    bool SaveText(const std::string& name, bool fullPath) const;
    // What a copy puts on the clipboard: the selected text among the visible
    // lines, or every line when nothing is selected.
    std::string GetCopyText() const;
    void CopyToClipboard() const;

    const std::vector<std::string>& GetLines() const { return log_.lines; }
    std::size_t GetWidest() const { return log_.widest; }
    const std::string& GetCaption() const { return caption_; }
    const std::string& GetSaveFolder() const { return saveFolder_; }

    void SetSaveOnExit(bool on, const std::string& name)
    {
        saveOnExit_ = on;
        saveOnExitName_ = name;
    }
    void CancelSaveOnExit() { saveOnExit_ = false; }
    bool IsSaveOnExit() const { return saveOnExit_; }
    const std::string& GetSaveOnExitName() const { return saveOnExitName_; }

    // The selection, in client pixels; scrolling leaves it where it is.
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp();
    CPoint GetAnchor() const { return anchor_; }
    CPoint GetEnd() const { return end_; }
    bool IsSelecting() const { return selecting_; }

    // The page's window in a tab window, made anew with an empty glyph cache.
    bool CreateWindowIn(platform::ui::PaneHandle parent);
    // The window and the glyph cache go; the lines stay.
    void DestroyWindow();
    // Null while the page has no window.
    CLogPageWnd* GetWindow() { return window_.get(); }

    // The view: client size and the scroll positions (first line, first column).
    void SetClientSize(int width, int height)
    {
        clientWidth_ = width;
        clientHeight_ = height;
    }
    void SetScrollPosition(int line, int column)
    {
        firstLine_ = line > 0 ? line : 0;
        firstColumn_ = column > 0 ? column : 0;
    }
    // Paints the visible lines into a 32-bit back buffer of the client's size.
    void Draw(win32only::CDIBSurface& backBuffer);
    CCharSurfaceManager& GetGlyphCache() { return glyphs_; }

private:
    template <class Visit>
    void ForEachVisibleCell(Visit visit) const;

    logtext::CLogLines log_;
    std::string caption_;
    std::string saveFolder_;
    bool saveOnExit_ = false;
    std::string saveOnExitName_;
    CPoint anchor_;
    CPoint end_;
    bool selecting_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int firstLine_ = 0;
    int firstColumn_ = 0;
    CCharSurfaceManager glyphs_;
    std::unique_ptr<CLogPageWnd> window_;
};

} // namespace dplogviewer
