// fuzz-runs: 5000
// Loads arbitrary resume payloads into a running machine: a refused payload must
// leave it untouched, an accepted one must leave a heap it can run on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/message_box.h"
#include "tools/qinasm/assembler.h"
#include "vm/jaffa_vm.h"
#include "vm/save/memory_file.h"
#include "vm/save/resume.h"
#include "vm/save/resume_manager.h"

namespace {

// main calls P@m, which calls inner, and inner jumps to itself for ever, so the machine stays in
// the middle of nested calls. The globals give a payload an int, a string, a functype, an array, a
// struct and a delegate to restore.
const char* const kProgram = "main main\nstruct P\nmember int x\nmember functype cb\nend\n"
                             "global int g = 5\nglobal string gs = \"abc\"\nglobal functype gf\nglobal array_int ga\n"
                             "global struct:P gp\nglobal delegate gd\n"
                             "func main int crc=7\nlocal int l0\nPUSH 7\nCALLFUNC P@m\nRETURN\nend\n"
                             "func P@m int crc=8\nPUSH 4\nCALLFUNC inner\nRETURN\nend\n"
                             "func inner int crc=1\nlocal string ls\nspin:\nJUMP spin\nend\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const qinasm::AssembleOutput assembled = [] {
        platform::ui::SetMessageAnswerProvider(
            [](const platform::ui::MessageBoxRequest&) { return platform::ui::MessageAnswer::Ok; });
        qinasm::AssembleOutput out;
        std::string error;
        qinasm::Assemble(kProgram, out, error);
        return out;
    }();
    // Inputs above 1048576 bytes are skipped, which also keeps the size within int for the write
    // below.
    if (size > (1u << 20))
        return 0;
    auto* vm = new kelp3vm::CJaffaVM(nullptr);
    vm->SetStepLimit(2000);
    // The payload is tried only on a machine that started and whose first steps returned false;
    // the program itself can never run to its end.
    if (vm->InitFromImage(assembled.image.data(), assembled.image.size()) && !vm->RunSteps(100)) {
        kelp3vm::CWriteFile out;
        out.Write(data, static_cast<int>(size));
        // Stores the raw input under the name that Read asks for next, so this has to come first.
        vm->ResumeManager().Save("", "<memory>fuzz", out, false);
        kelp3vm::CResume resume(vm->ResumeManager());
        // Only an accepted payload is run on. The steps are bounded because the restored code may
        // loop as well.
        if (resume.Read(*vm, "", "<memory>fuzz", "key"))
            vm->RunSteps(1000);
    }
    vm->Release();
    return 0;
}
