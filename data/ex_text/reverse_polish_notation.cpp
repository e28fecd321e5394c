/*
 * Converts a constant expression to postfix with two lists and then computes it with a value
 * stack. Build feeds each token to AddToken, which settles whether a sign is unary and joins shift
 * halves, while Push orders binary operators by precedence. The result stays in output_, so
 * Evaluate needs a successful Build first and can then be repeated, as it changes no member.
 */
#include "data/ex_text/reverse_polish_notation.h"

namespace exfile {

// The order is that of C: in "1 | 2 & 3" the "&" binds first. TOKEN_OR has no case of its own and
// shares 0 with every kind not listed.
int GetOperatorPrecedence(std::int32_t kind)
{
    switch (kind) {
    case TOKEN_MONADIC: return 6;
    case TOKEN_ASTERISK:
    case TOKEN_SLASH:
    case TOKEN_PERCENT: return 5;
    case TOKEN_PLUS:
    case TOKEN_MINUS: return 4;
    case TOKEN_LSHIFT:
    case TOKEN_RSHIFT: return 3;
    case TOKEN_AND: return 2;
    case TOKEN_XOR: return 1;
    default: return 0;
    }
}

bool CReversePolishNotation::Build(const std::vector<CToken>& tokens)
{
    output_.clear();
    operators_.clear();
    // With no previous token, a leading "-" counts as unary.
    lastKind_ = TOKEN_NONE;
    for (const CToken& token : tokens) {
        if (!AddToken(token))
            return false;
    }
    // Operators still waiting leave from the top, so the later and tighter ones come first.
    while (!operators_.empty()) {
        output_.push_back(operators_.back());
        operators_.pop_back();
    }
    return true;
}

bool CReversePolishNotation::AddToken(const CToken& input)
{
    if (input.kind == TOKEN_NONE)
        return false;
    // The kind is remembered as it was read, before any rewriting below. After "<<" it is still
    // TOKEN_LT, so the minus in "1 << -2" is taken as unary.
    const std::int32_t previous = lastKind_;
    lastKind_ = input.kind;
    CToken token = input;

    // "<" and ">" exist only as the halves of a shift.
    if (token.kind == TOKEN_LT || token.kind == TOKEN_GT) {
        if (previous != token.kind)
            return true;
        const bool left = token.kind == TOKEN_LT;
        token.kind = left ? TOKEN_LSHIFT : TOKEN_RSHIFT;
        token.text = left ? "<<" : ">>";
    }

    // A value can end only with a numeral or ")"; after anything else an operator is a prefix. In
    // "2 - -3" the first minus follows a numeral and is binary, the second is unary.
    const bool unaryPosition = previous != TOKEN_NUMERAL && previous != TOKEN_BLOCK_DEFINE_E;
    if (unaryPosition &&
        (token.kind == TOKEN_PLUS || token.kind == TOKEN_MINUS || token.kind == TOKEN_TILDE ||
         token.kind == TOKEN_DATATYPE)) {
        if (token.text == "+")
            return true;
        // Prefix operators are pushed without popping others, so they apply from the inside out:
        // "-~5" gives 5 ~ -, which is 6.
        token.kind = TOKEN_MONADIC;
        operators_.push_back(token);
        return true;
    }

    switch (token.kind) {
    case TOKEN_NUMERAL: output_.push_back(token); break;
    case TOKEN_BLOCK_DEFINE_S: operators_.push_back(token); break;
    case TOKEN_BLOCK_DEFINE_E:
        // The "(" is dropped here and ")" is never stored, so "(1+2)*3" becomes 1 2 + 3 *.
        while (!operators_.empty()) {
            CToken top = operators_.back();
            operators_.pop_back();
            if (top.kind == TOKEN_BLOCK_DEFINE_S)
                break;
            output_.push_back(top);
        }
        break;
    default: Push(token); break;
    }
    return true;
}

void CReversePolishNotation::Push(const CToken& token)
{
    const int precedence = GetOperatorPrecedence(token.kind);
    // The ">=" makes equal operators group from the left: 8-3-2 becomes 8 3 - 2 - and gives 3,
    // where ">" would give 7.
    while (!operators_.empty() && operators_.back().kind != TOKEN_BLOCK_DEFINE_S &&
           GetOperatorPrecedence(operators_.back().kind) >= precedence) {
        output_.push_back(operators_.back());
        operators_.pop_back();
    }
    operators_.push_back(token);
}

bool CReversePolishNotation::Evaluate(CNumeral& result) const
{
    std::vector<CNumeral> stack;
    for (const CToken& token : output_) {
        if (token.kind == TOKEN_NUMERAL) {
            stack.push_back(CNumeral::FromText(token.text));
            continue;
        }
        if (token.kind == TOKEN_MONADIC) {
            if (stack.empty())
                continue;
            // Casts rely on a numeral holding both values: "int" on 2.7 keeps the truncated 2. The
            // words "string" and "key" leave the value as it is.
            CNumeral& top = stack.back();
            if (token.text == "-")
                top = top.Negate();
            else if (token.text == "~")
                top = CNumeral::Integer(~top.integer);
            else if (token.text == "int")
                top = CNumeral::Integer(top.integer);
            else if (token.text == "float")
                top = CNumeral::Real(top.real);
            continue;
        }
        if (stack.size() < 2)
            return false;
        // The right operand was pushed last, so it comes off first; the order matters for "-",
        // "/", "%" and the shifts.
        const CNumeral r = stack.back();
        stack.pop_back();
        const CNumeral l = stack.back();
        stack.pop_back();
        switch (token.kind) {
        case TOKEN_ASTERISK: stack.push_back(CNumeral::Multiply(l, r)); break;
        case TOKEN_SLASH:
            // Both values are tested because 0.5 has the integer 0 and is still a valid divisor.
            // Modulo below tests the integer alone and so refuses 0.5.
            if (r.integer == 0 && r.real == 0.0f)
                return false;
            stack.push_back(CNumeral::Divide(l, r));
            break;
        case TOKEN_PERCENT:
            if (r.integer == 0)
                return false;
            stack.push_back(CNumeral::Modulo(l, r));
            break;
        case TOKEN_PLUS: stack.push_back(CNumeral::Add(l, r)); break;
        case TOKEN_MINUS: stack.push_back(CNumeral::Subtract(l, r)); break;
        case TOKEN_LSHIFT: stack.push_back(CNumeral::ShiftLeft(l, r)); break;
        case TOKEN_RSHIFT: stack.push_back(CNumeral::ShiftRight(l, r)); break;
        case TOKEN_AND: stack.push_back(CNumeral::And(l, r)); break;
        case TOKEN_OR: stack.push_back(CNumeral::Or(l, r)); break;
        case TOKEN_XOR: stack.push_back(CNumeral::Xor(l, r)); break;
        default:
            // No operation: both values are gone, which usually fails the count at the end.
            break;
        }
    }
    // An empty expression leaves no value and "(1 2)" leaves two; both fail, and result stays
    // untouched.
    if (stack.size() != 1)
        return false;
    result = stack.back();
    return true;
}

} // namespace exfile
