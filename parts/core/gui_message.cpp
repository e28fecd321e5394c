/*
 * Turns part events into queued messages and hands out the front message's arguments by index.
 * OnEvent adds at the back, the getters read the front, and Pop moves on to the next message. The
 * typed getters convert nothing: a wrong index or type gives zero, false or an empty string. Save
 * and Load store each argument's type before its value, so their switches must stay in step.
 */
#include "parts/core/gui_message.h"

#include "parts/core/gui_component.h"

namespace partsengine {

int CGUIMessageList::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    // A sender that is null or no CGUIComponent still queues a message, with part number 0 and tag
    // -1.
    auto* part = dynamic_cast<CGUIComponent*>(sender);
    CGUIMessage message;
    message.partNumber = part ? part->GetNumber() : 0;
    message.tag = part ? part->Model().tag : -1;
    // Two slots get message types of their own, 23 and 24; the others pass their slot number on
    // unchanged.
    message.type = event.slot == kEvent0 ? 23 : event.slot == kSelectChange ? 24 : event.slot;
    for (int i = 0; i < event.count; ++i) {
        CGUIMessageVariable argument;
        // For a check change any nonzero argument becomes true. The other events keep the default
        // type 1, integer.
        if (event.slot == kCheckChange) {
            argument.type = 3;
            argument.boolValue = event.args[i] != 0;
        } else {
            argument.intValue = event.args[i];
        }
        message.arguments.push_back(std::move(argument));
    }
    messages_.push_back(std::move(message));
    return 0;
}

void CGUIMessageList::Pop()
{
    if (!messages_.empty())
        messages_.pop_front();
}

const CGUIMessageVariable* CGUIMessageList::Argument(int index) const
{
    // The empty test must come first, as front() is undefined on an empty deque. The pointer
    // returned is good only until the front message is removed.
    if (Empty() || index < 0 || std::size_t(index) >= messages_.front().arguments.size())
        return nullptr;
    return &messages_.front().arguments[std::size_t(index)];
}

int CGUIMessageList::GetArgumentType(int index) const
{
    const CGUIMessageVariable* a = Argument(index);
    return a ? a->type : 0;
}

int CGUIMessageList::GetIntArgument(int index) const
{
    const CGUIMessageVariable* a = Argument(index);
    return a && a->type == 1 ? a->intValue : 0;
}

float CGUIMessageList::GetFloatArgument(int index) const
{
    const CGUIMessageVariable* a = Argument(index);
    return a && a->type == 2 ? a->floatValue : 0.0f;
}

bool CGUIMessageList::GetBoolArgument(int index) const
{
    const CGUIMessageVariable* a = Argument(index);
    return a && a->type == 3 ? a->boolValue : false;
}

// The reference points into the front message or to empty_, so copy the string before calling Pop.
const std::string& CGUIMessageList::GetStringArgument(int index) const
{
    const CGUIMessageVariable* a = Argument(index);
    return a && a->type == 4 ? a->stringValue : empty_;
}

void CGUIMessageList::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(messages_.size()));
    for (const CGUIMessage& m : messages_) {
        image.WriteInt(m.partNumber).WriteInt(m.tag).WriteInt(m.type);
        image.WriteU32(std::uint32_t(m.arguments.size()));
        for (const CGUIMessageVariable& a : m.arguments) {
            image.WriteInt(a.type);
            switch (a.type) {
            case 1: image.WriteInt(a.intValue); break;
            case 2: image.WriteFloat(a.floatValue); break;
            case 3: image.WriteU8(a.boolValue ? 1 : 0); break;
            case 4: image.WriteString(a.stringValue.c_str()); break;
            // An unknown type is stored without a value, and Load reads none for it, so the
            // records after it stay aligned.
            default: break;
            }
        }
    }
}

bool CGUIMessageList::Load(fileimage::CFileImageAnalyser& image)
{
    // A failed load does not restore the old queue; it keeps the messages read in full before the
    // failure.
    messages_.clear();
    std::uint32_t count = 0;
    if (!fileimage::ReadRecordCount(image, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        CGUIMessage m;
        std::uint32_t arguments = 0;
        if (!image.ReadInt(m.partNumber) || !image.ReadInt(m.tag) || !image.ReadInt(m.type) ||
            !image.ReadU32(arguments))
            return false;
        for (std::uint32_t k = 0; k < arguments; ++k) {
            CGUIMessageVariable a;
            if (!image.ReadInt(a.type))
                return false;
            bool ok = true;
            switch (a.type) {
            case 1: ok = image.ReadInt(a.intValue); break;
            case 2: ok = image.ReadFloat(a.floatValue); break;
            case 3: ok = image.ReadBool(a.boolValue); break;
            case 4: ok = image.ReadString(a.stringValue); break;
            default: break;
            }
            if (!ok)
                return false;
            m.arguments.push_back(std::move(a));
        }
        // Queued only once all its arguments are read, so a half-read message never shows.
        messages_.push_back(std::move(m));
    }
    return true;
}

} // namespace partsengine
