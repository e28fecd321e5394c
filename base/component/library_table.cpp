/*
 * Turns the one-letter kinds of a library row into the type words of its declaration line.
 */
#include "base/component/library_table.h"

const char* DeclaredArgumentType(char kind)
{
    // Part, plug-in and instance numbers are declared as plain ints, and so is an unknown letter.
    switch (kind) {
    case 'p':
    case 'o':
    case 'i': return "int";
    case 'f': return "float";
    case 'b': return "bool";
    case 's': return "string";
    case 'S': return "ref_string";
    case 'I': return "ref_int";
    case 'F': return "ref_float";
    case 'B': return "ref_bool";
    case 'a': return "array_int";
    case 'g': return "array_float";
    case 'A': return "ref_array_int";
    case 'G': return "ref_array_float";
    case 'T': return "ref_array_string";
    default: return "int";
    }
}

void AppendDeclaredFunction(std::string& text, char result, const char* name, const char* arguments)
{
    // Result 'b', name "Foo" and arguments "is" give "  function bool Foo int string"; a result
    // letter other than i, f or b gives void.
    text += "  function ";
    text += result == 'i' ? "int" : result == 'f' ? "float" : result == 'b' ? "bool" : "void";
    text += std::string(" ") + name;
    for (const char* k = arguments; *k; ++k)
        text += std::string(" ") + DeclaredArgumentType(*k);
    text += "\n";
}
