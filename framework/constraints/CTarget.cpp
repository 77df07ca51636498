/*
 * Turns a target text into a checked object of the fitting subclass and holds the behaviour the
 * subclasses share. Build chooses the class from the raw text, since Parse later strips the
 * characters that decide it, then runs Parse and Validate and drops the target when the check
 * fails. Logic expressions come back into Build for their operands, one level deeper. Once built,
 * Evaluate gathers the target's options through CollectOptions, which applies the negation around
 * the subclass's CollectMatches, and merges them into the caller's list by the combine mode.
 */
#include "framework/constraints/CTarget.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CTarget_Logic.h"
#include "framework/constraints/CTarget_Macro.h"
#include "framework/constraints/CTarget_Option.h"
#include "framework/constraints/CTarget_PairValue.h"
#include "framework/constraints/CTarget_String.h"
#include "framework/constraints/CTarget_Value.h"

#include "platform/errors.h"

#include <algorithm>
#include <charconv>

namespace Zqpf {

namespace {

constexpr std::string_view kSameAsPaperSize = "SameAsPaperSize";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The logic test of a text without "?": after the first character that is no blank, an
// operator "+", "-" or "*" that is not the sign of a number.
bool LooksLogicPlain(std::string_view text)
{
    // The search starts after the first character, so a leading combine operator does not count:
    // "-.C" is no logic text, while ".A+.B" is one because of the "+" at index 2. In "#>-5" the
    // "-" stands before a digit and is passed over as a sign.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    size_t from = first + 1;
    while (from < text.size()) {
        const size_t op = text.find_first_of("-+*", from);
        if (op == std::string_view::npos) return false;
        // An operator at the very end counts as logic too, so that "A+" reaches CTarget_Logic,
        // which refuses it for its missing operand.
        if (op + 1 >= text.size() || !IsDigit(text[op + 1])) return true;
        from = op + 1;
    }
    return false;
}

// The logic test of a text with "?" (relative paper bounds hold their own arithmetic): an
// operator outside every parenthesis, before the last character.
bool LooksLogicRelative(std::string_view text)
{
    if (!text.empty() && std::string_view("+-*!").find(text.front()) != std::string_view::npos)
        text.remove_prefix(1);
    // FindTopLevelChar gives the last index only if the first parenthesis stays open until there,
    // so "(A)+(B)" is left whole. This relies on the parentheses pairing, which Build checks
    // first.
    if (text.size() >= 2 && text.front() == '(' && CTarget::FindTopLevelChar(text, 0, ")") == text.size() - 1)
        text = text.substr(1, text.size() - 2);
    if (text.size() < 2) return false;
    const size_t last = text.size() - 1;
    // A result equal to the last index means that nothing was found, hence the "<". In
    // "^<=WIDTH(?+10)" the "+" lies inside the parentheses and the text stays a single target.
    return CTarget::FindTopLevelChar(text, 1, "+-") < last || CTarget::FindTopLevelChar(text, 1, "*") < last;
}

// The first parenthesis that does not pair, or npos when they all do.
size_t UnpairedParenthesis(std::string_view text)
{
    // Holds the positions of the parentheses still open. A ")" with none open is reported at once;
    // otherwise the earliest one left over is, so "((A)" gives 0.
    std::vector<size_t> open;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            open.push_back(i);
        } else if (text[i] == ')') {
            if (open.empty()) return i;
            open.pop_back();
        }
    }
    return open.empty() ? std::string_view::npos : open.front();
}

} // namespace

