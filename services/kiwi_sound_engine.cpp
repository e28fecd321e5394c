/*
 * Owns the sound device and two channel sets, music and effects, and offers them to scripts
 * through a function table and to other components through plain functions. CreateKiwiSoundEngine
 * puts a new engine in the slot and runs Init, which builds the parts in order: main EX data,
 * device, channel sets, then the finaliser's registration. Channel calls go through the slot to
 * the engine and on to one of the sets, and fall back to a fixed value when either is absent.
 * ReleaseAll takes the parts down again, for the finaliser, the destructor or a failed Init.
 */
#include "services/kiwi_sound_engine.h"

#include <climits>

#include "base/interfaces/i_ex_file.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/text/sjis.h"
#include "services/sound/direct_sound.h"

namespace kiwi {

// Counts no references and deletes nothing, since the object is a member of the engine. The first
// call tears the sound down and bars a later Init; clearing the pointer makes further calls do
// nothing.
int CFinalizer::Release()
{
    if (engine_) {
        engine_->ReleaseAll();
        engine_->MarkFinalised();
        engine_ = nullptr;
    }
    return 0;
}

CKiwiSoundEngine::CKiwiSoundEngine(IComponentSupplier* supplier) : supplier_(supplier) {}

CKiwiSoundEngine::~CKiwiSoundEngine()
{
    finalizer_.Forget();
    // The sets are raw pointers, so they must be deleted here; after an earlier ReleaseAll this
    // finds only nulls.
    ReleaseAll();
}

bool CKiwiSoundEngine::Init()
{
    if (finalised_)
        return false;
    if (initialised_)
        return true;
    // A failed initialisation leaves this set: it is final until the engine is made anew.
    if (initialising_)
        return false;
    initialising_ = true;
    IMainSystem* mainSystem = GetMainSystemObject();
    if (!mainSystem) {
        ReleaseAll();
        return false;
    }
    auto* clock = static_cast<ITimer*>(mainSystem->QueryInterface(guids::ITimer));
    if (!clock)
        return false;
    mainEX_.Reset(static_cast<IEXFile*>(mainSystem->QueryInterface(guids::EXFile)));
    if (!mainEX_) {
        ReleaseAll();
        return false;
    }
    if (!exWrapperFilled_) {
        exWrapper_.Fill(mainEX_.Get());
        exWrapperFilled_ = true;
    }
    // The device must exist and have its clock before the sets are made, as they open their
    // archives with it.
    device_.Reset(new CDirectSound);
    device_->Setup(clock);
    // Null stands for either failure, the sets or the callback interface, so one branch undoes
    // both.
    auto* callbacks =
        CreateChannelSets() ? static_cast<ISetCallback*>(mainSystem->QueryInterface(guids::ISetCallback)) : nullptr;
    if (!callbacks) {
        ReleaseAll();
        return false;
    }
    // Registered last, so the main system gets the finaliser only from an engine that was built in
    // full.
    callbacks->AddFinalizer(&finalizer_);
    initialised_ = true;
    initialising_ = false;
    return true;
}

bool CKiwiSoundEngine::CreateChannelSets()
{
    effects_ = new CSactSound(1, 2, playInBackground_, windowActive_);
    music_ = new CSactSound(0, 1, playInBackground_, windowActive_);
    if (!effects_->OpenArchive(device_.Get(), &exWrapper_, supplier_) ||
        !music_->OpenArchive(device_.Get(), &exWrapper_, supplier_))
        return false;
    IMainSystem* mainSystem = GetMainSystemObject();
    auto* volumes =
        mainSystem ? static_cast<IVolumeValancer*>(mainSystem->QueryInterface(guids::IVolumeValancer)) : nullptr;
    if (!volumes)
        return false;
    // The current volumes are copied first and the callbacks added afterwards to carry later
    // changes; without this copy the sets would miss settings made before they existed.
    for (int group = 0; group < volumes->GetGroupCount(); ++group) {
        const int volume = volumes->GetGroupVolume(group);
        const bool muted = volumes->IsGroupMuted(group);
        effects_->SetGroupVolume(group, volume);
        effects_->SetGroupMute(group, muted);
        music_->SetGroupVolume(group, volume);
        music_->SetGroupMute(group, muted);
    }
    volumes->AddChangeVolumeCallback(effects_);
    volumes->AddChangeVolumeCallback(music_);
    return true;
}

void CKiwiSoundEngine::ReleaseAll()
{
    // The volume manager must not call sets that are gone.
    IMainSystem* mainSystem = music_ || effects_ ? GetMainSystemObject() : nullptr;
    if (auto* volumes =
            mainSystem ? static_cast<IVolumeValancer*>(mainSystem->QueryInterface(guids::IVolumeValancer)) : nullptr) {
        volumes->RemoveChangeVolumeCallback(effects_);
        volumes->RemoveChangeVolumeCallback(music_);
    }
    // The sets go before the device and the EX wrapper, whose addresses they were given in
    // OpenArchive.
    delete music_;
    music_ = nullptr;
    delete effects_;
    effects_ = nullptr;
    device_.Reset();
    exWrapper_.Clear();
    mainEX_.Reset();
    // finalised_ and initialising_ stay as they are, so the release after a failed Init does not
    // allow another try.
    initialised_ = false;
}

void CKiwiSoundEngine::UpdateAllVolumes()
{
    // Sets not yet created are skipped without losing the state: CreateChannelSets passes both
    // flags to their constructors.
    for (CSactSound* set : {effects_, music_}) {
        if (!set)
            continue;
        set->SetPlayInBackground(playInBackground_);
        set->SetWindowActive(windowActive_);
        set->UpdateAllVolumes();
    }
}

void CKiwiSoundEngine::SetPlayInBackground(bool on)
{
    if (on == playInBackground_)
        return;
    playInBackground_ = on;
    UpdateAllVolumes();
}

void CKiwiSoundEngine::SetWindowActive(bool active)
{
    if (active == windowActive_)
        return;
    windowActive_ = active;
    UpdateAllVolumes();
}

// The product is formed in 64 bits: 3000000 times 1000 exceeds an int, yet the result 3000000
// fits. Division truncates toward zero, so -1 and 1500 give -1.
int CKiwiSoundEngine::MulDiv1000(int a, int b) { return static_cast<int>(static_cast<long long>(a) * b / 1000); }

bool CKiwiSoundEngine::LoadFromMemory(int channel, const void* data, std::size_t size)
{
    // The set reads int sizes; a larger block is refused rather than cut.
    return effects_ && size <= std::size_t(INT_MAX) && effects_->LoadFromMemory(channel, data, int(size));
}

void CKiwiSoundEngine::DeleteChannel(int channel)
{
    if (effects_ && effects_->GetChannel(channel, false)) {
        effects_->Stop(channel);
        effects_->DeleteChannel(channel);
    }
}

int CKiwiSoundEngine::GetParentSoundGroup(int group)
{
    // -1 marks the lack of an answer, as 0 is itself a group number, the one GetMasterGroup
    // returns.
    if (!music_)
        return -1;
    // Static, so the names are converted to Shift-JIS once, on the first call that gets here.
    static const std::string table = platform::text::Sjis("Ｅ＿ＳＥボリューム計算");
    static const std::string column = platform::text::Sjis("親サウンドグループ番号");
    return exWrapper_.GetInt(table.c_str(), group, column.c_str());
}

} // namespace kiwi

