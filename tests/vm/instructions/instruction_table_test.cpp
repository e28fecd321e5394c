/*
 * Checks the instruction table against a hand-written picture of the opcode space. The first test
 * walks each opcode below kInstructionCount, comparing defined entries with the list of gaps and
 * mapping each name back to its number. The second pins chosen names to their opcode, operand
 * kinds and encoded size.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vm/instructions/instruction_table.h"

namespace kelp3vm {
namespace {

TEST(InstructionTable, HasEveryDefinedOpcodeOnceAndTheGapsUndefined)
{
    const std::set<unsigned> gaps = {43,  69,  71,  74,  75,  76,  80,  107, 108, 110, 120, 145,
                                     146, 151, 187, 194, 195, 196, 197, 198, 203, 207, 221, 222};
    std::set<std::string> names;
    int defined = 0;
    for (unsigned op = 0; op < kInstructionCount; ++op) {
        const InstructionInfo& info = GetInstructionInfo(op);
        // The range 156 to 174 holds 19 opcodes and the list above 24, which gives the 43
        // undefined ones expected below.
        const bool gap = gaps.count(op) || (op >= 156 && op <= 174);
        EXPECT_EQ(info.Defined(), !gap) << op;
        // Gaps need a handler too, while a number past the table, such as 258, yields null.
        EXPECT_NE(g_instructionHandlers[op], nullptr) << op;
        if (!info.Defined())
            continue;
        ++defined;
        EXPECT_TRUE(names.insert(std::string(info.name)).second) << info.name;
        EXPECT_EQ(FindOpcode(info.name), static_cast<int>(op));
        EXPECT_LE(info.operandCount, kMaxOperands);
    }
    EXPECT_EQ(defined, kDefinedInstructionCount);
    EXPECT_EQ(kInstructionCount - defined, 43);
    EXPECT_FALSE(GetInstructionInfo(258).Defined());
    EXPECT_FALSE(GetInstructionInfo(0xFFFF).Defined());
    EXPECT_EQ(GetInstructionHandler(258), nullptr);
    EXPECT_EQ(FindOpcode("NO_SUCH"), -1);
    EXPECT_EQ(FindOpcode(""), -1);
}

TEST(InstructionTable, OperandsAndSizes)
{
    using K = OperandKind;
    struct Case {
        const char* name;
        int opcode;
        std::vector<K> operands;
    } cases[] = {
        {"PUSH", 0, {K::Int}},
        {"POP", 1, {}},
        {"F_PUSH", 64, {K::Float}},
        {"JUMP", 44, {K::Offset}},
        {"CALLFUNC", 48, {K::Function}},
        {"CALLHLL", 90, {K::Library, K::LibraryFunction}},
        {"EOF", 98, {K::File}},
        {"SH_LOCALCREATE", 129, {K::Slot, K::Struct}},
        {"SH_IF_LOCALREF_LT_IMM", 184, {K::Slot, K::Int, K::Offset}},
        {"SH_IF_SREF_NE_STR0", 211, {K::String, K::Offset}},
        {"SH_LOCALREF_OUTSIDE", 240, {K::Slot, K::Int, K::Int}},
        {"DG_CALL", 244, {K::DelegateType, K::Offset}},
        {"DG_STR_TO_METHOD", 257, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(FindOpcode(c.name), c.opcode);
        const InstructionInfo& info = GetInstructionInfo(c.opcode);
        // Must be an ASSERT: the loop below indexes by the expected count.
        ASSERT_EQ(info.operandCount, c.operands.size());
        for (std::size_t i = 0; i < c.operands.size(); ++i)
            EXPECT_EQ(info.operands[i], c.operands[i]);
        // An instruction takes two bytes for the opcode and four per operand, so three operands
        // make 14.
        EXPECT_EQ(info.Size(), 2 + 4 * static_cast<int>(c.operands.size()));
    }
    EXPECT_EQ(OP_EOF, 98);
    EXPECT_EQ(OP_DG_STR_TO_METHOD, 257);
}

} // namespace
} // namespace kelp3vm
