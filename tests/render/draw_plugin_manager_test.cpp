/*
 * Attaches a real plug-in library by name and checks what its receivers are given and when they
 * are let go. The library counts the receivers it creates, those still alive and the interfaces
 * handed to them, and the tests compare these counts with the manager's own answers. It must be
 * loaded before an attach, because the manager looks for a module already in the process. The main
 * system and its finaliser registry must also be present, since the plug-ins are released through
 * a finaliser, by the reference count or by destruction.
 */
#include <string>

#include <gtest/gtest.h>

#include "base/common/string_wrapper.h"
#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/dynlib/dynlib.h"
#include "platform/text/sjis.h"
#include "render/draw_plugin_manager.h"
#include "startup/main_system_tools.h"
#include "tests/support/build_paths.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/message_capture.h"

namespace {

using drawpluginmanager::CApp;

// kLow and kMid differ only in the second field, so ordering must look past the first. kHigh has
// its top bit set and would come first if the field were compared as signed.
constexpr GUID kLow = MakeGUID("00000001-0000-0000-0000-000000000000");
constexpr GUID kMid = MakeGUID("00000001-0002-0000-0000-000000000000");
constexpr GUID kHigh = MakeGUID("F0000000-0000-0000-0000-000000000000");

// The fixture library, loaded the way the main system loads plug-in libraries.
struct Library {
    Library()
    {
        module = platform::dynlib::Open(testsupport::FixtureDir() + "/draw_plugin_library.so");
        creates = Get<int (*)()>("DrawPluginCreates");
        live = Get<int (*)()>("DrawPluginLiveReceivers");
        askedFor = Get<bool (*)(const GUID*)>("DrawPluginAskedFor");
        count = Get<int (*)()>("DrawPluginReceivedCount");
        received = Get<void* (*)(int, GUID*)>("DrawPluginReceived");
        // Called at once, so that the tests can compare absolute counts whatever ran before.
        Get<void (*)()>("DrawPluginReset")();
    }
    ~Library() { platform::dynlib::Close(module); }
    // F must match the function's real signature in the library; the cast from an untyped address
    // checks nothing.
    template <class F>
    F Get(const char* name)
    {
        return reinterpret_cast<F>(platform::dynlib::Symbol(module, name));
    }
    // The GUID of the i-th interface handed over and whether it came with that object.
    bool ReceivedAt(int i, const GUID& id, void* object)
    {
        GUID got{};
        return received(i, &got) == object && got == id;
    }

    platform::dynlib::Module module;
    // These pointers lead into the library and are valid only until the destructor closes it.
    int (*creates)();
    int (*live)();
    bool (*askedFor)(const GUID*);
    int (*count)();
    void* (*received)(int, GUID*);
};

class DrawPluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked here and not in a constructor, because a fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_NE(library_.module, nullptr) << platform::dynlib::LastError();
        system_.Provide(guids::ISetCallback, static_cast<ISetCallback*>(&finalizers_));
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system_);
    }
    void TearDown() override { ReleaseMainSystemRegistry(); }

    // Declared first and so destroyed last: the library's code stays loaded while the other
    // members go.
    Library library_;
    // The main system offers only the finaliser registry, the main system's own kind.
    kelp0::CSetCallback finalizers_;
    testsupport::FakeMainSystem system_;
    // Only the addresses matter; they tell which registration reached a receiver.
    int a_ = 0, b_ = 0, c_ = 0; // registered "interfaces"
};

TEST_F(DrawPluginManagerTest, AttachedLibrariesReceiveEveryInterfaceInGuidOrderAndEveryLaterOne)
{
    CApp app;
    // Registered from high to low, so that the order seen by the receiver cannot be the order of
    // registration.
    app.Register(&kHigh, &c_);
    app.Register(&kLow, &b_);
    app.Register(&kLow, &a_); // replaces
    EXPECT_EQ(app.Get(&kLow), &a_);
    EXPECT_EQ(app.Get(&kMid), nullptr);
    EXPECT_EQ(app.Get(nullptr), nullptr);

    ASSERT_TRUE(app.AttachDrawPlugin("draw_plugin_library.dll"));
    EXPECT_EQ(finalizers_.Count(), 1u);
    EXPECT_TRUE(library_.askedFor(&guids::DrawPluginReceiver));
    // Two and not three, since the second registration of kLow took the place of the first.
    ASSERT_EQ(library_.count(), 2);
    EXPECT_TRUE(library_.ReceivedAt(0, kLow, &a_));
    EXPECT_TRUE(library_.ReceivedAt(1, kHigh, &c_));

    app.Register(&kMid, &b_);
    ASSERT_EQ(library_.count(), 3) << "a later registration reaches the receiver at once";
    EXPECT_TRUE(library_.ReceivedAt(2, kMid, &b_));

    // The whole name has to match, so neither the name without its extension nor one cut by a
    // letter counts as attached.
    EXPECT_TRUE(app.IsDrawPluginAttached("draw_plugin_library.dll"));
    EXPECT_FALSE(app.IsDrawPluginAttached("draw_plugin_library"));
    EXPECT_FALSE(app.IsDrawPluginAttached("draw_plugin_library.dl"));
    EXPECT_FALSE(app.IsDrawPluginAttached(nullptr));
}

