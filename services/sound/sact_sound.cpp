/*
 * Keeps numbered playback channels for one kind of sound, effects or music, and works out how loud
 * each one plays. OpenArchive comes first: it stores the device, without which no channel is made,
 * and reads the archive and table. A load finds or makes a channel through GetChannel, fills its
 * buffer and takes group, volume and loop settings from the table row. CalcChannelVolume then
 * combines the requested volume, the group chain and the sound's own volume, and the result
 * reaches the buffer as a fade. The channel map is shared under channelsLock_.
 */
#include "services/sound/sact_sound.h"

#include <algorithm>
#include <cstdio>

#include "base/common/string_wrapper.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_ex_file.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/xxi_loader.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/usernotice/message_box.h"
#include "data/qvk/qvk_interfaces.h"
#include "platform/text/sjis.h"
#include "services/sound/direct_music_buffer.h"
#include "services/sound/direct_sound.h"
#include "services/sound/direct_sound_buffer.h"
#include "services/sound/sound_data.h"

namespace kiwi {

using platform::text::Sjis;

namespace {

// Archive entries are named by number, padded with zeros to five digits: 7 gives "00007", while
// 123456 keeps all six digits. The longest int takes eleven characters, so sixteen bytes always
// hold it with its terminator.
std::string EntryName(int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "%05d", number);
    return name;
}

// Cuts from the last dot only when that dot lies in the file name itself: "dir.x\game.ini" becomes
// "dir.x\game", but "dir.x\game" stays whole. A null name counts as empty.
std::string WithoutExtension(const char* name)
{
    std::string text = name ? name : "";
    const std::size_t dot = text.find_last_of('.');
    const std::size_t slash = text.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        text.resize(dot);
    return text;
}

std::string InBaseFolder(const std::string& name)
{
    std::string base = filesystem::GetBaseFolder();
    // An empty base folder gets no separator, which would otherwise turn the name into a path from
    // the root.
    if (!base.empty() && base.back() != '\\' && base.back() != '/')
        base += '\\';
    return base + name;
}

// A loader of the table form, made by the supplier; null without one.
IXXILoader* MakeLoader(IComponentSupplier* supplier, const GUID& form)
{
    return supplier ? static_cast<IXXILoader*>(supplier->QueryInterface(form)) : nullptr;
}

} // namespace

// Defined here because the header only forward-declares IEXFile, and releasing the reference needs
// the complete type.
CEXFileWrapper::~CEXFileWrapper() = default;

void CEXFileWrapper::Fill(IEXFile* file) { file_ = RefPtr<IEXFile>::Share(file); }

void CEXFileWrapper::Clear() { file_.Reset(); }

// The handle is looked up by table name on each call, so nothing is remembered between calls that
// Fill or Clear would have to reset.
int CEXFileWrapper::GetInt(const char* table, int row, const char* column)
{
    if (!file_)
        return -1;
    common::CStringWrapper name(table);
    common::CStringWrapper columnName(column);
    const int handle = file_->GetHandle(&name);
    return file_->GetIntByColumnName(handle, row, &columnName);
}

// The count starts at 1 for the creator. The release that brings it to 0 deletes the table, so the
// caller must not touch it afterwards.
int CSactWAI::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

// Points into the map, whose nodes stay in place when other rows are added; null means the table
// has no such row. The three getters below then answer with the same values as a default CWAIInfo.
const CWAIInfo* CSactWAI::Find(int number) const
{
    const auto it = rows_.find(number);
    return it == rows_.end() ? nullptr : &it->second;
}

int CSactWAI::GetLoopCount(int number) const
{
    const CWAIInfo* row = Find(number);
    return row ? row->loopCount : 1;
}

int CSactWAI::GetGroup(int number) const
{
    const CWAIInfo* row = Find(number);
    return row ? row->group : -1;
}

int CSactWAI::GetVolume(int number) const
{
    const CWAIInfo* row = Find(number);
    return row ? row->volume : 100;
}

// Table and archive are shared by reference, but the buffer is a plain pointer into the device's
// pool. The channel neither adds a reference to it nor releases it.
CSoundChannel::CSoundChannel(CSactWAI* info_, ISoundBuffer* buffer_, int defaultGroup_, IQVKFile* archive_)
    : info(RefPtr<CSactWAI>::Share(info_)),
      buffer(buffer_),
      defaultGroup(defaultGroup_),
      group(defaultGroup_),
      archive(RefPtr<IQVKFile>::Share(archive_))
{}

