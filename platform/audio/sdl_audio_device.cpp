#include "platform/audio/audio_device.h"
#include "platform/audio/audio_device_state.h"
#include "platform/window/sdl_library.h"

// The device on SDL's audio output: SDL's thread pulls the mix.
namespace platform::audio {

namespace {

void SdlCallback(void* user, Uint8* stream, int length)
{
    auto* state = static_cast<DeviceState*>(user);
    std::lock_guard lock(state->mutex);
    state->MixLocked(reinterpret_cast<std::int16_t*>(stream), length / 4);
}

} // namespace

std::unique_ptr<CAudioDevice> CAudioDevice::OpenSdl()
{
    if (!platform::window::LoadSdlLibrary() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    auto state = std::make_shared<DeviceState>();
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlCallback;
    want.userdata = state.get();
    SDL_AudioSpec have{};
    state->sdl = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (state->sdl == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(state->sdl, 0);
    return std::unique_ptr<CAudioDevice>(new CAudioDevice(std::move(state)));
}

void DeviceState::CloseSdl()
{
    // Closing waits for a running callback, after which the state is no longer touched.
    SDL_CloseAudioDevice(sdl);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform::audio
