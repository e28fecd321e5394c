// The interpreter's hot loop. The handler table stays the one authority on
// what an instruction does: the loop runs the most frequent instructions inline
// only while every check passes, with the instruction pointer, the operand stack
// top and the local page's slots in registers, and gives any other opcode, and
// any case that would report an error, to the table's handler. Dispatch is a
// computed goto (a GNU extension g++ and clang both take) through a table
// decoded once per image: one byte per code offset says which inline case runs
// there, so the loop neither re-reads opcodes nor re-checks operands and jump
// targets that the decoder has already found inside the code block.
//
// Sections, each opened by its marker line "// [name]":
//   [loop state]     the page and the page table the loop keeps in registers
//   [inline set]     which instructions, and which runs of them, run inline
//   [decoder]        DecodeCode: one byte per code offset names its case
//   [loop set-up]    Interpret's registers and its load, save and fetch macros
//   [single cases]   one instruction each: stack, arithmetic, locals, jumps
//   [merged cases]   runs of instructions taken as one case
//   [calls]          CALLFUNC, the delegate loop and RETURN inline
//   [exits]          the budget spent, the code end, the handler path, the way out
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/text/sjis.h"

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/image/jab_file.h"
#include "vm/image/program_tables.h"
#include "vm/instructions/instruction_table.h"
#include "vm/instructions/integer_ops.h"
#include "vm/instructions/string_instructions.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {

// [loop state] The page and the page table the loop keeps in registers.
namespace {

// Words and size of a page the loop reads slots from; none gives no slots.
struct SSlots {
    CPage* page = nullptr;
    std::int32_t* words = nullptr;
    std::size_t count = 0;
    // The local page number when the page table gives this very page for it,
    // else -1: the merged `x += y` case addresses the slot through that number.
    std::int32_t self = -1;

    [[gnu::always_inline]] void Load(CPage* page, std::int32_t number, const CPageManager& pages)
    {
        Load(page, pages.GetPage(number) == page ? number : -1);
    }
    // number: the page's own number (the caller took the page from the table under it), or -1.
    [[gnu::always_inline]] void Load(CPage* page, std::int32_t number)
    {
        this->page = page;
        words = page ? reinterpret_cast<std::int32_t*>(page->GetData()) : nullptr;
        count = words ? static_cast<std::size_t>(page->GetSlotCount()) : 0;
        self = words ? number : -1;
    }
    // A call frame the caller found under its number in the table: a frame
    // with no slots keeps its data pointer, but no index passes At.
    [[gnu::always_inline]] void LoadFrame(CPage* frame, std::int32_t number)
    {
        page = frame;
        words = reinterpret_cast<std::int32_t*>(frame->RawData());
        count = static_cast<std::size_t>(frame->GetSlotCount());
        self = number;
    }
    // Null outside the page: index is an operand, negative values included.
    std::int32_t* At(std::int32_t index) const
    {
        return static_cast<std::uint32_t>(index) < count ? words + index : nullptr;
    }
};

// The page table as the loop last loaded it: only the handlers draw numbers
// past its end, and the loop reloads it after each.
struct STable {
    CPage* const* pages = nullptr;
    std::size_t size = 0;

    void Load(const CPageManager& manager)
    {
        pages = manager.GetTableData();
        size = static_cast<std::size_t>(manager.GetTableSize());
    }
    // A negative number converts to a size past the table.
    CPage* Get(std::int32_t number) const
    {
        return static_cast<std::size_t>(number) < size ? pages[static_cast<std::size_t>(number)] : nullptr;
    }
};

// The slot `index` of a page (may be null), null outside it.
[[gnu::always_inline]] inline std::int32_t* SlotOf(CPage* page, std::int32_t index)
{
    return page ? page->GetSlotAddress(index) : nullptr;
}

} // namespace

// [inline set] Which instructions, and which runs of them, the loop runs itself.
// The opcodes the loop runs inline; each has a label L_<name> in Interpret.
// clang-format off
#define KELP3VM_FAST_INSTRUCTIONS(F) \
    F(PUSH) F(F_PUSH) F(POP) F(DUP) F(PUSH_LOCALPAGE) F(PUSH_GLOBALPAGE) \
    F(ADD) F(SUB) F(MUL) F(DIV) F(MOD) F(AND) F(OR) F(XOR) F(LSHIFT) F(RSHIFT) \
    F(LT) F(GT) F(LTE) F(GTE) F(NE) F(EQ) F(NOT) F(NEG) F(BITNOT) \
    F(SH_LOCALREF) F(SH_STRUCTREF) F(SH_GLOBALREF) F(SH_LOCALINC) F(SH_LOCALDEC) F(SH_LOCALASSIGN) \
    F(REF) F(ASSIGN) F(PLUSA) F(MINUSA) F(MULA) F(DIVA) F(MODA) F(ANDA) F(ORA) F(XORA) F(LSHIFTA) F(RSHIFTA) \
    F(INC) F(DEC) F(JUMP) F(JUMP_IF_ZERO) F(JUMP_IF_NOT_ZERO) \
    F(SH_IF_LOCALREF_LT_IMM) F(SH_IF_LOCALREF_GE_IMM) F(SH_IF_LOCALREF_GT_IMM) F(SH_IF_LOCALREF_NE_IMM) \
    F(CALLFUNC) F(RETURN) F(DG_CALLBEGIN) F(DG_CALL)
// clang-format on

