#pragma once
#include <vector>

#include "data/ex_text/numeral.h"
#include "data/ex_text/token.h"

// Turns the tokens of one parenthesised constant expression into postfix
// order and evaluates them.
namespace exfile {

// Binding strength of an operator kind; higher binds tighter.
int GetOperatorPrecedence(std::int32_t kind);

class CReversePolishNotation {
public:
    // Takes the tokens from an opening "(" up to its matching ")"; false when a
    // token cannot take part in an expression.
    bool Build(const std::vector<CToken>& tokens);
    // False on a missing operand, a zero divisor or a count of results other than one.
    bool Evaluate(CNumeral& result) const;

    const std::vector<CToken>& GetOutput() const { return output_; }

private:
    bool AddToken(const CToken& token);
    void Push(const CToken& token);

    std::vector<CToken> output_;
    std::vector<CToken> operators_;
    std::int32_t lastKind_ = TOKEN_NONE;
};

} // namespace exfile
