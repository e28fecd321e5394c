// The interpreter's hot loop. The handler table stays the one authority on
// what an instruction does: the loop runs the most frequent instructions inline
// only while every check passes, with the instruction pointer, the operand stack
// top and the local page's slots in registers, and gives any other opcode, and
// any case that would report an error, to the table's handler. Dispatch is a
// computed goto (a GNU extension g++ and clang both take).
#include <array>
#include <cstring>

#include "platform/text/sjis.h"

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/instructions/instruction_table.h"
#include "vm/instructions/integer_ops.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {

namespace {

// Words and size of a page the loop reads slots from; none gives no slots.
struct SSlots {
    std::int32_t* words = nullptr;
    std::size_t count = 0;

    void Load(CPage* page)
    {
        words = page ? reinterpret_cast<std::int32_t*>(page->GetData()) : nullptr;
        count = words ? static_cast<std::size_t>(page->GetSlotCount()) : 0;
    }
    // Null outside the page: index is an operand, negative values included.
    std::int32_t* At(std::int32_t index) const
    {
        return static_cast<std::uint32_t>(index) < count ? words + index : nullptr;
    }
};

} // namespace

// The opcodes the loop runs inline; each has a label L_<name> in Interpret.
#define KELP3VM_FAST_INSTRUCTIONS(F) \
    F(PUSH) F(F_PUSH) F(POP) F(DUP) F(PUSH_LOCALPAGE) F(PUSH_GLOBALPAGE) \
    F(ADD) F(SUB) F(MUL) F(DIV) F(MOD) F(AND) F(OR) F(XOR) F(LT) F(GT) F(LTE) F(GTE) F(NE) F(EQ) F(NOT) F(NEG) \
    F(SH_LOCALREF) F(SH_STRUCTREF) F(SH_GLOBALREF) F(SH_LOCALINC) F(SH_LOCALDEC) F(SH_LOCALASSIGN) \
    F(REF) F(ASSIGN) F(PLUSA) F(MINUSA) F(JUMP) F(JUMP_IF_ZERO) F(JUMP_IF_NOT_ZERO) \
    F(SH_IF_LOCALREF_LT_IMM) F(SH_IF_LOCALREF_GE_IMM) F(SH_IF_LOCALREF_GT_IMM) F(SH_IF_LOCALREF_NE_IMM) \
    F(CALLFUNC) F(RETURN)

namespace {

enum EFast : std::uint8_t {
    kFastNone,
#define KELP3VM_FAST_ID(name) kFast_##name,
    KELP3VM_FAST_INSTRUCTIONS(KELP3VM_FAST_ID)
#undef KELP3VM_FAST_ID
};

// Opcode → its inline label's index, 0 (the handler table) for the rest.
constexpr std::array<std::uint8_t, kInstructionCount> BuildFastIndex()
{
    std::array<std::uint8_t, kInstructionCount> index{};
#define KELP3VM_FAST_INDEX(name) index[OP_##name] = kFast_##name;
    KELP3VM_FAST_INSTRUCTIONS(KELP3VM_FAST_INDEX)
#undef KELP3VM_FAST_INDEX
    return index;
}

constexpr std::array<std::uint8_t, kInstructionCount> kFastIndex = BuildFastIndex();

inline unsigned LoadOpcode(const unsigned char* p) { return p[0] | unsigned(p[1]) << 8; }

} // namespace

