/*
 * Resolves the options a target names and tests an option against them. Match builds the list
 * afresh through CollectMatches, which splits the body into items and lets ResolveToken turn each
 * into option names, asking the settings view for the named sets. Since no list is kept between
 * calls, the sets are looked up again each time. The committed-option variant swaps the option it
 * is asked about for the feature's committed one and then takes the same path.
 */
#include "framework/constraints/CTarget_Option.h"

#include "framework/constraints/CCstDMM.h"

#include "platform/errors.h"

#include <algorithm>
#include <charconv>
#include <list>

namespace Zqpf {

namespace {

constexpr std::string_view kSpecifySize = "SpecifySize";

// The first value of the feature's "*FactoryDefault:".
bool FactoryDefault(CCstDMM* view, const std::string& feature, std::string& value)
{
    std::list<std::string> values;
    if (!view || view->GetFeatureAttributeString(feature, "*FactoryDefault:", values) != S_OK ||
        values.empty())
        return false;
    value = values.front();
    return true;
}

// An unsigned number, hexadecimal after "0x" or "0X", else decimal; the whole text.
bool ParseUnsigned(std::string_view text, UINT& value)
{
    int base = 10;
    // A bare "0x" is too short for this branch and is then refused as decimal, because parsing
    // stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    UINT parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    // Text left over, as in "12a", or a number too large for UINT fails, and value keeps what it
    // held.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

} // namespace

CTarget_Option::CTarget_Option(INT kind, const std::string& feature, const std::string& text,
                               CDXDAccess* access, CCstDMM* view)
    : CTarget(kind, feature, text, access, view)
{
}

CTarget_Option::~CTarget_Option() = default;

bool CTarget_Option::Validate(std::string& reason, unsigned)
{
    const size_t list = m_text.find("LIST");
    if (list == std::string::npos) {
        if (m_text.empty()) {
            reason = "no option is named";
            return false;
        }
        return true;
    }
    const size_t open = m_text.find('(', list + 4);
    // The bracket has to follow at once: "LIST(A3)" has it at 4, while "LIST (A3)" has it at 5 and
    // is refused.
    if (open != list + 4) {
        reason = "\"LIST\" is not followed by \"(\"";
        return false;
    }
    if (m_text.find(')', open) == std::string::npos) {
        reason = "the list has no closing \")\"";
        return false;
    }
    return true;
}

bool CTarget_Option::Match(const std::string& option)
{
    COptionList matches;
    CollectMatches(matches);
    // The comparison with m_negated flips the answer: for a negated LIST(A3,A4), A3 gives true !=
    // true, so false. If no item resolves and the list stays empty, a plain target matches nothing
    // and a negated one everything.
    return target_text::Contains(matches, option) != m_negated;
}

bool CTarget_Option::CollectMatches(COptionList& list)
{
    if (m_text.find("LIST") != std::string::npos) {
        for (const std::string& item : target_text::ListItems(m_text)) ResolveToken(item, list);
    } else {
        ResolveToken(m_text, list);
    }
    // Runs after the items are in, since the addition depends on what the list holds.
    AddSameAsPaperSize(list);
    return true;
}

void CTarget_Option::ResolveToken(const std::string& item, COptionList& list)
{
    std::string value;
    if (item == "DEFAULT") {
        if (FactoryDefault(m_view, m_feature, value)) list.push_back(value);
    } else if (item == "CURRENT") {
        if (m_view && m_view->GetCommittedOption(m_feature, value) == S_OK) list.push_back(value);
    } else if (item == "DEFAULT_PAPERSIZE") {
        if (FactoryDefault(m_view, "PaperSize", value)) list.push_back(value);
    } else if (item == "CURRENT_PAPERSIZE") {
        if (m_view && m_view->GetCommittedOption("PaperSize", value) == S_OK) list.push_back(value);
    } else if (item == "CURRENT_OUTPUTPAPERSIZE") {
        if (m_view && m_view->GetCommittedOption("OutputPaperSize", value) == S_OK) list.push_back(value);
    } else if (item == "USER_PAPERSIZE") {
        std::vector<std::string> sizes;
        if (m_view && m_view->GetOptionNames("PaperSize", sizes, 28) == S_OK)
            list.insert(list.end(), sizes.begin(), sizes.end());
    } else if (item == "ENDOPENING_PAPERSIZE") {
        CollectPaperSizesByFormType(1, list);
    } else if (item == "SIDEOPENING_PAPERSIZE") {
        CollectPaperSizesByFormType(2, list);
    } else {
        // Other text is taken as an option name as it stands, without asking the model whether it
        // exists.
        list.push_back(item);
    }
}

void CTarget_Option::CollectPaperSizesByFormType(UINT type, COptionList& list)
{
    if (!m_view) return;
    std::vector<std::string> sizes;
    if (m_view->GetOptionNames("PaperSize", sizes, 10) == S_OK) {
        for (const std::string& size : sizes) {
            std::list<std::string> values;
            UINT formType = 0;
            // Sizes without a readable form type are passed over; "0x1" and "1" both count as type
            // 1.
            if (m_view->GetOptionAttributeString("PaperSize", size, "FormPaperType", values) == S_OK &&
                !values.empty() && ParseUnsigned(values.front(), formType) && formType == type)
                list.push_back(size);
        }
    }
    std::string current;
    // Works on the whole list, so a SpecifySize added by an earlier item goes too. If the current
    // paper size cannot be read, the entry stays.
    if (target_text::Contains(list, kSpecifySize) && m_view->GetOption("PaperSize", current) == S_OK &&
        current != kSpecifySize)
        std::erase(list, std::string(kSpecifySize));
}

CTarget_PreOption::CTarget_PreOption(const std::string& feature, const std::string& text, CDXDAccess* access,
                                     CCstDMM* view)
    : CTarget_Option(kPreOption, feature, text, access, view)
{
}

CTarget_PreOption::~CTarget_PreOption() = default;

bool CTarget_PreOption::Match(const std::string&)
{
    std::string committed;
    // A failed read is not reported; without a view the empty string is what gets tested.
    if (m_view) (void)m_view->GetCommittedOption(m_feature, committed);
    return CTarget_Option::Match(committed);
}

} // namespace Zqpf
