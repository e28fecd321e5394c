#pragma once
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/core/parts_controller.h"

namespace partsengine {

class CGUIControllerStack;

// One layer: its parts, a background part covering the screen and its input state.
class CGUIController final : public IMakeGUIComponent {
public:
    CGUIController(int id, IEventObserver* observer, CGUIControllerStack* stack);
    ~CGUIController() override;
    CGUIController(const CGUIController&) = delete;
    CGUIController& operator=(const CGUIController&) = delete;

    CGUIComponent* CreateComponent() override;
    void ReleaseComponentNumber(CGUIComponent* part) override;

    int GetId() const { return id_; }
    CGUIComponentList& Parts() { return parts_; }
    CGUIComponent* GetBackground() const { return background_.Get(); }
    CPartsController* GetBackgroundController() const { return backgroundController_; }
    int GetClickedPart() const { return clickedPart_; }
    bool IsInputActive() const { return inputActive_; }

    void ActivateInput();
    void Deactivate();
    // The input pass of the frame.
    void UpdateInput(bool messageWindow, int elapsed);
    // Gives the keyboard focus to a controller of the layer (event 18)
    // unless it is the holder given, which otherwise loses it first (event
    // 19). Every other controller of the layer that still holds the focus
    // (a part hidden since it took it was no candidate to lose it) loses it
    // too, so that one part holds it.
    void MoveFocus(CPartsController* holder, CPartsController* to);

    bool Save(fileimage::CFileImageMaker& image, SaveMode mode, bool tolerant) const;
    bool Load(fileimage::CFileImageAnalyser& image, CRetiredParts* retired = nullptr);
    // The layer leaves the stack for good, its parts taken over by a
    // CRetiredParts: its background goes, its input state is cleared.
    void Retire();

private:
    void MakeBackground();
    void ReleaseBackground();
    void ClearInputFields();
    void CancelDrag();
    void ReleaseStep(int x, int y);

    int id_;
    CGUIComponentList parts_;
    // Released before the parts are removed, by ReleaseBackground.
    RefPtr<CGUIComponent> background_;
    CPartsController* backgroundController_ = nullptr;
    int clickedPart_ = 0;
    int lastCursorX_ = 0, lastCursorY_ = 0;
    int grabCursorX_ = 0, grabCursorY_ = 0;
    bool previousButtons_[3] = {false, false, false};
    bool cursorKnown_ = false;
    CPartsController* captured_ = nullptr;
    float grabOriginX_ = 0, grabOriginY_ = 0;
    bool rightCancel_ = false;
    CPartsController* dropTarget_ = nullptr;
    bool inputActive_ = false;
    CIbisInputWrapper input_;
    CGUIControllerStack* stack_;
    // Work space of the input pass.
    std::vector<CPartsController*> live_;
    std::vector<CPartsController*> candidates_;
};

} // namespace partsengine
