/*
 * Describes the VM's instruction set through one macro list, expanded here into the Opcode
 * enumeration and in instruction_table.cpp into the tables of operand kinds and handlers. An
 * opcode number selects an InstructionInfo, whose size tells how far away the next instruction
 * lies, and an InstructionHandler, which reads the operands itself and acts on the VM. Because the
 * handler does its own reading, the operand kinds listed for an opcode have to match what the
 * handler reads, in the same order.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace kelp3vm {

// A forward declaration is enough, since handlers take the VM by reference.
class CJaffaVM;

// Every handler reads its own operands at the instruction pointer.
using InstructionHandler = void (*)(CJaffaVM& vm);

// A kind says what an operand refers to, not how wide it is: each operand counts as four bytes in
// InstructionInfo::Size.
enum class OperandKind : std::uint8_t {
    // Being zero, this is what value-initialised operand entries past operandCount hold.
    None,
    // A literal value. SH_LOCALREF_OUTSIDE takes two as bounds, low included and high excluded:
    // with 0 and 10, a slot holding 9 pushes 0 and one holding 10 pushes 1.
    Int,
    Float,
    // An index into a page, such as the local page for SH_LOCALREF_OUTSIDE, where an index outside
    // the page is an instruction error.
    Slot,
    // A jump target: DG_CALL hands its second operand to JumpTo once no live entry is left to
    // call.
    Offset,
    Function,
    Struct,
    String,
    Message,
    File,
    Table,
    // Read before the function number, which is looked up within this library.
    Library,
    LibraryFunction,
    Number,
    // An index into the image's delegate types; DG_CALLBEGIN and DG_CALL check its range before
    // using the record.
    DelegateType,
};

// The one list of opcodes: number, name, operand kinds. Names, the Opcode
// enumeration, the assembler's look-up and the dispatch table all derive from it.
// clang-format off
#define KELP3VM_INSTRUCTIONS(X) \
    X(0, PUSH, Int) X(1, POP) X(2, REF) X(3, REFREF) X(4, PUSH_GLOBALPAGE) X(5, PUSH_LOCALPAGE) \
    X(6, NEG) X(7, NOT) X(8, BITNOT) X(9, ADD) X(10, SUB) X(11, MUL) X(12, DIV) X(13, MOD) \
    X(14, AND) X(15, OR) X(16, XOR) X(17, LSHIFT) X(18, RSHIFT) X(19, LT) X(20, GT) X(21, LTE) \
    X(22, GTE) X(23, NE) X(24, EQ) X(25, ASSIGN) X(26, PLUSA) X(27, MINUSA) X(28, MULA) \
    X(29, DIVA) X(30, MODA) X(31, ANDA) X(32, ORA) X(33, XORA) X(34, LSHIFTA) X(35, RSHIFTA) \
    X(36, F_ASSIGN) X(37, F_PLUSA) X(38, F_MINUSA) X(39, F_MULA) X(40, F_DIVA) X(41, DUP2) \
    X(42, DUP_X2) X(44, JUMP, Offset) X(45, JUMP_IF_ZERO, Offset) X(46, JUMP_IF_NOT_ZERO, Offset) \
    X(47, RETURN) X(48, CALLFUNC, Function) X(49, INC) X(50, DEC) X(51, FTOI) X(52, ITOF) \
    X(53, F_NEG) X(54, F_ADD) X(55, F_SUB) X(56, F_MUL) X(57, F_DIV) X(58, F_LT) X(59, F_GT) \
    X(60, F_LTE) X(61, F_GTE) X(62, F_NE) X(63, F_EQ) X(64, F_PUSH, Float) X(65, S_PUSH, String) \
    X(66, S_POP) X(67, S_ADD) X(68, S_ASSIGN) X(70, S_REF) X(72, S_NE) X(73, S_EQ) X(77, SR_POP) \
    X(78, SR_ASSIGN) X(79, SR_REF, Struct) X(81, A_ALLOC) X(82, A_REALLOC) X(83, A_FREE) \
    X(84, A_NUMOF) X(85, A_COPY) X(86, A_FILL) X(87, C_REF) X(88, C_ASSIGN) X(89, MSG, Message) \
    X(90, CALLHLL, Library, LibraryFunction) X(91, PUSH_STRUCTPAGE) X(92, CALLMETHOD, Function) \
    X(93, SH_GLOBALREF, Slot) X(94, SH_LOCALREF, Slot) X(95, CMD_SWITCH, Table) \
    X(96, CMD_STRSWITCH, Table) X(97, FUNC, Function) X(98, EOF, File) X(99, CALLSYS, Number) \
    X(100, CMD_SJUMP) X(101, ONJUMP) X(102, SWAP) X(103, SH_STRUCTREF, Slot) X(104, S_LENGTH) \
    X(105, S_LENGTHBYTE) X(106, I_STRING) X(109, R_ASSIGN) X(111, ASSERT) X(112, S_LT) \
    X(113, S_GT) X(114, S_LTE) X(115, S_GTE) X(116, S_LENGTH2) X(117, S_LENGTHBYTE2) X(118, NEW) \
    X(119, DELETE) X(121, A_REF) X(122, DUP) X(123, OVER) X(124, SP_INC) X(125, SP_DEC) \
    X(126, ENDFUNC, Function) X(127, R_EQ) X(128, R_NE) X(129, SH_LOCALCREATE, Slot, Struct) \
    X(130, SH_LOCALDELETE, Slot) X(131, STOI) X(132, A_PUSHBACK) X(133, A_POPBACK) X(134, S_EMPTY) \
    X(135, A_EMPTY) X(136, A_ERASE) X(137, A_INSERT) X(138, SH_LOCALINC, Slot) \
    X(139, SH_LOCALDEC, Slot) X(140, SH_LOCALASSIGN, Slot, Int) X(141, ITOB) X(142, S_FIND) \
    X(143, S_GETPART) X(144, A_SORT) X(147, FTOS) X(148, S_MOD) X(149, S_PLUSA2) X(150, OBJSWAP) \
    X(152, SR_REF2, Struct) X(153, S_ERASE2) X(154, S_PUSHBACK2) X(155, S_POPBACK2) X(175, A_FIND) \
    X(176, A_REVERSE) X(177, SH_SR_ASSIGN) X(178, SH_STRUCTREF_ASSIGN_LOCALREF, Slot, Slot) \
    X(179, SH_GLOBALREF_A_NUMOF, Slot) X(180, SH_STRUCTREF_A_NUMOF, Slot) \
    X(181, SH_STRUCTASSIGN, Slot, Int) X(182, SH_LOCALREFREF, Slot) X(183, SH_LOCALSUB, Slot, Int) \
    X(184, SH_IF_LOCALREF_LT_IMM, Slot, Int, Offset) X(185, SH_IF_LOCALREF_GE_IMM, Slot, Int, Offset) \
    X(186, SH_LOCALREFREF_ASSIGN_STRUCTREF, Slot, Slot) X(188, SH_GLOBALREF_ASSIGN_LOCALREF, Slot, Slot) \
    X(189, SH_STRUCTREF_GT_IMM, Slot, Int) X(190, SH_STRUCTREF_ITOB_LOCALREF, Slot, Slot) \
    X(191, SH_LOCALREF_ASSIGN_STRUCTREF, Slot, Slot) X(192, SH_IF_STRUCTREF_NE_LOCALREF, Slot, Slot, Offset) \
    X(193, SH_IF_STRUCTREF_GT_IMM, Slot, Int, Offset) X(199, SH_IF_STRUCTREF_Z, Slot, Offset) \
    X(200, SH_IF_STRUCT_A_NOT_EMPTY, Slot, Offset) X(201, SH_IF_LOCALREF_GT_IMM, Slot, Int, Offset) \
    X(202, SH_IF_STRUCTREF_NE_IMM, Slot, Int, Offset) X(204, SH_IF_LOCALREF_NE_IMM, Slot, Int, Offset) \
    X(205, SH_IF_STRUCTREF_EQ_IMM, Slot, Int, Offset) X(206, SH_GLOBALASSIGN, Slot, Int) \
    X(208, SH_STRUCTREF_A_PUSHBACK_LOCALREF, Slot, Slot) X(209, SH_GLOBALREF_A_PUSHBACK_LOCALREF, Slot, Slot) \
    X(210, SH_LOCALREF_A_PUSHBACK_LOCALREF, Slot, Slot) X(211, SH_IF_SREF_NE_STR0, String, Offset) \
    X(212, SH_S_ASSIGN_REF) X(213, SH_A_FIND_SREF) X(214, SH_SREF_EMPTY) \
    X(215, SH_STRUCTSREF_EQ_LOCALSREF, Slot, Slot) X(216, SH_LOCALSREF_EQ_STR0, Slot, String) \
    X(217, SH_STRUCTSREF_NE_LOCALSREF, Slot, Slot) X(218, SH_LOCALSREF_NE_STR0, Slot, String) \
    X(219, SH_STRUCTREF_SR_REF, Slot, Struct) X(220, SH_STRUCTREF_S_REF, Slot) \
    X(223, SH_GLOBALREF_S_REF, Slot) X(224, SH_LOCALREF_S_REF, Slot) \
    X(225, SH_LOCALREF_SASSIGN_LOCALSREF, Slot, Slot) X(226, SH_LOCALREF_A_PUSHBACK_LOCALSREF, Slot, Slot) \
    X(227, SH_S_ASSIGN_FUNCSTACKNAME) X(228, SH_S_ASSIGN_STR0, String) X(229, SH_SASSIGN_LOCALSREF, Slot) \
    X(230, SH_STRUCTREF_SASSIGN_LOCALSREF, Slot, Slot) X(231, SH_LOCALSREF_EMPTY, Slot) \
    X(232, SH_GLOBALREF_A_PUSHBACK_LOCALSREF, Slot, Slot) X(233, SH_STRUCTREF_A_PUSHBACK_LOCALSREF, Slot, Slot) \
    X(234, SH_STRUCTSREF_EMPTY, Slot) X(235, SH_GLOBALSREF_EMPTY, Slot) X(236, SH_SASSIGN_STRUCTSREF, Slot) \
    X(237, SH_SASSIGN_GLOBALSREF, Slot) X(238, SH_STRUCTSREF_NE_STR0, Slot, String) \
    X(239, SH_GLOBALSREF_NE_STR0, Slot, String) X(240, SH_LOCALREF_OUTSIDE, Slot, Int, Int) \
    X(241, A_SORT_MEM) X(242, DG_SET) X(243, DG_ADD) X(244, DG_CALL, DelegateType, Offset) \
    X(245, DG_NUMOF) X(246, DG_EXIST) X(247, DG_ERASE) X(248, DG_CLEAR) X(249, DG_COPY) \
    X(250, DG_ASSIGN) X(251, DG_PLUSA) X(252, DG_POP) X(253, DG_NEW_FROM_METHOD) X(254, DG_MINUSA) \
    X(255, DG_CALLBEGIN, DelegateType) X(256, DG_NEW) X(257, DG_STR_TO_METHOD)
// clang-format on

// OP_ prefix: plain EOF would collide with the C library's macro.
enum Opcode : std::uint16_t {
// The operand kinds are dropped here. A name next to ## is not macro-expanded first, so EOF
// becomes OP_EOF even where the C macro is defined.
#define KELP3VM_OPCODE_ENUM(number, name, ...) OP_##name = number,
    // Two entries must not share a number: the enumeration would accept it, but in the info table
    // the later entry would replace the earlier one.
    KELP3VM_INSTRUCTIONS(KELP3VM_OPCODE_ENUM)
#undef KELP3VM_OPCODE_ENUM
};

// One more than the highest number. Adding opcode 258 means raising this, or the constant tables
// are indexed past their end and the build fails.
inline constexpr int kInstructionCount = 258; // opcodes 0..257
// The 258 numbers less the 43 gaps; it changes whenever an entry is added to the list.
inline constexpr int kDefinedInstructionCount = 215;
// Reached by the compare-and-jump forms, such as SH_IF_LOCALREF_LT_IMM with its slot, value and
// offset. A longer operand list needs a larger value here.
inline constexpr int kMaxOperands = 3;

// A default-built entry has no name and no operands, which is how a gap is told from an opcode.
struct InstructionInfo {
    // Views a string literal made from the macro list, so it stays valid for the whole run.
    std::string_view name; // empty: undefined opcode
    std::uint8_t operandCount = 0;
    std::array<OperandKind, kMaxOperands> operands{};

    bool Defined() const { return !name.empty(); }
    // Two bytes of opcode, then four per operand: POP takes 2, PUSH 6, CALLHLL 10 and
    // SH_IF_LOCALREF_LT_IMM 14. An undefined entry also gives 2, so test Defined() before stepping
    // over code with this.
    int Size() const { return 2 + 4 * operandCount; } // bytes in the code block
};

// Name and operands of an opcode; an undefined entry (empty name) for the 43
// gaps and for anything above 257.
const InstructionInfo& GetInstructionInfo(unsigned opcode);

// The opcode named `name` (as in the table, e.g. "SH_LOCALREF"), or -1.
int FindOpcode(std::string_view name);

// Dispatch table: every entry is set; undefined opcodes report the VM's
// undefined-opcode error, opcodes not built yet report it too.
extern const std::array<InstructionHandler, kInstructionCount> g_instructionHandlers;

// Above 257 this gives null, where GetInstructionInfo gives an undefined entry, so callers must
// test the result before calling it. A gap inside the range still yields a callable handler, which
// reports the error.
inline InstructionHandler GetInstructionHandler(unsigned opcode)
{
    return opcode < kInstructionCount ? g_instructionHandlers[opcode] : nullptr;
}

} // namespace kelp3vm
