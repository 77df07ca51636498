/*
 * Compares the length of a text setting with a limit held in the target's own text. MatchText has
 * ParseLimit read the operator and the limit afresh on every call and then compares. Validate goes
 * through the same helpers without storing anything, so a limit it accepts is the one MatchText
 * uses.
 */
#include "framework/constraints/CTarget_String.h"

#include <charconv>

namespace Zqpf {

namespace {

// The text after the comparison characters.
std::string_view LimitText(std::string_view text)
{
    // ">=3" gives "3"; comparison characters alone give an empty view, which ParseLimitText
    // refuses.
    const size_t from = text.find_first_not_of("<>=");
    return from == std::string_view::npos ? std::string_view() : text.substr(from);
}

bool ParseLimitText(std::string_view text, INT& limit)
{
    if (text.empty()) return false;
    INT parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The number must fill the whole text: "12a" stops early and "99999999999" overflows INT. Both
    // fail before limit is written.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    limit = parsed;
    return true;
}

} // namespace

CTarget_String::CTarget_String(const std::string& feature, const std::string& text, CDXDAccess* access,
                               CCstDMM* view)
    : CTarget(kString, feature, text, access, view)
{
}

CTarget_String::~CTarget_String() = default;

bool CTarget_String::Validate(std::string& reason, unsigned)
{
    const INT op = ParseOperator();
    if (op == kNoOperator) return true;
    INT limit = 0;
    if (!ParseLimitText(LimitText(m_text), limit)) {
        reason = "the length \"" + std::string(LimitText(m_text)) + "\" is no whole number";
        return false;
    }
    return true;
}

INT CTarget_String::ParseOperator()
{
    if (m_text.empty()) return kNoOperator;
    const bool equal = m_text.size() > 1 && m_text[1] == '=';
    if (m_text.front() == '>') return equal ? 2 : 1;
    if (m_text.front() == '<') return equal ? 4 : 3;
    return kNoOperator;
}

void CTarget_String::ParseLimit()
{
    m_operator = ParseOperator();
    if (m_operator != kNoOperator && !ParseLimitText(LimitText(m_text), m_limit)) m_limit = 0;
}

bool CTarget_String::MatchText(const std::u16string& text)
{
    ParseLimit();
    // Signed, so that a negative limit such as -5 still compares as a negative number against the
    // length.
    const long long n = static_cast<long long>(text.size());
    switch (m_operator) {
    case 1:
        return n > m_limit;
    case 2:
        return n >= m_limit;
    case 3:
        return n < m_limit;
    case 4:
        return n <= m_limit;
    default:
        return true;
    }
}

bool CTarget_String::Match(const std::string&)
{
    return false;
}

bool CTarget_String::CollectMatches(COptionList&)
{
    return true;
}

} // namespace Zqpf
