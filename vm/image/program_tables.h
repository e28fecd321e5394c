#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "base/interfaces/interface.h"

struct ScriptLibrary;

namespace kelp3vm {

// Variable record of functions, function types, struct members and globals.
struct Variable {
    std::string name;
    std::int32_t type = -1;
    std::int32_t structIndex = -1;
    std::int32_t rank = -1;
    std::int32_t group = -1; // globals read with the group field only
};

// A function (FUNC) or a function/delegate type (FNCT, DELG: address 0).
class CFunction {
public:
    virtual ~CFunction() = default;

    std::int32_t address = -1;
    std::string name;
    std::int32_t returnType = -1;
    std::int32_t returnStructIndex = -1;
    std::int32_t argumentCount = -1;
    std::int32_t variableCount = -1; // arguments first, then locals
    std::int32_t index = -1;
    std::int32_t scenario = 0;
    std::uint32_t crc = 0xFFFFFFFFu;
    std::vector<Variable> variables;
};

struct StructType {
    std::string name;
    std::int32_t constructorIndex = -1; // -1: none
    std::int32_t destructorIndex = -1;  // -1: none
    std::vector<Variable> members;      // slot order
};

struct HLLFunction {
    std::int32_t number = -1; // position in its library
    std::string name;
    std::int32_t returnType = -1;
    std::vector<std::int32_t> argumentTypes;
    void* nativeAddress = nullptr; // bound export of a loaded library
};

struct HLLLibrary {
    std::string name;
    std::vector<HLLFunction> functions;
    // Built-in libraries only: the serving library, or a test's dispatcher in its place.
    const ScriptLibrary* library = nullptr;
    HLLDispatcher dispatcher = nullptr;
};

struct InitialValue {
    std::int32_t globalIndex = -1;
    std::int32_t type = -1;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct SwitchTable {
    static constexpr std::int32_t kIntegerSwitch = 2;
    static constexpr std::int32_t kStringSwitch = 4;

    std::int32_t caseType = 0;
    std::int32_t defaultAddress = -1;           // -1: none
    std::map<std::int32_t, std::int32_t> cases; // case value -> code address
    std::map<std::string, std::int32_t> texts;  // string switches: case text -> code address

    // String switches: the case address for the text, else the default; false when neither.
    static bool FindText(const SwitchTable& table, const std::string& text, std::int32_t& address);
};

// One entry per function, then per struct type, then one for the globals.
struct LayoutEntry {
    static constexpr int kKindNone = -1;
    static constexpr int kKindFunction = 0;
    static constexpr int kKindStruct = 1;
    static constexpr int kKindGlobals = 2;

    int kind = kKindNone;
    const CFunction* function = nullptr;
    const StructType* structType = nullptr;
    const std::vector<Variable>* globals = nullptr;

    // The variables of the entry whatever its kind; null for kKindNone.
    const std::vector<Variable>* GetVariables() const;
};

// Position of the variable with exactly that name, or -1.
int FindVariableIndex(const std::vector<Variable>& variables, const std::string& name);
// Same return type and struct, argument count, and per argument type, struct and rank.
bool IsSameFunctionSignature(const CFunction& a, const CFunction& b);
// True when the name holds an "@" that is not the trail byte of a Shift-JIS character.
bool IsMethodName(const std::string& name);

} // namespace kelp3vm
