#pragma once
// The value of a small arithmetic expression: decimal numbers, + - * /, parentheses and blanks.
//
// The constraint rules compare numbers that they write as such expressions, after replacing
// the names they know by numbers. The evaluator never reports an error, so a rule always gets a
// number: whatever it cannot read ends the reading or counts as 0.
//   - A factor that is neither a number nor '(' reads as 0 and is not consumed, so a leading
//     sign works as 0 - x (and '2*-3' is 0 - 3 after the product 2*0).
//   - Division by exactly zero is skipped: the value stays as it was.
//   - A missing ')' is accepted; the text after the last term read is ignored.
//   - The text ends at its length or at an embedded NUL byte, whichever comes first.
//   - Parentheses nest at most kMaxNesting deep; a '(' deeper than that reads as 0 like any
//     other character that is not a number, so no text can exhaust the stack.
// Products and quotients are taken left to right, as are sums and differences.
//
// The owner embeds one evaluator, gives it the text (which starts reading at position 0) and
// calls ParseExpression. The readers share the current character: each returns with the
// current character on the first character it did not use. No state outside the object.

#include <cstddef>
#include <string>

namespace Zqpf {

class CExpressionEvaluator
{
public:
    // Character classes of the readers.
    enum CharKind
    {
        kEnd,   // the byte 0: the end of the text
        kBlank, // tab or space
        kOpen,  // '('
        kClose, // ')'
        kPlus,  // '+'
        kMinus, // '-'
        kPoint, // '.'
        kOther  // anything else
    };

    static constexpr unsigned kMaxNesting = 64;

    // Gives the evaluator a new text and sets the read position to 0.
    void SetText(std::string text);

    // The value of a sum of terms ('+' and '-').
    double ParseExpression();
    // The value of a product of factors ('*' and '/').
    double ParseTerm();
    // First moves to the next character and past blanks; then a number, a parenthesised
    // expression, or 0 for anything else (not consumed).
    double ParseFactor();
    // Digits, optionally one '.' and more digits, then the blanks after them; with the current
    // character '-', that sign, the blanks after it and the negated number.
    double ParseNumber();
    // The next character becomes current (0 once the text is used up, and from then on).
    char NextChar();

    static CharKind GetCharKind(char c);

private:
    void SkipBlanks();

    unsigned m_depth = 0; // parenthesised expressions being read
    std::size_t m_position = 0;
    char m_current = 0;
    std::string m_text;
};

// Convenience for callers with a whole text: SetText, then ParseExpression.
double EvaluateExpression(std::string text);

} // namespace Zqpf
