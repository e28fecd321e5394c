/*
 * Owns the parts engine's services and joins them: Init fetches the surface factory and the Graph
 * component from the supplier, starts the flat and activity engines and hands the layer stack
 * pointers to the engine's own members. Update then drives the stack, and the motion clock while
 * it plays. Activities travel between script arrays and the activity list as packed byte images.
 * The component slot at the end holds the engine; creating it there does not run Init, so the
 * stack has no services until Init is called.
 */
#include "parts/engine/gui_engine.h"
#include "parts/engine/library/parts_library.h"

#include "base/interfaces/i_graph.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/surface.h"
#include "base/interfaces/vm_array.h"
#include "base/usernotice/message_box.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/ll_sprite.h"
#include "parts/widgets/gui_component_kind.h"
#include "platform/text/sjis.h"

namespace partsengine {

// Members are built in declaration order, so construction_ gets the address of sprites_ before
// that object is constructed and must not use it yet.
CGUIEngine::CGUIEngine(IComponentSupplier* supplier)
    : supplier_(supplier),
      construction_(&sprites_, &spriteSurfaces_, &graphWrapper_),
      stack_(&messages_, &MakeGUIView)
{}

CGUIEngine::~CGUIEngine()
{
    // The layers go first, while sprites_ is still alive: it is declared after stack_ and so is
    // destroyed before it.
    Clear();
    soundList.Clear(); // its sounds belong to the sound manager
    sounds_.ReleaseAll();
    graphWrapper_.Set(nullptr);
    graph_.Reset();
    surfaceFactory_.Reset();
}

bool CGUIEngine::Init()
{
    using platform::text::Sjis;
    surfaceFactory_.Reset();
    auto* factory =
        supplier_ ? static_cast<ISurfaceFactory*>(supplier_->QueryInterface(guids::SurfaceFactory)) : nullptr;
    if (!factory)
        return ShowErrorMessage("%s", Sjis("サーフェスファクトリの初期化に失敗しました"));
    surfaceFactory_.Reset(factory);
    graph_.Reset();
    auto* graph = supplier_ ? static_cast<IGraph*>(supplier_->QueryInterface(guids::IGraph)) : nullptr;
    if (!graph)
        return ShowErrorMessage("%s", Sjis("グラフィックライブラリの初期化に失敗しました"));
    graph_ = RefPtr<IGraph>::Share(graph); // the supplier hands the Graph component out without a reference
    spriteSurfaces_.Set(factory);
    graphWrapper_.Set(graph);
    if (!flat_.Init())
        return ShowErrorMessage("%s", Sjis("フラットエンジンの初期化に失敗しました"));
    if (!activityEngine_.Init())
        return ShowErrorMessage("%s", Sjis("アクティビティエンジンの初期化に失敗しました"));
    activities_.SetEngine(&activityEngine_);
    // The fields filled below are addresses of members, so the engine must stay in place as long
    // as the stack uses them; the class deletes copying.
    PartsServices services;
    services.sprites = &sprites_;
    services.surfaceFactory = &surfaceFactory_;
    services.graph = &graph_;
    services.spriteSurfaces = &spriteSurfaces_;
    services.spriteGraph = &graphWrapper_;
    services.sounds = &sounds_;
    services.flat = &flat_;
    services.construction = &construction_;
    stack_.Init(services);
    return true;
}

void CGUIEngine::Clear()
{
    stack_.ReleaseAllLayers();
    // Comes after the layers, so messages queued while they go are dropped too.
    messages_.Clear();
    pushedTimes.clear();
    pushedLengths.clear();
    playing = false;
}

void CGUIEngine::Update(int elapsed, bool fastFlag, bool messageWindow)
{
    // Every lookup starts at the root layer, so the engine always keeps one.
    stack_.EnsureRoot();
    if (!playing) {
        stack_.Update(elapsed, fastFlag, messageWindow);
        return;
    }
    // The stack gets the motion's own step and fast flag besides the frame's values, and the clock
    // advances only after the parts were updated.
    stack_.UpdateWithMotion(elapsed, fastFlag, step, fast, messageWindow);
    UpdateMotionClock(step, fast);
}

bool CGUIEngine::CaptureScreenToFile(const char* fileName, int divisor)
{
    const int d = divisor <= 0 ? 1 : divisor;
    int w = 0, h = 0;
    GetGameScreenSize(w, h);
    // Both temporary sprites go with their holders.
    CLLSprite screen(&sprites_, &spriteSurfaces_, &graphWrapper_);
    CLLSprite reduced(&sprites_, &spriteSurfaces_, &graphWrapper_);
    if (screen.CreateSurface(w, h)) {
        screen.FillWithAlpha(0, 0, w, h, 0, 0, 0, 0);
        sprites_.CaptureScreen(screen.GetNumber());
    }
    // Integer division: a screen 800 wide with divisor 3 gives 266. A divisor above the width
    // gives 0, and no reduced surface is asked for.
    if (w / d > 0)
        reduced.CreateSurface(w / d, h / d);
    ISurface* picture = screen.GetSurface();
    ISurface* target = picture && graph_ ? reduced.GetUniqueSurface() : nullptr;
    if (target)
        graph_->StretchBilinear(target, 0.0f, 0.0f, float(target->GetWidth()), float(target->GetHeight()), picture,
                                0.0f, 0.0f, float(picture->GetWidth()), float(picture->GetHeight()));
    return reduced.GetNumber() > 0 && sprites_.SaveSpriteCG(reduced.GetNumber(), fileName ? fileName : "");
}

bool CGUIEngine::RemoveActivity(const std::string& name, IVMArray* array)
{
    std::vector<std::int32_t> tags;
    if (!activities_.Remove(name, &stack_, tags))
        return false;
    // The removal is already done here, so the array does not affect the result: a null one, or
    // one that cannot be allocated, still gives true.
    if (array) {
        const int dims[1] = {int(tags.size())};
        if (tags.empty())
            array->Free();
        else if (array->Alloc(dims, 1))
            for (std::size_t i = 0; i < tags.size(); ++i)
                array->SetInt(int(i), tags[i]);
    }
    return true;
}

bool CGUIEngine::ExportActivity(const std::string& name, IVMArray* array)
{
    fileimage::CFileImageMaker image;
    // Packing runs only after a successful write, so a failed write leaves the array as it was.
    return activities_.WriteActivity(name, image, &stack_) && PackImageToIntArray(image.GetBuffer(), array);
}

bool CGUIEngine::ImportActivity(IVMArray* array, const std::string& name)
{
    std::vector<unsigned char> bytes;
    if (!array || !UnpackImageFromIntArray(array, bytes))
        return false;
    // The analyser is given a pointer into bytes, which must stay alive and unchanged until the
    // read is over.
    fileimage::CFileImageAnalyser image(bytes.data(), bytes.size());
    return activities_.ReadActivity(name, image, &stack_);
}

CGUIWidgetView* CGUIEngine::GetWidgetView(int number, int type)
{
    CGUIComponent* part = stack_.FindComponent(number);
    return part ? part->MakeWidgetView(type) : nullptr;
}

void CGUIEngine::CollectAllComponentNumbers(std::vector<std::int32_t>& numbers)
{
    // The root may not exist yet and is held apart from Layers(), so it is tested and collected on
    // its own.
    if (stack_.GetRoot())
        stack_.GetRoot()->Parts().CollectNumbers(numbers);
    for (CGUIController* layer : stack_.Layers())
        layer->Parts().CollectNumbers(numbers);
}

} // namespace partsengine

namespace {
CComponentSlot<partsengine::CGUIEngine, SlotRelease::Delete> g_slot("PartsEngine");

bool CreatePartsEngine(const ComponentContext& context)
{
    g_slot.Replace(new partsengine::CGUIEngine(context.supplier));
    return true;
}

} // namespace

// A const at namespace scope is internal by default; the header's extern declaration, seen first,
// gives this one external linkage.
const ComponentDescriptor kPartsEngineComponent{"PartsEngine", CreatePartsEngine, ReleaseSlotObject<g_slot>,
                                                &partsengine::PartsEngineLibrary()};

partsengine::CGUIEngine* GetPartsEngine() { return g_slot.Get(); }