// Runs of instructions the compiler emits together, run as one case:
// local op constant, the local or global page and a slot index pushed
// together, a global read through its page/index pair, `local += local`
// through the local page, a value returned straight after
// it is computed, an assignment whose value is dropped (a statement), a
// counter stepped and tested, a string appended to as a statement, an
// argument computed and passed straight to a call, the jump back to a
// delegate loop's next call, and the jump back to a loop's test.
// clang-format off
#define KELP3VM_MERGED_INSTRUCTIONS(F) \
    F(LOCALREF_PUSH_ADD) F(LOCALREF_PUSH_SUB) F(LOCALREF_PUSH_MUL) F(LOCALREF_PUSH_AND) F(LOCALREF_PUSH_OR) \
    F(LOCALREF_PUSH_XOR) F(LOCALREF_PUSH_LSHIFT) F(LOCALREF_PUSH_RSHIFT) F(LOCALPAGE_PUSH) F(LOCAL_PLUSA_LOCAL) \
    F(GLOBALPAGE_PUSH) F(GLOBALPAGE_PUSH_REF) \
    F(LOCALREF_RETURN) F(ADD_RETURN) F(LOCALREF_PUSH_ADD_RETURN) F(LOCALREF_PUSH_SUB_RETURN) \
    F(ASSIGN_POP) F(PLUSA_POP) F(MINUSA_POP) F(MULA_POP) F(DIVA_POP) F(MODA_POP) F(ANDA_POP) F(ORA_POP) \
    F(XORA_POP) F(LSHIFTA_POP) F(RSHIFTA_POP) \
    F(LOCALINC_IF_LT) F(LOCALINC_IF_GE) F(LOCALINC_IF_GT) F(LOCALINC_IF_NE) F(S_PLUSA2_POP) \
    F(LOCALREF_PUSH_ADD_CALLFUNC) F(LOCALREF_PUSH_SUB_CALLFUNC) F(JUMP_DG_CALL) \
    F(JUMP_IF_LOCAL_LT) F(JUMP_IF_LOCAL_GE) F(JUMP_IF_LOCAL_GT) F(JUMP_IF_LOCAL_NE)
// clang-format on