template <bool kNested, bool kCounted>
std::size_t CJaffaVM::Interpret(std::size_t budget)
{
    static const void* const kTargets[] = {
        &&slow,
#define KELP3VM_FAST_LABEL(name) &&L_##name,
        KELP3VM_FAST_INSTRUCTIONS(KELP3VM_FAST_LABEL)
#undef KELP3VM_FAST_LABEL
    };

    // Kept in registers; the members are read only on the way in and out and
    // around the handlers, which may change any of them.
    const unsigned char* code;
    std::size_t size;
    std::size_t ip;
    std::int32_t* base;   // operand stack block
    std::int32_t* sp;     // one past the top word
    std::int32_t* limit;  // end of the block
    SSlots locals;
    std::size_t remaining;    // steps allowed before the next load
    std::size_t loaded;       // remaining as loaded
    std::size_t done = 0;     // steps counted up to the last load
    std::size_t at = SIZE_MAX;   // offset of the instruction last fetched; none since the load

#define KELP3VM_LOAD()                                                                                                 \
    do {                                                                                                               \
        code = codeStart_;                                                                                             \
        size = codeSize_;                                                                                              \
        ip = ip_;                                                                                                      \
        base = stack_.Data();                                                                                          \
        sp = base + stack_.Size();                                                                                     \
        limit = base + stack_.Capacity();                                                                              \
        locals.Load(localPage_);                                                                                       \
        /* A step limit (fuzzing) caps the run; Step takes the step that meets it. */                                  \
        remaining = budget - done < stepsLeft_ ? budget - done : stepsLeft_;                                           \
        loaded = remaining;                                                                                            \
        at = SIZE_MAX;                                                                                                 \
    } while (false)
#define KELP3VM_SAVE()                                                                                                 \
    do {                                                                                                               \
        done += loaded - remaining;                                                                                    \
        if (stepsLeft_ != SIZE_MAX)                                                                                    \
            stepsLeft_ -= loaded - remaining;                                                                          \
        ip_ = ip;                                                                                                      \
        stack_.SetSize(static_cast<std::size_t>(sp - base));                                                           \
        if (at != SIZE_MAX) {                                                                                          \
            instructionOffset_ = static_cast<std::int32_t>(at);                                                        \
            currentOpcode_ = LoadOpcode(code + at);                                                                    \
        }                                                                                                              \
    } while (false)
// Bounds of operand and jump reads, as ReadOperand and JumpTo check them.
#define KELP3VM_HAS_OPERANDS(bytes) (ip + (bytes) <= size)
#define KELP3VM_VALID_TARGET(offset) (static_cast<std::uint32_t>(offset) < size && (offset) >= 0)
#define KELP3VM_OPERAND(n) LoadWord(code + ip + 4 * (n))
#define KELP3VM_DEPTH() static_cast<std::size_t>(sp - base)

// Fetches the next opcode and jumps to its label; stops before a step Step must take.
#define KELP3VM_NEXT()                                                                                                 \
    do {                                                                                                               \
        if ((kCounted && remaining == 0) || ip + 2 > size) [[unlikely]]                                                \
            goto out;                                                                                                  \
        if (kCounted)                                                                                                  \
            --remaining;                                                                                               \
        at = ip;                                                                                                       \
        const unsigned next = LoadOpcode(code + ip);                                                                   \
        ip += 2;                                                                                                       \
        goto* kTargets[next < kInstructionCount ? kFastIndex[next] : std::uint8_t{kFastNone}];                   \
    } while (false)
#define KELP3VM_CHECK(condition)                                                                                       \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            goto slow;                                                                                                 \
    } while (false)

    if (!execute_)
        return 0;   // Step refuses, and the caller halts as it always did
    KELP3VM_LOAD();
    KELP3VM_NEXT();

L_PUSH:
L_F_PUSH:
    KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(4) && sp != limit);
    *sp++ = KELP3VM_OPERAND(0);
    ip += 4;
    KELP3VM_NEXT();
L_POP:
    KELP3VM_CHECK(sp != base);
    --sp;
    KELP3VM_NEXT();
L_DUP:
    KELP3VM_CHECK(sp != base && sp != limit);
    *sp = sp[-1];
    ++sp;
    KELP3VM_NEXT();
L_PUSH_LOCALPAGE:
    KELP3VM_CHECK(sp != limit);
    *sp++ = LocalPageNumber();
    KELP3VM_NEXT();
