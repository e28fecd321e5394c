// The variable watch's type column and the source view's pop-ups name the
// script's value types through one table: every code is shown alike, save a
// code that names no type, which the pop-ups mark "(?)" and the watch "???".
#include <gtest/gtest.h>

#include <string>

#include "devtools/debugger/analysis/debug_vm.h"
#include "devtools/debugger/analysis/value_text.h"
#include "devtools/debugger/kit/type_names.h"
#include "devtools/debugger/variable/var_document.h"
#include "platform/text/sjis.h"
#include "tests/devtools/debugger/variable/fake_heap.h"

namespace {

using platform::text::Sjis;

TEST(DebuggerTypeNames, EveryTypeIsShownAlikeByTheWatchAndThePopUp)
{
    // Page 1 is a struct "Pos" and an array of Pos of one rank, so the watch
    // adds no rank and names the struct as the pop-up's record does.
    varwatchtest::FakeHeap heap;
    heap.structs[0] = {"Pos", {}};
    heap.Kind(0, 0);
    varwatchtest::FakePage& page = heap.Kind(1, 3);
    page.structType = 0;
    page.elementStruct = 0;
    page.dimension = 0;
    dpvariable::CVarDocument watch;
    ASSERT_TRUE(watch.Attach(&heap));
    dpanalysis::CDebugVM noMachine;
    const std::string prefix = Sjis("ｸﾞﾛｰﾊﾞﾙ "), suffix = " v = ?";
    for (int type = -2; type < 128; ++type) {
        dpanalysis::SVarSource source;
        source.kind = dpanalysis::SVarSource::kGlobal;
        source.type = type;
        source.name = "v";
        source.typeName = "Pos";
        const std::string popup = dpanalysis::VarSourceValueText(source, noMachine);
        ASSERT_GE(popup.size(), prefix.size() + suffix.size()) << popup;
        ASSERT_EQ(popup.substr(0, prefix.size()), prefix);
        ASSERT_EQ(popup.substr(popup.size() - suffix.size()), suffix);
        const std::string shown = popup.substr(prefix.size(), popup.size() - prefix.size() - suffix.size());
        if (debuggerkit::TypeName(type, "Pos")) {
            EXPECT_EQ(shown, watch.GetTypeName(type, 1)) << type;
        } else {
            EXPECT_EQ(shown, "(?)") << type;
            EXPECT_EQ(watch.GetTypeName(type, 1), "???") << type;
        }
    }
}

} // namespace
