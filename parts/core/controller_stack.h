#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/alpha_clipper.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_controller.h"
#include "parts/core/retired_parts.h"

namespace partsengine {

// The root layer, the stacked layers and the current layer; automatic numbers.
class CGUIControllerStack {
public:
    static constexpr int kScriptNumberLimit = 1000000000;
    static constexpr int kFirstAutomaticNumber = 1000001000;
    static constexpr int kLayerLimit = 10000;

    // The layers' parts make their widget views through the factory.
    explicit CGUIControllerStack(IEventObserver* observer, GUIViewFactory viewFactory = nullptr)
        : observer_(observer),
          viewFactory_(viewFactory)
    {}
    virtual ~CGUIControllerStack();
    CGUIControllerStack(const CGUIControllerStack&) = delete;
    CGUIControllerStack& operator=(const CGUIControllerStack&) = delete;

    virtual void ReleaseComponentNumber(CGUIComponent* part);
    virtual CGUIComponent* CreateComponent();
    int AllocateNumber();
    bool IsNumberInUse(int number) const;
    // Gives back an automatic number whose part is gone or was never made.
    void FreeNumber(int number) { ReleaseNumber(number); }

    void Init(const PartsServices& services);
    const PartsServices& Services() const { return services_; }
    GUIViewFactory ViewFactory() const { return viewFactory_; }
    CAlphaClipperManager& AlphaClippers() { return clippers_; }
    IEventObserver* Observer() const { return observer_; }

    CGUIComponent* FindComponent(int number);
    bool IsComponentExists(int number) const;
    void RemoveComponent(int number);
    void RemoveAllComponents(std::vector<std::int32_t>& tags);
    void RemoveScriptComponents(std::vector<std::int32_t>& tags);

    void PushLayer(int id, int index);
    void PushLayerAbove(int layerId, int newId);
    void PopLayer(int index, std::vector<std::int32_t>& tags);
    void RemoveLayer(int layerId, std::vector<std::int32_t>& tags);
    CGUIController* GetTopLayer();
    void SelectCurrentLayer(int id);
    void ReleaseAllLayers();
    // As ReleaseAllLayers, for a whole load that follows: the parts stay
    // aside, so that the load can re-read a part of the same number in place
    // (the result is the same as with new parts). Their automatic numbers
    // are free and their held sounds let go, as if they were released.
    void RetireLayers();
    // Releases the retired parts no load took.
    void ReleaseRetiredParts() { retired_.ReleaseAll(); }
    // Makes the root layer with a fresh automatic id when there is none.
    void EnsureRoot();

    CGUIController* GetRoot() const { return root_; }
    CGUIController* GetCurrent() const { return current_; }
    const std::vector<CGUIController*>& Layers() const { return layers_; }
    // The current layer, else the top stacked layer (pushing one on an empty stack).
    CGUIController* GetInputLayer();
    // The layer whose list holds the part (a widget's inner part: its widget's), or null.
    CGUIController* LayerOf(const CGUIComponent* part) const;

    void ActivateInput();
    void DeactivateInput();
    int GetActivationCount() const { return activationCount_; }

    bool SetCGReductionSize(int size);
    bool SetCGThumbnailMode(bool on);
    void StartMotions();
    void ClearMotions();
    void SeekMotionsToEnd();
    bool IsAnyMotionRunning();
    void PushPopMotions(bool push);

    void Update(int elapsed, bool fast, bool messageWindow);
    void UpdateWithMotion(int elapsed, bool fast, int step, bool motionFast, bool messageWindow);

    bool Save(fileimage::CFileImageMaker& image, SaveMode mode) const;
    bool Load(fileimage::CFileImageAnalyser& image);

    int backgroundPressSound = 0;

private:
    template <class F>
    void ForEachPart(bool rootFirst, F f);
    CGUIController* FindHolder(int number) const;
    int PositionOf(int id) const;
    void MarkNumber(int number);
    void ReleaseNumber(int number);
    void UpdateLayers(int elapsed, bool fast, bool messageWindow, bool motion, int step, bool motionFast);

    CGUIController* root_ = nullptr;
    std::vector<CGUIController*> layers_;
    CGUIController* current_ = nullptr;
    IEventObserver* observer_;
    GUIViewFactory viewFactory_;
    // Flags of automatic numbers in use, dense from the first automatic number;
    // numbers far beyond them are kept apart so that a far number read from a
    // save never grows the flags to its size.
    std::vector<std::int32_t> numberFlags_;
    std::set<std::int32_t> farNumbers_;
    // Indexes of flags that were 0 when they went in, lowest on top; an index
    // whose flag has been set again since is skipped when it comes up. Spares
    // a scan of the flags for every number handed out.
    std::vector<std::int32_t> freeIndexes_;
    void AddFreeIndex(std::int32_t index);
    int activationCount_ = 0;
    // Work space of the per-frame update.
    std::vector<CGUIController*> layerOrder_;
    std::vector<CGUIComponent*> motionParts_;
    PartsServices services_;
    CAlphaClipperManager clippers_;
    CRetiredParts retired_;
};

} // namespace partsengine
