// The one table that names the script's value types for the debugger's
// windows: the forms of each base type.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "devtools/debugger/kit/type_names.h"
#include "vm/heap/value_types.h"

namespace {

TEST(DebuggerTypeNames, FormsOfEachBaseType)
{
    namespace vt = kelp3vm::valuetype;
    struct {
        std::int32_t type;
        const char* name;
    } cases[] = {
        {vt::kVoid, "void"},
        {vt::kStruct, "Pos"},
        {vt::kArrayStruct, "array@Pos"},
        {vt::kRefStruct, "ref Pos"},
        {vt::kRefArrayStruct, "ref array@Pos"},
        {vt::kArrayFuncType, "array@functype"},
        {vt::kRefBool, "ref bool"},
        {vt::kArrayDelegate, "array@delegate"},
        {vt::kRefArrayDelegate, "ref array@delegate"},
        {26, "???"},
        {-1, "???"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(debuggerkit::TypeName(c.type, "Pos"), c.name) << c.type;
}

} // namespace
