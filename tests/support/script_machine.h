#pragma once
// Runs small programs made by the project's assembler: in a script machine of
// the test's own, or in the executable as a process of its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_main_system.h"
#include "tests/support/test_support.h"
#include "tools/qinasm/assembler.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
class CPage;
}

namespace testsupport {

// The report of main returning.
inline const char* const kMainEnded = "main関数の処理が終わりました";

// Programs end in this loop instead of returning from main where returning would release the globals the test reads.
inline const char* const kSpin = "spin: JUMP spin";

// "a; b; label: c" as assembler lines: one statement a line, a label on its own.
std::string Lines(const std::string& code);

// Assembles the text; an assembler error fails the test (with the text) and leaves the output empty.
qinasm::AssembleOutput AssembleScript(const std::string& source);

struct ScriptOptions {
    bool attachSystem = false; // hand the machine the services of its fake main system, as the start does
    int debugKey = -1;         // the key of a debug-information file paired with the image; none when negative
    std::size_t runSteps = 0;  // instructions run right after the load; none when 0
    bool expectLoaded = true;  // a failed load fails the test
};

// A machine with the services of its fake main system.
inline ScriptOptions WithSystem(int debugKey = -1) { return {.attachSystem = true, .debugKey = debugKey}; }

// Options for a machine run to its halt right after the load.
inline const ScriptOptions kRunToHalt{.runSteps = 200000};

// A machine over an assembled program, loaded (globals made, main entered).
// Everything it writes to standard error while loading and running is kept in
// `errors` (UTF-8, without carriage returns); a sanitizer report fails the test.
class ScriptMachine {
public:
    explicit ScriptMachine(const std::string& source, const ScriptOptions& options = {});
    ~ScriptMachine();
    ScriptMachine(const ScriptMachine&) = delete;
    ScriptMachine& operator=(const ScriptMachine&) = delete;

    // Runs up to `steps` instructions (the run loop's way).
    void RunSteps(std::size_t steps = 100000);
    // Runs as the main system does, through the debug loop when it is entered.
    void Run();

    kelp3vm::CJaffaVM& operator*() { return *vm; }
    kelp3vm::CJaffaVM* operator->() { return vm; }

    std::vector<std::int32_t> Stack() const { return vm->OperandStack().CopyUsed(); }
    bool Reported(const std::string& text) const { return errors.find(text) != std::string::npos; }
    // The text of a string page.
    std::string Text(std::int32_t page) const;
    kelp3vm::CPage* Page(std::int32_t number) const;
    // The word in a slot of the global page (-1 when there is none).
    std::int32_t Global(int slot) const;
    // The elements of the array a global slot holds (empty when unallocated).
    std::vector<std::int32_t> Words(int slot) const;
    // The texts of the string pages those elements name.
    std::vector<std::string> Texts(int slot) const;
    int LivePages() const;

    FakeMainSystem system{FakeMainSystem::ScriptServices()};
    kelp3vm::CJaffaVM* vm = new kelp3vm::CJaffaVM(nullptr);
    std::vector<unsigned char> image;
    bool assembled = false;
    bool loaded = false;
    std::string errors;

private:
    void Collect();
};

// What a program left after running to its halt: the operand stack (bottom first) and the reports.
struct Outcome {
    std::vector<std::int32_t> stack;
    std::string errors;
};

// Runs the program to its halt; `look` sees the machine before it is released.
Outcome RunProgram(const std::string& source, const std::function<void(kelp3vm::CJaffaVM&)>& look = {});

// The program "main main / func main int / <body>; PUSH 0; RETURN" (two int locals) with extra text before and after.
std::string MainProgram(const std::string& body, const std::string& head = "", const std::string& tail = "");

struct Case {
    std::string code;                // body of main; a word is pushed for main's RETURN to drop
    std::vector<std::int32_t> stack; // after the run, bottom first
    const char* error = nullptr;     // expected report; null: main ended normally
};

// Each case runs as main of `head` (tables, globals) followed by `tail` (further functions).
void RunCases(const std::vector<Case>& cases, const std::string& head = "",
              const std::string& locals = "local int l0\nlocal int l1\n", const std::string& tail = "");

// Each case runs as a program that ends in kSpin, made by `program` from the case's code: a case that expects
// a report checks for it, the others that nothing halted the machine.
void RunSpinningCases(const std::vector<Case>& cases, const std::function<std::string(const std::string&)>& program);

// The process form: the executable started headless in `game`, whose "Game.jab" is the assembled program
// (the settings file is the caller's). Standard error comes back without carriage returns.
ProcessResult RunScriptProcess(const std::string& source, const TempFolder& game, const TempFolder& home);

} // namespace testsupport
