/*
 * Holds the look-ups and comparisons that work on loaded program tables: string switch cases, a
 * layout entry's variable list, variables by name, function signatures and method names. They keep
 * no state of their own and signal a miss by false, null or -1.
 */
#include "vm/image/program_tables.h"
#include "platform/text/sjis_cursor.h"

namespace kelp3vm {

bool SwitchTable::FindText(const SwitchTable& table, const std::string& text, std::int32_t& address)
{
    if (table.caseType != kStringSwitch)
        return false;
    auto it = table.texts.find(text);
    if (it != table.texts.end()) {
        address = it->second;
        return true;
    }
    // Without a default, address is left untouched, so callers must test the result first.
    if (table.defaultAddress == -1)
        return false;
    address = table.defaultAddress;
    return true;
}

const std::vector<Variable>* LayoutEntry::GetVariables() const
{
    switch (kind) {
    case kKindFunction: return function ? &function->variables : nullptr;
    case kKindStruct: return structType ? &structType->members : nullptr;
    case kKindGlobals: return globals;
    default: return nullptr;
    }
}

int FindVariableIndex(const std::vector<Variable>& variables, const std::string& name)
{
    // With duplicate names the lowest index wins.
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (variables[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool IsSameFunctionSignature(const CFunction& a, const CFunction& b)
{
    if (a.returnType != b.returnType || a.returnStructIndex != b.returnStructIndex ||
        a.argumentCount != b.argumentCount)
        return false;
    // Arguments come first in variables, so locals are not compared, and names play no part.
    for (std::int32_t i = 0; i < a.argumentCount; ++i) {
        // A record with fewer variables than arguments cannot be compared safely.
        if (static_cast<std::size_t>(i) >= a.variables.size() || static_cast<std::size_t>(i) >= b.variables.size())
            return false;
        const Variable& x = a.variables[i];
        const Variable& y = b.variables[i];
        if (x.type != y.type || x.structIndex != y.structIndex || x.rank != y.rank)
            return false;
    }
    return true;
}

// Walks by character: the Shift-JIS character 83 40 has a second byte equal to '@' and must not
// count.
bool IsMethodName(const std::string& name)
{
    // A trail byte may be '@' without meaning it.
    for (platform::text::CSjisCursor c(name); !c.AtEnd(); c.Next())
        if (!c.IsDoubleByte() && c.Byte() == '@')
            return true;
    return false;
}

} // namespace kelp3vm
