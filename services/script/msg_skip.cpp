/*
 * Remembers which messages have been read, one bit each, and keeps the bits in a framed settings
 * file. Initialize sizes the flags for the current message count and then lets Load overlay what
 * the file holds; SetRead and IsRead work on memory only, and Save writes the result back.
 * MakeFlagFile and ParseFlagFile must agree on the field order. The carried text is not
 * interpreted here, just taken from the file and written out again.
 */
#include "services/script/msg_skip.h"

#include <algorithm>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/fileimage/save_frame.h"
#include "base/filesystem/settings_file.h"

namespace msgskip {

namespace {
// Rounds up to whole bytes: 9 messages need (9 + 7) / 8 = 2. The 64-bit parameter keeps the + 7
// from overflowing at the largest int.
std::size_t FlagBytes(std::int64_t messages) { return messages > 0 ? static_cast<std::size_t>((messages + 7) / 8) : 0; }
} // namespace

std::vector<unsigned char> MakeFlagFile(const CFlagFile& file)
{
    fileimage::CFileImageMaker image;
    fileimage::WriteFrameHeader(image, "MSK", 0);
    image.WriteString(file.carriedText.c_str());
    image.WriteInt(file.messageCount);
    image.WriteInt(static_cast<std::int32_t>(file.flags.size()));
    image.WriteBytes(file.flags.data(), file.flags.size());
    return std::move(image.GetBuffer());
}

bool ParseFlagFile(const unsigned char* data, std::size_t size, CFlagFile& file)
{
    fileimage::CFileImageAnalyser reader(data, size);
    int version = 0;
    std::int32_t bytes = 0;
    if (!fileimage::ReadFrameHeader(reader, "MSK", {0}, version) || !reader.ReadString(file.carriedText) ||
        !reader.ReadInt(file.messageCount) || !reader.ReadInt(bytes) || bytes == 0)
        return false;
    // A negative byte count gives null here and is refused like a block that runs short. On
    // failure the fields read so far remain in file, so callers should use it only after true.
    const unsigned char* flags = bytes > 0 ? reader.Take(static_cast<std::size_t>(bytes)) : nullptr;
    if (!flags)
        return false;
    file.flags.assign(flags, flags + bytes);
    return true;
}

bool CMsgSkip::Initialize(int messageCount, const char* fileName)
{
    if (initialized_)
        return true;
    messageCount_ = messageCount;
    fileName_ = fileName ? fileName : "";
    // Load needs the flags at their final size, all unread. Its result is not checked: when the
    // file is absent or refused, the game starts with these cleared flags.
    flags_.assign(FlagBytes(messageCount), 0);
    Load();
    initialized_ = true;
    return true;
}

bool CMsgSkip::Load()
{
    if (flags_.empty() || fileName_.empty())
        return true;
    std::vector<unsigned char> data;
    const filesystem::ReadResult read = filesystem::ReadSettingsFile(fileName_, data);
    // A file that does not exist yet is no error.
    if (read != filesystem::ReadResult::Read)
        return read == filesystem::ReadResult::Absent;
    CFlagFile file;
    if (!ParseFlagFile(data.data(), data.size(), file))
        return false;
    // Taken over before the size check, so the text survives the next Save even when the flags do
    // not fit.
    carriedText_ = file.carriedText;
    std::fill(flags_.begin(), flags_.end(), 0);
    // A file of a game with more messages stores more bytes than fit: all stay unread.
    const std::size_t shared = FlagBytes(std::min<std::int64_t>(file.messageCount, messageCount_));
    if (shared > flags_.size() || shared != file.flags.size())
        return false;
    std::copy(file.flags.begin(), file.flags.end(), flags_.begin());
    return true;
}

bool CMsgSkip::Save()
{
    if (flags_.empty() || fileName_.empty())
        return true;
    const std::vector<unsigned char> data = MakeFlagFile({carriedText_, messageCount_, flags_});
    return filesystem::WriteSettingsFile(fileName_, data);
}

void CMsgSkip::SetRead(int message)
{
    // Message 10 is byte 1, mask 0x80 >> 2 = 0x20. Numbers out of range, or calls before
    // Initialize, are ignored.
    if (InRange(message))
        flags_[static_cast<std::size_t>(message) / 8] |= static_cast<unsigned char>(0x80u >> (message % 8));
}

bool CMsgSkip::IsRead(int message) const
{
    return InRange(message) && (flags_[static_cast<std::size_t>(message) / 8] & (0x80u >> (message % 8))) != 0;
}

} // namespace msgskip

namespace {

CComponentSlot<msgskip::CMsgSkip, SlotRelease::Delete> g_slot("MsgSkip");

using msgskip::CMsgSkip;

// Without the component nothing is read.
constexpr LibraryFunction kFunctions[] = {
    SlotFunction<g_slot, &CMsgSkip::SetRead, WithoutObject::AnswerZero>(0, "SetMsgRead"),
    SlotFunction<g_slot, &CMsgSkip::IsRead, WithoutObject::AnswerZero>(1, "IsMsgRead"),
};

const ScriptLibrary kLibrary{"MsgSkip", kFunctions};

} // namespace

const ComponentDescriptor kMsgSkipComponent{"MsgSkip", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, &kLibrary};

msgskip::CMsgSkip* GetMsgSkip() { return g_slot.Get(); }
