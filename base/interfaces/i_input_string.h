#pragma once
#include <string>

#include "platform/window/window.h"

// The game window's text-input service as the InputString library and the
// text widgets use it: collected Shift-JIS text, the collecting and composing
// flags, and where and in which font the IME composes.
class IInputString {
public:
    virtual platform::window::Handle GetWindow() = 0;
    virtual std::string& GetTyped() = 0;
    virtual bool IsCollecting() = 0;
    virtual void SetCollecting(bool on) = 0;
    virtual bool IsComposing() = 0;
    virtual void SetCompositionFont(const std::string& face, int size, int weight) = 0;
    // In view coordinates.
    virtual void SetCompositionPos(int x, int y) = 0;
    // True when the IME's first candidate list is not empty.
    virtual bool UpdateCandidateList() = 0;
    virtual ~IInputString() = default;
};
