/*
 * Answers the script functions for volume groups, window state, screen captures, settings, paths,
 * the clock and the manual, mostly by passing each call on to a main-system service. Initialize
 * fetches the shared service pointers and is tried again until it succeeds; the methods that use
 * those pointers run it first. The graphics engine, the DX options and the surface factory are
 * asked for anew at each use instead. A capture goes from CaptureScreenReduced through
 * CaptureFrame to CopyCapture. The function table at the end binds the methods to the object held
 * in g_slot.
 */
#include "services/system_service.h"

#include <climits>
#include <string>

#include "base/component/ref_ptr.h"
#include "base/component/script_library.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/string.h"
#include "base/interfaces/surface.h"
#include "base/interfaces/vm_array.h"
#include "base/interfaces/volume_valancer.h"
#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"

namespace systemservice {

namespace pw = platform::window;

namespace {

// Valid setting types are 0 to 6 and valid cursor options 0 to 2; other numbers are turned away
// before the service is asked.
constexpr int kWindowSettingTypes = 7;
constexpr int kMouseCursorOptions = 3;

// The field is written even when the answer is null, so a failed Initialize can leave some
// pointers set and others not. T comes from the field, and the cast checks nothing at run time:
// the id and the field's type must be matched by hand.
template <class T>
bool Fetch(IMainSystem* mainSystem, const GUID& id, T*& field)
{
    field = static_cast<T*>(mainSystem->QueryInterface(id));
    return field != nullptr;
}

// A main-system service asked where it is used (null without the main system).
template <class T>
T* Ask(const GUID& id)
{
    IMainSystem* mainSystem = GetMainSystemObject();
    return mainSystem ? static_cast<T*>(mainSystem->QueryInterface(id)) : nullptr;
}

// A power of two has a single bit set, which n - 1 clears: 8 & 7 is 0, while 6 & 5 leaves 4. 1
// passes, and n > 0 keeps out 0, which the bit test alone would let through.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

// All eleven services must be found before ready_ is set. After a failure ready_ stays false, so
// the next method that needs a service starts the whole search again.
bool CApp::Initialize()
{
    if (ready_)
        return true;
    IMainSystem* mainSystem = GetMainSystemObject();
    if (!mainSystem)
        return false;
    // The pixel operations, the presentation options and the graphics engine
    // are asked for where they are used, so that their absence fails only
    // the functions that need them.
    if (!Fetch(mainSystem, guids::IVolumeValancer, volume_) || !Fetch(mainSystem, guids::IGameVersion, version_) ||
        !Fetch(mainSystem, guids::IFullScreen, fullScreen_) || !Fetch(mainSystem, guids::IKelp0Ini, ini_) ||
        !Fetch(mainSystem, guids::IKelpxPath, path_) || !Fetch(mainSystem, guids::IWindowSetting, windowSetting_) ||
        !Fetch(mainSystem, guids::IMouseCursorConfig, cursorConfig_) ||
        !Fetch(mainSystem, guids::IDisableScreensaver, screensaver_) ||
        !Fetch(mainSystem, guids::IMainWindow3, mainWindow_) || !Fetch(mainSystem, guids::IOpenWeb, openWeb_) ||
        !Fetch(mainSystem, guids::IReset2, reset_))
        return false;
    // Reached only while ready_ is still false: values queued before the services were found are
    // dropped, and calls made once ready_ is set leave the queue alone.
    queue_.clear();
    ready_ = true;
    return true;
}

// The order matters: volume_ may be used only after Initialize has succeeded. With 4 groups, 0 to
// 3 pass.
bool CApp::ValidGroup(int group) { return Initialize() && group >= 0 && group < volume_->GetGroupCount(); }

int CApp::GetNumofVolumeGroup() { return Initialize() ? volume_->GetGroupCount() : 0; }

// On failure the caller's string keeps its old text, unlike in GetGameNameText and
// GetBaseFolderPath, which empty it.
bool CApp::GetVolumeGroupName(int group, IString* name)
{
    if (!ValidGroup(group) || !name)
        return false;
    const char* text = volume_->GetGroupName(group);
    if (!text)
        return false;
    name->Set(text);
    return true;
}

bool CApp::GetVolumeGroupVolume(int group, std::int32_t* volume)
{
    if (!ValidGroup(group) || !volume)
        return false;
    *volume = volume_->GetGroupVolume(group);
    return true;
}

bool CApp::GetVolumeGroupDefaultVolume(int group, std::int32_t* volume)
{
    if (!ValidGroup(group) || !volume)
        return false;
    *volume = volume_->GetGroupDefaultVolume(group);
    return true;
}

bool CApp::GetVolumeGroupMute(int group, std::int32_t* mute)
{
    if (!ValidGroup(group) || !mute)
        return false;
    *mute = volume_->IsGroupMuted(group) ? 1 : 0;
    return true;
}

// A null name is stored as an empty one, so the volume service is never handed a null pointer.
bool CApp::SetVolumeGroupName(int group, const char* name)
{
    if (!ValidGroup(group))
        return false;
    volume_->SetGroupName(group, name ? name : "");
    return true;
}

// Only the group is checked here; the volume is handed on as given.
bool CApp::SetVolumeGroupVolume(int group, int volume)
{
    if (!ValidGroup(group))
        return false;
    volume_->SetGroupVolume(group, volume);
    return true;
}

bool CApp::SetVolumeGroupMute(int group, bool mute)
{
    if (!ValidGroup(group))
        return false;
    volume_->SetGroupMute(group, mute);
    return true;
}

int CApp::GetGameVersion() { return Initialize() ? version_->GetVersion() : 0; }

// The string is set even when the services or the name cannot be had, so that a script does not go
// on reading old text.
void CApp::GetGameNameText(IString* name)
{
    if (!name)
        return;
    const char* text = Initialize() ? ini_->GetGameName() : nullptr;
    name->Set(text ? text : "");
}

bool CApp::IsWindowFullScreen() { return Initialize() && fullScreen_->IsFullScreen(); }
bool CApp::ChangeToWindow() { return Initialize() && fullScreen_->SwitchToWindow(); }
bool CApp::ChangeToFullScreen() { return Initialize() && fullScreen_->SwitchToFullScreen(); }

// False means only that the services could not be had. A minimized window is restored before full
// screen is left, and the placement is reset only when both steps went through or were not needed.
bool CApp::ActivateWindow()
{
    if (!Initialize())
        return false;
    // Each step stops the rest when it fails; the answer is true either way.
    pw::Handle window = static_cast<pw::Handle>(mainWindow_->GetHWND());
    if (!window)
        return true;
    if (pw::IsMinimized(window) && !pw::Show(window, pw::ShowCommand::Restore))
        return true;
    if (fullScreen_->IsFullScreen() && !fullScreen_->SwitchToWindow())
        return true;
    mainWindow_->ResetPlacement();
    return true;
}

bool CApp::UpdateScreen() { return Initialize() && mainWindow_->Present(); }
int CApp::GetGameViewWidth() { return Initialize() ? mainWindow_->GetViewWidth() : 0; }
int CApp::GetGameViewHeight() { return Initialize() ? mainWindow_->GetViewHeight() : 0; }

// Measures the client area through the window handle, whereas GetGameViewWidth asks the main
// window for its view. A failed measurement reads as 0.
int CApp::GetWindowWidth()
{
    int width = 0, height = 0;
    if (!Initialize() || !pw::GetClientSize(static_cast<pw::Handle>(mainWindow_->GetHWND()), width, height))
        return 0;
    return width;
}

int CApp::GetWindowHeight()
{
    int width = 0, height = 0;
    if (!Initialize() || !pw::GetClientSize(static_cast<pw::Handle>(mainWindow_->GetHWND()), width, height))
        return 0;
    return height;
}

// The frame is always rendered at the full client size and reduced afterwards, so the divisor has
// no effect on the rendering itself. The array is not touched until CopyCapture has a picture to
// copy.
bool CApp::CaptureScreenReduced(IVMArray* pixels, int divisor)
{
    if (!Initialize() || !IsPowerOfTwo(divisor) || !pixels)
        return false;
    int width = 0, height = 0;
    if (!pw::GetClientSize(static_cast<pw::Handle>(mainWindow_->GetHWND()), width, height) || width <= 0 ||
        height <= 0 || !supplier_)
        return false;
    auto factory =
        RefPtr<ISurfaceFactory>::Adopt(static_cast<ISurfaceFactory*>(supplier_->QueryInterface(guids::SurfaceFactory)));
    if (!factory)
        return false;
    // 32 bits per pixel are required: CopyCapture steps through each row four bytes at a time.
    auto full = RefPtr<ISurface>::Adopt(factory->CreateSurface(width, height, 32));
    factory.Reset();
    return full && CaptureFrame(full.Get()) && CopyCapture(full.Get(), divisor, pixels);
}

// The main system's graphics engine renders the current frame into the
// surface; it comes with a reference of its own, given back at once.
bool CApp::CaptureFrame(ISurface* target)
{
    auto engine = RefPtr<IGraphEngine>::Adopt(Ask<IGraphEngine>(guids::GraphEngine));
    return engine && engine->CaptureFrame(target);
}

// Reduces the captured frame by the divisor and copies it into the array,
// one int per pixel: alpha in the top byte, then red, green and blue.
bool CApp::CopyCapture(ISurface* full, int divisor, IVMArray* pixels)
{
    // The division truncates: 1366 by 768 with divisor 4 gives 341 by 192. A divisor larger than a
    // side gives 0 and is refused below.
    const int width = full->GetWidth() / divisor;
    const int height = full->GetHeight() / divisor;
    // The product is taken in 64 bits, so that the int count of pixels further down cannot
    // overflow.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > INT_MAX)
        return false;
    ISurface* source = full;
    RefPtr<ISurface> reduced;
    // With divisor 1 the captured surface is read directly, and neither a second surface nor the
    // graph is needed.
    if (divisor != 1) {
        auto factory = RefPtr<ISurfaceFactory>::Adopt(
            static_cast<ISurfaceFactory*>(supplier_->QueryInterface(guids::SurfaceFactory)));
        auto* graph = static_cast<IGraph*>(supplier_->QueryInterface(guids::IGraph));
        if (factory)
            reduced.Reset(factory->CreateSurface(width, height, 32));
        factory.Reset();
        if (!reduced || !graph)
            return false;
        // The source rectangle is the whole captured surface, so a remainder of the division is
        // squeezed in and not cut off: at 1366 and divisor 4, all 1366 columns go into 341.
        graph->StretchBilinear(reduced.Get(), 0.0f, 0.0f, float(width), float(height), full, 0.0f, 0.0f,
                               float(full->GetWidth()), float(full->GetHeight()));
        source = reduced.Get();
    }
    const int count = width * height;
    bool copied = pixels->Alloc(&count, 1);
    // The first element that cannot be set ends both loops and makes the answer false; elements
    // already written stay in the array.
    for (int y = 0; copied && y < height; ++y) {
        // The address is asked for per row, so nothing here depends on how far apart the surface
        // keeps its rows.
        const unsigned char* row = source->GetPixelAddress(0, y);
        for (int x = 0; copied && x < width; ++x) {
            const unsigned char* p = row + 4 * x;
            // Built by shifts, the value does not depend on the machine's byte order: the bytes 10
            // 20 30 FF (hex) become FF302010.
            const std::uint32_t value =
                std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
            // The array is flat, row after row: at width 341, the pixel at x 5, y 2 goes to index
            // 2 * 341 + 5 = 687.
            copied = pixels->SetInt(y * width + x, static_cast<std::int32_t>(value));
        }
    }
    return copied;
}

// The main window offers no size lock in this system: the lock reads as off.
void CApp::SetWindowSizeLock(bool) { Initialize(); }
bool CApp::GetWindowSizeLock() { return false; }

// Lets a caller have the services fetched early. The answer is 1 even when Initialize fails, so it
// does not tell whether they were found.
int CApp::PrepareService()
{
    Initialize();
    return 1;
}

bool CApp::SetDXOption(int option, int value)
{
    IDXOption* options = Initialize() ? Ask<IDXOption>(guids::DXOption) : nullptr;
    return options && options->Set(option, value);
}

// 0 stands both for an option that is 0 and for one that could not be read; a caller cannot tell
// them apart.
int CApp::GetDXOption(int option)
{
    IDXOption* options = Initialize() ? Ask<IDXOption>(guids::DXOption) : nullptr;
    int value = 0;
    return options && options->Get(option, value) ? value : 0;
}

// Without the services the answer is true and nothing is set; false is kept for a type out of
// range or a refusal by the service. The other three setting and cursor functions follow the same
// rule.
bool CApp::SetWindowSetting(int type, int value)
{
    if (!Initialize())
        return true;
    return type >= 0 && type < kWindowSettingTypes && windowSetting_->Set(type, value);
}

bool CApp::GetWindowSetting(int type, std::int32_t* value)
{
    if (!Initialize())
        return true;
    // Read into a local first, so that the caller's value changes only when the service has
    // answered.
    int read = 0;
    if (type < 0 || type >= kWindowSettingTypes || !value || !windowSetting_->Get(type, &read))
        return false;
    *value = read;
    return true;
}

bool CApp::SetMouseCursorConfig(int type, int flag)
{
    if (!Initialize())
        return true;
    // Any flag other than 0 counts as on: 2 and -1 both set true.
    return type >= 0 && type < kMouseCursorOptions && cursorConfig_->Set(type, flag != 0);
}

bool CApp::GetMouseCursorConfig(int type, std::int32_t* flag)
{
    if (!Initialize())
        return true;
    int read = 0;
    if (type < 0 || type >= kMouseCursorOptions || !flag || !cursorConfig_->Get(type, &read))
        return false;
    *flag = read;
    return true;
}

void CApp::GetBaseFolderPath(IString* folder)
{
    if (!folder)
        return;
    const char* text = Initialize() ? path_->GetBaseFolder() : nullptr;
    folder->Set(text ? text : "");
}

// Needs no main-system service, only the platform clock. Either all four values are written or
// none. GetDate and GetTime read the clock separately, so a pair of calls can fall on both sides
// of midnight.
void CApp::GetDate(std::int32_t* year, std::int32_t* month, std::int32_t* day, std::int32_t* weekday)
{
    platform::clock::LocalTime now;
    if (!year || !month || !day || !weekday || !platform::clock::LocalTimeNow(now))
        return;
    *year = now.year;
    *month = now.month;
    *day = now.day;
    *weekday = now.weekday;
}

void CApp::GetTime(std::int32_t* hour, std::int32_t* minute, std::int32_t* second)
{
    platform::clock::LocalTime now;
    if (!hour || !minute || !second || !platform::clock::LocalTimeNow(now))
        return;
    *hour = now.hour;
    *minute = now.minute;
    *second = now.second;
}

// Also answers true while the services cannot be had, so false means that reset_ was really asked
// and no reset is requested.
bool CApp::IsResetPending() { return !Initialize() || reset_->IsResetRequested(); }

std::string CApp::ManualPath()
{
    const char* base = Initialize() ? path_->GetBaseFolder() : nullptr;
    if (!base)
        return {};
    return std::string(base) + "Manual\\index.html";
}

bool CApp::ExistsManual()
{
    const std::string path = ManualPath();
    return !path.empty() && filesystem::FileExists(path);
}

void CApp::OpenManual()
{
    // openWeb_ needs no check of its own: ExistsManual is true only for a path that Initialize
    // made possible.
    if (ExistsManual())
        openWeb_->OpenHtmlDocument(ManualPath().c_str());
}

// Values leave in the order they were queued. A null pointer is refused before the queue is
// touched, so no value is lost to it.
bool CApp::PopQueuedValue(std::int32_t* value)
{
    if (!Initialize() || queue_.empty() || !value)
        return false;
    *value = queue_.front();
    queue_.pop_front();
    return true;
}

void CApp::DisableScreensaver()
{
    // Passes only true; nothing in the function table switches it back.
    if (Initialize())
        screensaver_->Set(true);
}

// The engine comes with a reference of ours for each call.
int CApp::GetGraphicsMemorySize()
{
    // Goes through Ask and not Initialize, so it works even when one of the eleven services is
    // absent; without an engine the answer is 0.
    auto engine = RefPtr<IGraphEngine>::Adopt(Ask<IGraphEngine>(guids::GraphEngine));
    return engine ? engine->GetUsedMemory() : 0;
}

void CApp::SetMipmapColorMode(bool on)
{
    // The engine lives only as long as this if statement, which gives its reference back at the
    // end; without an engine the call does nothing.
    if (auto engine = RefPtr<IGraphEngine>::Adopt(Ask<IGraphEngine>(guids::GraphEngine)))
        engine->SetMipmapColoring(on);
}

bool CApp::GetMipmapColorMode()
{
    auto engine = RefPtr<IGraphEngine>::Adopt(Ask<IGraphEngine>(guids::GraphEngine));
    return engine && engine->IsMipmapColoring();
}

void CApp::GetFixedText(IString* text)
{
    if (text)
        text->Set(kFixedText);
}

} // namespace systemservice

namespace {

using systemservice::CApp;

// The function table takes the slot as a template argument, so it has to be an object of static
// storage declared before kFunctions.
CComponentSlot<CApp, SlotRelease::Delete> g_slot("SystemService");

// Answers true without checking that the main system's services can be had; that is left to
// Initialize when a method needs them. The supplier is handed over here because the captures get
// their surfaces from it.
bool CreateSystemService(const ComponentContext& context)
{
    g_slot.Replace(new CApp(context.supplier));
    return true;
}

// The numbers run from 0 to 45 without gaps, in step with the position in the table, and each name
// repeats its method's. A new function goes at the end with the next number, which leaves the
// existing numbers as they are.
const LibraryFunction kFunctions[] = {
    SlotFunction<g_slot, &CApp::GetNumofVolumeGroup>(0, "GetNumofVolumeGroup"),
    SlotFunction<g_slot, &CApp::GetVolumeGroupName>(1, "GetVolumeGroupName"),
    SlotFunction<g_slot, &CApp::GetVolumeGroupVolume>(2, "GetVolumeGroupVolume"),
    SlotFunction<g_slot, &CApp::GetVolumeGroupDefaultVolume>(3, "GetVolumeGroupDefaultVolume"),
    SlotFunction<g_slot, &CApp::GetVolumeGroupMute>(4, "GetVolumeGroupMute"),
    SlotFunction<g_slot, &CApp::SetVolumeGroupName>(5, "SetVolumeGroupName"),
    SlotFunction<g_slot, &CApp::SetVolumeGroupVolume>(6, "SetVolumeGroupVolume"),
    SlotFunction<g_slot, &CApp::SetVolumeGroupMute>(7, "SetVolumeGroupMute"),
    SlotFunction<g_slot, &CApp::GetGameVersion>(8, "GetGameVersion"),
    SlotFunction<g_slot, &CApp::GetGameNameText>(9, "GetGameNameText"),
    SlotFunction<g_slot, &CApp::IsWindowFullScreen>(10, "IsWindowFullScreen"),
    SlotFunction<g_slot, &CApp::ChangeToWindow>(11, "ChangeToWindow"),
    SlotFunction<g_slot, &CApp::ChangeToFullScreen>(12, "ChangeToFullScreen"),
    SlotFunction<g_slot, &CApp::ActivateWindow>(13, "ActivateWindow"),
    SlotFunction<g_slot, &CApp::UpdateScreen>(14, "UpdateScreen"),
    SlotFunction<g_slot, &CApp::GetGameViewWidth>(15, "GetGameViewWidth"),
    SlotFunction<g_slot, &CApp::GetGameViewHeight>(16, "GetGameViewHeight"),
    SlotFunction<g_slot, &CApp::GetWindowWidth>(17, "GetWindowWidth"),
    SlotFunction<g_slot, &CApp::GetWindowHeight>(18, "GetWindowHeight"),
    SlotFunction<g_slot, &CApp::CaptureScreen>(19, "CaptureScreen"),
    SlotFunction<g_slot, &CApp::CaptureScreenReduced>(20, "CaptureScreenReduced"),
    SlotFunction<g_slot, &CApp::SetWindowSizeLock>(21, "SetWindowSizeLock"),
    SlotFunction<g_slot, &CApp::GetWindowSizeLock>(22, "GetWindowSizeLock"),
    SlotFunction<g_slot, &CApp::IsServiceAvailable>(23, "IsServiceAvailable"),
    SlotFunction<g_slot, &CApp::PrepareService>(24, "PrepareService"),
    SlotFunction<g_slot, &CApp::SetDXOption0>(25, "SetDXOption0"),
    SlotFunction<g_slot, &CApp::GetDXOption0>(26, "GetDXOption0"),
    SlotFunction<g_slot, &CApp::SetDXOption1>(27, "SetDXOption1"),
    SlotFunction<g_slot, &CApp::GetDXOption1>(28, "GetDXOption1"),
    SlotFunction<g_slot, &CApp::SetWindowSetting>(29, "SetWindowSetting"),
    SlotFunction<g_slot, &CApp::GetWindowSetting>(30, "GetWindowSetting"),
    SlotFunction<g_slot, &CApp::SetMouseCursorConfig>(31, "SetMouseCursorConfig"),
    SlotFunction<g_slot, &CApp::GetMouseCursorConfig>(32, "GetMouseCursorConfig"),
    SlotFunction<g_slot, &CApp::GetBaseFolderPath>(33, "GetBaseFolderPath"),
    SlotFunction<g_slot, &CApp::GetDate>(34, "GetDate"),
    SlotFunction<g_slot, &CApp::GetTime>(35, "GetTime"),
    SlotFunction<g_slot, &CApp::IsResetPending>(36, "IsResetPending"),
    SlotFunction<g_slot, &CApp::OpenManual>(37, "OpenManual"),
    SlotFunction<g_slot, &CApp::ExistsManual>(38, "ExistsManual"),
    SlotFunction<g_slot, &CApp::HasQueuedValue>(39, "HasQueuedValue"),
    SlotFunction<g_slot, &CApp::PopQueuedValue>(40, "PopQueuedValue"),
    SlotFunction<g_slot, &CApp::DisableScreensaver>(41, "DisableScreensaver"),
    SlotFunction<g_slot, &CApp::GetGraphicsMemorySize>(42, "GetGraphicsMemorySize"),
    SlotFunction<g_slot, &CApp::SetMipmapColorMode>(43, "SetMipmapColorMode"),
    SlotFunction<g_slot, &CApp::GetMipmapColorMode>(44, "GetMipmapColorMode"),
    SlotFunction<g_slot, &CApp::GetFixedText>(45, "GetFixedText"),
};

const ScriptLibrary kLibrary{"SystemService", kFunctions};

} // namespace

// Creation, release and the function table all work on g_slot, so the script functions act on the
// object that CreateSystemService put there.
const ComponentDescriptor kSystemServiceComponent{"SystemService", CreateSystemService, ReleaseSlotObject<g_slot>,
                                                  &kLibrary};

// Ask again instead of keeping the pointer: CreateSystemService replaces the object in the slot,
// and an older pointer need not be the current one.
systemservice::CApp* GetSystemService() { return g_slot.Get(); }