CSoundChannel::~CSoundChannel()
{
    info.Reset(); // the table before the archive
    archive.Reset();
}

// Replaces the channel's sound with an archive entry. Group, own volume and sound number change
// only after the buffer has accepted the data, so a failed load leaves those fields as they were.
bool CSoundChannel::LoadNumbered(int number)
{
    if (!archive || !buffer)
        return false;
    auto block = RefPtr<IMemory>::Adopt(archive->Load(EntryName(number).c_str()));
    if (!block)
        return false;
    const bool loaded = buffer->Load(block->GetData(), static_cast<int>(block->GetSize()));
    block.Reset();
    if (!loaded)
        return false;
    const CWAIInfo* row = info ? info->Find(number) : nullptr;
    if (row) {
        // A group of -1 in the row means none was named. With default group 2, a row holding -1
        // gives 2 and a row holding 5 gives 5.
        group = row->group == -1 ? defaultGroup : row->group;
        ownVolume = row->volume <= 0 ? 100 : row->volume;
        buffer->SetLoopCount(row->loopCount);
        buffer->SetLoopPoints(row->loopStart, row->loopEnd);
    } else {
        // No row also means no loop settings: the buffer's loop count and loop points are not
        // touched here.
        group = defaultGroup;
        ownVolume = 100;
    }
    soundNumber = number;
    return true;
}

CSactSound::CSactSound(int kind, int defaultGroup, bool playInBackground, bool windowActive)
    : kind_(static_cast<unsigned char>(kind)),
      playInBackground_(playInBackground),
      windowActive_(windowActive),
      defaultGroup_(defaultGroup)
{}

// Channels go before the device, because their buffer pointers lead into pools reached through it.
CSactSound::~CSactSound()
{
    {
        thread::CCriticalLock lock(channelsLock_);
        for (auto& entry : channels_)
            delete entry.second;
        channels_.clear();
    }
    info_.Reset();
    archive_.Reset();
    device_.Reset();
}

// Succeeds once per object; opened_ is set only at the very end, so a call that failed can be
// repeated. A missing archive or table file is accepted, but one that exists and cannot be read
// makes the call fail. The exTable pointer is kept without a reference and must outlive this
// object's volume calculations.
bool CSactSound::OpenArchive(CDirectSound* device, CEXFileWrapper* exTable, IComponentSupplier* supplier)
{
    IMainSystem* mainSystem = GetMainSystemObject();
    if (opened_ || !mainSystem)
        return false;
    auto* ini = static_cast<IKelp0Ini2*>(mainSystem->QueryInterface(guids::IKelp0Ini2));
    auto* factory = static_cast<IQVKFactory*>(mainSystem->QueryInterface(guids::IQVKFactory));
    if (!ini || !factory)
        return false;
    device_ = RefPtr<CDirectSound>::Share(device);
    const std::string prefix = WithoutExtension(ini->GetCodeName());
    const bool effects = kind_ == 1;

    // With the code name "abc.x", effects use abcWA.qvk and abcWA.wai, music abcBA.qvk and
    // abcBA.bgi.
    const std::string archiveName = prefix + (effects ? "WA.qvk" : "BA.qvk");
    const int archiveNumber = effects ? qvkfactory::kSoundEffectArchive : qvkfactory::kMusicArchive;
    if (factory->Exist(archiveName.c_str())) {
        if (!factory->Open(archiveNumber, archiveName.c_str())) {
            ShowErrorMessage(Sjis("QVKファイル【 %s 】の読み込みに失敗しました"), InBaseFolder(archiveName).c_str());
            return false;
        }
        archive_ = RefPtr<IQVKFile>::Share(factory->Get(archiveNumber));
        if (!archive_)
            return false;
    }

    // Made even when no table file exists, so that lookups find no row and fall back to the
    // defaults.
    info_.Reset(new CSactWAI);
    const std::string tablePath = InBaseFolder(prefix + (effects ? "WA.wai" : "BA.bgi"));
    if (filesystem::FileExists(tablePath) &&
        !(effects ? ReadEffectsTable(tablePath, supplier) : ReadMusicTable(tablePath, supplier)))
        return false;
    exTable_ = exTable;
    opened_ = true;
    return true;
}

