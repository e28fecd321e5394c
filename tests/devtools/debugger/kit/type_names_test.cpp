// The one table that names the script's value types for the debugger's
// windows: the forms of each base type, and none for a code that names no type.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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
        {26, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> name = debuggerkit::TypeName(c.type, "Pos");
        if (c.name)
            EXPECT_EQ(name, c.name) << c.type;
        else
            EXPECT_FALSE(name) << c.type << " " << *name;
    }
}

} // namespace
