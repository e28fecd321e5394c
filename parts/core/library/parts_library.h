#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/component/script_library.h"

class IVMArray;

namespace partsengine {

class CGUIComponent;
class CGUIEngine;
class CGUIModel;
class CGUIPartsView;
class CGUIWidgetView;

// One call of a PartsEngine function: the engine, the argument words and the
// result word, with the lookups every function shares.
class CPartsCall {
public:
    CPartsCall(CGUIEngine& engine, const CLibraryArgs& args, std::intptr_t* result)
        : engine(engine),
          args(args),
          result_(result)
    {}

    std::int32_t Int(int i) const { return args.Int(i); }
    float Float(int i) const { return args.Float(i); }
    bool Bool(int i) const { return args.Bool(i); }
    std::string Text(int i) const { return args.Text(i); }
    IVMArray* Array(int i) const { return args.Ptr<IVMArray>(i); }

    // The part the argument names, found in the layers or made in the current
    // one; null after the script error for a number below 1.
    CGUIComponent* Part(int i = 0);
    CGUIModel* Model(int i = 0);
    // The part first made a plain part.
    CGUIPartsView* PartsView(int i = 0);
    // The part first made that widget.
    CGUIWidgetView* Widget(int type, int i = 0);

    template <class R>
    void Return(R value)
    {
        *result_ = ResultWord(value);
    }

    CGUIEngine& engine;
    const CLibraryArgs& args;

private:
    std::intptr_t* result_;
};

// Argument kinds, one letter a word: p part number, i int, f float, b bool,
// s string, S ref string, I ref int, F ref float, B ref bool, a int array,
// A ref int array.
// Result kinds: v none, i int, f float, b bool.
struct PartsFunction {
    int number;
    const char* name;
    const char* arguments;
    char result;
    // Written before the function runs, so that it stands when no part can be had.
    std::int32_t defaultWord;
    void (*handler)(CPartsCall& call);
};

// The functions in number order; dispatch, names and the script's declaration derive from them.
std::span<const PartsFunction> PartsFunctions();
const ScriptLibrary& PartsEngineLibrary();

// False for a number the library does not serve, leaving the result word alone.
bool CallPartsEngineFunction(int number, std::intptr_t* args, std::intptr_t* result);

// The "library PartsEngine" block a script image declares for the functions,
// in the assembler's notation.
std::string PartsEngineDeclaration();

// Fills the array with the values; an empty list leaves it empty.
void WriteIntArray(IVMArray* array, const std::vector<std::int32_t>& values);

} // namespace partsengine
