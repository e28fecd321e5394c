#pragma once
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/interfaces/parts_input.h"
#include "parts/core/events.h"

namespace partsengine {

class CGUIComponent;
class CGUIPartsView;

// The parts engine's access to the input engine.
class CIbisInputWrapper {
public:
    // The input the parts engine reads; null: none (no cursor, no key down).
    static void SetInput(IPartsInput* input);
    static IPartsInput* GetInput();

    bool IsReady() const;
    bool IsWindowActive() const;
    bool GetCursorPos(int& x, int& y) const;
    // False while the window is inactive.
    bool IsKeyDown(int key) const;
    // A mouse button held now: input ready, window active, key down and the cursor readable.
    bool IsButtonHeld(int key) const;
    void GetWheel(int& first, int& second) const;
};

// The text boxes' access to the main system's text-input object, asked for
// at each use; without the object nothing happens and nothing is collected.
class CInputStringWrapper {
public:
    // The IME composition font (weight 0); the object skips an unchanged font.
    void SetFont(int size, const std::string& face);
    // Collects from now on, from an empty text.
    void BeginTextInput();
    // Stops collecting; the text stays.
    void EndInput();
    std::string GetText();
    void ClearInputText();
    void OpenIME();
    void CloseIME();
    bool IsIMEComposing();
    // Whether the main system offers the object.
    bool IsAvailable();
    // The composition window's point, in view coordinates.
    void SetCompositionPos(int x, int y);
    // True while the IME's candidate list is open.
    bool UpdateCandidateList();
};

// The input state of one plain part, as a new part starts it.
struct CPartsInputState {
    static constexpr int kWatchedKeyCount = 80;

    bool clicked = false;
    bool pressed = false;
    bool hovering = false;
    int hoverTime = 0;
    bool hasFocus = false;
    int lastCursorX = 0;
    int lastCursorY = 0;
    bool dragging = false;
    bool dragTarget = false;
    int repeatElapsed = 0;
    int repeatThreshold = 0;
    int repeatInterval = 80;
    int firstDelay = 500;
    std::array<std::uint8_t, kWatchedKeyCount> keyStates{}; // 1 while down
};

// Turns the raw input of one plain part into its events 1-19.
class CPartsController : public IEventSender, public CPartsInputState {
public:
    static constexpr int kWatchedKeys[] = {
        1,   2,   4,   8,   9,   13,  16,  17,  27,  32,  33,  34,  35,  36,  37,  38,  39,  40,  45,  46,
        48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,
        75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  96,  97,  98,  99,
        100, 101, 102, 103, 104, 105, 106, 107, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120};

    static_assert(std::size(kWatchedKeys) == kWatchedKeyCount);

    explicit CPartsController(CGUIPartsView* view);
    ~CPartsController() override = default;
    // Back to a new controller's state; its observers stay.
    void Reset() { static_cast<CPartsInputState&>(*this) = CPartsInputState{}; }

    CEventSubject& Subject() { return subject_; }
    CGUIPartsView* GetView() const { return view_; }
    CGUIComponent* GetComponent() const;
    // The number events give for this part: its outermost owner's.
    int GetOwnerNumber() const;

    bool HitTest(bool show, int x, int y);
    void SetPosition(float x, float y);
    void OnCursor();
    void Leave();
    void UpdateWheel();
    void Drag(int grabX, int grabY, int x, int y);
    void DragOver(CPartsController* dragged, int x, int y);
    void DragLeave(CPartsController* dragged);
    void SetFocus();
    void UpdateKeys();
    void ReleaseKeys();

private:
    void Send(const GUIEvent& event) { subject_.Notify(event); }
    void PressKey(int key);
    void ReleaseKey(int key);
    static bool IsMouseButton(int key) { return key == 1 || key == 2 || key == 4; }

    CGUIPartsView* view_;
    CIbisInputWrapper input_;
    CEventSubject subject_;
};

} // namespace partsengine
