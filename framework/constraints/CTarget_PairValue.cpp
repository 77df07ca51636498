/*
 * Tests the size of a paper against bounds written in the target's body. Match reads the option's
 * two dimensions as short and long edge, has ParseBounds turn the body into a test kind and
 * numbers, compares, and applies the negation last. Fixed numbers stay in the members after the
 * first use, while relative ones are computed again from the current paper on each call.
 * CollectMatches runs Match over the model's paper sizes, so both give the same verdict.
 */
#include "framework/constraints/CTarget_PairValue.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/foundation/CExpressionEvaluator.h"

#include "platform/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <list>

namespace Zqpf {

namespace {

bool Has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The feature whose "PaperDimension" a target on `feature` reads.
std::string DimensionFeature(const std::string& feature)
{
    // Dimensions are looked up under the target's own feature just for these four; for another
    // feature the option passed to Match has to be a PaperSize name.
    for (const char* own : {"OutputPaperSize", "FinishingSize", "BodyPaperSize", "CoverPaperSize"})
        if (feature == own) return feature;
    return "PaperSize";
}

// The two values of the option's "PaperDimension" as (short edge, long edge).
bool ReadEdges(CCstDMM* view, const std::string& feature, const std::string& option, double& s, double& l)
{
    std::list<std::string> values;
    if (!view || view->GetOptionAttributeString(feature, option, "PaperDimension", values) != S_OK ||
        values.size() < 2)
        return false;
    const double a = target_text::LeadingNumber(values.front());
    const double b = target_text::LeadingNumber(*std::next(values.begin()));
    // The order in the attribute does not matter: 2970 then 2100 gives s = 2100 and l = 2970.
    s = std::min(a, b);
    l = std::max(a, b);
    return true;
}

// Down to a whole multiple of 100, as the relative bounds compare.
double DownToHundreds(double value)
{
    return std::trunc(value / 100) * 100;
}

} // namespace

CTarget_PairValue::CTarget_PairValue(const std::string& feature, const std::string& text, CDXDAccess* access,
                                     CCstDMM* view)
    : CTarget(kPairValue, feature, text, access, view)
{
}

CTarget_PairValue::~CTarget_PairValue() = default;

INT CTarget_PairValue::ParseTestKind()
{
    m_relative =
        Has(m_text, "RANGE?") || Has(m_text, "WIDTH?") || Has(m_text, "LENGTH?") || Has(m_text, "RATIO?");
    const std::string_view text = m_text;
    INT row = -1; // 0 ">", 1 ">=", 2 "<", 3 "<="
    // The two-character signs are tested first, or ">=" would be taken for ">". The row is then
    // added to the base of the test: "<=RATIO(1.5)" has row 3 and gives 13 + 3 = 16.
    if (text.starts_with(">=")) {
        row = 1;
    } else if (text.starts_with(">")) {
        row = 0;
    } else if (text.starts_with("<=")) {
        row = 3;
    } else if (text.starts_with("<")) {
        row = 2;
    }
    if (row < 0) return Has(text, "RANGE") ? 12 : kUnparsed;
    if (Has(text, "WIDTH")) return 4 + row;
    if (Has(text, "LENGTH")) return 8 + row;
    if (Has(text, "RATIO")) return 13 + row;
    return row;
}

bool CTarget_PairValue::Pieces(size_t count, std::vector<std::string_view>& pieces) const
{
    const std::string_view text = m_text;
    const size_t open = text.find('(');
    // The last bracket is taken because expressions carry their own: in
    // ">WIDTH?(LONGEDGE(PaperSize)-100)" the first ")" would cut the expression short.
    const size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return false;
    size_t from = open + 1;
    pieces.clear();
    for (size_t i = 0; i + 1 < count; ++i) {
        const size_t comma = text.find(',', from);
        if (comma == std::string_view::npos || comma >= close) return false;
        pieces.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    // The last piece runs up to the closing bracket and keeps any further comma, so it is too few
    // commas that fail here. The pieces are views into m_text and hold no copy.
    pieces.push_back(text.substr(from, close - from));
    return true;
}

bool CTarget_PairValue::Validate(std::string& reason, unsigned)
{
    const INT kind = ParseTestKind();
    size_t count = 0;
    if (kind <= 3) {
        count = 2;
    } else if (kind <= 11 || (kind >= 13 && kind <= 16)) {
        count = 1;
    } else if (kind == 12) {
        count = 4;
    }
    // ParseTestKind has set the flag as a side effect; it is put back and the kind kept local, so
    // the first use still parses the bounds.
    m_relative = false;
    if (count == 0) return true; // never met, by the language's own rule
    std::vector<std::string_view> pieces;
    if (!Pieces(count, pieces)) {
        reason = "the test needs " + std::to_string(count) + (count == 1 ? " number" : " numbers") +
                 " between \"(\" and \")\", separated by \",\"";
        return false;
    }
    const bool relative =
        Has(m_text, "RANGE?") || Has(m_text, "WIDTH?") || Has(m_text, "LENGTH?") || Has(m_text, "RATIO?");
    for (std::string_view piece : pieces) {
        double value = 0;
        // An expression is checked just for being there, as its value depends on the paper current
        // at the time of use.
        if (relative ? piece.empty() : !target_text::ParseWholeNumber(piece, value)) {
            reason = "\"" + std::string(piece) + "\" is no number";
            return false;
        }
    }
    return true;
}

bool CTarget_PairValue::ParseOneNumber(double& a)
{
    std::vector<std::string_view> pieces;
    if (!Pieces(1, pieces)) return false;
    a = PieceValue(pieces[0]);
    return true;
}

bool CTarget_PairValue::ParseTwoNumbers(double& a, double& b)
{
    std::vector<std::string_view> pieces;
    if (!Pieces(2, pieces)) return false;
    a = PieceValue(pieces[0]);
    b = PieceValue(pieces[1]);
    return true;
}

bool CTarget_PairValue::ParseFourNumbers(double& a, double& b, double& c, double& d)
{
    std::vector<std::string_view> pieces;
    if (!Pieces(4, pieces)) return false;
    a = PieceValue(pieces[0]);
    b = PieceValue(pieces[1]);
    c = PieceValue(pieces[2]);
    d = PieceValue(pieces[3]);
    return true;
}

double CTarget_PairValue::PieceValue(std::string_view piece)
{
    if (!m_relative) {
        double value = 0;
        return target_text::ParseWholeNumber(piece, value) ? value : 0;
    }
    return EvaluateExpression(ReplaceEdges(std::string(piece)));
}

std::string CTarget_PairValue::ReplaceEdges(std::string expression)
{
    const bool hundreds = m_testKind >= 4 && m_testKind <= 12;
    for (const std::string_view keyword : {std::string_view("LONGEDGE"), std::string_view("SHORTEDGE")}) {
        // Each replacement puts digits where the keyword stood, so the search can start from the
        // front again and still ends. With a current paper of 2100 by 2970, a width test turns
        // "LONGEDGE(PaperSize)-100" into "2900-100". If a bracket is missing or the paper cannot
        // be read, the text is returned as far as it was replaced.
        for (size_t at = expression.find(keyword); at != std::string::npos; at = expression.find(keyword)) {
            const size_t name = expression.find_first_not_of(" (", at + keyword.size());
            if (name == std::string::npos) return expression;
            const size_t close = expression.find(')', name);
            if (close == std::string::npos) return expression;
            const std::string feature = expression.substr(name, close - name);
            std::string option;
            double s = 0, l = 0;
            if (!m_view || m_view->GetOption(feature, option) != S_OK ||
                !ReadEdges(m_view, feature, option, s, l))
                return expression;
            long long edge = static_cast<long long>(keyword == "LONGEDGE" ? l : s);
            if (hundreds) edge = edge / 100 * 100;
            expression.replace(at, close - at + 1, std::to_string(edge));
        }
    }
    return expression;
}

void CTarget_PairValue::ParseBounds()
{
    // Fixed bounds return here once a kind is stored; a body of kind 17 is parsed again on each
    // call.
    if (m_testKind != kUnparsed && !m_relative) return;
    // Kind and relative flag have to be set before the numbers are read, because PieceValue and
    // ReplaceEdges depend on them.
    m_testKind = ParseTestKind();
    if (m_testKind <= 3) {
        // If the pieces cannot be split, the members keep their earlier values, 0 at first.
        ParseTwoNumbers(m_n1, m_n2);
    } else if (m_testKind <= 7) {
        ParseOneNumber(m_n1);
    } else if (m_testKind <= 11) {
        // Length bounds go into m_n2 and width bounds into m_n1, in line with long and short edge
        // in the pair tests.
        ParseOneNumber(m_n2);
    } else if (m_testKind == 12) {
        ParseFourNumbers(m_n1, m_n2, m_n3, m_n4);
    } else if (m_testKind <= 16) {
        ParseOneNumber(m_ratio);
    }
}

bool CTarget_PairValue::Match(const std::string& option)
{
    double s = 0, l = 0;
    // This return skips the negation, so a paper of unknown size matches neither a plain nor a
    // negated target.
    if (!ReadEdges(m_view, DimensionFeature(m_feature), option, s, l)) return false;
    ParseBounds();
    // Both sides have to be cut alike: if the current short edge is 2159, the bound in
    // ">=WIDTH?(SHORTEDGE(PaperSize))" becomes 2100, and a paper with a short edge of 2100 meets
    // it.
    if (m_relative) {
        if (m_testKind >= 4 && m_testKind <= 12) {
            s = DownToHundreds(std::trunc(s));
            l = DownToHundreds(std::trunc(l));
        } else {
            s = std::trunc(s);
            l = std::trunc(l);
        }
    }
    bool met = false;
    switch (m_testKind) {
    case 0:
        met = s > m_n1 && l > m_n2;
        break;
    case 1:
        met = s >= m_n1 && l >= m_n2;
        break;
    case 2:
        met = s < m_n1 && l < m_n2;
        break;
    case 3:
        met = s <= m_n1 && l <= m_n2;
        break;
    case 4:
        met = s > m_n1;
        break;
    case 5:
        met = s >= m_n1;
        break;
    case 6:
        met = s < m_n1;
        break;
    case 7:
        met = s <= m_n1;
        break;
    case 8:
        met = l > m_n2;
        break;
    case 9:
        met = l >= m_n2;
        break;
    case 10:
        met = l < m_n2;
        break;
    case 11:
        met = l <= m_n2;
        break;
    case 12:
        // The short edge lies between the first and third number, the long edge between the second
        // and fourth: a 2100 by 2970 paper meets RANGE(1000,1480,2970,4200).
        met = m_n1 <= s && s <= m_n3 && m_n2 <= l && l <= m_n4;
        break;
    case 13:
        // The test for 0 prevents a division by zero. For example, 2970 / 2100 is about 1.414 and
        // exceeds a ratio of 1.4.
        met = s != 0 && l / s > m_ratio;
        break;
    case 14:
        met = s != 0 && l / s >= m_ratio;
        break;
    case 15:
        met = s != 0 && l / s < m_ratio;
        break;
    case 16:
        met = s != 0 && l / s <= m_ratio;
        break;
    default:
        met = false;
        break;
    }
    // An unknown kind is not met, so its negated form accepts a paper as soon as its edges can be
    // read.
    return met != m_negated;
}

bool CTarget_PairValue::CollectMatches(COptionList& list)
{
    ParseBounds();
    std::vector<std::string> sizes;
    if (!m_view || m_view->GetOptionNames("PaperSize", sizes, 0) != S_OK) return false;
    // The names come from PaperSize, but Match reads their edges under the target's own feature
    // where DimensionFeature keeps it.
    for (const std::string& size : sizes)
        if (Match(size)) list.push_back(size);
    AddSameAsPaperSize(list);
    return true;
}

} // namespace Zqpf
