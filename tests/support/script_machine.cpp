/*
 * Turns script source into an image, loads it into a virtual machine and lets tests run it and
 * look at its stack, globals and heap pages. The ScriptMachine constructor assembles and loads,
 * and may run the first steps; each of these stages adds what it wrote to standard error to one
 * errors text. RunProgram and the case runners use a new machine per program, so cases share no
 * state. RunScriptProcess instead writes the image to a file and starts the real program on it.
 */
#include "tests/support/script_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tools/qinasm/image_writer.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/image/debug_file.h"
#include "tests/support/build_paths.h"

namespace testsupport {

using kelp3vm::CJaffaVM;
using kelp3vm::CPage;

// Puts statements separated by semicolons on lines of their own, and a label on a line before its
// statement: "a: PUSH 1; RETURN" becomes "a:", " PUSH 1" and " RETURN". A semicolon splits even
// inside quotes, so texts in the code must not hold one.
std::string Lines(const std::string& code)
{
    std::stringstream statements(code);
    std::string statement, lines;
    while (std::getline(statements, statement, ';')) {
        const auto colon = statement.find(':');
        const auto quote = statement.find('"');
        // A colon ends a label only if it comes before any quote and before the first space after
        // the first word. A search that finds nothing gives npos, the largest value, so a missing
        // quote or space passes the comparison.
        if (colon != std::string::npos && colon < quote &&
            statement.find(' ', statement.find_first_not_of(' ')) > colon) {
            lines += statement.substr(0, colon + 1) + "\n";
            statement = statement.substr(colon + 1);
        }
        lines += statement + "\n";
    }
    return lines;
}

qinasm::AssembleOutput AssembleScript(const std::string& source)
{
    qinasm::AssembleOutput out;
    std::string error;
    if (!qinasm::Assemble(source, out, error)) {
        // This failure does not stop the test, so callers get an empty image and have to check for
        // it.
        ADD_FAILURE() << error << "\n" << source;
        return {};
    }
    return out;
}

ScriptMachine::ScriptMachine(const std::string& source, const ScriptOptions& options)
{
    // A negative key means none; 0 is a key. The same number goes into the debug header below, so
    // image and header agree.
    const std::string text = options.debugKey >= 0 ? "key " + std::to_string(options.debugKey) + "\n" + source : source;
    image = AssembleScript(text).image;
    assembled = !image.empty();
    if (!assembled)
        return;
    if (options.attachSystem) {
        EXPECT_TRUE(vm->AttachSystemInterfaces(&system));
    }
    if (options.debugKey >= 0) {
        const std::vector<unsigned char> header = qinasm::MakeDebugFile(options.debugKey);
        EXPECT_TRUE(vm->DebugFile().LoadHeader(header.data(), header.size()));
    }
    // Googletest allows one capture of standard error at a time. Collect ends this one, and must
    // do so before RunSteps starts its own.
    testing::internal::CaptureStderr();
    loaded = vm->InitFromImage(image.data(), image.size());
    Collect();
    // A test of an image that should be refused turns this off and checks loaded and errors
    // itself.
    if (options.expectLoaded) {
        EXPECT_TRUE(loaded) << errors;
    }
    if (options.runSteps > 0)
        RunSteps(options.runSteps);
}

ScriptMachine::~ScriptMachine() { vm->Release(); }

void ScriptMachine::RunSteps(std::size_t steps)
{
    // Capturing starts even when nothing was loaded, because Collect always ends a capture.
    testing::internal::CaptureStderr();
    if (loaded)
        vm->RunSteps(steps);
    Collect();
}

void ScriptMachine::Run()
{
    testing::internal::CaptureStderr();
    // No step limit is given here, so a script that may not end belongs in RunSteps.
    if (loaded)
        vm->Run();
    Collect();
}

void ScriptMachine::Collect()
{
    // The text grows over loading and every run, so a test sees messages from all stages together.
    errors += testing::internal::GetCapturedStderr();
    std::erase(errors, '\r');                                             // the error box ends its lines with CR LF
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors; // UBSan
}

std::string ScriptMachine::Text(std::int32_t page) const
{
    const CPage* p = Page(page);
    // Built with the length, so a zero byte inside the text does not cut it short.
    return p ? std::string(p->GetText(), static_cast<std::size_t>(p->GetTextLength())) : "<no page>";
}

CPage* ScriptMachine::Page(std::int32_t number) const { return vm->PageManager().GetPage(number); }

std::int32_t ScriptMachine::Global(int slot) const
{
    std::int32_t value = -1;
    // A missing page or slot fails the test without stopping it, and the caller gets -1.
    EXPECT_TRUE(vm->GlobalPage() && vm->GlobalPage()->GetSlot(slot, value)) << "global slot " << slot;
    return value;
}

std::vector<std::int32_t> ScriptMachine::Words(int slot) const
{
    std::vector<std::int32_t> words;
    // The global holds the number of the array's page. If there is no such page the result is
    // empty.
    const CPage* array = Page(Global(slot));
    for (int i = 0; array && i < array->GetCount(); ++i) {
        std::int32_t w = 0;
        array->GetSlot(i, w);
        words.push_back(w);
    }
    return words;
}

std::vector<std::string> ScriptMachine::Texts(int slot) const
{
    std::vector<std::string> texts;
    for (std::int32_t w : Words(slot)) {
        const CPage* page = Page(w);
        // Each word is a page number in turn. A page that is missing or not a string still adds an
        // entry, so positions match the array.
        texts.push_back(page && page->GetKind() == kelp3vm::kPageString ? page->GetText() : "<no string>");
    }
    return texts;
}

int ScriptMachine::LivePages() const
{
    int live = 0;
    for (int i = 0; i < vm->PageManager().GetTableSize(); ++i)
        live += Page(i) != nullptr;
    return live;
}

Outcome RunProgram(const std::string& source, const std::function<void(CJaffaVM&)>& look)
{
    ScriptMachine machine(source);
    if (!machine.assembled)
        return {};
    // The limit turns a program that never ends into a failed check below instead of a hanging
    // test.
    machine.RunSteps(100000);
    EXPECT_FALSE(machine.vm->IsExecuting());
    Outcome outcome{machine.Stack(), machine.errors};
    // Runs after the stack and errors are copied and before the machine is destroyed, so it must
    // not keep pointers into it.
    if (look)
        look(*machine.vm);
    return outcome;
}

std::string MainProgram(const std::string& body, const std::string& head, const std::string& tail)
{
    // The added statements make main return 0 when the body runs through. A head or tail that is
    // not empty has to end its own last line.
    return "main main\n" + head + "func main int\nlocal int l0\nlocal int l1\n" + Lines(body + "; PUSH 0; RETURN") +
        "end\n" + tail;
}

void RunCases(const std::vector<Case>& cases, const std::string& head, const std::string& locals,
              const std::string& tail)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Outcome out = RunProgram("main main\n" + head + "func main int\n" + locals +
                                       Lines(c.code + "; PUSH 0; RETURN") + "end\n" + tail);
        EXPECT_EQ(out.stack, c.stack);
        // A case without an error must reach the normal end message; one with an error must show
        // that error and, below, not the end message.
        EXPECT_NE(out.errors.find(c.error ? c.error : kMainEnded), std::string::npos) << out.errors;
        if (c.error) {
            EXPECT_EQ(out.errors.find(kMainEnded), std::string::npos) << out.errors;
        }
    }
}

void RunSpinningCases(const std::vector<Case>& cases, const std::function<std::string(const std::string&)>& program)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptMachine run(program(c.code), {.runSteps = 50000});
        EXPECT_EQ(run.Stack(), c.stack);
        if (c.error) {
            EXPECT_TRUE(run.Reported(c.error)) << run.errors;
        } else {
            // These programs loop on purpose, so still running after 50000 steps is the success
            // when no error is expected.
            EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
        }
    }
}

ProcessResult RunScriptProcess(const std::string& source, const TempFolder& game, const TempFolder& home)
{
    const std::vector<unsigned char> image = AssembleScript(source).image;
    game.Write("Game.jab", std::string(image.begin(), image.end()));
    ProcessResult result = RunProcess(testsupport::RunExe(), {}, game.Path(), HeadlessEnvironment(home));
    // Without the CRs the text can be compared like the errors of a ScriptMachine.
    std::erase(result.standardError, '\r');
    return result;
}

} // namespace testsupport