// Reads rows of three or four values, where the row index is the sound number. Any other width, or
// a version above 1, refuses the whole table and with it OpenArchive.
bool CSactSound::ReadEffectsTable(const std::string& path, IComponentSupplier* supplier)
{
    auto loader = RefPtr<IXXILoader>::Adopt(MakeLoader(supplier, guids::XXIBinaryLoader));
    if (!loader)
        return false;
    // A failed load is turned into 0 columns, so the single check below covers it too.
    const int columns = loader->Load(path.c_str()) ? loader->GetNumofDWORD() : 0;
    const bool ok = columns != 0 && loader->GetVersion() <= 1 && (columns == 3 || columns == 4);
    if (ok) {
        for (int i = 0; i < loader->GetNumofLink(); ++i) {
            CWAIInfo row;
            row.loopCount = loader->GetDWORD(i, 0);
            row.spare = loader->GetDWORD(i, 1);
            row.group = loader->GetDWORD(i, 2);
            // The volume column exists only in the four-column form. Without it, or with a value
            // of 0 or less, the sound plays at 100.
            const int volume = columns == 4 ? loader->GetDWORD(i, 3) : 0;
            row.volume = volume > 0 ? volume : 100;
            info_->Set(i, row);
        }
    }
    return ok;
}

// Works like ReadEffectsTable, but rows also carry loop points and always a volume, and the column
// count is not checked.
bool CSactSound::ReadMusicTable(const std::string& path, IComponentSupplier* supplier)
{
    auto loader = RefPtr<IXXILoader>::Adopt(MakeLoader(supplier, guids::XXITextLoader));
    if (!loader)
        return false;
    const bool ok = loader->Load(path.c_str()) && loader->GetVersion() <= 1;
    if (ok) {
        for (int i = 0; i < loader->GetNumofLink(); ++i) {
            CWAIInfo row;
            row.loopCount = loader->GetDWORD(i, 0);
            row.loopStart = loader->GetDWORD(i, 1);
            row.loopEnd = loader->GetDWORD(i, 2);
            // Caps the group at 1: a 3 becomes 1, while 0 and -1 pass unchanged, and -1 still
            // selects the default group.
            row.group = std::min(loader->GetDWORD(i, 3), 1);
            const int volume = loader->GetDWORD(i, 4);
            row.volume = volume > 0 ? volume : 100;
            info_->Set(i, row);
        }
    }
    return ok;
}

// The lock covers the lookup and the insertion, not the use of the result. The returned pointer is
// good until DeleteChannel or the destructor deletes the channel.
CSoundChannel* CSactSound::GetChannel(int number, bool create)
{
    thread::CCriticalLock lock(channelsLock_);
    const auto it = channels_.find(number);
    if (it != channels_.end())
        return it->second;
    if (!create || !device_)
        return nullptr;
    // The pools hand out different classes, so both arms are cast to ISoundBuffer to give the
    // expression one type. The channel number is also the key in the pool, which DeleteChannel
    // uses to give the buffer back.
    ISoundBuffer* buffer = kind_ == 1
        ? static_cast<ISoundBuffer*>(device_->EffectPool().Get(number, device_->GetClock(), device_->GetDevice()))
        : static_cast<ISoundBuffer*>(device_->MusicPool().Get(number, device_->GetClock(), device_->GetDevice()));
    if (!buffer)
        return nullptr;
    auto* channel = new CSoundChannel(info_.Get(), buffer, defaultGroup_, archive_.Get());
    channels_[number] = channel;
    return channel;
}

// Never makes a channel. The methods that go through it therefore answer false or 0 for an unknown
// number.
ISoundBuffer* CSactSound::BufferOf(int number)
{
    if (!device_)
        return nullptr;
    CSoundChannel* channel = GetChannel(number, false);
    return channel ? channel->buffer : nullptr;
}