namespace {

enum EFast : std::uint8_t {
    kFastNone, // the handler table
    kFastStop, // no instruction fits here: Step reports it
#define KELP3VM_FAST_ID(name) kFast_##name,
    KELP3VM_FAST_INSTRUCTIONS(KELP3VM_FAST_ID) KELP3VM_MERGED_INSTRUCTIONS(KELP3VM_FAST_ID)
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

inline unsigned LoadOpcode(const unsigned char* p) { return bytes::LoadU16(p); }

} // namespace

// [decoder] One byte per code offset: the inline case that runs there.
void CJaffaVM::DecodeCode()
{
    // Callees first: a CALLFUNC decodes inline only for a function whose entry
    // the loop can take without the handler's checks on the table.
    const int functions = image_->GetFunctionCount();
    callees_.assign(static_cast<std::size_t>(functions > 0 ? functions : 0), SCallee{});
    for (int i = 0; i < functions; ++i) {
        const CFunction* f = image_->GetFunction(i);
        const std::vector<SHeapVariable>* variables = layout_->GetFunction(i);
        SCallee& callee = callees_[static_cast<std::size_t>(i)];
        callee.address = f->address;
        callee.argumentCount = f->argumentCount;
        // Counts and address checked, and every variable plain: the frame is made inline.
        bool inlineCall = f->argumentCount >= 0 && static_cast<std::size_t>(f->argumentCount) <= kMaxArgumentWords &&
            f->argumentCount <= f->variableCount && f->address >= 0 &&
            static_cast<std::size_t>(f->address) < codeSize_ && variables;
        if (variables) {
            callee.variables = variables->data();
            callee.variableCount = static_cast<std::int32_t>(variables->size());
            inlineCall = inlineCall && f->argumentCount <= callee.variableCount;
            for (const SHeapVariable& v : *variables)
                inlineCall = inlineCall && valuetype::IsPlain(v.type);
            if (inlineCall)
                callee.argumentRoom = std::min(f->variableCount, callee.variableCount);
        }
    }
    // Delegate types whose argument words and result are plain words.
    auto isWord = [](std::int32_t v) {
        return v == valuetype::kInt || v == valuetype::kFloat || v == valuetype::kFuncType || v == valuetype::kBool;
    };
    const std::vector<CFunction>& types = image_->GetDelegateTypes();
    delegateCalls_.assign(types.size(), SDelegateCall{});
    for (std::size_t t = 0; t < types.size(); ++t) {
        const CFunction& type = types[t];
        SDelegateCall& call = delegateCalls_[t];
        call.argumentCount = type.argumentCount;
        call.resultWords = type.returnType == valuetype::kVoid ? 0 : 1;
        call.inlineCall = type.argumentCount >= 0 &&
            static_cast<std::size_t>(type.argumentCount) <= kMaxArgumentWords &&
            static_cast<std::size_t>(type.argumentCount) <= type.variables.size() &&
            (type.returnType == valuetype::kVoid || isWord(type.returnType));
        for (std::int32_t k = 0; call.inlineCall && k < type.argumentCount; ++k)
            call.inlineCall = isWord(type.variables[static_cast<std::size_t>(k)].type);
    }
    auto inlineDelegate = [this](std::int32_t t) {
        return static_cast<std::uint32_t>(t) < delegateCalls_.size() &&
            delegateCalls_[static_cast<std::size_t>(t)].inlineCall;
    };

    const std::size_t size = codeSize_;
    const unsigned char* code = codeStart_;
    decoded_.assign(size + 1, kFastStop);
    auto validTarget = [size](std::int32_t offset) { return offset >= 0 && static_cast<std::size_t>(offset) < size; };
    for (std::size_t at = 0; at + 2 <= size; ++at) {
        const unsigned opcode = LoadOpcode(code + at);
        std::uint8_t id = opcode < kInstructionCount ? kFastIndex[opcode] : std::uint8_t{kFastNone};
        const std::size_t operands = at + 2;
        // An operand past the code end, a jump outside it or a call the loop
        // cannot take inline stays with the handler, which reports it.
        if (id != kFastNone && operands + 4 * GetInstructionInfo(opcode).operandCount > size)
            id = kFastNone;
        if (id == kFast_JUMP || id == kFast_JUMP_IF_ZERO || id == kFast_JUMP_IF_NOT_ZERO) {
            if (!validTarget(LoadWord(code + operands)))
                id = kFastNone;
        } else if (id == kFast_SH_IF_LOCALREF_LT_IMM || id == kFast_SH_IF_LOCALREF_GE_IMM ||
                   id == kFast_SH_IF_LOCALREF_GT_IMM || id == kFast_SH_IF_LOCALREF_NE_IMM) {
            if (!validTarget(LoadWord(code + operands + 8)))
                id = kFastNone;
        } else if (id == kFast_CALLFUNC) {
            const std::int32_t function = LoadWord(code + operands);
            if (function < 0 || function >= functions || callees_[static_cast<std::size_t>(function)].argumentRoom < 0)
                id = kFastNone; // only plain frames are made inline
        } else if (id == kFast_DG_CALLBEGIN) {
            if (!inlineDelegate(LoadWord(code + operands)))
                id = kFastNone;
        } else if (id == kFast_DG_CALL) {
            if (!inlineDelegate(LoadWord(code + operands)) || !validTarget(LoadWord(code + operands + 4)))
                id = kFastNone;
        }
        decoded_[at] = id;
    }
    // Merged cases start where their first instruction does; a jump into the
    // middle of one still finds the single instructions there.
    auto is = [this, size](std::size_t at, std::uint8_t id) { return at <= size && decoded_[at] == id; };
    // The operation after `SH_LOCALREF, PUSH` → its merged case.
    auto localImmediate = [](std::uint8_t op) -> std::uint8_t {
        switch (op) {
        case kFast_ADD: return kFast_LOCALREF_PUSH_ADD;
        case kFast_SUB: return kFast_LOCALREF_PUSH_SUB;
        case kFast_MUL: return kFast_LOCALREF_PUSH_MUL;
        case kFast_AND: return kFast_LOCALREF_PUSH_AND;
        case kFast_OR: return kFast_LOCALREF_PUSH_OR;
        case kFast_XOR: return kFast_LOCALREF_PUSH_XOR;
        case kFast_LSHIFT: return kFast_LOCALREF_PUSH_LSHIFT;
        case kFast_RSHIFT: return kFast_LOCALREF_PUSH_RSHIFT;
        default: return kFastNone;
        }
    };
    // A compound assignment → the same followed by POP.
    auto statement = [](std::uint8_t op) -> std::uint8_t {
        switch (op) {
        case kFast_ASSIGN: return kFast_ASSIGN_POP;
        case kFast_PLUSA: return kFast_PLUSA_POP;
        case kFast_MINUSA: return kFast_MINUSA_POP;
        case kFast_MULA: return kFast_MULA_POP;
        case kFast_DIVA: return kFast_DIVA_POP;
        case kFast_MODA: return kFast_MODA_POP;
        case kFast_ANDA: return kFast_ANDA_POP;
        case kFast_ORA: return kFast_ORA_POP;
        case kFast_XORA: return kFast_XORA_POP;
        case kFast_LSHIFTA: return kFast_LSHIFTA_POP;
        case kFast_RSHIFTA: return kFast_RSHIFTA_POP;
        default: return kFastNone;
        }
    };
    // A local test after SH_LOCALINC → the two as one case.
    auto steppedTest = [](std::uint8_t op) -> std::uint8_t {
        switch (op) {
        case kFast_SH_IF_LOCALREF_LT_IMM: return kFast_LOCALINC_IF_LT;
        case kFast_SH_IF_LOCALREF_GE_IMM: return kFast_LOCALINC_IF_GE;
        case kFast_SH_IF_LOCALREF_GT_IMM: return kFast_LOCALINC_IF_GT;
        case kFast_SH_IF_LOCALREF_NE_IMM: return kFast_LOCALINC_IF_NE;
        default: return kFastNone;
        }
    };
    // The test a JUMP goes to → the two as one case.
    auto jumpedTest = [](std::uint8_t op) -> std::uint8_t {
        switch (op) {
        case kFast_SH_IF_LOCALREF_LT_IMM: return kFast_JUMP_IF_LOCAL_LT;
        case kFast_SH_IF_LOCALREF_GE_IMM: return kFast_JUMP_IF_LOCAL_GE;
        case kFast_SH_IF_LOCALREF_GT_IMM: return kFast_JUMP_IF_LOCAL_GT;
        case kFast_SH_IF_LOCALREF_NE_IMM: return kFast_JUMP_IF_LOCAL_NE;
        default: return kFastNone;
        }
    };
    auto op = [this, size](std::size_t at) { return at <= size ? decoded_[at] : std::uint8_t{kFastStop}; };
    for (std::size_t at = 0; at < size; ++at) {
        if (is(at, kFast_SH_LOCALREF) && is(at + 6, kFast_PUSH) && localImmediate(op(at + 12)) != kFastNone) {
            const bool returns = is(at + 14, kFast_RETURN);
            const bool calls = is(at + 14, kFast_CALLFUNC);
            if (is(at + 12, kFast_ADD) && returns)
                decoded_[at] = kFast_LOCALREF_PUSH_ADD_RETURN;
            else if (is(at + 12, kFast_SUB) && returns)
                decoded_[at] = kFast_LOCALREF_PUSH_SUB_RETURN;
            else if (is(at + 12, kFast_ADD) && calls)
                decoded_[at] = kFast_LOCALREF_PUSH_ADD_CALLFUNC;
            else if (is(at + 12, kFast_SUB) && calls)
                decoded_[at] = kFast_LOCALREF_PUSH_SUB_CALLFUNC;
            else
                decoded_[at] = localImmediate(op(at + 12));
        } else if (is(at, kFast_SH_LOCALREF) && is(at + 6, kFast_RETURN)) {
            decoded_[at] = kFast_LOCALREF_RETURN;
        } else if (is(at, kFast_ADD) && is(at + 2, kFast_RETURN)) {
            decoded_[at] = kFast_ADD_RETURN;
        } else if (is(at + 2, kFast_POP) && statement(op(at)) != kFastNone) {
            decoded_[at] = statement(op(at));
        } else if (is(at, kFast_PUSH_LOCALPAGE) && is(at + 2, kFast_PUSH) && is(at + 8, kFast_SH_LOCALREF) &&
                   is(at + 14, kFast_PLUSA) && is(at + 16, kFast_POP)) {
            decoded_[at] = kFast_LOCAL_PLUSA_LOCAL;
        } else if (is(at, kFast_PUSH_LOCALPAGE) && is(at + 2, kFast_PUSH)) {
            decoded_[at] = kFast_LOCALPAGE_PUSH;
        } else if (is(at, kFast_PUSH_GLOBALPAGE) && is(at + 2, kFast_PUSH) && is(at + 8, kFast_REF)) {
            decoded_[at] = kFast_GLOBALPAGE_PUSH_REF;
        } else if (is(at, kFast_PUSH_GLOBALPAGE) && is(at + 2, kFast_PUSH)) {
            decoded_[at] = kFast_GLOBALPAGE_PUSH;
        } else if (is(at, kFast_SH_LOCALINC) && steppedTest(op(at + 6)) != kFastNone) {
            decoded_[at] = steppedTest(op(at + 6));
        } else if (is(at, kFast_JUMP) && is(static_cast<std::size_t>(LoadWord(code + at + 2)), kFast_DG_CALL)) {
            decoded_[at] = kFast_JUMP_DG_CALL;
        } else if (is(at, kFast_JUMP) &&
                   jumpedTest(op(static_cast<std::size_t>(LoadWord(code + at + 2)))) != kFastNone) {
            decoded_[at] = jumpedTest(op(static_cast<std::size_t>(LoadWord(code + at + 2))));
        } else if (is(at, kFastNone) && at + 4 <= size && LoadOpcode(code + at) == OP_S_PLUSA2 &&
                   LoadOpcode(code + at + 2) == OP_S_POP) {
            decoded_[at] = kFast_S_PLUSA2_POP;
        }
    }
}

// [loop set-up] Interpret's registers and the macros that load, save and fetch.
template <bool kNested, bool kCounted>
std::size_t CJaffaVM::Interpret(std::size_t budget)
{
    static const void* const kTargets[] = {&&slow, &&stop,
#define KELP3VM_FAST_LABEL(name) &&L_##name,
                                           KELP3VM_FAST_INSTRUCTIONS(KELP3VM_FAST_LABEL)
                                               KELP3VM_MERGED_INSTRUCTIONS(KELP3VM_FAST_LABEL)
#undef KELP3VM_FAST_LABEL
    };

    // Kept in registers; the members are read only on the way in and out and
    // around the handlers, which may change any of them.
    const unsigned char* code;
    const std::uint8_t* decoded;
    std::size_t size;
    std::size_t ip;
    std::int32_t* base;  // operand stack block
    std::int32_t* sp;    // one past the top word
    std::int32_t* limit; // end of the block
    SSlots locals;
    STable table;
    std::size_t remaining = 0; // steps allowed before the next load
    std::size_t loaded = 0;    // remaining as loaded
    std::size_t done = 0;      // steps counted up to the last load
    std::size_t at = SIZE_MAX; // offset of the instruction last fetched; none since the load

#define KELP3VM_LOAD()                                                                                                 \
    do {                                                                                                               \
        code = codeStart_;                                                                                             \
        decoded = decoded_.data();                                                                                     \
        size = codeSize_;                                                                                              \
        ip = ip_;                                                                                                      \
        base = stack_.Data();                                                                                          \
        sp = base + stack_.Size();                                                                                     \
        limit = base + stack_.Capacity();                                                                              \
        locals.Load(localPage_, LocalPageNumber(), *pages_);                                                           \
        table.Load(*pages_);                                                                                           \
        /* A step limit (fuzzing) caps the run; Step takes the step that meets it. */                                  \
        if (kCounted) {                                                                                                \
            remaining = budget - done < stepsLeft_ ? budget - done : stepsLeft_;                                       \
            loaded = remaining;                                                                                        \
        }                                                                                                              \
        at = SIZE_MAX;                                                                                                 \
    } while (false)
#define KELP3VM_SAVE()                                                                                                 \
    do {                                                                                                               \
        /* Uncounted, nothing counts: the caller runs without a step limit. */                                         \
        if (kCounted) {                                                                                                \
            done += loaded - remaining;                                                                                \
            if (stepsLeft_ != SIZE_MAX)                                                                                \
                stepsLeft_ -= loaded - remaining;                                                                      \
        }                                                                                                              \
        ip_ = ip;                                                                                                      \
        stack_.SetSize(static_cast<std::size_t>(sp - base));                                                           \
        if (at != SIZE_MAX) {                                                                                          \
            instructionOffset_ = static_cast<std::int32_t>(at);                                                        \
            currentOpcode_ = LoadOpcode(code + at);                                                                    \
        }                                                                                                              \
    } while (false)
// Operands were found inside the code block when the code was decoded.
#define KELP3VM_OPERAND(n) LoadWord(code + ip + 4 * (n))
#define KELP3VM_DEPTH() static_cast<std::size_t>(sp - base)
#define KELP3VM_ROOM() static_cast<std::size_t>(limit - sp)

// Fetches the next instruction and jumps to its case; stops before a step Step must take.
#define KELP3VM_NEXT()                                                                                                 \
    do {                                                                                                               \
        if (kCounted && remaining-- == 0) [[unlikely]]                                                                 \
            goto exhausted;                                                                                            \
        at = ip;                                                                                                       \
        ip += 2;                                                                                                       \
        goto* kTargets[decoded[at]];                                                                                   \
    } while (false)
#define KELP3VM_CHECK(condition)                                                                                       \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            goto slow;                                                                                                 \
    } while (false)
// A merged case takes `steps` steps at once, or runs its first instruction alone.
#define KELP3VM_MERGED(steps, first, condition)                                                                        \
    do {                                                                                                               \
        if ((kCounted && remaining < (steps)-1) || !(condition)) [[unlikely]]                                          \
            goto first;                                                                                                \
        if (kCounted)                                                                                                  \
            remaining -= (steps)-1;                                                                                    \
    } while (false)

