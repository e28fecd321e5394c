/*
 * Looks up a script function by number and runs its handler on the call's argument words. Call
 * checks the pointers first, so a handler can write its result without testing for null.
 */
#include "base/component/script_library.h"
#include <algorithm>
#include "base/interfaces/string.h"

const char* TextOf(IString* text)
{
    const char* value = text ? text->Get() : nullptr;
    return value ? value : "";
}

const char* CLibraryArgs::Text(int i) const { return TextOf(Str(i)); }

const LibraryFunction* ScriptLibrary::Find(int number) const
{
    // Most tables are dense from 0: the row at the number's index is the usual hit.
    if (number >= 0 && static_cast<std::size_t>(number) < functions.size() && functions[number].number == number)
        return &functions[number];
    // Needs the rows in ascending order. With numbers 0, 1, 5, looking for 5 misses the index test
    // and is found here at index 2.
    auto it = std::lower_bound(functions.begin(), functions.end(), number,
                               [](const LibraryFunction& f, int n) { return f.number < n; });
    return it != functions.end() && it->number == number ? &*it : nullptr;
}

bool ScriptLibrary::Call(int number, std::intptr_t* args, std::intptr_t* result) const
{
    const LibraryFunction* function = Find(number);
    // Null argument words are accepted only for a function that declares none.
    if (!function || !function->handler || !result || (function->argumentWords > 0 && !args))
        return false;
    return function->handler(CLibraryArgs(args), result);
}
