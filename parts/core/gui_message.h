/*
 * Defines the messages made from part events and the queue that keeps them in order of arrival.
 * OnEvent adds at the back, while the front getters describe the oldest message until Pop drops
 * it. On an empty queue they return 0, or -1 for the tag.
 */
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/events.h"

namespace partsengine {

// One argument of a message: 1 integer, 2 float, 3 boolean, 4 string; other
// types carry no value.
class CGUIMessageVariable {
public:
    virtual ~CGUIMessageVariable() = default;
    // Selects which value field below counts; the getters check it before they read one.
    std::int32_t type = 1;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string stringValue;
};

class CGUIMessage {
public:
    virtual ~CGUIMessage() = default;
    std::int32_t partNumber = 0;
    std::int32_t tag = -1;
    std::int32_t type = 0;
    std::vector<CGUIMessageVariable> arguments;
    std::string text;
};

// The queue of event messages for the script; it observes every part a layer makes.
class CGUIMessageList final : public IEventObserver {
public:
    ~CGUIMessageList() override = default;
    int OnEvent(IEventSender* sender, const GUIEvent& event) override;

    void Clear() { messages_.clear(); }
    void Pop();
    bool Empty() const { return messages_.empty(); }
    std::size_t Size() const { return messages_.size(); }
    // There is no range check: i must be less than Size().
    const CGUIMessage& At(std::size_t i) const { return messages_[i]; }

    int GetFrontPartNumber() const { return Empty() ? 0 : messages_.front().partNumber; }
    int GetFrontTag() const { return Empty() ? -1 : messages_.front().tag; }
    int GetFrontType() const { return Empty() ? 0 : messages_.front().type; }
    int GetArgumentCount() const { return Empty() ? 0 : int(messages_.front().arguments.size()); }
    int GetArgumentType(int index) const;
    int GetIntArgument(int index) const;
    float GetFloatArgument(int index) const;
    bool GetBoolArgument(int index) const;
    const std::string& GetStringArgument(int index) const;

    void Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

private:
    // Gives null for an empty queue or an index out of range, which the argument getters turn into
    // their defaults.
    const CGUIMessageVariable* Argument(int index) const;
    std::deque<CGUIMessage> messages_;
    // Returned by reference when there is no string to give, so it must stay empty.
    std::string empty_;
};

} // namespace partsengine
