#pragma once
#include <thread>

#include "engine3d/foundation/error_report.h"
#include "tests/support/message_capture.h"

namespace testsupport {

// The 3D engine's error reporter as a test wants it: this thread as the main
// thread outside any build, each text shown at once into `texts`, nothing
// left queued by earlier tests (the reporter is one per process). At the end
// it shows what is queued and leaves the reporter as it found it.
class SealErrorCapture : public MessageCapture {
public:
    SealErrorCapture()
    {
        sealengine::SetSealEngineMainThread(std::this_thread::get_id());
        sealengine::SetSealEngineShowNow(true);
        sealengine::FlushSealEngineErrors();
        texts.clear();
    }
    ~SealErrorCapture()
    {
        sealengine::FlushSealEngineErrors();
        sealengine::SetSealEngineMainThread(std::thread::id());
        sealengine::SetSealEngineShowNow(true);
    }
};

} // namespace testsupport
