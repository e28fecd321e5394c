/*
 * Turns the opcode list into two tables indexed by opcode number while compiling: kInfos holds
 * names and operand kinds, g_instructionHandlers the functions that run them. Look-ups by number
 * index the first table directly, and a look-up by name scans it. Both are constant afterwards, so
 * nothing has to be set up at start.
 */
#include "vm/instructions/instruction_table.h"

#include "vm/instructions/handlers.h"

namespace kelp3vm {
namespace {

constexpr OperandKind Int = OperandKind::Int, Float = OperandKind::Float, Slot = OperandKind::Slot,
                      Offset = OperandKind::Offset, Function = OperandKind::Function, Struct = OperandKind::Struct,
                      String = OperandKind::String, Message = OperandKind::Message, File = OperandKind::File,
                      Table = OperandKind::Table, Library = OperandKind::Library,
                      LibraryFunction = OperandKind::LibraryFunction, Number = OperandKind::Number,
                      DelegateType = OperandKind::DelegateType;

template <typename... Kinds>
constexpr InstructionInfo MakeInfo(std::string_view name, Kinds... kinds)
{
    InstructionInfo info{name, static_cast<std::uint8_t>(sizeof...(kinds)), {}};
    // A fourth operand would index past the array, which a constant expression rejects, so the
    // build stops.
    int i = 0;
    ((info.operands[i++] = kinds), ...);
    return info;
}

constexpr std::array<InstructionInfo, kInstructionCount> BuildInfos()
{
    std::array<InstructionInfo, kInstructionCount> infos{};
#define KELP3VM_INFO(number, name, ...) infos[number] = MakeInfo(#name __VA_OPT__(, ) __VA_ARGS__);
    KELP3VM_INSTRUCTIONS(KELP3VM_INFO)
#undef KELP3VM_INFO
    return infos;
}

constexpr std::array<InstructionInfo, kInstructionCount> kInfos = BuildInfos();
constexpr InstructionInfo kUndefined{};

constexpr std::array<InstructionHandler, kInstructionCount> BuildHandlers()
{
    std::array<InstructionHandler, kInstructionCount> handlers{};
    // Three passes, each overwriting the last: gaps such as 43 keep Undefined, listed opcodes
    // become Unsupported, and those with an Exec_ function get it. In another order the real
    // handlers would be wiped.
    for (auto& h : handlers)
        h = &instructions::Undefined;
#define KELP3VM_UNSUPPORTED(number, name, ...) handlers[number] = &instructions::Unsupported;
    KELP3VM_INSTRUCTIONS(KELP3VM_UNSUPPORTED)
#undef KELP3VM_UNSUPPORTED
#define KELP3VM_HANDLER(name) handlers[OP_##name] = &instructions::Exec_##name;
    KELP3VM_HANDLED_INSTRUCTIONS(KELP3VM_HANDLER)
#undef KELP3VM_HANDLER
    return handlers;
}

} // namespace

constinit const std::array<InstructionHandler, kInstructionCount> g_instructionHandlers = BuildHandlers();

const InstructionInfo& GetInstructionInfo(unsigned opcode)
{
    return opcode < kInstructionCount ? kInfos[opcode] : kUndefined;
}

int FindOpcode(std::string_view name)
{
    // Gaps have empty names too, so without this test an empty name would match 43, the first gap.
    if (name.empty())
        return -1;
    for (int i = 0; i < kInstructionCount; ++i)
        if (kInfos[i].name == name)
            return i;
    return -1;
}

} // namespace kelp3vm