namespace target_text {

bool Contains(const CTarget::COptionList& list, std::string_view option)
{
    return std::find(list.begin(), list.end(), option) != list.end();
}

bool ParseWholeNumber(std::string_view text, double& value)
{
    if (text.empty()) return false;
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The number must use up the whole text: "12mm" stops after two characters and is refused. The
    // caller's value is written only on success.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

double LeadingNumber(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12mm" gives 12. A number out of range also gives 0, so a caller cannot tell that or a
    // missing number from a real 0.
    return error == std::errc() ? value : 0;
}

std::vector<std::string> ListItems(std::string_view text)
{
    std::vector<std::string> items;
    const size_t list = text.find("LIST");
    if (list == std::string_view::npos) return items;
    // The 4 skips the word "LIST" itself. For "LIST(A,,B)" the separators are at 4, 6, 7 and 9,
    // which yields "A", an empty piece that is skipped, and "B".
    size_t at = text.find('(', list + 4);
    while (at != std::string_view::npos && at < text.size()) {
        const size_t next = text.find_first_of(",)", at + 1);
        // A last piece without a "," or ")" after it is dropped. Blanks inside a piece are kept.
        if (next == std::string_view::npos) break;
        if (next > at + 1) items.emplace_back(text.substr(at + 1, next - at - 1));
        at = next;
    }
    return items;
}

} // namespace target_text

size_t CTarget::FindTopLevelChar(std::string_view text, size_t start, std::string_view set)
{
    if (text.empty()) return 0;
    // Callers must compare the result with the last index, because that value also stands for "not
    // found".
    const size_t last = text.size() - 1;
    size_t opened = 0, closed = 0;
    for (size_t i = start; i < last; ++i) {
        const char c = text[i];
        if (c == '(') ++opened;
        if (c == ')') ++closed;
        // The character is counted before this test, so a ")" that closes the outermost pair is
        // itself found at top level. The comparison is ">=" because a scan may start inside a pair
        // and then meet more closing than opening parentheses.
        if (set.find(c) != std::string_view::npos && closed >= opened) return i;
    }
    return last;
}

// Only stores its arguments. Parse and Validate are virtual and would not reach the subclass from
// here, so Build calls them once the object is complete.
CTarget::CTarget(INT kind, const std::string& feature, const std::string& text, CDXDAccess* access,
                 CCstDMM* view)
    : m_text(text), m_kind(kind), m_feature(feature), m_view(view), m_access(access)
{
}

CTarget::~CTarget() = default;

std::unique_ptr<CTarget> CTarget::Create(const std::string& feature, const std::string& text,
                                         CDXDAccess* access, CCstDMM* view, std::string* reason)
{
    return Build(feature, text, access, view, reason, 0);
}

bool CTarget::CheckText(const std::string& feature, const std::string& text, std::string* reason)
{
    // Takes the same path as Create, so both accept the same texts; the target is discarded at
    // once. Validate must therefore work with a null accessor and view.
    return Build(feature, text, nullptr, nullptr, reason, 0) != nullptr;
}

std::unique_ptr<CTarget> CTarget::Build(const std::string& feature, const std::string& text,
                                        CDXDAccess* access, CCstDMM* view, std::string* reason,
                                        unsigned depth)
{
    std::string fault;
    std::unique_ptr<CTarget> target;
    // Ends the recursion from Build through a logic target's Validate back to Build. The whole
    // text is level 0, so level 32 is still accepted and level 33 refused.
    if (depth > kMaxNesting) {
        fault = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
    } else if (const size_t at = UnpairedParenthesis(text); at != std::string::npos) {
        fault = std::string("the parenthesis at position ") + std::to_string(at) + " has no partner";
    } else {
        const bool logic =
            text.find('?') == std::string::npos ? LooksLogicPlain(text) : LooksLogicRelative(text);
        // Logic is tested before "@" so that "@M+.B" is cut into operands first and its macro
        // reference becomes one of them.
        if (logic) {
            target = std::make_unique<CTarget_Logic>(feature, text, access, view);
        } else if (text.find('@') != std::string::npos) {
            target = std::make_unique<CTarget_Macro>(feature, text, access, view);
        } else {
            // Skips the combine operator and blanks to reach the kind prefix: "-#>5" is decided by
            // its "#". A text of nothing but these characters falls to the option kind.
            const size_t decides = text.find_first_not_of("-+* ");
            const char kind = decides == std::string::npos ? '.' : text[decides];
            switch (kind) {
            case '#':
                target = std::make_unique<CTarget_Value>(feature, text, access, view);
                break;
            case '^':
                target = std::make_unique<CTarget_PairValue>(feature, text, access, view);
                break;
            case '$':
                target = std::make_unique<CTarget_String>(feature, text, access, view);
                break;
            case ':':
                target = std::make_unique<CTarget_Option>(kEvent, feature, text, access, view);
                break;
            case '&':
                target = std::make_unique<CTarget_PreOption>(feature, text, access, view);
                break;
            default:
                target = std::make_unique<CTarget_Option>(kOption, feature, text, access, view);
                break;
            }
        }
        // Parse has to come first, as Validate checks the body that Parse leaves.
        target->Parse();
        if (!target->Validate(fault, depth)) target.reset();
    }
    // An operand's fault is handed up as it is; the whole text is named once, at the top.
    if (!target && reason)
        *reason = depth == 0 ? "the target \"" + text + "\" of " + feature + ": " + fault : fault;
    return target;
}

bool CTarget::Validate(std::string&, unsigned)
{
    return true;
}

void CTarget::Evaluate(COptionList& list)
{
    // Collected apart from the caller's list so that the two can be compared. With {A,B} in the
    // list and {B,C} here, union gives {A,B,C}, difference {A} and intersection {B}. A target that
    // collects nothing leaves the list alone under union and difference but empties it under
    // intersection.
    COptionList mine;
    CollectOptions(mine);
    switch (m_combine) {
    case kDifference:
        std::erase_if(list, [&](const std::string& option) { return target_text::Contains(mine, option); });
        break;
    case kIntersection:
        std::erase_if(list, [&](const std::string& option) { return !target_text::Contains(mine, option); });
        break;
    default:
        for (const std::string& option : mine)
            if (!target_text::Contains(list, option)) list.push_back(option);
        break;
    }
}

bool CTarget::MatchText(const std::u16string&)
{
    return false;
}

bool CTarget::GetFirstSwitch(std::string&, std::string&)
{
    return false;
}

void CTarget::AddSameAsPaperSize(COptionList& list)
{
    if (m_feature != "OutputPaperSize" || !m_view || target_text::Contains(list, kSameAsPaperSize)) return;
    std::string paper;
    if (m_view->GetOption("PaperSize", paper) != S_OK) return;
    // Looks for the paper in the list as it stands, so the call belongs after the list has been
    // filled.
    if (target_text::Contains(list, paper)) list.emplace_back(kSameAsPaperSize);
}

void CTarget::Parse()
{
    // Each step looks only at the front of what the step before left, so the order is fixed:
    // "-&!(A)" becomes "&!(A)", "!(A)", "(A)" and then "A". Parsing the same target again could
    // strip characters of its body.
    ParseCombineOperator();
    ParseKindPrefix();
    ParseNegation();
    StripEnclosingParentheses();
}

void CTarget::ParseCombineOperator()
{
    if (m_text.empty()) return;
    switch (m_text.front()) {
    case '*':
        m_combine = kIntersection;
        break;
    case '-':
        m_combine = kDifference;
        break;
    case '+':
        m_combine = kUnion;
        break;
    default:
        return;
    }
    m_text.erase(0, 1);
}

void CTarget::ParseKindPrefix()
{
    // The prefix is dropped without being recorded, because the constructor has already set the
    // kind.
    if (!m_text.empty() && std::string_view(".#^$:&").find(m_text.front()) != std::string_view::npos)
        m_text.erase(0, 1);
}

void CTarget::ParseNegation()
{
    if (!m_text.empty() && m_text.front() == '!') {
        m_negated = true;
        m_text.erase(0, 1);
    }
}

void CTarget::StripEnclosingParentheses()
{
    if (m_text.size() >= 2 && m_text.front() == '(' && FindTopLevelChar(m_text, 0, ")") == m_text.size() - 1)
        m_text = m_text.substr(1, m_text.size() - 2);
}

void CTarget::CollectOptions(COptionList& list)
{
    if (!m_negated) {
        CollectMatches(list);
        return;
    }
    // Without a view, or when the names cannot be read, a negated target adds nothing.
    if (m_view) {
        std::vector<std::string> all;
        if (m_view->GetOptionNames(m_feature, all, 0) == S_OK)
            list.insert(list.end(), all.begin(), all.end());
    }
    COptionList matches;
    CollectMatches(matches);
    // With the options A, B and C and the match B, this leaves A and C. It also removes matches
    // that were in the list before the call, so callers pass an empty list, as Evaluate does.
    std::erase_if(list, [&](const std::string& option) { return target_text::Contains(matches, option); });
}

} // namespace Zqpf
