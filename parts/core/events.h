#pragma once
#include <cstddef>
#include <vector>

namespace partsengine {

// Marks objects that announce events (parts, views, input controllers).
class IEventSender {
public:
    virtual ~IEventSender() = default;
};

// The 24 events a part relays, by slot.
enum EventSlot {
    kEvent0 = 0,
    kCursorEnter = 1,  // x, y
    kCursorMove = 2,   // x, y
    kCursorLeave = 3,  // x, y
    kWheel = 4,        // first count, second count
    kClick = 5,        // x, y, button
    kHover = 6,        // x, y, hover time
    kDragBegin = 7,    // -
    kDragStep = 8,     // grab x, grab y, cursor x, cursor y
    kDragEnd = 9,      // -
    kDragEnter = 10,   // dragged part number
    kDragOver = 11,    // dragged part number, x, y
    kDrop = 12,        // dragged part number, x, y
    kDragLeave = 13,   // dragged part number
    kKeyDown = 14,     // key
    kKeyHold = 15,     // key
    kKeyStroke = 16,   // key (auto-repeat)
    kKeyUp = 17,       // key
    kFocusGain = 18,   // -
    kFocusLose = 19,   // -
    kEvent20 = 20,     // two integers
    kEditFinish = 21,  // -
    kCheckChange = 22, // checked
    kSelectChange = 23 // index
};
inline constexpr int kEventCount = 24;

// One event with its integer arguments.
struct GUIEvent {
    int slot = 0;
    int args[4] = {0, 0, 0, 0};
    int count = 0;
};

inline GUIEvent MakeEvent(int slot) { return GUIEvent{slot, {0, 0, 0, 0}, 0}; }
inline GUIEvent MakeEvent(int slot, int a) { return GUIEvent{slot, {a, 0, 0, 0}, 1}; }
inline GUIEvent MakeEvent(int slot, int a, int b) { return GUIEvent{slot, {a, b, 0, 0}, 2}; }
inline GUIEvent MakeEvent(int slot, int a, int b, int c) { return GUIEvent{slot, {a, b, c, 0}, 3}; }
inline GUIEvent MakeEvent(int slot, int a, int b, int c, int d) { return GUIEvent{slot, {a, b, c, d}, 4}; }

// Receives the events; the sender is the immediate announcer. Events 1 and 21
// answer an integer, the others 0.
class IEventObserver {
public:
    virtual int OnEvent(IEventSender* sender, const GUIEvent& event) = 0;
    virtual ~IEventObserver() = default;
};

// How a widget's model tells its view that it changed.
class IUpdateEvent {
public:
    virtual void OnModelUpdate() = 0;
    virtual ~IUpdateEvent() = default;
};

// An observer list and the identity passed to every observer as the sender.
class CEventSubject {
public:
    explicit CEventSubject(IEventSender* sender = nullptr) : sender_(sender) {}
    virtual ~CEventSubject() = default;

    void SetSender(IEventSender* sender) { sender_ = sender; }
    IEventSender* GetSender() const { return sender_; }
    // Nothing for null or an observer already registered.
    void AddObserver(IEventObserver* observer);
    // The first occurrence; nothing for null or an absent one.
    void RemoveObserver(IEventObserver* observer);
    // A copy, in registration order.
    std::vector<IEventObserver*> Observers() const;
    std::size_t ObserverCount() const { return first_ ? 1 + more_.size() : 0; }
    void ClearObservers()
    {
        first_ = nullptr;
        more_.clear();
    }

    // Every observer in registration order; the last observer's answer (0 with none).
    int Notify(const GUIEvent& event);

    void NotifyCursorEnter(int x, int y) { Notify(MakeEvent(kCursorEnter, x, y)); }
    void NotifyCursorLeave(int x, int y) { Notify(MakeEvent(kCursorLeave, x, y)); }
    void NotifyClick(int x, int y, int button) { Notify(MakeEvent(kClick, x, y, button)); }
    void NotifyDragBegin() { Notify(MakeEvent(kDragBegin)); }
    void NotifyDragStep(int gx, int gy, int x, int y) { Notify(MakeEvent(kDragStep, gx, gy, x, y)); }
    void NotifyDragEnd() { Notify(MakeEvent(kDragEnd)); }
    void NotifyDragEnter(int number) { Notify(MakeEvent(kDragEnter, number)); }
    void NotifyDragOver(int number, int x, int y) { Notify(MakeEvent(kDragOver, number, x, y)); }
    void NotifyDrop(int number, int x, int y) { Notify(MakeEvent(kDrop, number, x, y)); }
    void NotifyDragLeave(int number) { Notify(MakeEvent(kDragLeave, number)); }

private:
    // Nearly every subject has one observer, kept without a heap block:
    // every part, view and input controller has a subject. The rest follow
    // in order; first_ is null only while there is none.
    IEventObserver* first_ = nullptr;
    std::vector<IEventObserver*> more_;
    IEventSender* sender_;
};

// Parts and views: every event is relayed to the own observers with this
// object as the sender, unless a derived class reacts otherwise.
class CEventObserverBase : public IEventObserver, public IEventSender {
public:
    CEventObserverBase() : subject_(this) {}
    ~CEventObserverBase() override = default;
    CEventObserverBase(const CEventObserverBase&) = delete;
    CEventObserverBase& operator=(const CEventObserverBase&) = delete;

    int OnEvent(IEventSender*, const GUIEvent& event) override { return subject_.Notify(event); }
    virtual void AddObserver(IEventObserver* observer) { subject_.AddObserver(observer); }
    virtual void RemoveObserver(IEventObserver* observer) { subject_.RemoveObserver(observer); }
    CEventSubject& Subject() { return subject_; }

private:
    CEventSubject subject_;
};

} // namespace partsengine
