// The IbisInputEngine library over stand-ins of the window's services.
#include <gtest/gtest.h>

#include <bit>

#include "base/component/ref_counted.h"
#include "base/interfaces/i_joystick.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "services/input/ibis_input_engine.h"
#include "services/input/mouse_cursor.h"
#include "tests/services/input/input_fakes.h"
#include "tests/support/fake_main_system.h"

namespace {

namespace pw = platform::window;

// Counts polls and gives fixed readings: two devices, with only button 5 of device 1 down and only
// axis 0 away from rest. The readings do not depend on pollAnswer, so when a poll fails it is the
// engine that has to turn them into released and 0.
class FakeJoystick final : public CRefCounted<IJoystick> {
public:
    int polls = 0;
    bool pollAnswer = true;
    bool Poll() override
    {
        ++polls;
        return pollAnswer;
    }
    int GetDeviceCount() override { return 2; }
    bool IsButtonDown(int device, int index) override { return device == 1 && index == 5; }
    float GetAxis(int, int axis) override { return axis == 0 ? -0.5f : 0.0f; }
};

// The window's input services the fake main system has no fields for.
class InputServices final : IInputDevice, IMouseWheel, IMouseCursorPos, IHideMouseCursorByGame {
public:
    // The paired values differ, so a swapped x and y, or forward and backward, would be noticed.
    int x = 10, y = 20;
    bool inView = true;
    int forward = 3, backward = 4, resets = 0;
    std::vector<std::pair<int, int>> moves;
    bool hidden = false;
    // This object keeps one reference of its own, so the poll counter can still be read whatever
    // the engine does with its references.
    FakeJoystick* joystick = new FakeJoystick();

    ~InputServices() override { joystick->Release(); }

    // Answers them through `main`, with its window activity besides.
    void Offer(testsupport::FakeMainSystem& main)
    {
        // The plain services are handed out as pointers to this object, which must outlive their
        // users. The joystick is reference counted, so each request adds a reference that the
        // receiver has to release.
        main.Provide(guids::IInputDevice, static_cast<IInputDevice*>(this));
        main.Provide(guids::IJoystick, [this] {
            joystick->AddRef();
            return static_cast<IJoystick*>(joystick);
        });
        main.Provide(guids::IMouseWheel, static_cast<IMouseWheel*>(this));
        main.Provide(guids::IMouseCursorPos, static_cast<IMouseCursorPos*>(this));
        main.Provide(guids::IHideMouseCursorByGame, static_cast<IHideMouseCursorByGame*>(this));
        main.Answer(guids::IWindowActiveState);
    }

private:
    bool GetCursorPosInView(int* outX, int* outY) override
    {
        *outX = x;
        *outY = y;
        // The position is written even when the cursor is outside the view; only the result tells
        // the two cases apart.
        return inView;
    }
    void Reset() override { ++resets; }
    int GetForwardCount() override { return forward; }
    int GetBackwardCount() override { return backward; }
    bool SetCursorPosInView(int toX, int toY) override
    {
        moves.emplace_back(toX, toY);
        return true;
    }
    void SetHidden(bool h) override { hidden = h; }
    bool IsHidden() override { return hidden; }
};

// Runs the library as a script would, by function number and argument words. The fakes are
// members, so they outlive the component, which TearDown releases before any of them is destroyed.
class IbisInputEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The services and the main system are in place before the component is created, and
        // TearDown goes the other way round, so the component can still reach them while it is
        // released.
        input_.Offer(main_);
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&main_);
        ASSERT_TRUE(kIbisInputEngineComponent.create(ComponentContext{nullptr, nullptr}));
    }
    void TearDown() override
    {
        kIbisInputEngineComponent.release();
        ReleaseMainSystemRegistry();
    }

    // One script call; the result word, or -1 when the call was refused.
    std::intptr_t Call(int number, std::vector<std::intptr_t> args = {})
    {
        // Missing arguments become zeros, so a function that reads up to four words stays inside
        // the vector.
        args.resize(4);
        // A call that is accepted but writes no result reads as 0, which keeps it apart from the
        // -1 of a refused call.
        std::intptr_t result = 0;
        return kIbisInputEngineComponent.library->Call(number, args.data(), &result) ? result : -1;
    }
    // A float comes back as its bit pattern in the low 32 bits: -0.5 arrives as 0xBF000000, so a
    // numeric conversion of the word would give a wrong value.
    static float AsFloat(std::intptr_t word) { return std::bit_cast<float>(std::uint32_t(word)); }
    // Functions that return values through parameters get the address of a 32-bit slot, which must
    // stay alive during the call.
    static std::intptr_t Ref(std::int32_t& slot) { return reinterpret_cast<std::intptr_t>(&slot); }

    InputServices input_;
    testsupport::FakeMainSystem main_;
    inputtest::FrontWindow window_;
};

