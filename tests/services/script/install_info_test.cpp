/*
 * Checks that a title counts as installed when a registry key listed for it exists under
 * HKEY_LOCAL_MACHINE. The registry store is pointed at a temporary folder through XDG_CONFIG_HOME,
 * which must happen before the keys are written.
 */
#include <gtest/gtest.h>

#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "services/script/install_info.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/test_support.h"

namespace {

TEST(InstallInfo, AnyKeyOfTheTitleAnswers)
{
    testsupport::TempFolder home;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.Path());
    ASSERT_TRUE(platform::registry::WriteDWORD("HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Second", "Version", 1));
    ASSERT_TRUE(platform::registry::WriteDWORD("HKEY_CURRENT_USER\\SOFTWARE\\Maker\\Other", "Version", 1));
    // The first title is listed twice and only its Second key was written, so the search must go
    // on after First is not found. Titles are compared as Shift-JIS; "\x83\x51" is just the first
    // character of the three.
    const installinfo::ProductKey products[] = {
        {"ゲーム", "SOFTWARE\\Maker\\First"},
        {"Other", "SOFTWARE\\Maker\\Other"}, // present only for the current user
        {"ゲーム", "SOFTWARE\\Maker\\Second"},
    };
    const struct {
        const char* title;
        bool installed;
    } cases[] = {{"ゲーム", true}, {"Other", false}, {"Missing", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(installinfo::IsInstalled(platform::text::Sjis(c.title), products), c.installed) << c.title;
    EXPECT_FALSE(installinfo::IsInstalled("\x83\x51", products)); // a title is matched whole
}

TEST(InstallInfo, TheDeliveredTableIsEmpty)
{
    EXPECT_TRUE(installinfo::Products().empty());
    testsupport::FakeString title("Other");
    std::intptr_t args[1] = {title.Word()}, result = 77;
    EXPECT_TRUE(kInstallInfoLibrary.library->Call(0, args, &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(kInstallInfoLibrary.library->Call(1, args, &result));
}

} // namespace