    if (!execute_)
        return 0; // Step refuses, and the caller halts as it always did
    KELP3VM_LOAD();
    if (ip >= decoded_.size()) [[unlikely]]
        goto out;
    KELP3VM_NEXT();

// [single cases] One instruction each: stack, arithmetic, locals, references, jumps.
L_PUSH:
L_F_PUSH:
    KELP3VM_CHECK(sp != limit);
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
    L_##name : KELP3VM_CHECK(KELP3VM_DEPTH() >= 2);                                                                    \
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
    KELP3VM_FAST_BINARY(LSHIFT, intops::ShiftLeft(a, b))
    KELP3VM_FAST_BINARY(RSHIFT, intops::ShiftRight(a, b))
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
L_BITNOT:
    KELP3VM_CHECK(sp != base);
    sp[-1] = ~sp[-1];
    KELP3VM_NEXT();

L_SH_LOCALREF : {
    KELP3VM_CHECK(sp != limit);
    const std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_CHECK(slot);
    *sp++ = *slot;
    ip += 4;
    KELP3VM_NEXT();
}
#define KELP3VM_FAST_PAGE_REF(name, page)                                                                              \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        KELP3VM_CHECK(sp != limit);                                                                                    \
        const std::int32_t* slot = (page) ? (page)->GetSlotAddress(KELP3VM_OPERAND(0)) : nullptr;                      \
        KELP3VM_CHECK(slot);                                                                                           \
        *sp++ = *slot;                                                                                                 \
        ip += 4;                                                                                                       \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_FAST_PAGE_REF(SH_STRUCTREF, structPage_)
    KELP3VM_FAST_PAGE_REF(SH_GLOBALREF, globalPage_)
#undef KELP3VM_FAST_PAGE_REF
L_SH_LOCALINC : {
    std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_CHECK(slot);
    *slot = intops::Add(*slot, 1);
    ip += 4;
    KELP3VM_NEXT();
}
L_SH_LOCALDEC : {
    std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_CHECK(slot);
    *slot = intops::Sub(*slot, 1);
    ip += 4;
    KELP3VM_NEXT();
}
L_SH_LOCALASSIGN : {
    std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_CHECK(slot);
    *slot = KELP3VM_OPERAND(1);
    ip += 8;
    KELP3VM_NEXT();
}

// The slot a page/index pair names, null when there is none; the loop's local
// page is read through the words it holds already.
#define KELP3VM_PAIR_SLOT(number, index) ((number) == locals.self ? locals.At(index) : SlotOf(table.Get(number), index))
// page index [value]: a slot of any page.
L_REF : {
    KELP3VM_CHECK(KELP3VM_DEPTH() >= 2);
    const std::int32_t* slot = KELP3VM_PAIR_SLOT(sp[-2], sp[-1]);
    KELP3VM_CHECK(slot);
    sp[-2] = *slot;
    --sp;
    KELP3VM_NEXT();
}
#define KELP3VM_FAST_COMPOUND(name, expr)                                                                              \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        KELP3VM_CHECK(KELP3VM_DEPTH() >= 3);                                                                           \
        std::int32_t* slot = KELP3VM_PAIR_SLOT(sp[-3], sp[-2]);                                                        \
        KELP3VM_CHECK(slot);                                                                                           \
        const std::int32_t a = *slot, b = sp[-1];                                                                      \
        *slot = (expr);                                                                                                \
        sp[-3] = *slot;                                                                                                \
        sp -= 2;                                                                                                       \
        KELP3VM_NEXT();                                                                                                \
    }                                                                                                                  \
    /* With the POP after it: the value is not pushed back. */                                                         \
    L_##name##_POP:                                                                                                    \
    {                                                                                                                  \
        KELP3VM_MERGED(2, L_##name, KELP3VM_DEPTH() >= 3);                                                             \
        std::int32_t* slot = KELP3VM_PAIR_SLOT(sp[-3], sp[-2]);                                                        \
        if (!slot) [[unlikely]] {                                                                                      \
            if (kCounted)                                                                                              \
                ++remaining;                                                                                           \
            goto L_##name;                                                                                             \
        }                                                                                                              \
        const std::int32_t a = *slot, b = sp[-1];                                                                      \
        *slot = (expr);                                                                                                \
        sp -= 3;                                                                                                       \
        at = ip; /* the POP */                                                                                         \
        ip += 2;                                                                                                       \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_FAST_COMPOUND(ASSIGN, (static_cast<void>(a), b))
    KELP3VM_FAST_COMPOUND(PLUSA, intops::Add(a, b))
    KELP3VM_FAST_COMPOUND(MINUSA, intops::Sub(a, b))
    KELP3VM_FAST_COMPOUND(MULA, intops::Mul(a, b))
    KELP3VM_FAST_COMPOUND(DIVA, intops::Div(a, b))
    KELP3VM_FAST_COMPOUND(MODA, intops::Mod(a, b))
    KELP3VM_FAST_COMPOUND(ANDA, a & b)
    KELP3VM_FAST_COMPOUND(ORA, a | b)
    KELP3VM_FAST_COMPOUND(XORA, a ^ b)
    KELP3VM_FAST_COMPOUND(LSHIFTA, intops::ShiftLeft(a, b))
    KELP3VM_FAST_COMPOUND(RSHIFTA, intops::ShiftRight(a, b))
#undef KELP3VM_FAST_COMPOUND

// page index: the slot stepped, nothing pushed.
#define KELP3VM_FAST_STEP(name, expr)                                                                                  \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        KELP3VM_CHECK(KELP3VM_DEPTH() >= 2);                                                                           \
        std::int32_t* slot = KELP3VM_PAIR_SLOT(sp[-2], sp[-1]);                                                        \
        KELP3VM_CHECK(slot);                                                                                           \
        *slot = (expr);                                                                                                \
        sp -= 2;                                                                                                       \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_FAST_STEP(INC, intops::Add(*slot, 1))
    KELP3VM_FAST_STEP(DEC, intops::Sub(*slot, 1))
#undef KELP3VM_FAST_STEP

L_JUMP:
    ip = static_cast<std::size_t>(KELP3VM_OPERAND(0));
    KELP3VM_NEXT();
#define KELP3VM_FAST_JUMP_IF(name, condition)                                                                          \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        KELP3VM_CHECK(sp != base);                                                                                     \
        --sp;                                                                                                          \
        ip = (condition) ? static_cast<std::size_t>(KELP3VM_OPERAND(0)) : ip + 4;                                      \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_FAST_JUMP_IF(JUMP_IF_ZERO, *sp == 0)
    KELP3VM_FAST_JUMP_IF(JUMP_IF_NOT_ZERO, *sp != 0)
#undef KELP3VM_FAST_JUMP_IF

// slot int offset: jump when the local compares true with the immediate.
#define KELP3VM_FAST_IF_LOCAL(name, op)                                                                                \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        const std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));                                                      \
        KELP3VM_CHECK(slot);                                                                                           \
        ip = *slot op KELP3VM_OPERAND(1) ? static_cast<std::size_t>(KELP3VM_OPERAND(2)) : ip + 12;                     \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_FAST_IF_LOCAL(SH_IF_LOCALREF_LT_IMM, <)
    KELP3VM_FAST_IF_LOCAL(SH_IF_LOCALREF_GE_IMM, >=)
    KELP3VM_FAST_IF_LOCAL(SH_IF_LOCALREF_GT_IMM, >)
    KELP3VM_FAST_IF_LOCAL(SH_IF_LOCALREF_NE_IMM, !=)
#undef KELP3VM_FAST_IF_LOCAL

// [merged cases] Runs of instructions taken as one case.
// SH_LOCALREF slot, PUSH k, then an operation: pushes local op k.
#define KELP3VM_MERGED_LOCAL_IMM(name, op)                                                                             \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        const std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));                                                      \
        KELP3VM_MERGED(3, L_SH_LOCALREF, KELP3VM_ROOM() >= 2 && slot);                                                 \
        *sp++ = op(*slot, LoadWord(code + ip + 6));                                                                    \
        at = ip + 10; /* the operation */                                                                              \
        ip += 12;                                                                                                      \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_MERGED_LOCAL_IMM(LOCALREF_PUSH_ADD, intops::Add)
    KELP3VM_MERGED_LOCAL_IMM(LOCALREF_PUSH_SUB, intops::Sub)
    KELP3VM_MERGED_LOCAL_IMM(LOCALREF_PUSH_MUL, intops::Mul)
    KELP3VM_MERGED_LOCAL_IMM(LOCALREF_PUSH_AND, ([](std::int32_t a, std::int32_t b) { return a & b; }))
    KELP3VM_MERGED_LOCAL_IMM(LOCALREF_PUSH_OR, ([](std::int32_t a, std::int32_t b) { return a | b; }))
    KELP3VM_MERGED_LOCAL_IMM(LOCALREF_PUSH_XOR, ([](std::int32_t a, std::int32_t b) { return a ^ b; }))
    KELP3VM_MERGED_LOCAL_IMM(LOCALREF_PUSH_LSHIFT, intops::ShiftLeft)
    KELP3VM_MERGED_LOCAL_IMM(LOCALREF_PUSH_RSHIFT, intops::ShiftRight)
#undef KELP3VM_MERGED_LOCAL_IMM

// PUSH_LOCALPAGE, PUSH k: the page/index pair of a local, as an assignment starts.
L_LOCALPAGE_PUSH:
    KELP3VM_MERGED(2, L_PUSH_LOCALPAGE, KELP3VM_ROOM() >= 2);
    sp[0] = LocalPageNumber();
    sp[1] = LoadWord(code + ip + 2);
    sp += 2;
    at = ip; // the PUSH
    ip += 6;
    KELP3VM_NEXT();
// PUSH_GLOBALPAGE, PUSH k: the same for a global.
L_GLOBALPAGE_PUSH:
    KELP3VM_MERGED(2, L_PUSH_GLOBALPAGE, KELP3VM_ROOM() >= 2);
    sp[0] = globalPageNumber_;
    sp[1] = LoadWord(code + ip + 2);
    sp += 2;
    at = ip; // the PUSH
    ip += 6;
    KELP3VM_NEXT();
// PUSH_GLOBALPAGE, PUSH k, REF: pushes the global's value. The pair needs
// room for two words on the way, as the single instructions do.
L_GLOBALPAGE_PUSH_REF : {
    const std::int32_t* slot = KELP3VM_PAIR_SLOT(globalPageNumber_, LoadWord(code + ip + 2));
    KELP3VM_MERGED(3, L_PUSH_GLOBALPAGE, KELP3VM_ROOM() >= 2 && slot);
    *sp++ = *slot;
    at = ip + 6; // the REF
    ip += 8;
    KELP3VM_NEXT();
}

// SH_LOCALINC a, then SH_IF_LOCALREF_<op>_IMM b k target: a loop counter
// stepped and tested in one case.
#define KELP3VM_MERGED_STEP_TEST(name, op)                                                                             \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        std::int32_t* counter = locals.At(KELP3VM_OPERAND(0));                                                         \
        const std::int32_t* tested = locals.At(LoadWord(code + ip + 6));                                               \
        KELP3VM_MERGED(2, L_SH_LOCALINC, counter&& tested);                                                            \
        *counter = intops::Add(*counter, 1);                                                                           \
        at = ip + 4; /* the test */                                                                                    \
        ip = *tested op LoadWord(code + ip + 10) ? static_cast<std::size_t>(LoadWord(code + ip + 14)) : ip + 18;       \
        KELP3VM_NEXT();                                                                                                \
    }
    KELP3VM_MERGED_STEP_TEST(LOCALINC_IF_LT, <)
    KELP3VM_MERGED_STEP_TEST(LOCALINC_IF_GE, >=)
    KELP3VM_MERGED_STEP_TEST(LOCALINC_IF_GT, >)
    KELP3VM_MERGED_STEP_TEST(LOCALINC_IF_NE, !=)
#undef KELP3VM_MERGED_STEP_TEST

// A value computed and returned, or passed to a call: the RETURN or CALLFUNC
// runs as its own case does, with no fetch in between (a refused one goes to
// its handler from there).
#define KELP3VM_MERGED_LOCAL_IMM_THEN(name, first, op, then)                                                           \
    L_##name:                                                                                                          \
    {                                                                                                                  \
        const std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));                                                      \
        KELP3VM_MERGED(4, first, KELP3VM_ROOM() >= 2 && slot);                                                         \
        *sp++ = op(*slot, LoadWord(code + ip + 6));                                                                    \
        at = ip + 12; /* the RETURN or CALLFUNC */                                                                     \
        ip += 14;                                                                                                      \
        goto then;                                                                                                     \
    }
    KELP3VM_MERGED_LOCAL_IMM_THEN(LOCALREF_PUSH_ADD_RETURN, L_LOCALREF_PUSH_ADD, intops::Add, L_RETURN)
    KELP3VM_MERGED_LOCAL_IMM_THEN(LOCALREF_PUSH_SUB_RETURN, L_LOCALREF_PUSH_SUB, intops::Sub, L_RETURN)
    KELP3VM_MERGED_LOCAL_IMM_THEN(LOCALREF_PUSH_ADD_CALLFUNC, L_LOCALREF_PUSH_ADD, intops::Add, L_CALLFUNC)
    KELP3VM_MERGED_LOCAL_IMM_THEN(LOCALREF_PUSH_SUB_CALLFUNC, L_LOCALREF_PUSH_SUB, intops::Sub, L_CALLFUNC)
