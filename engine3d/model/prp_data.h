#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sealengine {

class CTokenFile;

// One value of a property definition.
class CPRPValue {
public:
    enum Type : std::int32_t { kInteger = 0, kReal = 1, kIdentifier = 2, kString = 3 };

    CPRPValue() = default;
    virtual ~CPRPValue() = default;
    CPRPValue(const CPRPValue&) = default;
    CPRPValue(CPRPValue&&) = default;
    CPRPValue& operator=(const CPRPValue&) = default;
    CPRPValue& operator=(CPRPValue&&) = default;

    bool IsNumber() const { return type == kInteger || type == kReal; }
    // The number as a float: an integer converted, a real as it is.
    float Number() const { return type == kInteger ? static_cast<float>(integer) : real; }

    std::int32_t type = kInteger;
    std::int32_t integer = 0;
    float real = 0.0f;
    std::string identifier;
    std::string string;
};

// name = value, or name = (value, value, ...); one entry for a single value.
class CPRPDefine {
public:
    CPRPDefine() = default;
    virtual ~CPRPDefine() = default;
    CPRPDefine(const CPRPDefine&) = default;
    CPRPDefine(CPRPDefine&&) = default;
    CPRPDefine& operator=(const CPRPDefine&) = default;
    CPRPDefine& operator=(CPRPDefine&&) = default;

    std::string name;
    std::vector<CPRPValue> values;
};

// The named-property text of model (".opr") and motion property files, read
// into definitions in text order. Syntax errors are reported through the 3D
// engine's error reporter.
class CPRPData {
public:
    CPRPData() = default;
    virtual ~CPRPData() = default;
    CPRPData(const CPRPData&) = default;
    CPRPData& operator=(const CPRPData&) = default;

    // Empties the definitions, then reads the whole text (Shift-JIS, length
    // bytes; null or empty is no definition). True when the text ended after
    // a complete definition or held none; on false the definitions read
    // before the error stay.
    bool Parse(const char* text, std::size_t length);
    // The right-hand side: one value, or a parenthesised list of them.
    bool ReadValues(CPRPDefine& define, CTokenFile& tokens);
    bool ReadValue(CTokenFile& tokens, CPRPValue& value);

    std::vector<CPRPDefine> definitions;
};

} // namespace sealengine
