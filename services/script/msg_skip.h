#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"

namespace msgskip {

// The flag file "MSK": version 0, a carried text, the message count and the flag bytes.
struct CFlagFile {
    std::string carriedText;
    std::int32_t messageCount = 0;
    std::vector<unsigned char> flags;
};

std::vector<unsigned char> MakeFlagFile(const CFlagFile& file);
// False for a wrong tag or version, short fields or no flag bytes.
bool ParseFlagFile(const unsigned char* data, std::size_t size, CFlagFile& file);

// The MsgSkip component: one read flag per message of the script image,
// most significant bit first, kept in a file of the save folder.
class CMsgSkip {
public:
    // The first call keeps the message count and the file name and loads the
    // file; later calls change nothing. Always true.
    bool Initialize(int messageCount, const char* fileName);
    // Writes the flags; nothing is written without flags or a file name.
    bool Save();

    void SetRead(int message);
    bool IsRead(int message) const;

    int MessageCount() const { return messageCount_; }
    const std::string& FileName() const { return fileName_; }
    const std::vector<unsigned char>& Flags() const { return flags_; }

private:
    bool Load();
    bool InRange(int message) const
    {
        return initialized_ && !flags_.empty() && message >= 0 && message < messageCount_;
    }

    bool initialized_ = false;
    int messageCount_ = 0;
    std::string fileName_;
    std::vector<unsigned char> flags_;
    std::string carriedText_;
};

} // namespace msgskip

// The MsgSkip component as the main system lists it, with its script library "MsgSkip".
extern const ComponentDescriptor kMsgSkipComponent;
// The slot's object without a reference added, or null.
msgskip::CMsgSkip* GetMsgSkip();