#undef KELP3VM_MERGED_LOCAL_IMM_THEN
// JUMP back to a delegate loop's DG_CALL, or to a loop's test: the target
// runs as its own case does.
#define KELP3VM_MERGED_JUMP(name, target)                                                                              \
    L_##name : KELP3VM_MERGED(2, L_JUMP, true);                                                                        \
    at = static_cast<std::size_t>(KELP3VM_OPERAND(0));                                                                 \
    ip = at + 2;                                                                                                       \
    goto target;
    KELP3VM_MERGED_JUMP(JUMP_DG_CALL, L_DG_CALL)
    KELP3VM_MERGED_JUMP(JUMP_IF_LOCAL_LT, L_SH_IF_LOCALREF_LT_IMM)
    KELP3VM_MERGED_JUMP(JUMP_IF_LOCAL_GE, L_SH_IF_LOCALREF_GE_IMM)
    KELP3VM_MERGED_JUMP(JUMP_IF_LOCAL_GT, L_SH_IF_LOCALREF_GT_IMM)
    KELP3VM_MERGED_JUMP(JUMP_IF_LOCAL_NE, L_SH_IF_LOCALREF_NE_IMM)
#undef KELP3VM_MERGED_JUMP
L_LOCALREF_RETURN : {
    const std::int32_t* slot = locals.At(KELP3VM_OPERAND(0));
    KELP3VM_MERGED(2, L_SH_LOCALREF, sp != limit && slot);
    *sp++ = *slot;
    at = ip + 4; // the RETURN
    ip += 6;
    goto L_RETURN;
}
L_ADD_RETURN:
    KELP3VM_MERGED(2, L_ADD, KELP3VM_DEPTH() >= 2);
    sp[-2] = intops::Add(sp[-2], sp[-1]);
    --sp;
    at = ip; // the RETURN
    ip += 2;
    goto L_RETURN;

