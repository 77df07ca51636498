/*
 * Decides whether the number in an option lies on the wanted side of a bound or inside a range.
 * Match reads the option's number, lets ParseBounds fill the operator and bounds, compares, and
 * applies the negation last. Validate follows the same parsing steps but keeps no result, so the
 * members stay unread until the first Match.
 */
#include "framework/constraints/CTarget_Value.h"

namespace Zqpf {

namespace {

std::string_view BoundText(std::string_view text)
{
    const size_t from = text.find_first_not_of("<>=");
    return from == std::string_view::npos ? std::string_view() : text.substr(from);
}

// The pieces of "RANGE(lower,upper)": between the first "(" and the next ",", and between that
// "," and the next ")".
bool RangePieces(std::string_view text, std::string_view& lower, std::string_view& upper)
{
    // Each search starts behind the previous find, which enforces the order of the separators. In
    // "RANGE(10,20)" they stand at 5, 8 and 11, giving "10" and "20".
    const size_t open = text.find('(');
    if (open == std::string_view::npos) return false;
    const size_t comma = text.find(',', open + 1);
    if (comma == std::string_view::npos) return false;
    const size_t close = text.find(')', comma + 1);
    if (close == std::string_view::npos) return false;
    lower = text.substr(open + 1, comma - open - 1);
    upper = text.substr(comma + 1, close - comma - 1);
    return true;
}

} // namespace

CTarget_Value::CTarget_Value(const std::string& feature, const std::string& text, CDXDAccess* access,
                             CCstDMM* view)
    : CTarget(kValue, feature, text, access, view)
{
}

CTarget_Value::~CTarget_Value() = default;

bool CTarget_Value::Validate(std::string& reason, unsigned)
{
    const INT op = ParseOperator();
    double bound = 0;
    // Operators 0 to 3 carry one bound. Operator 5 takes neither branch and is accepted, since a
    // body without operator is legal.
    if (op <= 3) {
        if (!target_text::ParseWholeNumber(BoundText(m_text), bound)) {
            reason = "the bound \"" + std::string(BoundText(m_text)) + "\" is no number";
            return false;
        }
    } else if (op == 4) {
        std::string_view lowerText, upperText;
        if (!RangePieces(m_text, lowerText, upperText)) {
            reason = "RANGE needs \"(\", \",\" and \")\"";
            return false;
        }
        for (std::string_view piece : {lowerText, upperText}) {
            if (!target_text::ParseWholeNumber(piece, bound)) {
                reason = "the bound \"" + std::string(piece) + "\" is no number";
                return false;
            }
        }
    }
    return true;
}

INT CTarget_Value::ParseOperator()
{
    const bool equal = m_text.size() > 1 && m_text[1] == '=';
    if (!m_text.empty() && m_text.front() == '>') return equal ? 1 : 0;
    if (!m_text.empty() && m_text.front() == '<') return equal ? 3 : 2;
    return m_text.find("RANGE") != std::string::npos ? 4 : kUnparsed;
}

void CTarget_Value::ParseBounds()
{
    // Once an operator is known the bounds are kept. A body without one stays at 5 and is parsed
    // again on each call, with the same result.
    if (m_operator != kUnparsed) return;
    m_operator = ParseOperator();
    if (m_operator <= 3) {
        // The single bound goes into m_lower even when it is an upper limit: "<=2" stores 2 there,
        // and cases 0 to 3 of Match compare with it.
        if (!target_text::ParseWholeNumber(BoundText(m_text), m_lower)) m_lower = 0;
    } else if (m_operator == 4) {
        ParseRange(m_lower, m_upper);
    }
}

bool CTarget_Value::ParseRange(double& lower, double& upper)
{
    std::string_view lowerText, upperText;
    if (!RangePieces(m_text, lowerText, upperText)) return false;
    if (!target_text::ParseWholeNumber(lowerText, lower)) lower = 0;
    if (!target_text::ParseWholeNumber(upperText, upper)) upper = 0;
    return true;
}

bool CTarget_Value::Match(const std::string& option)
{
    const double x = target_text::LeadingNumber(option);
    ParseBounds();
    bool matched = false;
    switch (m_operator) {
    case 0:
        matched = x > m_lower;
        break;
    case 1:
        matched = x >= m_lower;
        break;
    case 2:
        matched = x < m_lower;
        break;
    case 3:
        matched = x <= m_lower;
        break;
    case 4:
        matched = m_lower <= x && x <= m_upper;
        break;
    default:
        matched = false;
        break;
    }
    // The negation turns the finished comparison: "#!RANGE(1,2)" refuses 2 and matches 3.
    return matched != m_negated;
}

bool CTarget_Value::CollectMatches(COptionList&)
{
    return true;
}

} // namespace Zqpf
