// The InputString library over a stand-in of the window's text-input service.
#include <gtest/gtest.h>

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/string.h"
#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "services/input/input_string.h"
#include "tests/services/input/input_fakes.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fake_text_input.h"

namespace {

namespace pw = platform::window;

using testsupport::FakeTextInput;

// The text-input service is not offered in SetUp. Each test decides when it appears, which lets
// the library be tried before and after.
class InputStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&main_);
        // The fake service needs the window because the IME tests read the open state from that
        // same window.
        service_.window = window_.Get();
        ASSERT_TRUE(kInputStringComponent.create(ComponentContext{nullptr, nullptr}));
    }
    void TearDown() override
    {
        kInputStringComponent.release();
        ReleaseMainSystemRegistry();
    }
    std::intptr_t Call(int number, std::vector<std::intptr_t> args = {})
    {
        args.resize(3);
        // The start value differs from -1, so an accepted call without a result can be told from a
        // refused one.
        std::intptr_t result = -7; // functions without a result leave it
        return kInputStringComponent.library->Call(number, args.data(), &result) ? result : -1;
    }
    // Function 6 returns an IString pointer in its result word. The text is copied out at once, so
    // later calls cannot change what is compared.
    std::string InputText() { return reinterpret_cast<IString*>(Call(6))->Get(); }
    // The main system has the text-input service from now on.
    void OfferService() { main_.Provide(guids::InputStringService, static_cast<IInputString*>(&service_)); }

    FakeTextInput service_;
    testsupport::FakeMainSystem main_;
    inputtest::FrontWindow window_;
};

TEST_F(InputStringTest, CollectingTextFromBeginToEnd)
{
    OfferService();
    EXPECT_EQ(InputText(), "");
    // Text typed before collecting begins is thrown away by function 2, so only "abc" can remain
    // at the end.
    service_.typed = "before";
    EXPECT_EQ(Call(2), -7);
    EXPECT_TRUE(service_.collecting);
    EXPECT_EQ(InputText(), "");
    service_.typed = "abc";
    Call(3);
    EXPECT_FALSE(service_.collecting);
    EXPECT_EQ(InputText(), "abc"); // ending keeps the text
    // Function 7 clears the text without starting a new collection.
    Call(7);
    EXPECT_EQ(InputText(), "");
    EXPECT_FALSE(service_.collecting);
}

TEST_F(InputStringTest, ImeControlAndComposition)
{
    OfferService();
    testsupport::FakeString face;
    face.text = "Gothic";
    // The words are size, face and weight, with the face passed as the address of a string object.
    Call(0, {24, reinterpret_cast<std::intptr_t>(&face), 700});
    EXPECT_EQ(service_.face, "Gothic");
    EXPECT_EQ(service_.size, 24);
    EXPECT_EQ(service_.weight, 700);
    Call(0, {12, 0, 400}); // no face string: an empty face
    EXPECT_EQ(service_.face, "");
    Call(1, {320, 240});
    EXPECT_EQ(service_.x, 320);
    EXPECT_EQ(service_.y, 240);

    Call(4);
    EXPECT_TRUE(pw::IsIMEOpen(window_.Get()));
    Call(5);
    EXPECT_FALSE(pw::IsIMEOpen(window_.Get()));

    // Composition and the candidate list are separate states: the first turns on while the second
    // still answers 0.
    EXPECT_EQ(Call(8), 0);
    service_.composing = true;
    EXPECT_EQ(Call(8), 1);
    EXPECT_EQ(Call(9), 0);
    service_.candidates = true;
    EXPECT_EQ(Call(9), 1);
    EXPECT_EQ(Call(10), -1);
}

TEST_F(InputStringTest, WithoutTheServiceNothingHappens)
{
    // These functions have no result, so they must be accepted and leave the start value alone; 6,
    // 8 and 9 do have one and are checked separately.
    for (int number : {0, 1, 2, 3, 4, 5, 7})
        EXPECT_EQ(Call(number, {0, 0, 0}), -7) << number;
    // Function 6 still returns a usable string object without the service, so a script need not
    // expect null.
    EXPECT_EQ(InputText(), "");
    EXPECT_EQ(Call(8), 0);
    EXPECT_EQ(Call(9), 0);
    EXPECT_FALSE(pw::IsIMEOpen(window_.Get()));

    // The service is fetched once it exists.
    OfferService();
    // The earlier calls without the service must not have fixed its absence for good.
    service_.typed = "x";
    EXPECT_EQ(InputText(), "x");
}

} // namespace