L_PUSH_GLOBALPAGE:
    KELP3VM_CHECK(sp != limit);
    *sp++ = globalPageNumber_;
    KELP3VM_NEXT();

#define KELP3VM_FAST_BINARY(name, expr)                                                                                \
    L_##name:                                                                                                          \
    KELP3VM_CHECK(KELP3VM_DEPTH() >= 2);                                                                                       \
    {                                                                                                                  \
        const std::int32_t a = sp[-2], b = sp[-1];                                                                     \
        sp[-2] = (expr);                                                                                               \
        --sp;                                                                                                          \
    }                                                                                                                  \
    KELP3VM_NEXT();
    KELP3VM_FAST_BINARY(ADD, intops::Add(a, b))
    KELP3VM_FAST_BINARY(SUB, intops::Sub(a, b))
    KELP3VM_FAST_BINARY(MUL, intops::Mul(a, b))
    KELP3VM_FAST_BINARY(DIV, intops::Div(a, b))
    KELP3VM_FAST_BINARY(MOD, intops::Mod(a, b))
    KELP3VM_FAST_BINARY(AND, a & b)
    KELP3VM_FAST_BINARY(OR, a | b)
    KELP3VM_FAST_BINARY(XOR, a ^ b)
    KELP3VM_FAST_BINARY(LT, std::int32_t{a < b})
    KELP3VM_FAST_BINARY(GT, std::int32_t{a > b})
    KELP3VM_FAST_BINARY(LTE, std::int32_t{a <= b})
    KELP3VM_FAST_BINARY(GTE, std::int32_t{a >= b})
    KELP3VM_FAST_BINARY(NE, std::int32_t{a != b})
    KELP3VM_FAST_BINARY(EQ, std::int32_t{a == b})
#undef KELP3VM_FAST_BINARY

L_NOT:
    KELP3VM_CHECK(sp != base);
    sp[-1] = sp[-1] == 0;
    KELP3VM_NEXT();
L_NEG:
    KELP3VM_CHECK(sp != base);
    sp[-1] = intops::Neg(sp[-1]);
    KELP3VM_NEXT();

L_SH_LOCALREF: {
    KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(4) && sp != limit);
    const std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_CHECK(slot);
    *sp++ = *slot;
    ip += 4;
    KELP3VM_NEXT();
}
L_SH_STRUCTREF:
L_SH_GLOBALREF: {
    KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(4) && sp != limit);
    CPage* page = LoadOpcode(code + at) == OP_SH_STRUCTREF ? structPage_ : globalPage_;
    const std::int32_t* slot = page ? page->GetSlotAddress(KELP3VM_OPERAND(0)) : nullptr;
    KELP3VM_CHECK(slot);
    *sp++ = *slot;
    ip += 4;
    KELP3VM_NEXT();
}
L_SH_LOCALINC: {
    KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(4));
    std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_CHECK(slot);
    *slot = intops::Add(*slot, 1);
    ip += 4;
    KELP3VM_NEXT();
}
L_SH_LOCALDEC: {
    KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(4));
    std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_CHECK(slot);
    *slot = intops::Sub(*slot, 1);
    ip += 4;
    KELP3VM_NEXT();
}
L_SH_LOCALASSIGN: {
    KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(8));
    std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_CHECK(slot);
    *slot = KELP3VM_OPERAND(1);
    ip += 8;
    KELP3VM_NEXT();
}

