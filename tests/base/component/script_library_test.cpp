/*
 * Checks that a table of numbered functions can be called through ScriptLibrary, with arguments
 * and answers passed as pointer-sized words. A call names a number; the matching row's function
 * reads its words through CLibraryArgs and writes one result word, and a false return means the
 * call was refused. The second half builds rows from methods and plain functions, which fetch
 * their object from a slot or a getter at call time. Those tests share g_counter and g_current, so
 * they must leave both empty.
 */
#include "base/component/script_library.h"
#include <gtest/gtest.h>
#include "base/common/string_wrapper.h"
#include "base/component/component_slot.h"

namespace {

bool Add(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = a.Int(0) + a.Int(1);
    return true;
}
// A float travels as its bits in a word, so the answer goes through FloatWord; assigning the
// quotient directly would convert 1.5 to the integer 1.
bool Half(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = FloatWord(a.Float(0) / 2);
    return true;
}
// Has a row of its own, so a refusal here comes from the function and not from the lookup.
bool Refuse(const CLibraryArgs&, std::intptr_t*) { return false; }
bool Seven(const CLibraryArgs&, std::intptr_t* result)
{
    *result = 7;
    return true;
}

// Columns are number, name, argument words and function. The number is stored, not implied by
// position: Seven sits at index 3 but answers to 5.
constexpr LibraryFunction kFunctions[] = {
    {0, "Add", 2, Add},
    {1, "Half", 1, Half},
    {2, "Refuse", 0, Refuse},
    {5, "Seven", 0, Seven}, // numbers may leave gaps
};
constexpr ScriptLibrary kLibrary{"Test", kFunctions};

} // namespace

TEST(ScriptLibraryTest, CallsByNumberAndRefusesWhatItCannotServe)
{
    std::intptr_t args[] = {40, 2};
    std::intptr_t result = 0;
    EXPECT_TRUE(kLibrary.Call(0, args, &result));
    EXPECT_EQ(result, 42);
    std::intptr_t half[] = {FloatWord(3.0f)};
    EXPECT_TRUE(kLibrary.Call(1, half, &result));
    EXPECT_EQ(result, FloatWord(1.5f));
    // A null argument pointer is accepted here because the row takes no words.
    EXPECT_TRUE(kLibrary.Call(5, nullptr, &result));
    EXPECT_EQ(result, 7);

    // In order: the function itself refuses, a gap in the numbers, past the last number, a
    // negative number, and a row that needs two words but gets no arguments.
    struct Case {
        int number;
        std::intptr_t* args;
    } refused[] = {{2, args}, {3, args}, {6, args}, {-1, args}, {0, nullptr}};
    for (const Case& c : refused)
        EXPECT_FALSE(kLibrary.Call(c.number, c.args, &result)) << c.number;
    EXPECT_FALSE(kLibrary.Call(0, args, nullptr));
    EXPECT_STREQ(kLibrary.Find(5)->name, "Seven");
}

TEST(ScriptLibraryTest, ArgumentsReadByKind)
{
    std::int32_t variable = 3;
    // One word for each kind of argument. The final 0 stands for a null string, which Str passes
    // on as null and Text turns into an empty string.
    std::intptr_t words[] = {-5, FloatWord(2.5f), reinterpret_cast<std::intptr_t>(&variable), 0};
    const CLibraryArgs a(words);
    EXPECT_EQ(a.Int(0), -5);
    EXPECT_TRUE(a.Bool(0));
    EXPECT_FLOAT_EQ(a.Float(1), 2.5f);
    EXPECT_EQ(a.IntRef(2), &variable);
    EXPECT_EQ(a.Str(3), nullptr);
    EXPECT_STREQ(a.Text(3), "");
    common::CStringWrapper text("abc");
    // The cast to IString* comes first so that the word holds the address of that base;
    // reinterpret_cast alone would not adjust the pointer.
    std::intptr_t withText[] = {reinterpret_cast<std::intptr_t>(static_cast<IString*>(&text))};
    EXPECT_STREQ(CLibraryArgs(withText).Text(0), "abc");
}

namespace {

class CCounter {
public:
    // Returns the new total, so 5 with twice set takes an empty counter to 10.
    std::int32_t Add(std::int32_t n, bool twice) { return total_ += twice ? 2 * n : n; }
    float Half() const { return total_ / 2.0f; }
    void Reset() { total_ = 0; }
    std::int32_t total_ = 0;
};

CComponentSlot<CCounter, SlotRelease::Delete> g_counter("Counter");
CCounter* g_current = nullptr;
CCounter* Current() { return g_current; }

// The bool becomes the result word: a total of 1 is above 0, so the script sees 1.
bool AddOne(CCounter& c, const CLibraryArgs&) { return c.Add(1, false) > 0; }

// Add names no policy for a missing object and so refuses, while Half and Reset ask for a zero
// answer. AddOne looks up its object through Current, and Twice needs none.
constexpr LibraryFunction kObjectRows[] = {
    SlotFunction<g_counter, &CCounter::Add>(0, "Add"),
    SlotFunction<g_counter, &CCounter::Half, WithoutObject::AnswerZero>(1, "Half"),
    SlotFunction<g_counter, &CCounter::Reset, WithoutObject::AnswerZero>(2, "Reset"),
    {3, "AddOne", 0, ServeOnObject<Current, AddOne>},
    {4, "Twice", 1, ServeFunction<[](const CLibraryArgs& a) { return 2 * a.Int(0); }>},
};
constexpr ScriptLibrary kObjectLibrary{"Objects", kObjectRows};

} // namespace

// Rows on an object read their arguments by the method's parameters and
// answer by its result; without the object each refuses or answers 0 as its
// row says, and a void row leaves the result word alone.
TEST(ScriptLibraryTest, RowsServedOnAnObject)
{
    // Nobody wrote this count: it comes from the two parameters of CCounter::Add.
    EXPECT_EQ(kObjectRows[0].argumentWords, 2);
    std::intptr_t words[] = {5, 1};
    std::intptr_t result = -1;
    EXPECT_FALSE(kObjectLibrary.Call(0, words, &result));
    EXPECT_TRUE(kObjectLibrary.Call(1, nullptr, &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(kObjectLibrary.Call(3, nullptr, &result));

    g_counter.Replace(new CCounter);
    EXPECT_TRUE(kObjectLibrary.Call(0, words, &result));
    EXPECT_EQ(result, 10);
    EXPECT_TRUE(kObjectLibrary.Call(1, nullptr, &result));
    EXPECT_EQ(result, FloatWord(5.0f));
    // A value no row would answer here, so an untouched result word can be told from a written 0.
    result = -1;
    EXPECT_TRUE(kObjectLibrary.Call(2, nullptr, &result));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(g_counter.Get()->total_, 0);

    CCounter current;
    g_current = &current;
    EXPECT_TRUE(kObjectLibrary.Call(3, nullptr, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(current.total_, 1);
    // The pointer must be cleared before current goes out of scope, or later calls would reach a
    // dead object.
    g_current = nullptr;
    g_counter.Reset();

    std::intptr_t twice[] = {21};
    EXPECT_TRUE(kObjectLibrary.Call(4, twice, &result));
    EXPECT_EQ(result, 42);
}
