#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"
#include "parts/activity/activity_data_list.h"
#include "parts/activity/activity_engine.h"
#include "parts/core/controller_stack.h"
#include "parts/core/gui_message.h"
#include "parts/flat/flat.h"
#include "parts/sprites/construction_surface_maker.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/part_motion.h"
#include "parts/sprites/sounds.h"

class IComponentSupplier;
class IVMArray;

namespace partsengine {

class CGUIWidgetView;

// The byte image in a script int array: element 0 its size, then its zlib
// stream four bytes to an element. An empty image leaves the array alone.
bool PackImageToIntArray(const std::vector<unsigned char>& image, std::vector<std::int32_t>& elements);
// False for fewer than 2 elements, a size below 0 or beyond what the stream can
// hold, or a stream that does not inflate to exactly that size.
bool UnpackImageFromIntArray(const std::vector<std::int32_t>& elements, std::vector<unsigned char>& image);
bool PackImageToIntArray(const std::vector<unsigned char>& image, IVMArray* array);
bool UnpackImageFromIntArray(IVMArray* array, std::vector<unsigned char>& image);

// The parts engine: layers of parts, their messages, the whole-screen motion
// clock, the flat and activity engines and the services its parts reach.
class CGUIEngine {
public:
    static constexpr int kNoiseTableSize = 1024;

    explicit CGUIEngine(IComponentSupplier* supplier = nullptr);
    virtual ~CGUIEngine();
    CGUIEngine(const CGUIEngine&) = delete;
    CGUIEngine& operator=(const CGUIEngine&) = delete;

    // Takes the services and makes the root layer; false after a message box when one is missing.
    bool Init();
    void Clear();

    // The per-frame update (with the motion clock while it plays).
    void Update(int elapsed, bool fast, bool messageWindow);

    // Whole-screen motion clock.
    void BeginMotion();
    int PrepareMotion();
    void EndMotion();
    void ClearEngineMotion();
    bool IsMotionPlaying();
    void SeekMotionEnd();
    void SetMotionStep(int step, bool fast);
    void AddShake(int xAmplitude, int yAmplitude, int beginTime, int endTime);
    void AddMotionSound(int soundNumber, int time);
    void SuspendMotion(bool suspend);
    void UpdateMotionClock(int step, bool fast);
    static int GetShakeOffset(int t, CMotionDataIntList& list, const std::vector<float>& table);

    bool CaptureScreenToFile(const char* fileName, int divisor);

    CActivityData* FindActivity(const std::string& name) { return activities_.Find(name); }
    bool RemoveActivity(const std::string& name, IVMArray* numbers);
    bool ExportActivity(const std::string& name, IVMArray* array);
    bool ImportActivity(IVMArray* array, const std::string& name);

    // The part of that number (made when missing) turned into that widget; null for an invalid number.
    CGUIWidgetView* GetWidgetView(int number, int type);
    CGUIWidgetView* GetButtonView(int number) { return GetWidgetView(number, 0); }
    CGUIWidgetView* GetCheckBoxView(int number) { return GetWidgetView(number, 1); }
    CGUIWidgetView* GetTextBoxView(int number) { return GetWidgetView(number, 4); }
    CGUIWidgetView* GetListBoxView(int number) { return GetWidgetView(number, 5); }
    CGUIWidgetView* GetComboBoxView(int number) { return GetWidgetView(number, 6); }
    CGUIWidgetView* GetMultiTextBoxView(int number) { return GetWidgetView(number, 7); }
    void CollectAllComponentNumbers(std::vector<std::int32_t>& numbers);

    // The save image.
    bool SaveAll(SaveMode mode, std::vector<std::int32_t>& elements);
    // The watcher, when given, is told where each record begins and ends.
    bool LoadAll(const std::vector<std::int32_t>& elements, fileimage::IRecordWatcher* watcher = nullptr);
    bool SavePart(int number, std::vector<std::int32_t>& elements);
    bool LoadPart(int number, const std::vector<std::int32_t>& elements);
    bool SaveAll(SaveMode mode, IVMArray* array);
    bool LoadAll(IVMArray* array);
    bool SavePart(int number, IVMArray* array);
    bool LoadPart(int number, IVMArray* array);

    CGUIControllerStack& Stack() { return stack_; }
    CGUIMessageList& Messages() { return messages_; }
    CSoundManager& Sounds() { return sounds_; }
    CActivityDataList& Activities() { return activities_; }
    CFlatEngine& Flat() { return flat_; }
    CActivityEngine& ActivityFiles() { return activityEngine_; }
    CSpriteEngineWrapper& Sprites() { return sprites_; }

    // Motion clock state.
    bool playing = false;
    int step = 0;
    bool fast = false;
    int fastMultiplier = 3;
    int time = 0;
    int length = 0;
    std::vector<std::int32_t> pushedTimes;
    std::vector<std::int32_t> pushedLengths;
    CMotionDataIntList shakeX;
    CMotionDataIntList shakeY;
    CMotionDataIntList soundEntries;
    CMotionSoundList soundList;

private:
    bool WriteAll(SaveMode mode, fileimage::CFileImageMaker& image);
    bool ReadAll(fileimage::CFileImageAnalyser& image);

    IComponentSupplier* supplier_;
    // The unpacked image of the last whole load, kept for the next.
    std::vector<unsigned char> loadBuffer_;
    CGUIMessageList messages_;
    std::string name_;
    // The part sprites' ways to the surface factory and the Graph component
    // (the text sprites draw their highlights through the latter); before
    // the stack, whose parts' sprites hold them.
    CSurfaceFactory spriteSurfaces_;
    CGraph graphWrapper_;
    // Before the stack too: construction sprites give their surfaces back to
    // it as they go.
    CConstructionSurfaceMaker construction_;
    CGUIControllerStack stack_;
    CSpriteEngineWrapper sprites_;
    CFlatEngine flat_;
    CActivityEngine activityEngine_;
    RefPtr<ISurfaceFactory> surfaceFactory_;
    RefPtr<IGraph> graph_;
    CSoundManager sounds_;
    CActivityDataList activities_;
};

} // namespace partsengine

// The PartsEngine component as the main system lists it, with its script library "PartsEngine".
extern const ComponentDescriptor kPartsEngineComponent;
// The slot's object without a reference added, or null.
partsengine::CGUIEngine* GetPartsEngine();
