/*
 * Turns a script value type code into display text by searching a constant table whose rows pair a
 * prefix with a base name. Struct rows leave the base null, and the caller's struct name takes its
 * place.
 */
#include "devtools/debugger/kit/type_names.h"

#include "vm/heap/value_types.h"

namespace debuggerkit {

namespace {

using namespace kelp3vm::valuetype;

struct TypeRow {
    std::int32_t type;
    const char* prefix;
    const char* base; // null: the struct's name
};

// Rows are matched by their code and not by position, so their order carries no meaning; a code
// without a row here makes TypeName return nullopt.
constexpr TypeRow kTypes[] = {
    {kVoid, "", "void"},
    {kInt, "", "int"},
    {kFloat, "", "float"},
    {kString, "", "string"},
    {kStruct, "", nullptr},
    {kArrayInt, "array@", "int"},
    {kArrayFloat, "array@", "float"},
    {kArrayString, "array@", "string"},
    {kArrayStruct, "array@", nullptr},
    {kRefInt, "ref ", "int"},
    {kRefFloat, "ref ", "float"},
    {kRefString, "ref ", "string"},
    {kRefStruct, "ref ", nullptr},
    {kRefArrayInt, "ref array@", "int"},
    {kRefArrayFloat, "ref array@", "float"},
    {kRefArrayString, "ref array@", "string"},
    {kRefArrayStruct, "ref array@", nullptr},
    {kFuncType, "", "functype"},
    {kArrayFuncType, "array@", "functype"},
    {kRefFuncType, "ref ", "functype"},
    {kRefArrayFuncType, "ref array@", "functype"},
    {kBool, "", "bool"},
    {kArrayBool, "array@", "bool"},
    {kRefBool, "ref ", "bool"},
    {kRefArrayBool, "ref array@", "bool"},
    {kDelegate, "", "delegate"},
    {kArrayDelegate, "array@", "delegate"},
    {kRefDelegate, "ref ", "delegate"},
    {kRefArrayDelegate, "ref array@", "delegate"},
};

} // namespace

std::optional<std::string> TypeName(std::int32_t type, std::string_view structName)
{
    // With "Pos" as structName, kRefArrayStruct gives "ref array@" plus "Pos"; kRefArrayInt has a
    // base of its own and ignores structName.
    for (const TypeRow& row : kTypes)
        if (row.type == type)
            return std::string(row.prefix).append(row.base ? std::string_view(row.base) : structName);
    return std::nullopt;
}

} // namespace debuggerkit