// page index [value]: a slot of any page.
L_REF: {
    KELP3VM_CHECK(KELP3VM_DEPTH() >= 2);
    CPage* page = pages_->GetPage(sp[-1]);
    const std::int32_t* slot = page ? page->GetSlotAddress(sp[-2]) : nullptr;
    KELP3VM_CHECK(slot);
    sp[-2] = *slot;
    --sp;
    KELP3VM_NEXT();
}
#define KELP3VM_FAST_COMPOUND(name, expr)                                                                              \
    L_##name: {                                                                                                        \
        KELP3VM_CHECK(KELP3VM_DEPTH() >= 3);                                                                                   \
        CPage* page = pages_->GetPage(sp[-3]);                                                                         \
        std::int32_t* slot = page ? page->GetSlotAddress(sp[-2]) : nullptr;                                            \
        KELP3VM_CHECK(slot);                                                                                           \
        const std::int32_t a = *slot, b = sp[-1];                                                                      \
        *slot = (expr);                                                                                                \
        sp[-3] = *slot;                                                                                                \
        sp -= 2;                                                                                                       \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_FAST_COMPOUND(ASSIGN, (static_cast<void>(a), b))
    KELP3VM_FAST_COMPOUND(PLUSA, intops::Add(a, b))
    KELP3VM_FAST_COMPOUND(MINUSA, intops::Sub(a, b))
#undef KELP3VM_FAST_COMPOUND

L_JUMP: {
    KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(4));
    const std::int32_t target = KELP3VM_OPERAND(0);
    KELP3VM_CHECK(KELP3VM_VALID_TARGET(target));
    ip = static_cast<std::size_t>(target);
    KELP3VM_NEXT();
}
#define KELP3VM_FAST_JUMP_IF(name, condition)                                                                          \
    L_##name: {                                                                                                        \
        KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(4) && sp != base);                                                                   \
        const std::int32_t target = KELP3VM_OPERAND(0);                                                                        \
        if (condition) {                                                                                               \
            KELP3VM_CHECK(KELP3VM_VALID_TARGET(target));                                                                        \
            ip = static_cast<std::size_t>(target);                                                                     \
        } else {                                                                                                       \
            ip += 4;                                                                                                   \
        }                                                                                                              \
        --sp;                                                                                                          \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_FAST_JUMP_IF(JUMP_IF_ZERO, sp[-1] == 0)
    KELP3VM_FAST_JUMP_IF(JUMP_IF_NOT_ZERO, sp[-1] != 0)
#undef KELP3VM_FAST_JUMP_IF

// slot int offset: jump when the local compares true with the immediate.
#define KELP3VM_FAST_IF_LOCAL(name, op)                                                                                \
    L_##name: {                                                                                                        \
        KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(12));                                                                                \
        const std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));                                                              \
        KELP3VM_CHECK(slot);                                                                                           \
        if (*slot op KELP3VM_OPERAND(1)) {                                                                                     \
            const std::int32_t target = KELP3VM_OPERAND(2);                                                                    \
            KELP3VM_CHECK(KELP3VM_VALID_TARGET(target));                                                                        \
            ip = static_cast<std::size_t>(target);                                                                     \
        } else {                                                                                                       \
            ip += 12;                                                                                                  \
        }                                                                                                              \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_FAST_IF_LOCAL(SH_IF_LOCALREF_LT_IMM, <)
    KELP3VM_FAST_IF_LOCAL(SH_IF_LOCALREF_GE_IMM, >=)
    KELP3VM_FAST_IF_LOCAL(SH_IF_LOCALREF_GT_IMM, >)
    KELP3VM_FAST_IF_LOCAL(SH_IF_LOCALREF_NE_IMM, !=)
#undef KELP3VM_FAST_IF_LOCAL

