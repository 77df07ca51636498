/*
 * Evaluates C-like integer expressions straight from a token list by recursive descent, without
 * building a tree. Parse handles the conditional operator and calls Binary, which climbs one
 * precedence level per call until ParseUnary and Primary read an operand; parentheses lead back to
 * Parse. The methods share the caller's position, which ends on the first token that is not part
 * of the expression, so the caller decides whether leftovers are an error.
 */
#include "tools/plvrc/CRcExpression.h"

namespace {

// Binary operators by precedence level, loosest first.
const std::vector<std::vector<std::string>>& Levels()
{
    static const std::vector<std::vector<std::string>> levels = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
        {"*", "/", "%"},
    };
    return levels;
}

// Index of {"|"} in Levels(); it has to move if a level is added before it.
constexpr int kOrLevel = 2;

// Cuts a value to 32 bits unsigned: -1 becomes 4294967295.
INT64 Wrap(INT64 v) { return static_cast<INT64>(static_cast<UINT32>(v)); }

} // namespace

void CRcExpression::Error(const std::string& message) const
{
    // Past the end of the list the last token's place is reported, so an expression cut short
    // still gets a line.
    const CRcLocation where = m_pos < m_t.size() ? m_t[m_pos].where : (m_t.empty() ? CRcLocation{} : m_t.back().where);
    throw CRcError(where, message);
}

bool CRcExpression::StartsExpression(const CRcToken& t)
{
    if (t.kind == CRcToken::Kind::Number || t.kind == CRcToken::Kind::Ident) return true;
    return t.IsPunct("(") || t.IsPunct("-") || t.IsPunct("+") || t.IsPunct("~") || t.IsPunct("!");
}

CRcValue CRcExpression::Parse()
{
    CRcValue v = Binary(0);
    const CRcToken* t = Peek();
    if (t && t->IsPunct("?")) {
        ++m_pos;
        CRcValue a = Parse();
        t = Peek();
        if (!t || !t->IsPunct(":")) Error("expected ':' in a conditional expression");
        ++m_pos;
        CRcValue b = Parse();
        // One L number anywhere, even in the branch not chosen, makes the result long.
        return CRcValue{v.value ? a.value : b.value, v.isLong || a.isLong || b.isLong};
    }
    return v;
}

// Stops in front of '|', which lets a style list handle the terms between bars itself.
CRcValue CRcExpression::ParseBelowOr() { return Binary(kOrLevel + 1); }

CRcValue CRcExpression::Binary(int level)
{
    if (level >= static_cast<int>(Levels().size())) return ParseUnary();
    CRcValue left = Binary(level + 1);
    for (;;) {
        const CRcToken* t = Peek();
        if (!t || t->kind != CRcToken::Kind::Punct) return left;
        const auto& ops = Levels()[level];
        std::string op;
        for (const auto& o : ops)
            if (t->text == o) op = o;
        if (op.empty()) return left;
        ++m_pos;
        // The right operand is read one level tighter, which groups equal operators to the left:
        // 10 - 3 - 2 is 7 - 2, not 10 - 1.
        const CRcValue right = Binary(level + 1);
        const INT64 a = left.value, b = right.value;
        INT64 r = 0;
        if (op == "||") r = (a || b) ? 1 : 0;
        else if (op == "&&") r = (a && b) ? 1 : 0;
        else if (op == "|") r = a | b;
        else if (op == "^") r = a ^ b;
        else if (op == "&") r = a & b;
        else if (op == "==") r = a == b;
        else if (op == "!=") r = a != b;
        else if (op == "<") r = a < b;
        else if (op == ">") r = a > b;
        else if (op == "<=") r = a <= b;
        else if (op == ">=") r = a >= b;
        else if (op == "<<") r = (b < 0 || b > 31) ? 0 : Wrap(static_cast<INT64>(static_cast<UINT64>(a) << b));
        else if (op == ">>") r = (b < 0 || b > 31) ? 0 : static_cast<INT64>(static_cast<UINT32>(a) >> b);
        else if (op == "+") r = Wrap(a + b);
        else if (op == "-") r = Wrap(a - b);
        else if (op == "*") r = Wrap(static_cast<INT64>(static_cast<UINT32>(a) * static_cast<UINT64>(static_cast<UINT32>(b))));
        else if (op == "/" || op == "%") {
            // Division is unsigned, so the zero test looks at the same 32 bits that divide.
            if (static_cast<UINT32>(b) == 0) Error("division by zero");
            const UINT32 ua = static_cast<UINT32>(a), ub = static_cast<UINT32>(b);
            r = op == "/" ? ua / ub : ua % ub;
        }
        left = CRcValue{r, left.isLong || right.isLong};
    }
}

CRcValue CRcExpression::ParseUnary()
{
    // Limits recursion from signs and brackets alike, since a bracketed Parse comes back through
    // here.
    if (++m_depth > kMaxDepth) Error("expression nested too deeply");
    const CRcToken* t = Peek();
    if (!t) Error("expected an expression");
    CRcValue v;
    if (t->IsPunct("-")) {
        ++m_pos;
        v = ParseUnary();
        v.value = Wrap(-v.value);
    } else if (t->IsPunct("+")) {
        ++m_pos;
        v = ParseUnary();
    } else if (t->IsPunct("~") || t->IsKeyword("NOT")) {
        ++m_pos;
        v = ParseUnary();
        v.value = Wrap(~v.value);
    } else if (t->IsPunct("!")) {
        ++m_pos;
        v = ParseUnary();
        v.value = v.value ? 0 : 1;
    } else {
        v = Primary();
    }
    --m_depth;
    return v;
}

CRcValue CRcExpression::Primary()
{
    const CRcToken* t = Peek();
    if (!t) Error("expected an expression");
    if (t->kind == CRcToken::Kind::Number) {
        ++m_pos;
        return CRcValue{static_cast<INT64>(t->number), t->isLong};
    }
    if (t->IsPunct("(")) {
        ++m_pos;
        CRcValue v = Parse();
        t = Peek();
        if (!t || !t->IsPunct(")")) Error("expected ')'");
        ++m_pos;
        return v;
    }
    if (t->kind == CRcToken::Kind::Ident) {
        ++m_pos;
        // Names are resolved by the caller's function, with the position already past them.
        return m_ident(*t);
    }
    if (t->kind == CRcToken::Kind::String) Error("expected a number, found a string");
    Error("expected a number, found '" + t->text + "'");
}
