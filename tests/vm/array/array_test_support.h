#pragma once
// Runs small assembled programs and reads back what they left: the operand
// stack, the reports on standard error, and the global variables' pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tools/qinasm/assembler.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::arraytest {

// Programs end in this loop instead of returning from main, which would release the globals the tests read.
inline const char* const kSpin = "spin: JUMP spin";

// "a; b; label: c" as assembler lines: one statement a line, a label on its own.
inline std::string Lines(const std::string& code)
{
    std::stringstream statements(code);
    std::string statement, lines;
    while (std::getline(statements, statement, ';')) {
        const auto colon = statement.find(':');
        if (colon != std::string::npos && statement.find(' ', statement.find_first_not_of(' ')) > colon) {
            lines += statement.substr(0, colon + 1) + "\n";
            statement = statement.substr(colon + 1);
        }
        lines += statement + "\n";
    }
    return lines;
}

class ScriptRun {
public:
    explicit ScriptRun(const std::string& source)
    {
        qinasm::AssembleOutput out;
        std::string error;
        if (!qinasm::Assemble(source, out, error)) {
            ADD_FAILURE() << error << "\n" << source;
            return;
        }
        testing::internal::CaptureStderr();
        loaded = vm->InitFromImage(out.image.data(), out.image.size());
        if (loaded)
            vm->RunSteps(50000);
        // The error dialog ends its lines with CR LF.
        for (char c : testing::internal::GetCapturedStderr())
            if (c != '\r')
                errors += c;
        EXPECT_TRUE(loaded) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors; // UBSan
        stack = vm->OperandStack().CopyUsed();
    }
    ~ScriptRun() { vm->Release(); }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // Still running (in the final loop): nothing halted the script.
    bool Ended() const { return vm->IsExecuting(); }
    bool Reported(const std::string& text) const { return errors.find(text) != std::string::npos; }

    CPage* Page(std::int32_t number) const { return vm->PageManager().GetPage(number); }
    std::int32_t Global(int slot) const
    {
        std::int32_t value = -1;
        vm->GlobalPage()->GetSlot(slot, value);
        return value;
    }
    // Elements of the array in a global slot (empty when unallocated).
    std::vector<std::int32_t> Words(int slot) const
    {
        std::vector<std::int32_t> words;
        const CPage* array = Page(Global(slot));
        for (int i = 0; array && i < array->GetCount(); ++i) {
            std::int32_t w = 0;
            array->GetSlot(i, w);
            words.push_back(w);
        }
        return words;
    }
    // Texts of the string pages named by the elements (UTF-8 is not needed: tests use ASCII).
    std::vector<std::string> Texts(int slot) const
    {
        std::vector<std::string> texts;
        for (std::int32_t w : Words(slot)) {
            const CPage* page = Page(w);
            texts.push_back(page && page->GetKind() == kPageString ? page->GetText() : "<no string>");
        }
        return texts;
    }
    int LivePages() const
    {
        int live = 0;
        for (int i = 0; i < vm->PageManager().GetTableSize(); ++i)
            live += Page(i) != nullptr;
        return live;
    }

    CJaffaVM* vm = new CJaffaVM(nullptr);
    bool loaded = false;
    std::string errors;
    std::vector<std::int32_t> stack;
};

} // namespace kelp3vm::arraytest