// A call to a function whose frame holds only plain values, and the return
// from one, run inline; every case the checks refuse (and every frame that
// turns out to hold pages) runs as the handlers do. Nothing changes before
// the checks pass, as for the other inline instructions.
L_CALLFUNC: {
    KELP3VM_CHECK(KELP3VM_HAS_OPERANDS(4));
    const std::int32_t function = KELP3VM_OPERAND(0);
    const CFunction* f = image_->GetFunction(function);
    KELP3VM_CHECK(f);
    const std::int32_t count = f->argumentCount;
    KELP3VM_CHECK(count >= 0 && static_cast<std::size_t>(count) <= kMaxArgumentWords &&
                  KELP3VM_DEPTH() >= static_cast<std::size_t>(count) && count <= f->variableCount);
    KELP3VM_CHECK(!localStack_.Full() && !kindStack_.Full() && !returnStack_.Full());
    KELP3VM_CHECK(KELP3VM_VALID_TARGET(f->address));
    ip += 4;
    sp -= count;   // the arguments come off as the handler pops them, whatever follows
    int number = -1;
    if (!pages_->NewLocalPage(function, number)) [[unlikely]] {
        KELP3VM_SAVE();
        ReportInstructionError("CALLFUNC", "%s", platform::text::Sjis("関数呼び出しに失敗しました"));
        goto resume;
    }
    CPage* page = pages_->GetPage(number);
    localStack_.Push(number);
    localPage_ = page;
    if (page->HasOnlyPlainSlots() && count <= page->GetSlotCount()) [[likely]] {
        // Slot i takes argument i: the words in stack order.
        if (count > 0)
            std::memcpy(page->GetData(), sp, static_cast<std::size_t>(count) * 4);
    } else {
        KELP3VM_SAVE();
        std::int32_t args[kMaxArgumentWords];
        for (std::int32_t k = 0; k < count; ++k)
            args[k] = sp[count - 1 - k];
        if (!CopyArguments(f, args, static_cast<std::size_t>(count))) {
            ReportInstructionError("CALLFUNC", "%s", platform::text::Sjis("関数呼び出しに失敗しました"));
            goto resume;
        }
        kindStack_.Push(kCallFunction);
        returnStack_.Push(static_cast<std::int32_t>(ip));
        ip_ = static_cast<std::size_t>(f->address);
        goto resume;
    }
    kindStack_.Push(kCallFunction);
    returnStack_.Push(static_cast<std::int32_t>(ip));
    ip = static_cast<std::size_t>(f->address);
    locals.Load(page);
    KELP3VM_NEXT();
}
L_RETURN: {
    std::int32_t kind = -1, number = -1, below = -1, offset = -1;
    KELP3VM_CHECK(kindStack_.Top(kind) && kind == kCallFunction && localStack_.At(0, number) &&
                  localStack_.At(1, below) && returnStack_.Top(offset) && KELP3VM_VALID_TARGET(offset));
    CPage* page = pages_->GetPage(number);
    CPage* caller = pages_->GetPage(below);
    KELP3VM_CHECK(page && caller && CPageManager::IsPlainFrame(page));
    kindStack_.Pop();
    localStack_.Pop();
    localPage_ = caller;
    pages_->ReleasePlainFrame(number, page);
    returnStack_.Pop();
    ip = static_cast<std::size_t>(offset);
    locals.Load(caller);
    KELP3VM_NEXT();
}

slow:
    // Everything else, and every case a check refused, through the table from
    // the state the instruction started in: no inline case changes anything
    // before its checks pass.
    KELP3VM_SAVE();
    ExecuteInstruction(currentOpcode_);
resume:
    KELP3VM_LOAD();
    if (kNested ? !execute_ : !execute_ || runState_ != kRunning)
        goto out;
    KELP3VM_NEXT();

out:
    KELP3VM_SAVE();
    return done;
#undef KELP3VM_NEXT
#undef KELP3VM_CHECK
#undef KELP3VM_LOAD
#undef KELP3VM_SAVE
#undef KELP3VM_HAS_OPERANDS
#undef KELP3VM_VALID_TARGET
#undef KELP3VM_OPERAND
#undef KELP3VM_DEPTH
}

template std::size_t CJaffaVM::Interpret<false, true>(std::size_t budget);
template std::size_t CJaffaVM::Interpret<true, true>(std::size_t budget);
template std::size_t CJaffaVM::Interpret<false, false>(std::size_t budget);
template std::size_t CJaffaVM::Interpret<true, false>(std::size_t budget);

} // namespace kelp3vm
