/*
 * Cuts a logic text into operand targets once, during validation, and later answers by running
 * through them from left to right. Parse first takes off what belongs to the whole expression;
 * SplitOperands then builds the operands from the rest, and each may be a logic expression itself.
 * Match and CollectMatches both follow the operands' combine modes, so the operand order matters.
 */
#include "framework/constraints/CTarget_Logic.h"

namespace Zqpf {

CTarget_Logic::CTarget_Logic(const std::string& feature, const std::string& text, CDXDAccess* access,
                             CCstDMM* view)
    : CTarget(kOption, feature, text, access, view)
{
}

CTarget_Logic::~CTarget_Logic() = default;

void CTarget_Logic::ParseNegation()
{
    if (m_text.empty() || m_text.front() != '!') return;
    const size_t open = m_text.find_first_not_of(' ', 1);
    if (open == std::string::npos || m_text[open] != '(') return;
    // In "!(.A)+.B" the parenthesis closes at index 4, before the end, so the "!" stays in the
    // text for the first operand. The last character is tested as well because FindTopLevelChar
    // also gives the last index when it finds nothing.
    if (FindTopLevelChar(m_text, open, ")") != m_text.size() - 1 || m_text.back() != ')') return;
    m_negated = true;
    m_text.erase(0, 1);
}

bool CTarget_Logic::SplitOperands(std::vector<std::unique_ptr<CTarget>>& operands, std::string& reason,
                                  unsigned depth)
{
    std::vector<std::string> pieces;
    const std::string_view text = m_text;
    const size_t last = text.empty() ? 0 : text.size() - 1;
    // Trying "+" and "-" first makes "*" bind tighter: "A+.B*.C" is cut into "A" and "+.B*.C", and
    // the second piece is cut at its "*" when it is built in turn.
    for (std::string_view set : {std::string_view("+-"), std::string_view("*")}) {
        pieces.clear();
        // The first piece is searched from the start of the text; a later piece from the
        // character after its own operator.
        size_t start = 0, from = 0;
        while (true) {
            const size_t cut = FindTopLevelChar(text, from, set);
            if (cut >= last) {
                pieces.emplace_back(text.substr(start));
                break;
            }
            pieces.emplace_back(text.substr(start, cut - start));
            // The next piece begins at its operator, which its own Parse turns into its combine
            // mode.
            start = cut;
            from = cut + 1;
        }
        if (pieces.size() > 1) break;
    }
    if (pieces.size() < 2) {
        // One operand only: the text is a parenthesised or negated whole whose own parse
        // unwraps it (as "((.A+.B))" does); when its parse changes nothing an operator stands
        // without an operand ("A+"), and building it again would never end.
        CTarget_Logic probe(m_feature, pieces.front(), nullptr, nullptr);
        probe.Parse();
        if (probe.m_text == pieces.front()) {
            reason = "an operator has no operand after it";
            return false;
        }
    }
    for (const std::string& piece : pieces) {
        std::string fault;
        std::unique_ptr<CTarget> operand = Build(m_feature, piece, m_access, m_view, &fault, depth + 1);
        if (!operand) {
            reason = fault;
            return false;
        }
        operands.push_back(std::move(operand));
    }
    return true;
}

bool CTarget_Logic::Validate(std::string& reason, unsigned depth)
{
    m_operands.clear();
    return SplitOperands(m_operands, reason, depth);
}

bool CTarget_Logic::Match(const std::string& option)
{
    // Starts from false and lets later operands override earlier ones: for "A+.B-.A" the option A
    // is set by the first operand and cleared by the last. An intersection operand is not asked
    // once the answer is false.
    bool matched = false;
    for (const auto& operand : m_operands) {
        switch (operand->GetCombineMode()) {
        case kUnion:
            if (operand->Match(option)) matched = true;
            break;
        case kDifference:
            if (operand->Match(option)) matched = false;
            break;
        case kIntersection:
            matched = matched && operand->Match(option);
            break;
        default:
            break;
        }
    }
    return matched != m_negated;
}

bool CTarget_Logic::GetFirstSwitch(std::string& feature, std::string& value)
{
    for (const auto& operand : m_operands)
        if (operand->GetFirstSwitch(feature, value)) return true;
    return false;
}

bool CTarget_Logic::CollectMatches(COptionList& list)
{
    // Operands merge straight into the given list, so a difference or intersection operand would
    // also act on entries already there. Evaluate and CollectOptions hand in an empty list.
    for (const auto& operand : m_operands) operand->Evaluate(list);
    AddSameAsPaperSize(list);
    return true;
}

} // namespace Zqpf
