/*
 * Answers the service's calls from fields a test can set, and stores what the calls set in fields
 * it can read.
 */
#pragma once
// A stand-in for the game window's text-input service: every value in the open.
#include <string>

#include "base/interfaces/i_input_string.h"

namespace testsupport {

struct FakeTextInput final : IInputString {
    platform::window::Handle window = nullptr;
    std::string typed;
    bool collecting = false, composing = false;
    std::string face;
    // The weight starts at -1, so a weight never set differs from one set to 0.
    int size = 0, weight = -1, x = 0, y = 0;
    bool candidates = false;

    platform::window::Handle GetWindow() override { return window; }
    // Returns the field itself, so a caller that takes or clears the typed text changes what the
    // test sees.
    std::string& GetTyped() override { return typed; }
    bool IsCollecting() override { return collecting; }
    void SetCollecting(bool on) override { collecting = on; }
    bool IsComposing() override { return composing; }
    void SetCompositionFont(const std::string& f, int s, int w) override
    {
        face = f;
        size = s;
        weight = w;
    }
    void SetCompositionPos(int px, int py) override
    {
        x = px;
        y = py;
    }
    bool UpdateCandidateList() override { return candidates; }
};

} // namespace testsupport
