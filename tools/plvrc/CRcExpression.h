#pragma once
// Integer expressions of resource scripts and of `#if`: C operators and precedence over
// numbers and identifiers, computed in 64 bits and used as 32-bit values. `NOT x` is `~x`;
// style lists, where `NOT x` clears bits instead, are parsed by the compiler on top of
// ParseBelowOr.

#include "tools/plvrc/CRcPreprocessor.h"

#include <functional>
#include <vector>

struct CRcValue
{
    INT64 value = 0;
    bool isLong = false;  // some number in it had an L suffix
};

class CRcExpression
{
public:
    // Gives the value of an identifier; throws CRcError for one it does not know.
    using IdentFn = std::function<CRcValue(const CRcToken&)>;

    CRcExpression(const std::vector<CRcToken>& tokens, size_t& pos, IdentFn ident)
        : m_t(tokens), m_pos(pos), m_ident(std::move(ident))
    {
    }

    CRcValue Parse();          // a whole expression
    CRcValue ParseBelowOr();   // an operand of '|'
    CRcValue ParseUnary();     // one unary expression

    // True when the token can start an expression.
    static bool StartsExpression(const CRcToken& t);

private:
    static constexpr int kMaxDepth = 200;

    CRcValue Binary(int level);
    CRcValue Primary();
    const CRcToken* Peek() const { return m_pos < m_t.size() ? &m_t[m_pos] : nullptr; }
    [[noreturn]] void Error(const std::string& message) const;

    const std::vector<CRcToken>& m_t;
    size_t& m_pos;
    IdentFn m_ident;
    int m_depth = 0;
};
