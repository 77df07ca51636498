/*
 * Supplies the texts and values that constraint messages are built from: display names, length
 * limits, resource strings and the pair of names for a conflicting setting. Names come from the
 * data manager, pass through the choice of a string variant and lose their mnemonic. ShowOne puts
 * caption and text into a CMessage made with the same manager, module names and owner window. The
 * answers given here for showing and confirming are neutral: 0 for no message, true for consent.
 */
#include "framework/constraints/CCstMessage.h"

#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>
#include <utility>

namespace Zqpf {

namespace {

// For these features an empty option has no name of its own, so GetConflictFeatureNames borrows
// the name of Off from HFUserIDToPrint.
constexpr const char* kHeaderFooterPositions[] = {
    "HFUserNamePosition",   "HFUserIDPosition", "HFDocNamePosition",
    "HFPageNumberPosition", "HFDatePosition",   "HFTimePosition",
};

// The head of a display name that a message names: cut at its first "%s" (a name may carry
// the place of a value) and at its first line break, without the blanks it then ends in.
std::u16string FeatureText(std::u16string text)
{
    // The blanks are trimmed last because either cut can leave one at the end: "Copies %s\nper
    // set" becomes "Copies". A name that begins with "%s" becomes empty. U+3000 is the full-width
    // blank of East Asian text.
    if (const size_t p = text.find(u"%s"); p != std::u16string::npos) text.erase(p);
    if (const size_t p = text.find(u'\n'); p != std::u16string::npos) text.erase(p);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\u3000')) text.pop_back();
    return text;
}

// A failed read and an empty list both set found to false, which lets the caller tell a missing
// attribute from one whose value is an empty text.
std::u16string FirstValue(IDataMgr& dataMgr, const std::string& feature, const char* attribute, bool* found)
{
    std::list<std::string> values;
    *found = SUCCEEDED(dataMgr.GetFeatureAttributeString(feature, attribute, values)) && !values.empty();
    return *found ? Utf8ToWString(values.front()) : std::u16string();
}

} // namespace

std::u16string DecimalText(INT64 value)
{
    const std::string digits = std::to_string(value);
    // Digits and the minus sign are ASCII, so each char widens to exactly one UTF-16 unit.
    return std::u16string(digits.begin(), digits.end());
}

// Reads leading blanks, one sign and digits, and ignores what follows. The division drops the
// fraction toward zero: "41" gives "20", "-7" gives "-3", and a text without digits gives "0".
std::u16string HalfOfText(const std::u16string& maximum)
{
    const std::string text = WStringToUtf8(maximum);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Capped at 2147483647 after every digit, so the next multiplication by ten cannot overflow 64
    // bits however long the text is. Half of the cap, 1073741823, is the largest result.
    INT64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<INT64>(value * 10 + (text[i] - '0'), INT64{0x7FFFFFFF});
    return DecimalText((negative ? -value : value) / 2);
}

// The data manager is kept by reference and must outlive the message.
CCstMessage::CCstMessage(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner)
    : m_dataMgr(dataMgr), m_moduleNames(std::move(moduleNames)), m_owner(owner)
{
}

CCstMessage::~CCstMessage() = default;

int CCstMessage::Show()
{
    return 0;
}

bool CCstMessage::Confirm(const CFeatureOptionPairs&)
{
    return true;
}

bool CCstMessage::ConfirmChange(const std::string&, const std::string&, const CFeatureOptionPairs&)
{
    return true;
}

IDataMgr& CCstMessage::GetDataMgr() const
{
    return m_dataMgr;
}

const std::u16string& CCstMessage::GetModuleNames() const
{
    return m_moduleNames;
}

HWND CCstMessage::GetOwnerWindow() const
{
    return m_owner;
}

// Returns an empty text when the manager has no name for the feature. The key picks one variant of
// a name that holds several; callers without a special case pass an empty key.
std::u16string CCstMessage::NameForKey(const std::string& feature, const std::string& key)
{
    std::u16string name;
    if (!GetDataMgr().GetFeatureDisplayNameW(feature, name)) return {};
    std::u16string variant;
    SelectStringVariant(variant, key, name);
    return RemoveMnemonic(variant);
}

void CCstMessage::GetDisplayName(const std::string& feature, std::u16string& text)
{
    text = NameForKey(feature, "");
}

void CCstMessage::GetWatermarkDisplayName(const std::string& feature, std::u16string& text)
{
    // The watermark's name setting is shown under the name of Watermark itself.
    text = NameForKey(feature == "wmName" ? std::string("Watermark") : feature, "");
}

std::u16string CCstMessage::Name(const std::string& feature)
{
    std::u16string text;
    GetDisplayName(feature, text);
    return text;
}

bool CCstMessage::GetLengthLimits(const std::string& feature, std::u16string& minimum,
                                  std::u16string& maximum)
{
    // The flag is used twice, so the return value speaks for the maximum alone. A missing minimum
    // becomes "0", while a missing maximum leaves the caller's text untouched.
    bool found = false;
    minimum = FirstValue(GetDataMgr(), feature, "*MinLength:", &found);
    if (!found) minimum = u"0";
    const std::u16string max = FirstValue(GetDataMgr(), feature, "*MaxLength:", &found);
    if (found) maximum = max;
    return found;
}

void CCstMessage::Limits(const std::string& feature, std::u16string& minimum, std::u16string& maximum)
{
    // Cleared first, so that a missing maximum gives an empty text and not whatever the caller had
    // there.
    maximum.clear();
    GetLengthLimits(feature, minimum, maximum);
}

bool CCstMessage::GetConflictFeatureNames(const std::string& feature, const std::string& option,
                                          std::vector<std::u16string>& inserts)
{
    // Both early exits come before anything is added, so a false answer leaves the inserts
    // unchanged.
    std::u16string featureText = FeatureText(Name(feature));
    if (featureText.empty()) return false;

    // The macro lists features that messages must not name. If it cannot be evaluated, no feature
    // is held back.
    std::list<std::string> unnamed;
    if (GetDataMgr().EvaluateMacro(kNoMessageFeaturesMacro, "", unnamed) &&
        std::find(unnamed.begin(), unnamed.end(), feature) != unnamed.end())
        return false;

    IDataMgr& dataMgr = GetDataMgr();
    std::u16string optionText;
    const bool position =
        std::find_if(std::begin(kHeaderFooterPositions), std::end(kHeaderFooterPositions),
                     [&](const char* f) { return feature == f; }) != std::end(kHeaderFooterPositions);
    // With an option given, the watermark's text is read from the current setting and the argument
    // is not used; without one, the name of Watermark's None stands in. The two calls report
    // failure differently, one by bool and one by HRESULT.
    if (feature == "wmName") {
        if (option.empty() ? !dataMgr.GetOptionDisplayNameW("Watermark", "None", optionText)
                           : FAILED(dataMgr.GetOptionW("wmName", optionText)))
            optionText.clear();
    } else if (position && option.empty()) {
        if (!dataMgr.GetOptionDisplayNameW("HFUserIDToPrint", "Off", optionText)) optionText.clear();
    } else if (feature == "HFFont") {
        // The option of HFFont is itself the text to show, so no display name is looked up.
        optionText = Utf8ToWString(option);
    } else if (!dataMgr.GetOptionDisplayNameW(feature, option, optionText)) {
        optionText.clear();
    }
    std::u16string variant;
    SelectStringVariant(variant, "", optionText);

    // Feature first, option second: the message text relies on this order. The option may be empty
    // when no name was found, but it is still added so that the inserts stay in pairs.
    inserts.push_back(std::move(featureText));
    inserts.push_back(RemoveMnemonic(variant));
    return true;
}

CMessage CCstMessage::NewMessage(UINT style) const
{
    return CMessage(GetDataMgr(), GetModuleNames(), GetOwnerWindow(), style);
}

std::u16string CCstMessage::LoadText(UINT id) const
{
    std::u16string text;
    // Cleared on failure, so a string that cannot be loaded is always an empty text.
    if (!GetDataMgr().LoadString(GetModuleNames(), id, text)) text.clear();
    return text;
}

int CCstMessage::ShowOne(UINT style, UINT caption, UINT text, const std::vector<std::u16string>& inserts)
{
    CMessage message = NewMessage(style);
    message.LoadCaption(caption);
    message.AddResourceText(text, inserts);
    return message.Show();
}

} // namespace Zqpf