TEST_F(DrawPluginManagerTest, ANameIsAttachedOnceButAnotherSpellingOfTheModuleAgain)
{
    CApp app;
    ASSERT_TRUE(app.AttachDrawPlugin("draw_plugin_library.dll"));
    EXPECT_FALSE(app.AttachDrawPlugin("draw_plugin_library.dll"));
    EXPECT_EQ(library_.creates(), 1) << "the library is not asked again";
    // Attached names are compared with case, but the module is found without it. The same library
    // is therefore asked for a second receiver.
    EXPECT_TRUE(app.AttachDrawPlugin("DRAW_PLUGIN_LIBRARY.DLL"));
    EXPECT_EQ(library_.creates(), 2);
    EXPECT_EQ(app.PluginCount(), 2u);
    EXPECT_EQ(finalizers_.Count(), 1u) << "the finaliser is registered once";
}

TEST_F(DrawPluginManagerTest, RefusalsAttachNothing)
{
    testsupport::MessageCapture messages;
    {
        // SetUp has already made a registry, so it is taken down for the first refusal and built
        // again for the second.
        ReleaseMainSystemRegistry();
        CApp app;
        EXPECT_FALSE(app.AttachDrawPlugin("draw_plugin_library.dll")) << "no main system";
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system_);
        system_.Answer(guids::ISetCallback, false);
        EXPECT_FALSE(app.AttachDrawPlugin("draw_plugin_library.dll")) << "no finaliser registry";
        EXPECT_EQ(app.PluginCount(), 0u);
    }
    system_.Answer(guids::ISetCallback);
    CApp app;
    EXPECT_FALSE(app.AttachDrawPlugin("not_loaded.dll"));
    EXPECT_FALSE(app.AttachDrawPlugin(""));
    EXPECT_FALSE(app.AttachDrawPlugin(nullptr));
    EXPECT_TRUE(messages.texts.empty()) << "a module that is not loaded fails silently";
    EXPECT_EQ(library_.creates(), 0);

    // Loaded first, so that the module is found and the attach fails at the next step, the missing
    // CreateInterface.
    platform::dynlib::Module plain = platform::dynlib::Open(testsupport::FixtureDir() + "/plain_library.so");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(app.AttachDrawPlugin("plain_library.dll"));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "DrawPluginDLL【 plain_library.dll 】\nにCreateInterface関数は存在しません");
    EXPECT_FALSE(app.IsDrawPluginAttached("plain_library.dll"));
    platform::dynlib::Close(plain);
}

TEST_F(DrawPluginManagerTest, FinaliserCountAndDestructionLetThePluginsGo)
{
    {
        CApp app;
        ASSERT_TRUE(app.AttachDrawPlugin("draw_plugin_library.dll"));
        ASSERT_TRUE(app.AttachDrawPlugin("Draw_Plugin_Library.dll"));
        EXPECT_EQ(library_.live(), 2);
        // The finaliser lets both receivers go and empties the list while the manager itself lives
        // on.
        finalizers_.CallFinalizers();
        EXPECT_EQ(library_.live(), 0);
        EXPECT_EQ(app.PluginCount(), 0u);
        EXPECT_FALSE(app.IsDrawPluginAttached("draw_plugin_library.dll"));
    }
    {
        CApp app;
        // The count starts at 1. The object is on the stack, so a count of 0 must release the
        // plug-ins without deleting the object.
        EXPECT_EQ(app.AddRef(), 2);
        ASSERT_TRUE(app.AttachDrawPlugin("draw_plugin_library.dll"));
        EXPECT_EQ(app.Release(), 1);
        EXPECT_EQ(library_.live(), 1);
        EXPECT_EQ(app.Release(), 0);
        EXPECT_EQ(library_.live(), 0) << "the count reaching 0 lets the plug-ins go";
        EXPECT_EQ(app.Release(), 0) << "and stays at 0";
        // The manager can still attach after its count has reached 0.
        ASSERT_TRUE(app.AttachDrawPlugin("draw_plugin_library.dll"));
        finalizers_.Drop(); // the finaliser of the first attach must not outlive this object
    }
    EXPECT_EQ(library_.live(), 0) << "destruction lets them go";
}

TEST_F(DrawPluginManagerTest, ScriptLibraryServesAttachAndQuery)
{
    ASSERT_TRUE(kDrawPluginManagerComponent.create({}));
    common::CStringWrapper name("draw_plugin_library.dll"), other("other.dll");
    // The result starts at 77, so a function that is served but writes nothing would be noticed;
    // -1 stands for a refused call. Taking an IString pointer converts the wrapper to its
    // interface before the cast to an integer.
    auto call = [](int number, IString* text) {
        std::intptr_t args[1] = {reinterpret_cast<std::intptr_t>(text)};
        std::intptr_t result = 77;
        const bool served = kDrawPluginManagerComponent.library->Call(number, args, &result);
        return served ? result : -1;
    };
    // The rows run in order and build on each other: the name is unknown, attaches, is refused the
    // second time and is then reported as attached.
    struct Case {
        int number;
        IString* text;
        std::intptr_t result;
    } cases[] = {
        {1, &name, 0},  {0, &name, 1},  {0, &name, 0},   {1, &name, 1},
        {1, &other, 0}, {0, &other, 0}, {0, nullptr, 0}, {2, &name, -1}, // not a function of the library
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(c.number, c.text), c.result) << c.number;
    // Releasing the component also lets the receiver go, and later script calls are refused
    // instead of reaching a manager that is gone.
    kDrawPluginManagerComponent.release();
    EXPECT_EQ(GetDrawPluginManagerComponent(), nullptr);
    EXPECT_EQ(library_.live(), 0);
    EXPECT_EQ(call(1, &name), -1) << "refused without the component";
}

} // namespace
