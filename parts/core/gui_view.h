#pragma once
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/events.h"
#include "parts/core/ll_parts.h"

namespace partsengine {

class CGUIComponent;
class CPartsController;
class CSoundManager;

// View types.
enum ViewType {
    kButtonView = 0,
    kCheckBoxView = 1,
    kVScrollbarView = 2,
    kHScrollbarView = 3,
    kTextBoxView = 4,
    kListBoxView = 5,
    kComboBoxView = 6,
    kMultiTextBoxView = 7,
    kLayoutBoxView = 8,
    kRadioButtonBoxView = 9,
    kPartsView = 10,
};

// A part's kind: it observes its parts and relays their events to the part,
// brings its sprites up to date each frame and saves its own record.
class CGUIView : public CEventObserverBase, public IUpdateEvent {
public:
    explicit CGUIView(CGUIComponent* component) : component_(component) {}
    ~CGUIView() override = default;

    void AddRef() { ++references_; }
    void Release()
    {
        if (--references_ == 0)
            delete this;
    }

    virtual int GetType() const = 0;
    CGUIComponent* GetComponent() const { return component_; }
    void OnModelUpdate() override { dirty = true; }

    virtual void Update(int, bool, bool) {}
    virtual void AssignZ(int&) {}
    virtual void ClearChanges() { dirty = false; }
    virtual void CollectInputControllers(std::vector<CPartsController*>&) {}
    // Every input controller of the view's parts, those of hidden inner
    // parts too: the ones that may still hold the keyboard focus.
    virtual void CollectAllInputControllers(std::vector<CPartsController*>&) {}
    // The input controller the part's keyboard focus goes to (a widget's
    // chosen inner part's), shown or not; null for none.
    virtual CPartsController* GetFocusController() { return nullptr; }
    virtual void CollectSpriteNumbers(int, std::vector<int>&) {}
    virtual int GetDisplayState() const { return 1; }
    virtual void SetDisplayState(int) {}
    virtual bool HitTest(int, int, bool) { return false; }
    virtual int GetStateWidth(int) const { return 0; }
    virtual int GetStateHeight(int) const { return 0; }
    virtual bool CanRotate(int) const { return false; }
    virtual bool CanScale(int) const { return false; }
    virtual bool Save(fileimage::CFileImageMaker&) const { return true; }
    virtual bool Load(fileimage::CFileImageAnalyser&, bool) { return true; }
    // The part's marks raised when the view changes and when its sprites'
    // draw orders must be written again; null for none.
    virtual void SetChangeSinks(bool* changed, bool*) { dirty.SetSink(changed); }
    // The sprite engine has dropped every sprite: the view's sprites forget
    // their numbers, which may soon name other sprites.
    virtual void ForgetEngineSprites() {}
    // Lets go of the sounds the view holds.
    virtual void DropHeldSounds() {}

    CChangeFlag dirty = true;

private:
    CGUIComponent* component_;
    int references_ = 1;
};

} // namespace partsengine