TEST_F(IbisInputEngineTest, MouseWheelAndCursorThroughTheWindowsServices)
{
    std::int32_t x = 0, y = 0;
    EXPECT_EQ(Call(0, {Ref(x), Ref(y)}), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    input_.inView = false;
    // The view state decides the result even though the service still reports a position.
    EXPECT_EQ(Call(0, {Ref(x), Ref(y)}), 0);

    EXPECT_EQ(Call(1, {300, 200}), 1);
    EXPECT_EQ(input_.moves, (std::vector<std::pair<int, int>>{{300, 200}}));
    EXPECT_EQ(Call(2, {1}), 1);
    EXPECT_TRUE(input_.hidden);
    EXPECT_EQ(Call(3), 1);

    std::int32_t forward = -1, backward = -1;
    Call(6, {Ref(forward), Ref(backward)});
    EXPECT_EQ(forward, 3);
    EXPECT_EQ(backward, 4);
    Call(5);
    EXPECT_EQ(input_.resets, 1);
    // An unknown function number is refused by the library itself, unlike a known one that has
    // nothing to answer.
    EXPECT_EQ(Call(12), -1);
}

TEST_F(IbisInputEngineTest, WithoutTheRequiredServicesEveryFunctionAnswersNothing)
{
    // Window activity is a required service: without it the other services are not used, although
    // they are still offered. Function 0 leaves its slots as they were, while function 6
    // overwrites both with 0.
    main_.Answer(guids::IWindowActiveState, false);
    std::int32_t x = 7, y = 7, forward = 9, backward = 9;
    EXPECT_EQ(Call(0, {Ref(x), Ref(y)}), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(Call(1, {1, 1}), 0);
    EXPECT_EQ(Call(2, {1}), 0);
    Call(5);
    EXPECT_EQ(input_.resets, 0);
    Call(6, {Ref(forward), Ref(backward)});
    EXPECT_EQ(forward, 0);
    EXPECT_EQ(backward, 0);
    EXPECT_EQ(Call(7, {'A'}), 0);
    EXPECT_EQ(Call(9), 0);
    EXPECT_EQ(AsFloat(Call(11, {0, 0})), 0.0f);
    EXPECT_EQ(input_.joystick->polls, 0);
    // The joystick reference taken on the failed attempt is not taken twice.
    main_.Answer(guids::IWindowActiveState);
    // The services are looked up again after a failed attempt, so the controllers appear as soon
    // as the missing one is there.
    EXPECT_EQ(Call(9), 2);
}

TEST_F(IbisInputEngineTest, OptionalServicesMissingAnswerFalse)
{
    // These four can be absent while the required services remain; each function that depends on
    // one then answers 0.
    for (const GUID& id : {guids::IJoystick, guids::IMouseWheel, guids::IMouseCursorPos, guids::IHideMouseCursorByGame})
        main_.Answer(id, false);
    std::int32_t forward = 9, backward = 9;
    EXPECT_EQ(Call(1, {1, 1}), 0);
    EXPECT_EQ(Call(2, {1}), 0);
    EXPECT_EQ(Call(3), 0);
    Call(6, {Ref(forward), Ref(backward)});
    EXPECT_EQ(forward + backward, 0);
    EXPECT_EQ(Call(10, {1, 5}), 0);
    EXPECT_EQ(AsFloat(Call(11, {0, 0})), 0.0f);
}

TEST_F(IbisInputEngineTest, KeysFollowTheQueueAndTheWindowsActivity)
{
    // Key state is built from the window messages, so a key is up until its message has been
    // posted and dispatched.
    EXPECT_EQ(Call(7, {'A'}), 0);
    window_.Post(pw::WM_KEYDOWN, 'A');
    window_.Post(pw::WM_KEYDOWN, 121); // F10
    window_.Post(pw::WM_LBUTTONDOWN);
    EXPECT_EQ(Call(7, {'A'}), 1);
    EXPECT_EQ(Call(7, {121}), 0); // F10 to F24 never answer
    // Key 1 is the left mouse button. Unlike the letter keys it also depends on the cursor being
    // in the view.
    EXPECT_EQ(Call(7, {1}), 1);
    input_.inView = false; // a held button outside the view does not count
    EXPECT_EQ(Call(7, {1}), 0);
    // Only 0 to 255 are key numbers. 'A' is held at this point, so 'A' + 256 would answer 1 if the
    // number were cut down to a byte.
    for (std::intptr_t key : {256, -1, 'A' + 256, 0x7FFFFFFF})
        EXPECT_EQ(Call(7, {key}), 0) << key;

    // An inactive window hides the held key without forgetting the messages; 'A' is let go only by
    // the WM_KEYUP below.
    main_.active = false;
    EXPECT_EQ(Call(7, {'A'}), 0);
    main_.active = true;
    window_.Post(pw::WM_KEYUP, 'A');
    EXPECT_EQ(Call(7, {'A'}), 0);
    window_.Post(pw::WM_KEYDOWN, 'B');
    window_.SetActive(false); // what is released elsewhere never arrives
    window_.SetActive(true);
    EXPECT_EQ(Call(7, {'B'}), 0);
}

TEST_F(IbisInputEngineTest, ThePartsEngineReadsTheSameServices)
{
    // The same engine is reached here through the parts engine's interface, so both views must
    // agree on cursor, wheel, keys and activity.
    partsengine::IPartsInput* input = GetIbisInputEngine();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->IsReady());
    EXPECT_TRUE(input->IsWindowActive());
    int x = 0, y = 0;
    EXPECT_TRUE(input->GetCursorPos(x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    int forward = 0, backward = 0;
    input->GetWheel(forward, backward);
    EXPECT_EQ(forward, 3);
    EXPECT_EQ(backward, 4);
    window_.Post(pw::WM_KEYDOWN, 'A');
    EXPECT_TRUE(input->IsKeyDown('A'));
    main_.active = false;
    EXPECT_FALSE(input->IsWindowActive());
    EXPECT_FALSE(input->IsKeyDown('A'));
    input_.inView = false;
    EXPECT_FALSE(input->GetCursorPos(x, y));
}

TEST_F(IbisInputEngineTest, ControllersArePolledOncePerFrame)
{
    EXPECT_EQ(Call(9), 2);
    EXPECT_EQ(Call(10, {1, 5}), 1);
    EXPECT_EQ(Call(10, {0, 5}), 0);
    EXPECT_EQ(AsFloat(Call(11, {0, 0})), -0.5f);
    // The two button queries and the axis query share one poll. Function 8 begins the next frame,
    // and the first query after it polls again.
    EXPECT_EQ(input_.joystick->polls, 1);
    Call(8);
    EXPECT_EQ(Call(10, {1, 5}), 1);
    EXPECT_EQ(input_.joystick->polls, 2);

    Call(8);
    input_.joystick->pollAnswer = false;
    EXPECT_EQ(Call(10, {1, 5}), 0);
    EXPECT_EQ(AsFloat(Call(11, {0, 0})), 0.0f);
    // Two successful polls came before, and the failed frame adds one for the button and one for
    // the axis.
    EXPECT_EQ(input_.joystick->polls, 4); // after a failed poll every call tries again
}

TEST_F(IbisInputEngineTest, TheRequestHideNeedsNoWindowServices)
{
    // Without this service the other functions answer nothing, yet the hide request below still
    // reaches the cursor object.
    main_.Answer(guids::IInputDevice, false);
    ibis::CMouseCursor* cursor = GetMouseCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(GetMouseCursor(), cursor); // made once
    inputtest::FakeClock clock;
    // The fake clock replaces real time, so the outcome does not depend on how long the test runs.
    clock.now = 2000;
    cursor->SetClock(&clock);
    cursor->SetOption(2, true);
    Call(4);
    EXPECT_FALSE(cursor->IsShown());
}

} // namespace