// Sound given as bytes has no table row, so the channel returns to the default group and full own
// volume, with -1 as its sound number. The requested volume survives from the last Fade.
bool CSactSound::LoadFromMemory(int number, const void* data, int size)
{
    if (size <= 0 || !data || !device_)
        return false;
    CSoundChannel* channel = GetChannel(number, true);
    if (!channel || !channel->buffer->Load(data, size))
        return false;
    channel->group = defaultGroup_;
    channel->ownVolume = 100;
    channel->soundNumber = -1;
    channel->buffer->Fade(0, CalcChannelVolume(channel), false);
    return true;
}

bool CSactSound::LoadNumbered(int number, int soundNumber)
{
    CSoundChannel* channel = device_ ? GetChannel(number, true) : nullptr;
    if (!channel || !channel->LoadNumbered(soundNumber))
        return false;
    channel->buffer->Fade(0, CalcChannelVolume(channel), false);
    return true;
}

// Unload comes first, and if it fails the channel stays in the map and usable. Afterwards the
// buffer goes back to its pool, and the channel leaves the map before it is deleted, so that no
// later lookup finds a dead pointer.
bool CSactSound::DeleteChannel(int number)
{
    CSoundChannel* channel = device_ ? GetChannel(number, false) : nullptr;
    if (!channel || !channel->buffer->Unload())
        return false;
    if (kind_ == 1)
        device_->EffectPool().Release(number);
    else
        device_->MusicPool().Release(number);
    {
        thread::CCriticalLock lock(channelsLock_);
        channels_.erase(number);
    }
    delete channel;
    return true;
}

bool CSactSound::Play(int number)
{
    CSoundChannel* channel = device_ ? GetChannel(number, false) : nullptr;
    if (!channel)
        return false;
    // Takes in group or window changes made since the volume was last set. A running fade is left
    // alone, as setting the volume here would cut its ramp short.
    if (!channel->buffer->IsFading())
        channel->buffer->Fade(0, CalcChannelVolume(channel), false);
    return channel->buffer->Play();
}

bool CSactSound::Stop(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer && buffer->Stop();
}

bool CSactSound::IsPlaying(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer && buffer->IsPlaying();
}

int CSactSound::GetLoopCount(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer ? buffer->GetLoopCount() : 0;
}

// Makes the channel when absent, so the count can be set before a sound is loaded. A later
// LoadNumbered replaces it if the sound has a table row.
bool CSactSound::SetLoopCount(int number, int count)
{
    CSoundChannel* channel = device_ ? GetChannel(number, true) : nullptr;
    if (!channel)
        return false;
    channel->buffer->SetLoopCount(count);
    return true;
}

bool CSactSound::Pause(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer && buffer->Pause();
}

bool CSactSound::Resume(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer && buffer->Resume();
}

bool CSactSound::IsPaused(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer && buffer->IsPaused();
}

// The target is stored before the scaling, so Play and UpdateAllVolumes later calculate from it
// again. The buffer itself receives the scaled volume.
bool CSactSound::Fade(int number, int ms, int volume, bool stop)
{
    CSoundChannel* channel = device_ ? GetChannel(number, false) : nullptr;
    if (!channel)
        return false;
    channel->requestedVolume = volume;
    return channel->buffer->Fade(ms, CalcChannelVolume(channel), stop);
}

bool CSactSound::StopFade(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer && buffer->StopFade();
}

bool CSactSound::IsFading(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer && buffer->IsFading();
}

bool CSactSound::Seek(int number, int ms)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer && buffer->Seek(ms);
}

int CSactSound::GetPosition(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer ? buffer->GetPosition() : 0;
}

int CSactSound::GetLength(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer ? buffer->GetLength() : 0;
}

int CSactSound::GetVolume(int number)
{
    ISoundBuffer* buffer = BufferOf(number);
    return buffer ? buffer->GetVolume() : 0;
}

int CSactSound::GetGroup(int number)
{
    CSoundChannel* channel = device_ ? GetChannel(number, false) : nullptr;
    return channel ? channel->group : 0;
}

// Gives 0 without a channel, but -1 for a channel that holds no numbered sound.
int CSactSound::GetSoundNumber(int number)
{
    CSoundChannel* channel = device_ ? GetChannel(number, false) : nullptr;
    return channel ? channel->soundNumber : 0;
}

// Copies the numbers under the lock, in ascending order as the map keeps them, so the caller can
// go through them without holding it.
void CSactSound::GetChannelNumbers(std::vector<int>& numbers)
{
    numbers.clear();
    thread::CCriticalLock lock(channelsLock_);
    for (const auto& entry : channels_)
        numbers.push_back(entry.first);
}