// PUSH_LOCALPAGE, PUSH a, SH_LOCALREF b, PLUSA, POP: local a += local b.
L_LOCAL_PLUSA_LOCAL : {
    std::int32_t* target = locals.At(LoadWord(code + ip + 2));
    const std::int32_t* value = locals.At(LoadWord(code + ip + 8));
    KELP3VM_MERGED(5, L_PUSH_LOCALPAGE, KELP3VM_ROOM() >= 3 && locals.self >= 0 && target && value);
    *target = intops::Add(*target, *value);
    at = ip + 14; // the POP
    ip += 16;
    KELP3VM_NEXT();
}

// S_PLUSA2, S_POP: the text appended in place, the result the S_POP drops
// never copied (building a text by appends costs the bytes appended).
L_S_PLUSA2_POP : {
    KELP3VM_MERGED(2, slow, KELP3VM_DEPTH() >= 2);
    if (!instructions::AppendAsStatement(*this, sp[-2], sp[-1])) [[unlikely]] {
        if (kCounted)
            ++remaining;
        goto slow;
    }
    sp -= 2;
    table.Load(*pages_); // a page made may have grown the table
    at = ip;             // the S_POP
    ip += 2;
    KELP3VM_NEXT();
}

// [calls] CALLFUNC, the delegate loop and RETURN inline.
// A call to a function whose frame holds only plain values, and the return
// from one, run inline; every case the checks refuse runs as the handlers do.
// Nothing changes before the checks pass, as for the other inline instructions.
#define KELP3VM_CALL_STACKS_ROOM() (!localStack_.Full() && !kindStack_.Full() && !returnStack_.Full())
// The three call stacks move together; their room was checked.
#define KELP3VM_ENTER_FRAME(number, page, address)                                                                     \
    do {                                                                                                               \
        localStack_.PushUnchecked(number);                                                                             \
        kindStack_.PushUnchecked(kCallFunction);                                                                       \
        returnStack_.PushUnchecked(static_cast<std::int32_t>(ip));                                                     \
        localPage_ = (page);                                                                                           \
        ip = static_cast<std::size_t>(address);                                                                        \
        locals.LoadFrame((page), (number));                                                                            \
    } while (false)