namespace {

using kiwi::CKiwiSoundEngine;
using E = CKiwiSoundEngine;

CComponentSlot<CKiwiSoundEngine, SlotRelease::Delete> g_slot("KiwiSoundEngine");

// Every served function answers the call; without the engine (or its set) the result is 0.
template <auto method>
constexpr LibraryFunction Row(int number, const char* name)
{
    return SlotFunction<g_slot, method, WithoutObject::AnswerZero>(number, name);
}

// Answers without looking at the slot, so scripts get the group numbers even when there is no
// engine.
template <int value>
bool Constant(const CLibraryArgs&, std::intptr_t* result)
{
    *result = value;
    return true;
}

bool MulDiv(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = E::MulDiv1000(a.Int(0), a.Int(1));
    return true;
}

// Row takes a method of the engine, whose name can differ from the script's: MusicLoad calls
// LoadMusic. Entries written out in full state their argument count by hand, and it must match
// what the function reads: MulDiv reads arguments 0 and 1, so 2.
constexpr LibraryFunction kFunctions[] = {
    Row<&E::SetPlayInBackground>(0, "SetBackgroundPlay"),
    Row<&E::MusicExists>(1, "MusicExists"),
    Row<&E::LoadMusic>(2, "MusicLoad"),
    Row<&E::MusicDelete>(3, "MusicDelete"),
    Row<&E::MusicPlay>(4, "MusicPlay"),
    Row<&E::StopMusicChannel>(5, "MusicStop"),
    Row<&E::IsMusicPlaying>(6, "MusicIsPlaying"),
    Row<&E::SetMusicLoopCount>(7, "MusicSetLoopCount"),
    Row<&E::MusicGetLoopCount>(8, "MusicGetLoopCount"),
    Row<&E::MusicPause>(9, "MusicPause"),
    Row<&E::MusicResume>(10, "MusicResume"),
    Row<&E::MusicIsPaused>(11, "MusicIsPaused"),
    Row<&E::FadeMusic>(12, "MusicFade"),
    Row<&E::MusicStopFade>(13, "MusicStopFade"),
    Row<&E::MusicIsFading>(14, "MusicIsFading"),
    Row<&E::GetMusicPosition>(15, "MusicGetPos"),
    Row<&E::GetMusicLength>(16, "MusicGetLength"),
    Row<&E::MusicSeek>(17, "MusicSeek"),
    {18, "MulDiv1000", 2, MulDiv},
    Row<&E::SoundExists>(19, "SoundExists"),
    Row<&E::LoadEffect>(20, "SoundLoad"),
    Row<&E::DeleteEffectChannel>(21, "SoundDelete"),
    Row<&E::PlayEffectChannel>(22, "SoundPlay"),
    Row<&E::StopEffectChannel>(23, "SoundStop"),
    Row<&E::IsEffectPlaying>(24, "SoundIsPlaying"),
    Row<&E::FadeEffect>(25, "SoundFade"),
    Row<&E::SoundStopFade>(26, "SoundStopFade"),
    Row<&E::SoundIsFading>(27, "SoundIsFading"),
    Row<&E::SoundSeek>(28, "SoundSeek"),
    Row<&E::GetEffectLength>(29, "SoundGetLength"),
    Row<&E::SoundGetGroup>(30, "SoundGetGroup"),
    Row<&E::GetEffectSoundGroup>(31, "SoundGetGroupOfNumber"),
    Row<&E::SoundGetLengthOfNumber>(32, "SoundGetLengthOfNumber"),
    {33, "GetMasterGroup", 0, Constant<0>},
    {34, "GetBGMGroup", 0, Constant<1>},
    {35, "GetSEGroup", 0, Constant<2>},
    {36, "GetVoiceGroup", 0, Constant<3>},
    {37, "GetGimicSEGroup", 0, Constant<4>},
    {38, "GetBackVoiceGroup", 0, Constant<5>},
};

// Start-up goes on without sound: a failed initialisation leaves an engine whose functions answer 0.
bool CreateEngine(const ComponentContext& context)
{
    CreateKiwiSoundEngine(context.supplier);
    return true;
}

// The fallback covers only a missing engine; a missing set is answered inside the method. The two
// should agree, as with GetParentSoundGroup, which gives -1 in both cases.
template <auto method, class... P>
auto Forward(auto fallback, P... args)
{
    CKiwiSoundEngine* engine = g_slot.Get();
    return engine ? (engine->*method)(args...) : fallback;
}

} // namespace