bool CSactSound::ExistsSound(int soundNumber) { return archive_ && archive_->Exist(EntryName(soundNumber).c_str()); }

// Opens the sound only to measure it, without a channel or buffer. Missing and unreadable entries
// give 0.
int CSactSound::GetSoundLength(int soundNumber)
{
    auto block = RefPtr<IMemory>::Adopt(archive_ ? archive_->Load(EntryName(soundNumber).c_str()) : nullptr);
    if (!block)
        return 0;
    CWaveFormat format;
    auto sound =
        RefPtr<ISoundData>::Adopt(OpenSoundData(block->GetData(), static_cast<int>(block->GetSize()), &format));
    block.Reset();
    if (!sound)
        return 0;
    // Held in 64 bits because size * 1000 passes the int range from about 2.1 MB on. At 176400
    // bytes per second, 441000 bytes give 2500 ms.
    const long long size = sound->GetDataSize();
    sound.Reset();
    // The readers refuse a byte rate of 0; a length is never divided by it.
    if (format.GetAvgBytesPerSec() <= 0)
        return 0;
    return static_cast<int>(size * 1000 / format.GetAvgBytesPerSec());
}

int CSactSound::GetSoundGroup(int soundNumber)
{
    const int group = info_ ? info_->GetGroup(soundNumber) : -1;
    return group == -1 ? defaultGroup_ : group;
}

// Looks up with find, so asking about an unknown group does not add it. Muting gives 0 but leaves
// the stored volume, which returns when the mute is lifted.
int CSactSound::GroupFactor(int group)
{
    const auto it = groups_.find(group);
    if (it == groups_.end())
        return 100;
    return it->second.mute ? 0 : it->second.volume;
}

int CSactSound::CalcChannelVolume(int number) { return CalcChannelVolume(GetChannel(number, false)); }

// Walks from the channel's group up through its parents, scaling by each group's percentage and
// dropping fractions at every step. Requested 80 in group 5 at 50 gives 40, its parent 2 at 50
// gives 20, and with no further parent the master group at 90 gives 18; an own volume of 50 makes
// the result 9.
int CSactSound::CalcChannelVolume(CSoundChannel* channel)
{
    if (!channel)
        return 100;
    static const std::string table = Sjis("Ｅ＿ＳＥボリューム計算");
    static const std::string column = Sjis("親サウンドグループ番号");
    int v = channel->requestedVolume;
    int g = channel->group;
    std::vector<int> visited;
    for (;;) {
        const int parent = exTable_ ? exTable_->GetInt(table.c_str(), g, column.c_str()) : -1;
        v = GroupFactor(g) * v / 100;
        // A group met for the second time means the parents form a circle; without this check the
        // loop would never end.
        if (std::find(visited.begin(), visited.end(), g) != visited.end()) {
            v = GroupFactor(masterGroup_) * v / 100;
            break;
        }
        if (g == masterGroup_) {
            if (parent == -1)
                v = GroupFactor(masterGroup_) * v / 100;
            break;
        }
        if (parent == -1) {
            v = GroupFactor(masterGroup_) * v / 100;
            break;
        }
        visited.push_back(g);
        g = parent;
    }
    const int result = channel->ownVolume * v / 100;
    // Silence for an inactive window is applied only to the result. The stored volumes stay, so
    // the next calculation with the window active brings the sound back.
    return !playInBackground_ && !windowActive_ ? 0 : result;
}

// Must be called after SetPlayInBackground or SetWindowActive for playing channels to follow, as
// those setters only store their flag.
void CSactSound::UpdateAllVolumes()
{
    thread::CCriticalLock lock(channelsLock_);
    for (auto& entry : channels_)
        entry.second->buffer->Fade(0, CalcChannelVolume(entry.second), false);
}

void CSactSound::SetGroupVolume(int group, int volume)
{
    // Indexing adds a group not seen before, unmuted and at volume 100, before the new value is
    // stored.
    groups_[group].volume = volume;
    UpdateAllVolumes();
}

void CSactSound::SetGroupMute(int group, bool muted)
{
    groups_[group].mute = muted;
    UpdateAllVolumes();
}

} // namespace kiwi
