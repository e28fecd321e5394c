#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"
#include <string>

namespace msgskip {

// The MsgSkip component: the read-message flags of the script's messages.
class CMsgSkip {
public:
    // The first call keeps the message count and the file name; later calls change nothing.
    bool Initialize(int messageCount, const char* fileName);
    void Save();

    int MessageCount() const { return messageCount_; }
    const std::string& FileName() const { return fileName_; }

private:
    bool initialized_ = false;
    int messageCount_ = 0;
    std::string fileName_;
};

} // namespace msgskip

// The MsgSkip component as the main system lists it, with its script library "MsgSkip".
extern const ComponentDescriptor kMsgSkipComponent;
// The slot's object without a reference added, or null.
msgskip::CMsgSkip* GetMsgSkip();