const ScriptLibrary kKiwiSoundEngineLibrary{"KiwiSoundEngine", kFunctions};
const ComponentDescriptor kKiwiSoundEngineComponent{"KiwiSoundEngine", CreateEngine, ReleaseSlotObject<g_slot>,
                                                    &kKiwiSoundEngineLibrary};

bool CreateKiwiSoundEngine(IComponentSupplier* supplier)
{
    // In the slot before Init, so GetKiwiSoundEngine finds the new engine during initialisation,
    // and a failed one stays there.
    g_slot.Replace(new CKiwiSoundEngine(supplier));
    return g_slot.Get()->Init();
}

kiwi::CKiwiSoundEngine* GetKiwiSoundEngine() { return g_slot.Get(); }

// Each of these calls looks the engine up anew, so it follows a replacement by
// CreateKiwiSoundEngine and callers need not hold a pointer.
bool LoadMusic(int c, int n) { return Forward<&E::LoadMusic>(false, c, n); }
bool StopMusicChannel(int c) { return Forward<&E::StopMusicChannel>(false, c); }
bool IsMusicPlaying(int c) { return Forward<&E::IsMusicPlaying>(false, c); }
bool SetMusicLoopCount(int c, int count) { return Forward<&E::SetMusicLoopCount>(false, c, count); }
bool FadeMusic(int c, int ms, int v, bool stop) { return Forward<&E::FadeMusic>(false, c, ms, v, stop); }
int GetMusicPosition(int c) { return Forward<&E::GetMusicPosition>(0, c); }
int GetMusicLength(int c) { return Forward<&E::GetMusicLength>(0, c); }
bool LoadEffect(int c, int n) { return Forward<&E::LoadEffect>(false, c, n); }
bool DeleteEffectChannel(int c) { return Forward<&E::DeleteEffectChannel>(false, c); }
bool PlayEffectChannel(int c) { return Forward<&E::PlayEffectChannel>(false, c); }
bool StopEffectChannel(int c) { return Forward<&E::StopEffectChannel>(false, c); }
bool IsEffectPlaying(int c) { return Forward<&E::IsEffectPlaying>(false, c); }
bool FadeEffect(int c, int ms, int v, bool stop) { return Forward<&E::FadeEffect>(false, c, ms, v, stop); }
int GetEffectLength(int c) { return Forward<&E::GetEffectLength>(0, c); }
int GetEffectSoundGroup(int n) { return Forward<&E::GetEffectSoundGroup>(0, n); }
int GetParentSoundGroup(int g) { return Forward<&E::GetParentSoundGroup>(-1, g); }
