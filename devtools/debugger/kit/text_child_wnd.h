#pragma once
#include <cstdint>
#include <string_view>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/debugger/kit/kit_window.h"

namespace debuggerkit {

// Row geometry of a text pane; the debugger's by default.
struct TextPaneMetrics {
    int lineHeight = 16;  // also the font height
    int lineGap = 1;      // pixels between rows
    int margin = 4;       // left of the text
    int extraColumns = 0; // the horizontal range runs to the column count - 1 + this
};

// A scrolling text pane drawn through a 32-bit back buffer of its client
// size: rows of fixed-cell text, a vertical bar over the lines and a
// horizontal one over the columns.
class CTextChildWnd : public CWindow {
public:
    explicit CTextChildWnd(const TextPaneMetrics& metrics = {});

    // A pane of the parent (class name "<prefix><n>"), with a 1-pixel border
    // and shown unless paneStyle says otherwise.
    bool Create(PaneHandle parent, const std::string& classPrefix = "DPAnalysis_TextChildWnd");
    // Line height and font height both become the size (12, 14, 16 or 20).
    void SetFontSize(int size);
    const TextPaneMetrics& GetMetrics() const { return metrics_; }
    const devkit::CCellText& GetFont() const { return font_; }

    void UpdateVScroll(int page);
    void UpdateHScroll(int page);
    // Centres the line when it lies outside the rows shown (always, when onlyWhenHidden is false).
    void EnsureVisible(int line, bool onlyWhenHidden = true);
    int GetFirstLine() const;
    int GetFirstColumn() const;
    // Rows that fit whole in the client area.
    int GetVisibleRows() const;

    // Draws the rows into the back buffer and shows it now.
    void Redraw();
    win32only::CDIBSurface& GetBackBuffer() { return back_; }

    // Token by token: keywords blue, special characters green, the rest in the current colour.
    void DrawColouredText(std::string_view text, win32only::CDIBSurface& target, int px, int py);
    void SetTextColorCached(std::uint32_t rgb) { colour_ = rgb; }
    std::uint32_t GetTextColor() const { return colour_; }

    // The position after the token that starts at pos: a word of ASCII letters,
    // underscores and two-byte characters, or any other single byte.
    static std::size_t NextToken(std::string_view text, std::size_t pos);

protected:
    virtual int GetLineCount() = 0;
    virtual int GetColumnCount() { return 80; }
    // Draws one line at (px, py); answers its width in half-width columns.
    virtual int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) = 0;
    virtual void DrawOverlay(win32only::CDIBSurface&) {}
    virtual void FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom);
    virtual bool IsKeyword(std::string_view) { return false; }
    virtual bool IsSpecialChar(std::size_t) { return false; }

    std::intptr_t OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnVScroll(PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnHScroll(PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnMouseWheel(PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnPaint(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnDestroy(PaneHandle, std::uintptr_t, std::intptr_t) override;

    // Steps 1 to 4 of painting: the rows, the white below them, the overlay.
    void Compose();
    void Scroll(std::uint32_t bar, std::uint32_t request);

    TextPaneMetrics metrics_;
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
    std::uint32_t colour_ = 0;
};

} // namespace debuggerkit
