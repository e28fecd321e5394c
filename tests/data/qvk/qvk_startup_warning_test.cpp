// The start-up warning about archives without the rebuilt mark, over a test machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/component/ref_counted.h"
#include "base/interfaces/vm.h"
#include "data/qvk_factory.h"
#include "startup/main_system.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/message_capture.h"
#include "vm/jaffa_vm_module.h"

namespace {

// A machine whose start opens the game's CG archive, as the CG manager does.
class ArchiveOpeningVM : public CRefCounted<IVM>, public IVMDebugMode, public IVMGameMsg {
public:
    bool Init(IMainSystem*, IInitMainSystem* init) override
    {
        // InitComponents has to come first, since the factory component is fetched right after it;
        // && skips the open if it fails.
        return init->InitComponents() && GetQVKFactoryComponent()->Open(2, "CG");
    }
    bool Run() override { return true; }
    void* QueryInterface(const GUID* id) override
    {
        // The static_cast matters because the result is a void*: each interface is a separate base
        // with its own address inside the object.
        if (id && *id == guids::IVMGameMsg)
            return static_cast<IVMGameMsg*>(this);
        if (id && *id == guids::IVMDebugMode)
            return static_cast<IVMDebugMode*>(this);
        return nullptr;
    }
    int Reserved(int) override { return 0; }
    bool IsDebugMode() override { return false; }
    int GetMessageCount() override { return 0; }
};

IVM* MakeVM(InstanceHandle) { return new ArchiveOpeningVM; }

class QVKStartupWarningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kelp3vm::SetVMFactory(MakeVM);
        // The process id makes the boot name differ between test processes running at the same
        // time.
        game_.Write("TobinStart.ini",
                    "GameName = \"Warn\"\nBootName = \"QVKWarningTest" + std::to_string(::getpid()) + "\"\n");
    }
    // Takes MakeVM out again so that later tests do not start this machine.
    void TearDown() override { kelp3vm::SetVMFactory(nullptr); }

    // Whether starting shows the warning with the CG archive carrying this mark.
    bool Warns(bool rebuilt)
    {
        game_.Write("CG.qvk", qvktest::Archive({{"a", "a"}}, rebuilt));
        // Must exist before the main system, because the warning appears during Init.
        testsupport::MessageCapture messages;
        {
            kelp0::CMainSystem mainSystem;
            // Init succeeds with either mark: the warning does not stop the start.
            EXPECT_TRUE(mainSystem.Init("", nullptr));
            mainSystem.Shutdown();
        }
        for (const std::string& text : messages.texts)
            if (text.find("QVKファイルがリビルドされていません") != std::string::npos)
                return true;
        return false;
    }

    // Comes before the environment members, whose initializers use its path; being destroyed in
    // reverse order, they go before the folder does.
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

} // namespace
