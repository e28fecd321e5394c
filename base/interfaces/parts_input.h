#pragma once

namespace partsengine {

// What the parts engine reads of the input engine each input pass.
class IPartsInput {
public:
    virtual bool IsReady() = 0;
    virtual bool IsWindowActive() = 0;
    // Cursor position in client coordinates; false while it is outside the client area.
    virtual bool GetCursorPos(int& x, int& y) = 0;
    // Whether the key (virtual-key code; 1, 2 and 4 are the mouse buttons) is down.
    virtual bool IsKeyDown(int key) = 0;
    // The wheel service's two counters.
    virtual void GetWheel(int& first, int& second) = 0;

protected:
    ~IPartsInput() = default;
};

} // namespace partsengine