L_CALLFUNC : {
    const std::int32_t function = KELP3VM_OPERAND(0);
    const SCallee& callee = callees_[static_cast<std::size_t>(function)];
    const std::int32_t count = callee.argumentCount;
    KELP3VM_CHECK(KELP3VM_DEPTH() >= static_cast<std::size_t>(count));
    KELP3VM_CHECK(KELP3VM_CALL_STACKS_ROOM());
    int number = -1;
    CPage* page = nullptr;
    // Slot i takes argument i: the words in stack order.
    const int made =
        pages_->NewPlainFrame(function, callee.variables, callee.variableCount, sp - count, count, number, page);
    KELP3VM_CHECK(made != 0); // nothing changed: the handler makes the frame
    sp -= count;              // the arguments come off as the handler pops them, whatever follows
    ip += 4;
    if (made < 0) [[unlikely]] {
        KELP3VM_SAVE();
        ReportInstructionError("CALLFUNC", "%s", platform::text::Sjis("関数呼び出しに失敗しました"));
        goto resume;
    }
    KELP3VM_ENTER_FRAME(number, page, callee.address);
    KELP3VM_NEXT();
}
// The start of a delegate loop over a page whose entries all stay (nothing
// for the handler's clean-up to drop), for a type of plain words: the
// arguments move down over d, then d, the first entry index and a dummy result.
L_DG_CALLBEGIN : {
    const SDelegateCall& type = delegateCalls_[static_cast<std::size_t>(KELP3VM_OPERAND(0))];
    const auto count = static_cast<std::size_t>(type.argumentCount);
    const auto result = static_cast<std::size_t>(type.resultWords);
    KELP3VM_CHECK(KELP3VM_DEPTH() > count && KELP3VM_ROOM() >= 1 + result);
    std::int32_t* d = sp - count - 1;
    const CPage* delegate = table.Get(*d);
    KELP3VM_CHECK(delegate && delegate->GetKind() == kPageDelegate && delegate->DelegatesAreClean());
    const std::int32_t number = *d;
    for (std::size_t k = 0; k < count; ++k)
        d[k] = d[k + 1];
    sp[-1] = number;
    sp[0] = 0; // the index of the next entry
    if (result)
        sp[1] = 0;
    sp += 1 + result;
    ip += 4;
    KELP3VM_NEXT();
}
// A delegate loop step whose next entry is a plain function with a frame of
// plain values: the handler's stack effect (the result dropped, the entry
// index moved on, the argument words kept for the next entry) and the inline
// CALLFUNC's frame. At the loop's end the result stays over the dropped
// arguments. An entry bound to an object, or any check refused, runs the handler.
L_DG_CALL : {
    const SDelegateCall& type = delegateCalls_[static_cast<std::size_t>(KELP3VM_OPERAND(0))];
    const std::int32_t count = type.argumentCount;
    const auto result = static_cast<std::size_t>(type.resultWords);
    KELP3VM_CHECK(KELP3VM_DEPTH() >= result + 2 + static_cast<std::size_t>(count));
    std::int32_t* frame = sp - result - 2; // d, then the next entry's index on top
    const CPage* delegate = table.Get(frame[0]);
    KELP3VM_CHECK(delegate && delegate->GetKind() == kPageDelegate);
    const int entries = delegate->GetDelegateCount();
    if (frame[1] < 0 || frame[1] >= entries) {
        // Every entry called: the result replaces the arguments.
        std::int32_t* args = frame - count;
        if (result)
            args[0] = sp[-1];
        sp = args + result;
        ip = static_cast<std::size_t>(KELP3VM_OPERAND(1));
        KELP3VM_NEXT();
    }
    std::int32_t object = -1, function = -1, serial = 0;
    delegate->GetDelegate(frame[1], object, function, serial);
    KELP3VM_CHECK(object == -1 && static_cast<std::uint32_t>(function) < callees_.size());
    const SCallee& callee = callees_[static_cast<std::size_t>(function)];
    KELP3VM_CHECK(count <= callee.argumentRoom && KELP3VM_CALL_STACKS_ROOM());
    int number = -1;
    CPage* page = nullptr;
    // Slot k takes argument k: the words in stack order, left there for the next entry.
    const int made =
        pages_->NewPlainFrame(function, callee.variables, callee.variableCount, frame - count, count, number, page);
    KELP3VM_CHECK(made != 0); // nothing changed: the handler makes the frame
    ++frame[1];
    sp -= result;
    ip += 8;
    if (made < 0) [[unlikely]] {
        KELP3VM_SAVE();
        ReportInstructionError("DG_CALL", "%s", platform::text::Sjis("関数の呼び出しに失敗しました"));
        goto resume;
    }
    KELP3VM_ENTER_FRAME(number, page, callee.address);
    KELP3VM_NEXT();
}
#undef KELP3VM_ENTER_FRAME
L_RETURN : {
    KELP3VM_CHECK(!kindStack_.Empty() && localStack_.Size() >= 2 && !returnStack_.Empty());
    const std::int32_t number = localStack_.TopUnchecked(), below = localStack_.TopUnchecked(1);
    const std::int32_t offset = returnStack_.TopUnchecked();
    KELP3VM_CHECK(kindStack_.TopUnchecked() == kCallFunction && static_cast<std::uint32_t>(offset) < size);
    // The frame left is the loop's local page, looked up under its number when the loop loaded it.
    CPage* page = number == locals.self ? locals.page : table.Get(number);
    CPage* caller = table.Get(below);
    KELP3VM_CHECK(page && caller && CPageManager::IsPlainFrame(page));
    kindStack_.PopUnchecked();
    localStack_.PopUnchecked();
    returnStack_.PopUnchecked();
    localPage_ = caller;
    pages_->ReleasePlainFrame(number, page);
    ip = static_cast<std::size_t>(offset);
    locals.LoadFrame(caller, below);
    KELP3VM_NEXT();
}
#undef KELP3VM_CALL_STACKS_ROOM

