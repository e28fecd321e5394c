// Controllers through a fake joystick system: stick thresholds, axes, failures and activity.
#include <gtest/gtest.h>

#include "base/interfaces/window_input.h"
#include "services/input/joystick.h"
#include "services/input/mouse_cursor.h"
#include "tests/services/input/input_fakes.h"

namespace {

using ibis::CJoystick;

// Counts only requests to turn the protection on, so a call with false leaves the count unchanged.
struct CountingGuard final : IDisableScreensaver {
    int sets = 0;
    void Set(bool on) override { sets += on ? 1 : 0; }
    bool InEffect() override { return sets > 0; }
};

// The fake system is declared before the joystick and installed by its constructor, so Initialize
// opens the two fake devices and not real hardware. TearDown releases the joystick while that
// system still exists.
class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(joystick_->Initialize(nullptr)); }
    void TearDown() override { joystick_->Release(); }
    // Changes what the device will report; the joystick sees it only at the next Poll.
    platform::input::JoystickState& Raw(int device = 0) { return system_.devices[std::size_t(device)]->state; }

    inputtest::FakeJoystickSystem system_{2};
    CJoystick* joystick_ = new CJoystick();
};

TEST_F(JoystickTest, StickStatesFollowTheThirdsOfTheRawRange)
{
    // A third of 65535 is 21845. Readings below it count as low and those above 43690 as high, so
    // both limits themselves are still neutral.
    const struct {
        std::uint16_t raw;
        bool low, high;
    } cases[] = {
        {0, true, false},      {21844, true, false}, {21845, false, false}, {32768, false, false},
        {43690, false, false}, {43691, false, true}, {65535, false, true},
    };
    ASSERT_EQ(joystick_->GetDeviceCount(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        Raw().axes[0] = c.raw; // X: states 1 left, 2 right
        Raw().axes[1] = c.raw; // Y: states 3 up, 4 down
        ASSERT_TRUE(joystick_->Poll());
        EXPECT_EQ(joystick_->IsButtonDown(0, 1), c.low);
        EXPECT_EQ(joystick_->IsButtonDown(0, 2), c.high);
        EXPECT_EQ(joystick_->IsButtonDown(0, 3), c.low);
        EXPECT_EQ(joystick_->IsButtonDown(0, 4), c.high);
        EXPECT_FALSE(joystick_->IsButtonDown(1, 1)); // the other controller rests
    }
}

TEST_F(JoystickTest, ButtonsAxesAndBounds)
{
    // Indices 1 to 4 belong to the stick, so raw button n answers at index n + 5: button 0 at 5
    // and button 31 at 36. Index 37 is the first one past the end.
    Raw().buttons[0] = true;
    Raw().buttons[31] = true;
    // An axis value is (raw - 32768) / 32768, so 16384 gives -0.5, 49152 gives 0.5, and 65535
    // stays just under 1. Axes 3 and 4 hold 1 and 2, which would come out close to -1 if they were
    // read.
    Raw().axes = {0, 65535, 16384, 1, 2, 49152};
    ASSERT_TRUE(joystick_->Poll());
    EXPECT_FALSE(joystick_->IsButtonDown(0, 0)); // never set
    EXPECT_TRUE(joystick_->IsButtonDown(0, 5));
    EXPECT_FALSE(joystick_->IsButtonDown(0, 6));
    EXPECT_TRUE(joystick_->IsButtonDown(0, 36));
    for (auto [device, index] : {std::pair{0, 37}, {0, -1}, {2, 5}, {-1, 5}})
        EXPECT_FALSE(joystick_->IsButtonDown(device, index)) << device << " " << index;

    EXPECT_FLOAT_EQ(joystick_->GetAxis(0, 0), -1.0f);
    EXPECT_FLOAT_EQ(joystick_->GetAxis(0, 1), 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(joystick_->GetAxis(0, 2), -0.5f);
    EXPECT_FLOAT_EQ(joystick_->GetAxis(0, 3), 0.0f); // rotations about X and Y are not read
    EXPECT_FLOAT_EQ(joystick_->GetAxis(0, 4), 0.0f);
    EXPECT_FLOAT_EQ(joystick_->GetAxis(0, 5), 0.5f);
    EXPECT_FLOAT_EQ(joystick_->GetAxis(0, 6), 0.0f);
    EXPECT_FLOAT_EQ(joystick_->GetAxis(5, 0), 0.0f);
}

TEST_F(JoystickTest, AnUnpluggedControllerReadsAsReleased)
{
    Raw().buttons[3] = true;
    Raw().axes[0] = 0;
    ASSERT_TRUE(joystick_->Poll());
    ASSERT_TRUE(joystick_->IsButtonDown(0, 8));
    // The raw state keeps button 3 and the stick pressed, but reads now fail. Poll still succeeds,
    // and the old readings must be cleared, or index 8 would stay down.
    system_.devices[0]->plugged = false;
    EXPECT_TRUE(joystick_->Poll());
    EXPECT_FALSE(joystick_->IsButtonDown(0, 8));
    EXPECT_FALSE(joystick_->IsButtonDown(0, 1));
    EXPECT_FLOAT_EQ(joystick_->GetAxis(0, 0), 0.0f);
}

TEST_F(JoystickTest, UseKeepsTheScreensaverAwayAndHidesTheCursor)
{
    CountingGuard guard;
    inputtest::FakeClock clock;
    clock.now = 5000;
    ibis::CMouseCursor cursor;
    cursor.SetClock(&clock);
    cursor.SetOption(1, true);
    joystick_->SetScreensaverGuard(&guard);
    joystick_->SetMouseCursor(&cursor);

    // The dead zone reaches 0.2 * 32768 = 6553.6 from the centre. An offset of 6553 is therefore
    // still rest, while 6600 counts as use, which sets the guard once and hides the cursor.
    Raw().axes[0] = 32768 + 6553; // inside the dead zone of 0.2
    joystick_->Poll();
    EXPECT_EQ(guard.sets, 0);
    EXPECT_TRUE(cursor.IsShown());
    Raw().axes[0] = 32768 + 6600;
    joystick_->Poll();
    EXPECT_EQ(guard.sets, 1);
    EXPECT_FALSE(cursor.IsShown());
}

TEST(JoystickOff, WithoutControllerUseNothingIsOpenedOrRead)
{
    inputtest::FakeJoystickSystem system(1);
    CJoystick* joystick = new CJoystick();
    // Has to come before Initialize, which opens the devices. The fake system fills its list when
    // asked to open them, so an empty list shows that it was never asked. Initialize and Poll
    // still succeed, with no devices.
    joystick->SetEnabled(false);
    EXPECT_TRUE(joystick->Initialize(nullptr));
    EXPECT_TRUE(system.devices.empty());
    EXPECT_TRUE(joystick->Poll());
    EXPECT_EQ(joystick->GetDeviceCount(), 0);
    joystick->Release();
}

} // namespace
