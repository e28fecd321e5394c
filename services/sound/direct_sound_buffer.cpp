/*
 * Plays a fully decoded sound from one device buffer, with a thread that watches each playback.
 * Load decodes everything and fills the buffer, Play starts the thread, and the thread runs either
 * an endless loop or a counted number of passes until it finishes or stopEvent_ is set. stopLock_
 * guards starting and stopping the thread, while lock_ guards the device buffer. Stop waits for
 * the thread while holding stopLock_, so the thread must never take that lock, and nobody may call
 * Stop while holding lock_. Without a device the same thread runs on the clock alone.
 */
#include "services/sound/direct_sound_buffer.h"

#include <cmath>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/debug/debug_print.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "services/sound/sound_data.h"
#include "services/sound/thread_stop.h"

namespace kiwi {

using platform::text::Sjis;

// Turns a percentage into hundredths of a decibel. Volume 50 gives 2000 * log10(0.5), cut to -602,
// and 1 gives -4000. Zero and below are caught first because their logarithm is not a finite
// number.
int AttenuationOf(int volume)
{
    if (volume <= 0)
        return platform::audio::kVolumeMin;
    if (volume > 100)
        return platform::audio::kVolumeMax;
    return static_cast<int>(2000.0 * std::log10(volume / 100.0));
}

CDirectSoundBuffer::CDirectSoundBuffer(bool* errorShown, ITimer* clock, platform::audio::CAudioDevice* device)
    : errorShown_(errorShown),
      clock_(clock),
      device_(device),
      fade_("CDirectSoundBuffer", CVolumeFade<int>::WhenStopped::AtTarget,
            {[this] { return volume_.load(); }, [this](int v) { ApplyVolume(v); }, [this] { Stop(); },
             [this] { return Now(); }})
{
    if (!stopEvent_.Create())
        DebugPrint("%s", Sjis("CDirectSoundBuffer::\n停止イベントの生成に失敗しました\n"));
    if (!endEvent_.Create())
        DebugPrint("%s", Sjis("CDirectSoundBuffer::\n通知イベントの生成に失敗しました\n"));
    if (!fade_.CreateEvent())
        DebugPrint("%s", Sjis("CDirectSoundBuffer::\nフェードイベントの生成に失敗しました\n"));
}

CDirectSoundBuffer::~CDirectSoundBuffer()
{
    // The fade goes first because its callbacks call Stop and ApplyVolume on this object. The play
    // thread goes next, since it uses the buffer released last.
    StopFade();
    Stop();
    ReleaseBuffer();
}

int CDirectSoundBuffer::Release()
{
    const int left = --refCount_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

unsigned CDirectSoundBuffer::Now() const { return clock_ ? clock_->GetTime() : 0; }

void CDirectSoundBuffer::ReleaseBuffer()
{
    thread::CCriticalLock lock(lock_);
    buffer_.reset();
}

// The old sound is dropped before the new data is looked at, so a failed load leaves the object
// empty. A successful one resets the loop count to 1, so an earlier setting does not carry over.
bool CDirectSoundBuffer::Load(const void* data, int size)
{
    StopFade();
    Stop();
    ReleaseBuffer();
    lengthMs_ = dataSize_ = 0;
    startTime_ = 0;
    if (!CreateFromData(data, size))
        return false;
    SetLoopCount(1);
    return true;
}

bool CDirectSoundBuffer::Unload()
{
    StopFade();
    Stop();
    ReleaseBuffer();
    lengthMs_ = dataSize_ = 0;
    startTime_ = 0;
    return true;
}

bool CDirectSoundBuffer::CreateFromData(const void* data, int size)
{
    CWaveFormat format;
    auto sound = RefPtr<ISoundData>::Adopt(OpenSoundData(data, size, &format));
    if (!sound)
        return false;
    // Unplayable formats and a byte rate of 0 (which would divide the length) are refused before decoding.
    if (!format.IsPlayable() || format.GetAvgBytesPerSec() <= 0)
        return false;
    const int dataSize = sound->GetDataSize();
    std::vector<unsigned char> pcm(static_cast<std::size_t>(dataSize > 0 ? dataSize : 0));
    int read = 0;
    // A short read counts as failure, so a partly decoded sound is never played.
    const bool ok = dataSize > 0 && sound->Read(pcm.data(), dataSize, &read) && read == dataSize;
    sound.Reset();
    if (!ok)
        return false;
    sampleRate_ = format.GetSamplesPerSec();
    blockAlign_ = format.GetBlockAlign();
    bitsPerSample_ = format.GetBitsPerSample();
    channels_ = format.GetChannels();
    dataSize_ = dataSize;
    // Widened before multiplying, because an int would overflow from about 2.1 MB of data. 176400
    // bytes at 176400 bytes per second give 1000 ms.
    lengthMs_ = static_cast<int>(static_cast<long long>(dataSize) * 1000 / format.GetAvgBytesPerSec());
    // Silent mode still counts as loaded: the length and format set above let the clock time the
    // passes.
    if (!device_)
        return true;

    const platform::audio::PcmFormat pcmFormat{channels_, sampleRate_, bitsPerSample_};
    auto buffer = device_->CreateBuffer(pcmFormat, static_cast<std::uint32_t>(dataSize));
    if (!buffer || !buffer->Write(0, pcm.data(), static_cast<std::uint32_t>(dataSize))) {
        // Kept until the next Play, which prints it once and clears it.
        pendingMessage_ = Sjis("サウンドバッファの生成に失敗しました\n");
        if (errorShown_ && !*errorShown_) {
            *errorShown_ = true;
            ShowErrorMessage("%s",
                             Sjis("DirectSoundのデバイスが消失しました\nサウンドカードが正しく動作していない可能"
                                  "性があります\n"));
        }
        lengthMs_ = dataSize_ = 0;
        return false;
    }
    // PlayCounted takes this event as the end of a pass.
    buffer->SetStopNotification([this] { endEvent_.Set(); });
    buffer->SetVolume(AttenuationOf(volume_));
    thread::CCriticalLock lock(lock_);
    buffer_ = std::move(buffer);
    return true;
}

bool CDirectSoundBuffer::Play()
{
    if (!pendingMessage_.empty()) {
        DebugPrint("%s", pendingMessage_.c_str());
        pendingMessage_.clear();
    }
    if (device_) {
        thread::CCriticalLock lock(lock_);
        if (!buffer_) {
            DebugPrint("%s",
                       Sjis("CDirectSoundBuffer::Play()\nサウンドバッファが読み込まれていない状態で再生されました\n"));
            return false;
        }
    }
    thread::CCriticalLock stopping(stopLock_);
    // A sound that is already playing goes on undisturbed; it is not restarted.
    if (playThread_.IsRunning())
        return true;
    // Cleared before the thread starts, since a stop signal left over would end the new playback
    // at once.
    stopEvent_.Reset();
    endEvent_.Reset();
    if (!playThread_.Start(PlayThreadMain, this)) {
        DebugPrint("%s", Sjis("再生スレッドの作成に失敗しました"));
        return false;
    }
    return true;
}

bool CDirectSoundBuffer::Stop()
{
    // The fade thread may stop the sound while the main thread does: one waits at a time.
    thread::CCriticalLock stopping(stopLock_);
    if (playThread_.IsRunning()) {
        stopEvent_.Set();
        AwaitSignalledThread(playThread_, "CDirectSoundBuffer::Stop()\nタイムアウト\n",
                             "CDirectSoundBuffer::Stop()\nスレッド崩壊\n");
    }
    // The stop event stays set until the thread has ended: reset earlier, a late thread would never see it.
    playThread_.Wait();
    stopEvent_.Reset();
    return true;
}

bool CDirectSoundBuffer::IsPlaying()
{
    // Waits while another thread is inside Stop, so the answer never falls in the middle of a
    // stop. GetPosition waits the same way.
    thread::CCriticalLock stopping(stopLock_);
    return playThread_.IsRunning();
}

int CDirectSoundBuffer::GetPosition() { return IsPlaying() ? Elapsed() : 0; }

// Milliseconds since startTime_, which PlayCounted renews on each pass and PlayEndless sets just
// once. The unsigned subtraction stays right when the clock wraps past its maximum.
int CDirectSoundBuffer::Elapsed() const { return static_cast<int>(Now() - startTime_); }

bool CDirectSoundBuffer::Seek(int ms)
{
    if (!device_)
        return true;
    thread::CCriticalLock lock(lock_);
    if (!buffer_ || ms < 0)
        return false;
    const long long rate = sampleRate_ ? sampleRate_ : 44100;
    int block = blockAlign_ ? blockAlign_ : channels_ * bitsPerSample_ / 8;
    if (block == 0)
        block = 4;
    // Dividing before multiplying by the block size keeps the offset on a whole sample frame. At
    // 44100 Hz with 4-byte blocks, 1 ms is 44 frames, or byte 176.
    const long long offset = static_cast<long long>(ms) * rate / 1000 * block;
    return offset <= 0xFFFFFFFFLL && buffer_->SetCurrentPosition(static_cast<std::uint32_t>(offset));
}

void CDirectSoundBuffer::ApplyVolume(int volume)
{
    thread::CCriticalLock lock(lock_);
    if (buffer_)
        buffer_->SetVolume(AttenuationOf(volume));
    // Stored even without a buffer, so the next Load applies it.
    volume_ = volume;
}

bool CDirectSoundBuffer::Fade(int ms, int volume, bool stop)
{
    return fade_.Start(ms, volume > 100 ? 100 : volume, stop);
}

bool CDirectSoundBuffer::StopFade() { return fade_.Stop(); }

unsigned CDirectSoundBuffer::PlayThreadMain(void* self)
{
    auto* buffer = static_cast<CDirectSoundBuffer*>(self);
    // Read once per playback, so a count changed while the sound plays takes effect at the next
    // Play. Zero or less means endless.
    const int count = buffer->loopCount_;
    if (count <= 0)
        buffer->PlayEndless();
    else
        buffer->PlayCounted(count);
    return 0;
}

void CDirectSoundBuffer::StopBufferAtStart()
{
    thread::CCriticalLock lock(lock_);
    if (buffer_) {
        buffer_->Stop();
        buffer_->SetCurrentPosition(0);
    }
}

void CDirectSoundBuffer::PlayEndless()
{
    {
        thread::CCriticalLock lock(lock_);
        if (device_ && !buffer_)
            return;
        if (buffer_)
            buffer_->Stop();
    }
    // Cleared after the buffer is stopped, so no earlier end signal stays behind.
    endEvent_.Reset();
    startTime_ = Now();
    lostSince_ = 0;
    {
        thread::CCriticalLock lock(lock_);
        if (buffer_)
            buffer_->Play(true);
    }
    // The wait doubles as a 1 ms poll. StatusFailed is called for its side effect of moving
    // startTime_ past any time the device was lost.
    while (!stopEvent_.Wait(1)) {
        ++turns_;
        StatusFailed();
    }
    StopBufferAtStart();
}

void CDirectSoundBuffer::PlayCounted(int passesWanted)
{
    std::uint32_t startCursor = 0;
    {
        thread::CCriticalLock lock(lock_);
        if (device_ && !buffer_)
            return;
        if (buffer_) {
            buffer_->Stop();
            startCursor = buffer_->GetCurrentPosition();
        }
    }
    // Must follow the Stop above: an end signal left from before would be counted as the first
    // pass.
    endEvent_.Reset();
    lostSince_ = 0;
    startTime_ = Now();
    {
        thread::CCriticalLock lock(lock_);
        if (buffer_)
            buffer_->Play(false);
    }
    const long long rate = sampleRate_ ? sampleRate_ : 44100;
    long long block = channels_ * bitsPerSample_ / 8;
    if (block == 0)
        block = 4;
    // The bytes one pass may take by the clock, with a tenth of a second of slack. One second of
    // 16-bit stereo at 44100 Hz, started at cursor 0, allows 17640 + 176400 = 194040 bytes,
    // reached after 1100 ms.
    const long long limit = rate * block / 10 + dataSize_ - startCursor;
    int passes = 0;
    // An end signalled while the device was lost is not the end of a pass.
    bool skipNext = false;
    for (;;) {
        ++turns_;
        const int woken = thread::CEvent::WaitEither(stopEvent_, endEvent_, 1);
        // 0 is the stop event and 1 the end event. Any other result means neither was set within 1
        // ms, so only the checks below run.
        if (woken == 0)
            break;
        if (woken == 1) {
            if (skipNext) {
                skipNext = false;
                continue;
            }
            if (++passes >= passesWanted)
                break;
            {
                thread::CCriticalLock lock(lock_);
                if (buffer_) {
                    buffer_->Stop();
                    buffer_->SetCurrentPosition(0);
                    buffer_->Play(false);
                }
            }
            startTime_ = Now();
        }
        // Reading the status also moves a clock-driven device on, so its end is noticed.
        if (StatusFailed())
            skipNext = true;
        // A startTime_ of 0 also covers a missing clock, where Now stays 0 and only Stop ends the
        // sound. The event set here is picked up on the next turn, so silent passes are counted by
        // the same code as real ones.
        if (!device_ && startTime_ != 0 && Elapsed() >= lengthMs_) {
            // Without a device each pass is ended by the clock.
            endEvent_.Set();
        }
        // A pass that never signals its end is ended by the clock.
        const long long played = static_cast<long long>(Now() - startTime_) * rate / 1000 * block;
        if (played >= limit)
            break;
    }
    StopBufferAtStart();
}

// Returns true while the device is lost and shifts startTime_ so that lost time does not count as
// played. If reads fail at 1000 and 1010 and succeed at 1020, startTime_ moves on by 10 twice, and
// lostSince_ returns to 0, which means not lost.
bool CDirectSoundBuffer::StatusFailed()
{
    if (!device_)
        return false;
    thread::CCriticalLock lock(lock_);
    // Without a buffer there is no status to read; nothing is lost.
    const bool read = !buffer_ || buffer_->ReadStatus();
    const unsigned now = Now();
    if (lostSince_ != 0)
        startTime_ += now - lostSince_;
    lostSince_ = read ? 0 : now;
    return !read;
}

} // namespace kiwi
