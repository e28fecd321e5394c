#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/qinasm/assembler.h"
#include "vm/jaffa_vm.h"

// Assembles a small program, runs it to its halt and hands back what it left.
namespace kelp3vm::scriptrun {

inline const char* const kMainEnded = "main関数の処理が終わりました";

struct Outcome {
    std::vector<std::int32_t> stack; // bottom first
    std::string errors;              // standard error (the reports, UTF-8)
};

// "a; b; label: c" as assembler lines: one statement a line, a label on its own.
inline std::string Lines(const std::string& code)
{
    std::stringstream statements(code);
    std::string statement, lines;
    while (std::getline(statements, statement, ';')) {
        const auto colon = statement.find(':');
        const auto quote = statement.find('"');
        if (colon != std::string::npos && colon < quote &&
            statement.find(' ', statement.find_first_not_of(' ')) > colon) {
            lines += statement.substr(0, colon + 1) + "\n";
            statement = statement.substr(colon + 1);
        }
        lines += statement + "\n";
    }
    return lines;
}

// `look` sees the machine after the run, before it is released.
inline Outcome RunProgram(const std::string& source, const std::function<void(CJaffaVM&)>& look = {})
{
    Outcome outcome;
    qinasm::AssembleOutput assembled;
    std::string error;
    if (!qinasm::Assemble(source, assembled, error)) {
        ADD_FAILURE() << error << "\n" << source;
        return outcome;
    }
    auto* vm = new CJaffaVM(nullptr);
    testing::internal::CaptureStderr();
    const bool loaded = vm->InitFromImage(assembled.image.data(), assembled.image.size());
    if (loaded)
        vm->RunSteps(100000);
    outcome.errors = testing::internal::GetCapturedStderr();
    std::erase(outcome.errors, '\r'); // the error box writes its line breaks as CR LF
    EXPECT_TRUE(loaded) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("runtime error"), std::string::npos) << outcome.errors; // UBSan
    EXPECT_FALSE(vm->IsExecuting());
    outcome.stack = vm->OperandStack().CopyUsed();
    if (look)
        look(*vm);
    vm->Release();
    return outcome;
}

struct Case {
    std::string code;                // body of main; a word is pushed for main's RETURN to drop
    std::vector<std::int32_t> stack; // after the run, bottom first
    const char* error = nullptr;     // expected report; null: main ended normally
};

// Each case runs as main of `head` (tables, globals) followed by `tail` (further functions).
inline void RunCases(const std::vector<Case>& cases, const std::string& head = "",
                     const std::string& locals = "local int l0\nlocal int l1\n", const std::string& tail = "")
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Outcome out = RunProgram("main main\n" + head + "func main int\n" + locals +
                                       Lines(c.code + "; PUSH 0; RETURN") + "end\n" + tail);
        EXPECT_EQ(out.stack, c.stack);
        EXPECT_NE(out.errors.find(c.error ? c.error : kMainEnded), std::string::npos) << out.errors;
        if (c.error) {
            EXPECT_EQ(out.errors.find(kMainEnded), std::string::npos) << out.errors;
        }
    }
}

} // namespace kelp3vm::scriptrun
