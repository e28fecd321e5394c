/*
 * Streams decoded music through a looping one-second sound buffer. Load opens the decoder and
 * creates the buffer, Play starts a thread running Stream, and that thread refills whichever half
 * of the buffer is not being played, while Stop, Pause, Resume and Seek reach it through events.
 * stopLock_ covers starting and ending the thread, positionLock_ the seek state and position,
 * decoderLock_ the loop count and most decoder work, bufferLock_ the sound buffer. Loop points are
 * in sample frames, stream positions in bytes, and the public times in milliseconds.
 */
#include "services/sound/direct_music_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/debug/debug_print.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "services/sound/sound_data.h"
#include "services/sound/thread_stop.h"

namespace kiwi {

using platform::text::Sjis;

CDirectMusicBuffer::CDirectMusicBuffer(bool* errorShown, ITimer* clock, platform::audio::CAudioDevice* device)
    : errorShown_(errorShown),
      device_(device),
      clock_(clock),
      fade_("CDirectMusicBuffer", CVolumeFade<double>::WhenStopped::WhereItWas,
            {[this] { return current_; },
             [this](double v) {
                 current_ = v;
                 ApplyVolume(v);
             },
             [this] { Stop(); }, [this] { return Now(); }})
{
    if (!stopEvent_.Create())
        DebugPrint("%s", Sjis("CDirectMusicBuffer::\n停止イベントの生成に失敗しました\n"));
    if (!pauseEvent_.Create())
        DebugPrint("%s", Sjis("CDirectMusicBuffer::\nポーズイベントの生成に失敗しました\n"));
    if (!seekEvent_.Create())
        DebugPrint("%s", Sjis("CDirectMusicBuffer::\nシークイベントの生成に失敗しました\n"));
    if (!fade_.CreateEvent())
        DebugPrint("%s", Sjis("CDirectMusicBuffer::\nフェードイベントの生成に失敗しました\n"));
}

CDirectMusicBuffer::~CDirectMusicBuffer() { Unload(); }

int CDirectMusicBuffer::Release()
{
    // The count is kept in a local because the object may be gone after delete this.
    const int left = --refCount_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

unsigned CDirectMusicBuffer::Now() const { return clock_ ? clock_->GetTime() : 0; }

int CDirectMusicBuffer::BlockAlign()
{
    if (format_.GetBlockAlign() != 0)
        return format_.GetBlockAlign();
    // Used when the format names no block size: 16 bits * 2 channels = 32, so 4 bytes. Less than
    // one byte falls back to 4, so the divisions by this value do not meet a 0.
    const int bitsTimesChannels = format_.GetBitsPerSample() * format_.GetChannels();
    return bitsTimesChannels < 8 ? 4 : bitsTimesChannels / 8;
}

int CDirectMusicBuffer::Rate() { return format_.GetSamplesPerSec() ? format_.GetSamplesPerSec() : 44100; }

// With 4-byte frames at 44100 Hz, 176400 bytes are 44100 frames, so 1000 ms. The long long
// parameter keeps the product from overflowing an int.
int CDirectMusicBuffer::BytesToMs(long long bytes) { return static_cast<int>(bytes / BlockAlign() * 1000 / Rate()); }

bool CDirectMusicBuffer::Load(const void* data, int size)
{
    // Ends the stream thread before the decoder and format it uses are replaced.
    Unload();
    decoder_.Reset(OpenSoundData(data, size, &format_));
    if (!decoder_)
        return false;
    if (!format_.IsPlayable()) {
        decoder_.Reset();
        return false;
    }
    const int decoded = decoder_->GetDataSize();
    lengthMs_ = BytesToMs(decoded);
    if (!CreateStreamBuffer())
        return false;
    const int bitsTimesChannels = format_.GetBitsPerSample() * format_.GetChannels();
    // By default the loop spans the whole piece, in frames: 176400 bytes * 8 / 32 bits = 44100.
    SetLoopPoints(0,
                  static_cast<int>(static_cast<long long>(decoded) * 8 / (bitsTimesChannels ? bitsTimesChannels : 32)));
    return true;
}

bool CDirectMusicBuffer::Unload()
{
    // The fade goes first, since its callbacks set the volume and can stop the music. Stop then
    // ends the stream thread, and only after that may the decoder and the buffer be released.
    StopFade();
    Stop();
    {
        thread::CCriticalLock lock(positionLock_);
        seekPending_ = false;
        seekTarget_ = position_ = 0;
    }
    lengthMs_ = 0;
    {
        thread::CCriticalLock lock(decoderLock_);
        decoder_.Reset();
    }
    {
        thread::CCriticalLock lock(bufferLock_);
        buffer_.reset();
    }
    // A count of 0 sets no limit, so the loop repeats until stopped.
    SetLoopCount(0);
    return true;
}

bool CDirectMusicBuffer::CreateStreamBuffer()
{
    if (!device_)
        return true;
    thread::CCriticalLock lock(bufferLock_);
    buffer_.reset();
    const platform::audio::PcmFormat format{format_.GetChannels(), format_.GetSamplesPerSec(),
                                            format_.GetBitsPerSample()};
    // Block size times rate is exactly one second of sound.
    const int bytes = format.BlockAlign() * format.samplesPerSec;
    buffer_ = device_->CreateBuffer(format, static_cast<std::uint32_t>(bytes));
    if (!buffer_) {
        // The flag belongs to the caller and outlives this call, so the message does not appear
        // again while it stays set.
        if (errorShown_ && !*errorShown_) {
            *errorShown_ = true;
            ShowErrorMessage("%s",
                             Sjis("DirectSoundのデバイスが消失しました\nサウンドカードが正しく動作していない可能"
                                  "性があります\n"));
        }
        return false;
    }
    bufferBytes_ = bytes;
    // A new buffer starts at the volume the fade last reached, not at full volume.
    buffer_->SetVolume(current_ <= 0 ? platform::audio::kVolumeMin : AttenuationOf(int(current_ * 100)));
    return true;
}

bool CDirectMusicBuffer::Play()
{
    if (device_) {
        // This lock ends with the block, before Stop: Stop waits for the stream thread, which
        // takes bufferLock_ itself.
        thread::CCriticalLock lock(bufferLock_);
        if (!buffer_)
            return false;
    }
    Stop();
    thread::CCriticalLock stopping(stopLock_);
    // Signals left from an earlier run would otherwise stop, pause or seek the new stream in its
    // first turns.
    stopEvent_.Reset();
    pauseEvent_.Reset();
    seekEvent_.Reset();
    paused_ = false;
    {
        thread::CCriticalLock lock(positionLock_);
        seekPending_ = false;
        seekTarget_ = 0;
    }
    streamThread_.Wait();
    return streamThread_.Start(StreamThreadMain, this);
}

bool CDirectMusicBuffer::Stop()
{
    thread::CCriticalLock stopping(stopLock_);
    if (!streamThread_.IsRunning()) {
        // An ended stream only lets go of its thread; the decoder stays where it stopped.
        streamThread_.Wait();
        return true;
    }
    stopEvent_.Set();
    AwaitSignalledThread(streamThread_, "CDirectMusicBuffer::Stop()\nタイムアウト",
                         "CDirectMusicBuffer::Stop()\nスレッド崩壊");
    // The stop event stays set until the thread has ended: reset earlier, a late thread would never see it.
    streamThread_.Wait();
    paused_ = false;
    {
        thread::CCriticalLock lock(positionLock_);
        seekPending_ = false;
        seekTarget_ = 0;
    }
    seekEvent_.Reset();
    pauseEvent_.Reset();
    stopEvent_.Reset();
    thread::CCriticalLock lock(decoderLock_);
    // Only a stream stopped while running is rewound here, so that the next Play begins at the
    // start.
    if (decoder_)
        decoder_->SeekBytes(0);
    return true;
}

bool CDirectMusicBuffer::IsStreaming()
{
    thread::CCriticalLock stopping(stopLock_);
    return streamThread_.IsRunning();
}

bool CDirectMusicBuffer::IsPlaying() { return !paused_ && IsStreaming(); }

int CDirectMusicBuffer::GetPosition()
{
    if (!IsStreaming())
        return 0;
    // position_ is a byte position in the piece, kept current by Stream or set ahead by Seek.
    thread::CCriticalLock lock(positionLock_);
    return BytesToMs(position_);
}

int CDirectMusicBuffer::GetLength() { return IsStreaming() ? lengthMs_ : 0; }

void CDirectMusicBuffer::SetLoopCount(int count)
{
    // FillPart reads loopCount_ with this lock held, so the count cannot change in the middle of a
    // refill.
    thread::CCriticalLock lock(decoderLock_);
    loopCount_ = count;
}

void CDirectMusicBuffer::SetLoopPoints(int start, int end)
{
    // Stream converts both points to bytes once when it starts, so new points shape the looping
    // from the next Play on, while Seek looks at loopEnd_ on each call.
    loopStart_ = start;
    loopEnd_ = end;
}

bool CDirectMusicBuffer::Pause()
{
    if (paused_ || !IsStreaming())
        return false;
    // paused_ is set before the signal because pausing and resuming share one event; the thread
    // reads paused_ to learn which is meant.
    paused_ = true;
    pauseEvent_.Set();
    return true;
}

bool CDirectMusicBuffer::Resume()
{
    if (!paused_ || !IsStreaming())
        return false;
    paused_ = false;
    pauseEvent_.Set();
    return true;
}

bool CDirectMusicBuffer::Seek(int ms)
{
    // Dividing to whole frames before multiplying by the block size keeps the target on a frame
    // boundary: 5 ms at 44100 Hz is 220 frames, so 880 bytes.
    const long long bytes = static_cast<long long>(ms) * Rate() / 1000 * BlockAlign();
    const long long loopEndBytes =
        static_cast<long long>(loopEnd_) * format_.GetBitsPerSample() * format_.GetChannels() / 8;
    if (ms < 0 || bytes >= loopEndBytes)
        return false;
    thread::CCriticalLock lock(positionLock_);
    seekPending_ = true;
    // position_ jumps at once so GetPosition answers with the target, and seekPending_ keeps
    // Stream from overwriting it while the old sound is still playing. Sound already in the buffer
    // plays on; the target is heard from the next refilled half.
    seekTarget_ = position_ = static_cast<int>(bytes);
    seekEvent_.Set();
    return true;
}

bool CDirectMusicBuffer::ApplyVolume(double fraction)
{
    thread::CCriticalLock lock(bufferLock_);
    if (device_ && !buffer_)
        return false;
    volume_ = static_cast<int>(fraction * 100);
    if (!device_)
        return true;
    // Converts the fraction to hundredths of a decibel: 0.5 gives 2000 * log10(0.5), about -602.
    // Zero is handled apart because its logarithm is not finite.
    int attenuation = fraction <= 0 ? platform::audio::kVolumeMin : static_cast<int>(2000.0 * std::log10(fraction));
    if (attenuation < platform::audio::kVolumeMin)
        attenuation = platform::audio::kVolumeMin;
    return buffer_->SetVolume(attenuation);
}

bool CDirectMusicBuffer::Fade(int ms, int volume, bool stop)
{
    // Volume is in percent, the fade works in fractions: 50 becomes 0.5, and negative values
    // become 0.
    return fade_.Start(ms, volume <= 0 ? 0.0 : volume * 0.01, stop);
}

bool CDirectMusicBuffer::StopFade() { return fade_.Stop(); }

bool CDirectMusicBuffer::FillPart(unsigned char* out, int length, int loopStartBytes, int loopEndBytes)
{
    // Fills out from the read position, jumping back at the loop end. With a loop of bytes 0 to
    // 1000, position 800 and length 500, it reads 200 bytes, seeks to 0 and reads 300 more. The
    // caller holds decoderLock_ and guarantees start < end; an empty loop would never fill
    // anything.
    int r = decoder_->GetReadPosition();
    if (r == -1)
        return false;
    int filled = 0;
    while (filled < length) {
        // After the last pass the rest is zeros. In the example above with a count of 1, the final
        // 300 bytes are cleared instead of read.
        if (loopCount_ > 0 && passes_ >= loopCount_) {
            std::memset(out + filled, 0, std::size_t(length - filled));
            return true;
        }
        // Negative when the position lies beyond the loop end; the read is then skipped and the
        // wrap below brings it back.
        const int n = std::min(length - filled, loopEndBytes - r);
        if (n > 0) {
            int got = 0;
            if (!decoder_->Read(out + filled, n, &got))
                return false;
            // A damaged stream has delivered silence for what it could not decode: play on.
            if (got < n) {
                if (decoder_->GetReadPosition() != r + n)
                    return false;
                if (!shortReadReported_)
                    DebugPrint("CDirectMusicBuffer: %d bytes of music could not be decoded\n", n - got);
                shortReadReported_ = true;
            }
            r += n;
            filled += n;
        }
        if (r >= loopEndBytes) {
            // passes_ counts only when there is a limit. On the last pass the decoder is not
            // sought back, and the check at the top clears what is left.
            if (loopCount_ > 0 && ++passes_ >= loopCount_)
                continue;
            if (!decoder_->SeekBytes(loopStartBytes))
                return false;
            r = loopStartBytes;
        }
    }
    return true;
}

bool CDirectMusicBuffer::FillRegion(int offset, int length, int loopStartBytes, int loopEndBytes)
{
    if (!device_)
        return true;
    // Decodes into its own memory first, so bufferLock_ is held just for the copy and volume
    // changes need not wait for the decoder.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    if (!FillPart(bytes.data(), length, loopStartBytes, loopEndBytes))
        return false;
    thread::CCriticalLock lock(bufferLock_);
    return buffer_ &&
        buffer_->Write(static_cast<std::uint32_t>(offset), bytes.data(), static_cast<std::uint32_t>(length));
}

unsigned CDirectMusicBuffer::StreamThreadMain(void* self)
{
    return static_cast<unsigned>(static_cast<CDirectMusicBuffer*>(self)->Stream());
}

int CDirectMusicBuffer::Stream()
{
    if (!decoder_)
        return -1;
    {
        thread::CCriticalLock lock(bufferLock_);
        if (device_ && !buffer_)
            return -1;
    }
    passes_ = 0;
    const int bitsTimesChannels = format_.GetBitsPerSample() * format_.GetChannels();
    const int loopStartBytes = static_cast<int>(static_cast<long long>(loopStart_) * bitsTimesChannels / 8);
    const int loopEndBytes = static_cast<int>(static_cast<long long>(loopEnd_) * bitsTimesChannels / 8);
    if (loopStartBytes >= loopEndBytes || loopStartBytes < 0) {
        DebugPrint(Sjis("ループ位置エラー %d ～ %d\n"), loopStartBytes, loopEndBytes);
        return -1;
    }
    const int half = bufferBytes_ / 2;
    // Takes the odd byte: a buffer of 11025 bytes splits into 5512 and 5513.
    const int second = bufferBytes_ - half;
    const int r0 = decoder_->GetReadPosition();
    if (r0 == -1)
        return -1;

    auto stopBuffer = [this] {
        thread::CCriticalLock lock(bufferLock_);
        if (buffer_)
            buffer_->Stop();
    };
    {
        // Only the first half is filled before playback starts, which shortens the delay; the
        // second is filled below while the first is being heard.
        thread::CCriticalLock lock(decoderLock_);
        if (!FillRegion(0, half, loopStartBytes, loopEndBytes))
            return -1;
    }
    if (device_) {
        thread::CCriticalLock lock(bufferLock_);
        if (!buffer_ || !buffer_->SetCurrentPosition(0) || !buffer_->Play(true))
            return -1;
    }
    startTime_ = Now();
    pauseStart_ = 0;
    pausedFor_ = 0;
    {
        thread::CCriticalLock lock(decoderLock_);
        if (!FillRegion(half, second, loopStartBytes, loopEndBytes)) {
            stopBuffer();
            return -1;
        }
    }

    // next is the offset of the half to refill. base is the stream position of the byte at buffer
    // offset 0, and pendingBase the one that becomes valid when the play cursor next wraps round.
    int next = 0;
    int nextLength = half;
    int base = r0;
    int pendingBase = r0;
    int lastCursor = 0;
    bool draining = false;
    for (;;) {
        ++turns_;
        // Waits at most 1 ms, so the loop also turns without a signal to follow the cursor. The
        // result is the index in this list: 0 stop, 1 pause or resume, 2 seek.
        const int woken = thread::CEvent::WaitAny({&stopEvent_, &pauseEvent_, &seekEvent_}, 1);
        if (woken == 0)
            break;
        if (woken == 1) {
            thread::CCriticalLock lock(bufferLock_);
            if (device_ && !buffer_)
                continue;
            if (paused_) {
                if (buffer_)
                    buffer_->Stop();
                pauseStart_ = Now();
            } else {
                if (buffer_)
                    buffer_->Play(true);
                // Moves the start forward by the length of the pause, so the clock-based cursor
                // continues where it stood.
                startTime_ += pausedFor_;
                pausedFor_ = 0;
            }
        } else if (woken == 2) {
            thread::CCriticalLock lock(positionLock_);
            if (seekTarget_ < loopEndBytes) {
                thread::CCriticalLock decoding(decoderLock_);
                if (!decoder_->SeekBytes(seekTarget_))
                    continue;
            }
        }
        // No cursor tracking or refills during a pause, just the running measure of its length.
        if (paused_) {
            pausedFor_ = Now() - pauseStart_;
            continue;
        }
        int cursor;
        if (device_) {
            thread::CCriticalLock lock(bufferLock_);
            if (!buffer_)
                continue;
            cursor = static_cast<int>(buffer_->GetCurrentPosition());
        } else {
            // Without a device the clock plays the part of the cursor: 250 ms into a second, with
            // 176400 buffer bytes, is 250 * 176 = 44000.
            cursor = static_cast<int>((Now() - pausedFor_ - startTime_) % 1000 * unsigned(bufferBytes_ / 1000));
        }
        // A cursor that moved backwards has wrapped, so the first half now holds its newer
        // content. If that was read from 176400, cursor 400 means stream position 176800.
        if (cursor < lastCursor)
            base = pendingBase;
        long long out = static_cast<long long>(base) + cursor;
        // Folds a position past the loop end back into the loop: with a loop of 0 to 200000,
        // 206400 becomes 6400.
        if (out > loopEndBytes)
            out += loopStartBytes - loopEndBytes;
        {
            thread::CCriticalLock lock(positionLock_);
            const long long target = seekTarget_;
            // Decides whether the sound being heard has reached the seek target: it lies within
            // one buffer length after the target, or, for a target close to the loop end, just
            // after the loop start. Until then position_ keeps the value Seek gave it.
            if ((bufferBytes_ + loopStartBytes >= out && out >= loopStartBytes &&
                 bufferBytes_ + target >= loopEndBytes) ||
                (out >= target && bufferBytes_ + target >= out)) {
                seekPending_ = false;
                seekTarget_ = 0;
            }
            if (!seekPending_)
                position_ = static_cast<int>(out);
        }
        lastCursor = cursor;
        // A half is refilled only after the cursor has left it, so bytes being played are not
        // overwritten.
        if ((next == 0 && cursor >= half) || (next == half && cursor < half)) {
            const int r = decoder_->GetReadPosition();
            if (r == -1)
                break;
            thread::CCriticalLock lock(decoderLock_);
            // The half that received the end of the last pass starts playing now; the stream ends
            // when it has played (the next refill point), not before its last bytes are heard.
            if (loopCount_ > 0 && passes_ >= loopCount_) {
                if (draining)
                    break;
                draining = true;
            }
            // If this fails, next stays as it is and the same half is due again on the next turn.
            if (FillRegion(next, nextLength, loopStartBytes, loopEndBytes)) {
                if (next == 0) {
                    next = half;
                    nextLength = second;
                    // Recorded only for the first half, since base describes buffer offset 0. r
                    // was read before the refill, so it is where this half's data begins.
                    pendingBase = r;
                } else {
                    next = 0;
                    nextLength = half;
                }
            }
        }
    }
    stopBuffer();
    return 0;
}

} // namespace kiwi
