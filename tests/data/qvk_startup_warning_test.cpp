// The start-up warning about archives without the rebuilt mark, over a test machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/component/ref_counted.h"
#include "base/interfaces/vm.h"
#include "data/qvk_factory.h"
#include "startup/main_system.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/fake_vm.h"
#include "tests/support/message_capture.h"
#include "vm/jaffa_vm_module.h"

namespace {

class QVKStartupWarningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The CG manager opens the archive named after the code name as the components start.
        game_.Write("TobinStart.ini",
                    "GameName = \"Warn\"\nCodeName = \"warn.jab\"\nBootName = \"QVKWarningTest" +
                        std::to_string(::getpid()) + "\"\n");
    }

    // Whether starting shows the warning with the CG archive carrying this mark.
    bool Warns(bool rebuilt)
    {
        game_.Write("warnCG.qvk", qvktest::Archive({{"a", "a"}}, rebuilt));
        testsupport::MessageCapture messages;
        {
            kelp0::CMainSystem mainSystem;
            EXPECT_TRUE(mainSystem.Init("", nullptr));
            EXPECT_TRUE(GetQVKFactoryComponent()->Get(2)->Exist("a"));
            mainSystem.Shutdown();
        }
        for (const std::string& text : messages.texts)
            if (text.find("QVKファイルがリビルドされていません") != std::string::npos)
                return true;
        return false;
    }

    testsupport::FakeVMScript script_;
    testsupport::ScopedFakeVM fakeVM_{script_};
    testsupport::TempFolder home_;
    qvktest::GameFolder game_;
    testsupport::ScopedEnv homeEnv_{"HOME", home_.Path()};
    testsupport::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", home_.Path()};
    testsupport::ScopedEnv configEnv_{"XDG_CONFIG_HOME", home_.Join("config")};
    testsupport::ScopedEnv dataEnv_{"XDG_DATA_HOME", home_.Join("data")};
};

TEST_F(QVKStartupWarningTest, OnlyAnArchiveWithoutTheRebuiltMarkWarns)
{
    EXPECT_FALSE(Warns(/*rebuilt=*/true));
    EXPECT_TRUE(Warns(/*rebuilt=*/false));
}

TEST_F(QVKStartupWarningTest, DebugModeDoesNotWarn)
{
    script_.debugMode = true;
    EXPECT_FALSE(Warns(/*rebuilt=*/false));
}

} // namespace
