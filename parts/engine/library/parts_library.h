#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/component/library_table.h"
#include "base/component/script_library.h"
#include "base/interfaces/vm_array.h"

class IString;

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

// One call of function 0: the elements of its integer, float and string
// arrays, each checked to be there before the call.
class CPartsRefCall {
public:
    CPartsRefCall(CGUIEngine& engine, IVMArray* ints, IVMArray* floats, IVMArray* strings)
        : engine(engine),
          ints_(ints),
          floats_(floats),
          strings_(strings)
    {}
    std::int32_t& I(int k) { return *ints_->GetIntPointer(k); }
    float& F(int k) { return *floats_->GetFloatPointer(k); }
    IString* S(int k) { return strings_->GetString(k); }

    CGUIEngine& engine;

private:
    IVMArray* ints_;
    IVMArray* floats_;
    IVMArray* strings_;
};

// A sub-function of function 0 with the number of leading elements of each
// array it reads or writes.
struct PartsRefFunction {
    int number;
    const char* name;
    int ints;
    int floats;
    int strings;
    void (*handler)(CPartsRefCall& call);
};

std::span<const PartsRefFunction> PartsRefFunctions();

// Function 0: -1 for a missing array, or for arrays without the elements the
// sub-function uses (after a script error naming it; nothing is read or
// written); 1 otherwise, also for a number that names no sub-function.
std::int32_t PartsRefDispatch(CGUIEngine& engine, int number, IVMArray* ints, IVMArray* floats, IVMArray* strings);

// One row of the table (argument and result kinds as LibraryRow gives them).
using PartsFunction = LibraryRow<CPartsCall>;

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
