/*
 * Evaluates arithmetic text by recursive descent: ParseExpression adds up terms, ParseTerm
 * multiplies factors, and ParseFactor reads a number or goes back into ParseExpression for
 * parentheses. They share m_current and m_position, and an operator stays current until
 * ParseFactor steps over it. SetText has to come first, and reading the same text a second time
 * needs it again.
 */
#include "framework/foundation/CExpressionEvaluator.h"

#include <charconv>
#include <utility>

namespace Zqpf {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void CExpressionEvaluator::SetText(std::string text)
{
    m_text = std::move(text);
    m_position = 0;
    // No character is loaded yet, because ParseFactor starts by calling NextChar itself.
    m_current = 0;
    m_depth = 0;
}

CExpressionEvaluator::CharKind CExpressionEvaluator::GetCharKind(char c)
{
    switch (c) {
    case '\0':
        return kEnd;
    case ' ':
    case '\t':
        return kBlank;
    case '(':
        return kOpen;
    case ')':
        return kClose;
    case '+':
        return kPlus;
    case '-':
        return kMinus;
    case '.':
        return kPoint;
    default:
        return kOther;
    }
}

char CExpressionEvaluator::NextChar()
{
    if (m_position < m_text.size()) {
        m_current = m_text[m_position];
        ++m_position;
    } else {
        m_current = 0;
    }
    return m_current;
}

void CExpressionEvaluator::SkipBlanks()
{
    while (GetCharKind(m_current) == kBlank) NextChar();
}

double CExpressionEvaluator::ParseNumber()
{
    bool negative = false;
    if (GetCharKind(m_current) == kMinus) {
        negative = true;
        NextChar();
        SkipBlanks();
    }
    std::string digits;
    while (IsDigit(m_current)) {
        digits += m_current;
        NextChar();
    }
    if (GetCharKind(m_current) == kPoint) {
        digits += m_current;
        NextChar();
        while (IsDigit(m_current)) {
            digits += m_current;
            NextChar();
        }
    }
    SkipBlanks();
    // Only digits and at most one point were collected; the conversion does not depend on the
    // locale's decimal separator.
    double value = 0;
    // On failure from_chars leaves value untouched, so a number out of range counts as 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return negative ? -value : value;
}

double CExpressionEvaluator::ParseFactor()
{
    // Steps over the operator or '(' that the caller left current, or loads the first character of
    // the text.
    NextChar();
    SkipBlanks();
    if (IsDigit(m_current)) return ParseNumber();
    if (GetCharKind(m_current) == kOpen && m_depth < kMaxNesting) {
        ++m_depth;
        const double value = ParseExpression();
        --m_depth;
        if (GetCharKind(m_current) == kClose) {
            // In "(4)5" this makes '5' current, which is no operator, so both loops end and the
            // value is 4.
            NextChar();
            SkipBlanks();
        }
        return value;
    }
    return 0;
}

double CExpressionEvaluator::ParseTerm()
{
    double value = ParseFactor();
    for (;;) {
        if (m_current == '*') {
            value *= ParseFactor();
        } else if (m_current == '/') {
            const double divisor = ParseFactor();
            // The divisor is consumed either way, so "10/0*2" goes on with 10 and gives 20.
            if (divisor != 0) value /= divisor;
        } else {
            return value;
        }
    }
}

double CExpressionEvaluator::ParseExpression()
{
    double value = ParseTerm();
    for (;;) {
        // ParseTerm has already used up any '*' and '/', so a ')' ends the loop here and is left
        // for ParseFactor to consume.
        const CharKind kind = GetCharKind(m_current);
        if (kind == kPlus)
            value += ParseTerm();
        else if (kind == kMinus)
            value -= ParseTerm();
        else
            return value;
    }
}

double EvaluateExpression(std::string text)
{
    CExpressionEvaluator evaluator;
    evaluator.SetText(std::move(text));
    return evaluator.ParseExpression();
}

} // namespace Zqpf