// [exits] The budget spent, the code end, the handler path and the way out.
exhausted:
    remaining = 0;
    goto out;

stop:
    // Past the code end: the fetch is not taken, and Step reports it (and
    // names the offset itself).
    ip = at;
    at = SIZE_MAX;
    if (kCounted)
        ++remaining;
    goto out;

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
    // A profile started by the handler counts calls only on the handler path.
    if (profilerActive_ || ip >= decoded_.size()) [[unlikely]]
        goto out;
    KELP3VM_NEXT();

out:
    KELP3VM_SAVE();
    return done;
#undef KELP3VM_NEXT
#undef KELP3VM_CHECK
#undef KELP3VM_MERGED
#undef KELP3VM_LOAD
#undef KELP3VM_SAVE
#undef KELP3VM_OPERAND
#undef KELP3VM_DEPTH
#undef KELP3VM_ROOM
#undef KELP3VM_PAIR_SLOT
}

template std::size_t CJaffaVM::Interpret<false, true>(std::size_t budget);
template std::size_t CJaffaVM::Interpret<true, true>(std::size_t budget);
template std::size_t CJaffaVM::Interpret<false, false>(std::size_t budget);
template std::size_t CJaffaVM::Interpret<true, false>(std::size_t budget);

} // namespace kelp3vm
