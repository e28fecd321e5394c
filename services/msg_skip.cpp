#include "services/msg_skip.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<msgskip::CMsgSkip, SlotRelease::Delete> g_slot("MsgSkip");
}

bool CreateMsgSkip()
{
    g_slot.Replace(new msgskip::CMsgSkip);
    return true;
}

void ReleaseMsgSkip() { g_slot.Reset(); }

msgskip::CMsgSkip* GetMsgSkip() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallMsgSkipFunction(int, std::intptr_t*, std::intptr_t*) { return false; }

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
