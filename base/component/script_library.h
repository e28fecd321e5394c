#pragma once
#include <bit>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

class IString;

// A string view's text; a null view or a view without text reads as "".
const char* TextOf(IString* text);

// The argument words of one script-library call, read by position. Words are
// pointer-sized so that views and variable addresses fit; values are 32-bit.
class CLibraryArgs {
public:
    explicit CLibraryArgs(std::intptr_t* words) : words_(words) {}

    std::intptr_t Word(int i) const { return words_[i]; }
    std::int32_t Int(int i) const { return static_cast<std::int32_t>(words_[i]); }
    bool Bool(int i) const { return Int(i) != 0; }
    float Float(int i) const { return std::bit_cast<float>(static_cast<std::uint32_t>(words_[i])); }
    // A string argument's view; null reads as no string.
    IString* Str(int i) const { return Ptr<IString>(i); }
    // A text argument; a null view reads as "".
    const char* Text(int i) const;
    // The address of a variable the call writes (a reference argument).
    std::int32_t* IntRef(int i) const { return Ptr<std::int32_t>(i); }
    float* FloatRef(int i) const { return Ptr<float>(i); }
    // Any other view (IVMArray, IVMStruct, IMemory, ...).
    template <class T>
    T* Ptr(int i) const
    {
        return reinterpret_cast<T*>(words_[i]);
    }
    // The word read as a parameter of type T: an integer, float or bool value,
    // a text (const char*), or a view or variable address (any other pointer).
    template <class T>
    T As(int i) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return Bool(i);
        else if constexpr (std::is_same_v<T, float>)
            return Float(i);
        else if constexpr (std::is_integral_v<T>)
            return static_cast<T>(Int(i));
        else if constexpr (std::is_same_v<T, const char*>)
            return Text(i);
        else
            return Ptr<std::remove_pointer_t<T>>(i);
    }

private:
    std::intptr_t* words_;
};

inline std::intptr_t FloatWord(float value) { return static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(value)); }
inline std::intptr_t BoolWord(bool value) { return value ? 1 : 0; }

// A member function called with its parameters read in order from the
// argument words: a library row whose function is one method needs no
// reading code of its own.
template <auto member>
struct LibraryMethod;

template <class Object, class R, class... P>
struct LibraryMethodCall {
    static constexpr int kArgumentWords = static_cast<int>(sizeof...(P));

    template <auto member>
    static R Call(Object& object, const CLibraryArgs& args)
    {
        return Invoke<member>(object, args, std::index_sequence_for<P...>{});
    }

private:
    template <auto member, std::size_t... I>
    static R Invoke(Object& object, const CLibraryArgs& args, std::index_sequence<I...>)
    {
        return (object.*member)(args.As<std::remove_cvref_t<P>>(static_cast<int>(I))...);
    }
};

template <class Object, class R, class... P, R (Object::*member)(P...)>
struct LibraryMethod<member> : LibraryMethodCall<Object, R, P...> {
    static R Call(Object& object, const CLibraryArgs& args)
    {
        return LibraryMethodCall<Object, R, P...>::template Call<member>(object, args);
    }
};

template <class Object, class R, class... P, R (Object::*member)(P...) const>
struct LibraryMethod<member> : LibraryMethodCall<Object, R, P...> {
    static R Call(Object& object, const CLibraryArgs& args)
    {
        return LibraryMethodCall<Object, R, P...>::template Call<member>(object, args);
    }
};

// A function writes its result word (if it has one) and answers whether the
// call was served; false is reported to the script as a failed call.
using LibraryHandler = bool (*)(const CLibraryArgs& args, std::intptr_t* result);

// One script-callable function: its number, its name, the argument words it
// reads and its handler. Dispatch, names for the profiler and debugger, and
// the tests all derive from these rows.
struct LibraryFunction {
    int number;
    const char* name;
    int argumentWords;
    LibraryHandler handler;
};

// An answer as the result word: a bool as 1 or 0, a float by its bits, a
// pointer (a string view) as its address, an integer as its value.
template <class R>
std::intptr_t ResultWord(R value)
{
    if constexpr (std::is_same_v<R, bool>)
        return BoolWord(value);
    else if constexpr (std::is_same_v<R, float>)
        return FloatWord(value);
    else if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<std::intptr_t>(value);
    else
        return static_cast<std::intptr_t>(value);
}

// What a row served on a component's object does while there is none:
// refuse the call (the script sees a failed call) or answer 0.
enum class WithoutObject { Refuse, AnswerZero };

// The object a row is served on: a component slot's (its Get()), or what a
// function answers (the current machine).
template <auto& source>
auto* LibraryObject()
{
    if constexpr (std::is_invocable_v<decltype(source)>)
        return source();
    else
        return source.Get();
}

// A row's work on the object: a method with its parameters read in order
// from the argument words, or a function given the object and the words.
template <auto run, class Object>
decltype(auto) RunOnObject(Object& object, const CLibraryArgs& args)
{
    if constexpr (std::is_member_function_pointer_v<decltype(run)>)
        return LibraryMethod<run>::Call(object, args);
    else
        return run(object, args);
}

// The handler of every row served on a component's object: finds the
// object, runs the row on it and writes its answer, if any, as the result word.
template <auto& source, auto run, WithoutObject without = WithoutObject::Refuse>
bool ServeOnObject(const CLibraryArgs& args, std::intptr_t* result)
{
    auto* object = LibraryObject<source>();
    if (!object) {
        if constexpr (without == WithoutObject::Refuse)
            return false;
        *result = 0;
        return true;
    }
    if constexpr (std::is_void_v<decltype(RunOnObject<run>(*object, args))>)
        RunOnObject<run>(*object, args);
    else
        *result = ResultWord(RunOnObject<run>(*object, args));
    return true;
}

// A row that is one method of a slot's object: its argument words are the
// method's parameters.
template <auto& slot, auto member, WithoutObject without = WithoutObject::Refuse>
constexpr LibraryFunction SlotFunction(int number, const char* name)
{
    return {number, name, LibraryMethod<member>::kArgumentWords, ServeOnObject<slot, member, without>};
}

// A row served without an object: run reads the argument words, and its
// answer, if any, is the result word.
template <auto run>
bool ServeFunction(const CLibraryArgs& args, std::intptr_t* result)
{
    if constexpr (std::is_void_v<decltype(run(args))>)
        run(args);
    else
        *result = ResultWord(run(args));
    return true;
}

// A script library: a name and its functions, ordered by number.
struct ScriptLibrary {
    const char* name;
    std::span<const LibraryFunction> functions;

    const LibraryFunction* Find(int number) const;
    // Serves one call: false for an unknown number, or null argument words
    // where the function reads some, or the handler's own refusal.
    bool Call(int number, std::intptr_t* args, std::intptr_t* result) const;
};
