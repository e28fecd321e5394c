#pragma once
// A script library described as one table of rows: dispatch, the failure
// values, the names for the debugger and the assembler's declaration of the
// library all derive from the rows.
#include <bit>
#include <cstdint>
#include <span>
#include <string>

// Argument kinds, one letter a word: p part or plug-in number, o instance
// number, i int, f float, b bool, s string, S ref string, I ref int, F ref
// float, B ref bool, a int array, g float array, A ref int array, G ref float
// array, T ref string array.
// Result kinds: v none, i int, f float, b bool.
template <class Call>
struct LibraryRow {
    int number;
    const char* name;
    const char* arguments;
    char result;
    // Written before the function runs, so that it stands when the function
    // cannot reach its object (a float by its bits, see FailureFloat).
    std::int32_t failureWord;
    void (*handler)(Call& call);
};

constexpr std::int32_t FailureFloat(float value) { return std::bit_cast<std::int32_t>(value); }

// The number of argument words of a row.
constexpr int ArgumentWordCount(const char* arguments)
{
    int n = 0;
    while (arguments[n])
        ++n;
    return n;
}

template <class Row>
constexpr bool RowsInNumberOrder(std::span<const Row> rows)
{
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].number >= rows[i].number)
            return false;
    return true;
}

// The failure value as the result word: a bool as 1 or 0, anything else as
// its word.
constexpr std::intptr_t FailureResultWord(char result, std::int32_t failureWord)
{
    return result == 'b' ? (failureWord != 0 ? 1 : 0) : std::intptr_t(failureWord);
}

// The declared type of an argument kind, in the assembler's notation.
const char* DeclaredArgumentType(char kind);
// One "  function <result> <name> <arguments...>" line.
void AppendDeclaredFunction(std::string& text, char result, const char* name, const char* arguments);

// The "library <name>" block a script image declares for the rows. The image
// binds functions by their place in the declaration: a number the library does
// not serve is declared under a name of its own, the prefix and its number.
template <class Row>
std::string LibraryDeclaration(const char* library, std::span<const Row> rows, const char* unservedPrefix)
{
    std::string text = std::string("library ") + library + "\n";
    int next = 0;
    for (const Row& f : rows) {
        for (; next < f.number; ++next)
            text += std::string("  function void ") + unservedPrefix + std::to_string(next) + "\n";
        AppendDeclaredFunction(text, f.result, f.name, f.arguments);
        next = f.number + 1;
    }
    return text + "end\n";
}
