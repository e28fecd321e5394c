#pragma once
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/volume_valancer.h"
#include "base/thread/critical_section.h"

class IEXFile;
class IQVKFile;
class ISoundBuffer;
class IComponentSupplier;

namespace kiwi {

class CDirectSound;

// The main EX table as the volume calculation reads it.
class CEXFileWrapper {
public:
    ~CEXFileWrapper();
    // Keeps the table with an added reference.
    void Fill(IEXFile* file);
    void Clear();
    bool IsFilled() const { return bool(file_); }
    // The integer cell (row, column name) of the named table; -1 without a table.
    int GetInt(const char* table, int row, const char* column);

private:
    RefPtr<IEXFile> file_;
};

// One row of a sound-information table.
struct CWAIInfo {
    int loopCount = 1;
    int spare = 0;
    int loopStart = 0;
    int loopEnd = 0;
    int group = -1;
    int volume = 100;
};

// A set's sound-information table by sound number.
class CSactWAI {
public:
    int AddRef() { return ++refs_; }
    int Release();

    void Set(int number, const CWAIInfo& info) { rows_[number] = info; }
    const CWAIInfo* Find(int number) const;
    int GetLoopCount(int number) const;
    int GetGroup(int number) const;
    int GetVolume(int number) const;

private:
    int refs_ = 1;
    std::map<int, CWAIInfo> rows_;
};

struct CSoundGroupInfo {
    int volume = 100;
    bool mute = false;
    unsigned char flags = 0;
};

// One channel of a set: its buffer and what the loaded sound brought.
class CSoundChannel {
public:
    CSoundChannel(CSactWAI* info, ISoundBuffer* buffer, int defaultGroup, IQVKFile* archive);
    virtual ~CSoundChannel();
    CSoundChannel(const CSoundChannel&) = delete;
    CSoundChannel& operator=(const CSoundChannel&) = delete;

    bool LoadNumbered(int number);

    RefPtr<CSactWAI> info;
    ISoundBuffer* buffer;
    int defaultGroup;
    int group;
    int requestedVolume = 100;
    int ownVolume = 100;
    RefPtr<IQVKFile> archive;
    int soundNumber = -1;
};

// A numbered collection of channels of one kind (1 effects, 0 music), their
// archive and information table, and the group volumes that shape each
// channel's effective volume.
class CSactSound : public IChangeVolumeCallback {
public:
    CSactSound(int kind, int defaultGroup, bool playInBackground, bool windowActive);
    ~CSactSound() override;
    CSactSound(const CSactSound&) = delete;
    CSactSound& operator=(const CSactSound&) = delete;

    // The supplier makes the table loaders; it may be null when no table file exists.
    bool OpenArchive(CDirectSound* device, CEXFileWrapper* exTable, IComponentSupplier* supplier);

    CSoundChannel* GetChannel(int number, bool create);
    bool LoadFromMemory(int number, const void* data, int size);
    bool DeleteChannel(int number);
    bool Play(int number);
    bool Stop(int number);
    bool IsPlaying(int number);
    int GetLoopCount(int number);
    bool SetLoopCount(int number, int count);
    bool Pause(int number);
    bool Resume(int number);
    bool IsPaused(int number);
    bool Fade(int number, int ms, int volume, bool stop);
    bool StopFade(int number);
    bool IsFading(int number);
    bool Seek(int number, int ms);
    int GetPosition(int number);
    int GetLength(int number);
    int GetVolume(int number);
    int GetGroup(int number);
    int GetSoundNumber(int number);
    void GetChannelNumbers(std::vector<int>& numbers);
    bool ExistsSound(int soundNumber);
    int GetSoundLength(int soundNumber);
    // The group of an archive sound from the information table (the default group when it names none).
    int GetSoundGroup(int soundNumber);
    // Loads the numbered sound into the channel (made when absent) and applies its volume at once.
    bool LoadNumbered(int number, int soundNumber);
    int CalcChannelVolume(CSoundChannel* channel);
    int CalcChannelVolume(int number);
    void UpdateAllVolumes();
    void SetPlayInBackground(bool on) { playInBackground_ = on; }
    void SetWindowActive(bool active) { windowActive_ = active; }

    void SetGroupVolume(int group, int volume) override;
    void SetGroupMute(int group, bool muted) override;

    bool IsOpened() const { return opened_; }
    int GetDefaultGroup() const { return defaultGroup_; }

private:
    ISoundBuffer* BufferOf(int number);
    int GroupFactor(int group);
    bool ReadEffectsTable(const std::string& path, IComponentSupplier* supplier);
    bool ReadMusicTable(const std::string& path, IComponentSupplier* supplier);

    unsigned char kind_;
    RefPtr<CDirectSound> device_;
    RefPtr<IQVKFile> archive_;
    RefPtr<CSactWAI> info_;
    CEXFileWrapper* exTable_ = nullptr;
    std::map<int, CSoundChannel*> channels_;
    thread::CCriticalSection channelsLock_;
    std::map<int, CSoundGroupInfo> groups_;
    bool opened_ = false;
    bool playInBackground_;
    bool windowActive_;
    int masterGroup_ = 0;
    int defaultGroup_;
};

} // namespace kiwi
