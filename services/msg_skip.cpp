#include "services/msg_skip.h"

namespace {
CComponentSlot<msgskip::CMsgSkip, SlotRelease::Delete> g_slot("MsgSkip");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"MsgSkip", {}};
} // namespace

const ComponentDescriptor kMsgSkipComponent{"MsgSkip", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, &kLibrary};

msgskip::CMsgSkip* GetMsgSkip() { return g_slot.Get(); }

namespace msgskip {

bool CMsgSkip::Initialize(int messageCount, const char* fileName)
{
    if (initialized_)
        return true;
    initialized_ = true;
    messageCount_ = messageCount;
    fileName_ = fileName ? fileName : "";
    return true;
}

// The read-message flags and their file arrive with the message-skip service.
void CMsgSkip::Save() {}

} // namespace msgskip
