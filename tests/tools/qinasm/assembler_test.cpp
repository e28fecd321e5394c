/*
 * Assembles short sources and checks the result, loading the image with the machine's own CJabFile
 * where its code matters. The tests cover how each kind of operand is encoded, the error text with
 * its line, and raw chunks with the debug key. Operands are read at offsets worked out by hand, so
 * a change of instruction size moves all later checks.
 */
#include <gtest/gtest.h>
#include <string>
#include "tools/qinasm/assembler.h"
#include "vm/image/jab_file.h"
#include "vm/instructions/instruction_table.h"

namespace {

struct Assembled {
    bool ok;
    std::string error;
    qinasm::AssembleOutput output;
};

Assembled AssembleText(const std::string& source)
{
    Assembled a;
    a.ok = qinasm::Assemble(source, a.output, a.error);
    return a;
}

// Reads a little-endian word: the bytes FB FF FF FF give -5.
std::int32_t Word(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24); }

} // namespace

TEST(Assembler, EncodesOperandsByKind)
{
    Assembled a = AssembleText(R"(
global int g
func f int
  arg int x
top:
  PUSH -5
  SH_LOCALREF x
  SH_GLOBALREF g
  JUMP top
  CALLFUNC f
  S_PUSH "s"
  257
  999 1 2
end
)");
    ASSERT_TRUE(a.ok) << a.error;
    kelp3vm::CJabFile jab;
    ASSERT_TRUE(jab.Load(a.output.image.data(), a.output.image.size()));
    const unsigned char* c = jab.GetCode();
    // Six instructions with one operand take 2 + 4 bytes each, 257 has none and takes 2, and 999
    // with two takes 10: 48 in all.
    ASSERT_EQ(jab.GetCodeSize(), 6 * 6 + 2 + 10);
    EXPECT_EQ(c[0] | (c[1] << 8), kelp3vm::OP_PUSH);
    EXPECT_EQ(Word(c + 2), -5);
    EXPECT_EQ(c[6] | (c[7] << 8), kelp3vm::OP_SH_LOCALREF);
    EXPECT_EQ(Word(c + 8), 0);
    EXPECT_EQ(Word(c + 14), 0); // global slot
    EXPECT_EQ(Word(c + 20), 0); // label top
    EXPECT_EQ(Word(c + 26), 0); // function f
    std::string text;
    // The operand is a number that the image resolves to a text, so the text is compared and not
    // the number.
    ASSERT_TRUE(jab.GetString(Word(c + 32), text));
    EXPECT_EQ(text, "s");
    EXPECT_EQ(c[36] | (c[37] << 8), 257);
    EXPECT_EQ(c[38] | (c[39] << 8), 999); // raw opcode numbers take any operand count
    // 999 starts at 38, so its operands lie at 40 and 44; this is the second.
    EXPECT_EQ(Word(c + 44), 2);
}

TEST(Assembler, ReportsErrorsWithTheirLine)
{
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"func f void\n  NOPE\nend\n", "line 2: unknown instruction 'NOPE'"},
        {"func f void\n  PUSH\nend\n", "line 2: 'PUSH' takes 1 operand(s)"},
        {"func f void\n  JUMP nowhere\nend\n", "line 2: unknown label 'nowhere'"},
        {"func f void\n", "line 1: missing 'end'"},
        {"global widget x\n", "line 1: unknown type 'widget'"},
        {"raw ABC 1\n", "line 1: a raw tag has 4 characters, or '-' for none"},
    };
    for (const auto& c : cases) {
        Assembled a = AssembleText(c.source);
        EXPECT_FALSE(a.ok) << c.source;
        EXPECT_EQ(a.error, c.error);
    }
}

TEST(Assembler, RawChunksAndDebugKey)
{
    Assembled a = AssembleText("version none\nkey 9\nraw XXXX 1 b:2 \"s\" 'ab'\n");
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.output.key, 9);
    // Guards the read of the key at offset 12 below.
    ASSERT_GE(a.output.debugFile.size(), 24u);
    EXPECT_EQ(Word(a.output.debugFile.data() + 12), 9);
    kelp3vm::CJabFile jab;
    // The assembler writes raw chunks without asking whether the loader accepts them, which lets
    // tests build images that must be refused.
    EXPECT_FALSE(jab.Load(a.output.image.data(), a.output.image.size())); // XXXX is not a chunk
}
