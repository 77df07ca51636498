// The paper loaded in each tray of the device, into the per-tray variables of the model.

#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "framework/foundation/strings.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace Zqpf {

namespace {

// Stands for a size, type or colour that no option of the model answers for; it is stored like any
// other value, so a tray with unknown paper does not make the reading fail.
constexpr const char* kUndefined = "*Undefined";
// Largest difference allowed on each edge, both ends included: against a nominal 210000, a
// measured 211000 still matches and 211001 does not.
constexpr long long kTolerance = 1000;

struct CColor
{
    const char* device;
    const char* option;
};
// Compared with exact case, after SplitCustom has cut any "(text)" off the device's name. These
// pairs are tried before the model's own options.
constexpr CColor kColors[] = {{"white", "White"},     {"blue", "Blue"},           {"yellow", "Yellow"},
                              {"green", "Green"},     {"pink", "Pink"},           {"transparent", "Clear"},
                              {"ivory", "Ivory"},     {"gray", "Gray"},           {"buff", "Buff"},
                              {"goldenrod", "Goldenrod"}, {"red", "Red"},         {"orange", "Orange"},
                              {"custom1", "Custom01"}, {"custom2", "Custom02"},   {"custom3", "Custom03"},
                              {"custom4", "Custom04"}, {"custom5", "Custom05"},   {"other", "Other"},
                              {"xxxxx", "Auto"}};

// Cuts a "prefix...(text)" name at its first "(" and answers the text between it and the last
// ")" (the rest of the name without one); `name` unchanged when it does not take the prefix.
std::string SplitCustom(std::string& name, const char* prefix, bool ignoreCase)
{
    // With prefix "custom", "custom1(Mint)" leaves "custom1" in `name` and answers "Mint".
    // "custom1()" is cut as well but answers an empty text, which SetCustomName then ignores.
    const size_t n = std::strlen(prefix);
    const bool prefixed = name.size() >= n && (ignoreCase ? strncasecmp(name.c_str(), prefix, n) == 0
                                                          : std::strncmp(name.c_str(), prefix, n) == 0);
    const size_t open = name.find('(');
    if (!prefixed || open == std::string::npos) return {};
    // The last ")" is taken so that inner parentheses survive: "custom1(A(b)c)" gives "A(b)c". A
    // name cut at 63 bytes may have lost its ")", and then everything after the "(" counts.
    const size_t close = name.rfind(')');
    std::string custom;
    if (close == std::string::npos || close < open) custom = name.substr(open + 1);
    else if (close != open + 1) custom = name.substr(open + 1, close - open - 1);
    name.erase(open);
    return custom;
}

// A name field of a tray record: at most 63 bytes, whether or not the device ended it.
std::string RecordName(const BYTE* record, size_t offset)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, kAdcTrayNameSize - 1));
}

INT32 RecordInt(const BYTE* record, size_t offset)
{
    // Copied bytewise because the record is a plain byte buffer with no promised alignment for a
    // 32-bit read.
    INT32 v = 0;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

// Takes the leading number and ignores what follows it, so "210000 x" gives 210000. False means
// that no number could be read at the start; `value` is then 0.
bool DecimalValue(const std::string& text, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str();
}

} // namespace

// SetCustomName writes only non-empty texts, so without this reset a name from an earlier reading
// would stay on an option whose paper no longer has one. The two loops cover the custom colours
// and the custom paper types, 01 to 05 each.
void CADCInfomationControl::ClearCustomPaperNames()
{
    for (int i = 1; i <= 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Custom%02d_CustomName", i);
        (void)m_dataMgr->SetOptionW(name, u"");
    }
    for (int i = 1; i <= 5; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "Custom_PaperType%02d_CustomName", i);
        (void)m_dataMgr->SetOptionW(name, u"");
    }
}

HRESULT CADCInfomationControl::ReadTrayPaper(std::map<std::string, std::string>& out)
{
    // Runs before the first check that can fail, so a failed reading also leaves the custom names
    // empty.
    ClearCustomPaperNames();
    // A non-empty answer from the device wins over the value the model holds; with neither, the
    // composition is empty and the normal tray numbering applies.
    std::string composition;
    if (auto it = m_answers.find("TrayComposition"); it != m_answers.end() && !it->second.empty())
        composition = it->second;
    else if (m_dataMgr->GetOptionString("TrayComposition", composition) != S_OK)
        composition.clear();
    const bool highCapacity = composition == "4TrayHC";
    // One choice for the whole loop: extended records when the extended count succeeded, otherwise
    // basic ones. When neither count succeeded, `out` is left as the caller passed it.
    const bool extended = AdcSucceeded(m_trayCountExStatus);
    if (!extended && !AdcSucceeded(m_trayCountStatus)) return E_FAIL;

    // Only the low 16 bits count, read as signed: 0x10003 gives 3 trays, and 0x8000 or more turns
    // negative, so the loop is skipped and the result is S_OK.
    const INT16 count = static_cast<INT16>(m_trayCount & 0xFFFF);
    for (INT16 i = 0; i < count; ++i) {
        // Index 4 is never queried and gets no variables, but the indexes after it keep their own
        // values for the numbering below.
        if (i == 4) continue;
        // Zeroed anew for each tray, so a field the library leaves alone reads as 0 or as an empty
        // name and not as the previous tray's.
        BYTE record[kAdcTrayRecordSize] = {};
        const INT32 result = extended ? AdcGetInputTrayInfoEx(m_device, WORD(i), record)
                                      : AdcGetInputTrayInfo(m_device, WORD(i), record);
        // One failing tray discards the whole map, including entries the caller had before, so
        // that no partial set of trays is used. Custom names already written for earlier trays
        // stay in the model.
        if (!AdcSucceeded(result)) {
            out.clear();
            return E_FAIL;
        }
        const INT32 width = RecordInt(record, kAdcTrayWidthOffset);
        const INT32 length = RecordInt(record, kAdcTrayLengthOffset);
        // Basic records carry no medium code; 0 makes FindPaperSizeOption compare the edges
        // instead.
        const INT32 medium = extended ? RecordInt(record, kAdcTrayMediumOffset) : 0;
        const std::string size = FindPaperSizeOption(width, length, medium);
        const char* direction = nullptr;
        // Only a size without an option gets the near-square rule: 200000 by 200500 is "SEF" as a
        // "*Size:" text, but "LEF" when an option matched, since the width is the smaller. The
        // widening keeps the subtraction from overflowing.
        if (size.rfind("*Size:", 0) == 0 && std::llabs(static_cast<long long>(width) - length) <= kTolerance)
            direction = "SEF";
        else
            direction = width < length ? "LEF" : "SEF";
        const std::string type = FindPaperTypeOption(RecordName(record, kAdcTrayTypeOffset));
        const std::string color = FindPaperColorOption(RecordName(record, kAdcTrayColorOffset));
        // Indexes 0 to 3 become trays 1 to 4, and 5 becomes 7, 6 becomes 8 and so on. With the
        // high-capacity composition, indexes 2 and 3 become trays 5 and 6, so 3 and 4 stay unused.
        int tray = i + 1;
        if (i >= 5) tray = i + 2;
        else if (highCapacity && (i == 2 || i == 3)) tray = i + 3;
        const std::string n = std::to_string(tray);
        out["PaperSize_Tray" + n] = size;
        out["PaperDirection_Tray" + n] = direction;
        out["PaperType_Tray" + n] = type;
        out["PaperColor_Tray" + n] = color;
        out["PaperWidth_Tray" + n] = std::to_string(width);
        out["PaperLength_Tray" + n] = std::to_string(length);
    }
    return S_OK;
}

std::string CADCInfomationControl::FindPaperSizeOption(INT32 width, INT32 length, INT32 medium)
{
    std::vector<std::string> options;
    if (width < 1 || length < 1 || m_dataMgr->GetOptionNames("PaperSize", options, 0) != S_OK) return kUndefined;
    // Sorting the edges makes the match independent of how the paper lies; the direction is worked
    // out separately by ReadTrayPaper.
    const long long shortEdge = std::min(width, length), longEdge = std::max(width, length);
    // Taken out so that the search can never answer it; a size without a match is given as a
    // "*Size:" text instead.
    if (auto it = std::find(options.begin(), options.end(), "SpecifySize"); it != options.end()) options.erase(it);
    for (const std::string& option : options) {
        bool qualifies = false;
        std::list<std::string> values;
        // A positive code decides alone and the edges are not compared. A negative code matches no
        // option, so the result is the "*Size:" text.
        if (medium > 0) {
            long long code = 0;
            qualifies = m_dataMgr->GetOptionAttributeString("PaperSize", option, "*pfvMediumSize:", values) == S_OK &&
                        !values.empty() && DecimalValue(values.front(), code) && code == medium;
        } else if (medium == 0) {
            // The option's first value is held against the short edge and the second against the
            // long one. A tray of 297000 by 210000 therefore matches an option with 210000 and
            // 297000.
            long long w = 0, l = 0;
            qualifies = m_dataMgr->GetOptionAttributeString("PaperSize", option, "PaperDimension", values) == S_OK &&
                        values.size() >= 2 && DecimalValue(values.front(), w) &&
                        DecimalValue(*std::next(values.begin()), l) && std::llabs(w - shortEdge) <= kTolerance &&
                        std::llabs(l - longEdge) <= kTolerance;
        }
        // Evaluated only for an option that matched, since each check runs the feature's rules
        // again. A hidden match is passed over and the search goes on.
        if (qualifies && !IsOptionHidden("PaperSize", option)) return option;
    }
    char text[32];
    // Short edge first, whatever the direction. Two 10-digit edges need 28 bytes with the
    // terminator, so the buffer holds every INT32 pair. ReadTrayPaper recognises this result by
    // its "*Size:" start.
    std::snprintf(text, sizeof text, "*Size:%lld,%lld", shortEdge, longEdge);
    return text;
}

// When the rules cannot be evaluated the option counts as visible.
bool CADCInfomationControl::IsOptionHidden(const std::string& feature, const std::string& option)
{
    CCstOptionsInfo states;
    if (!m_dataMgr->EvaluateRulesEx(nullptr, 0, feature.c_str(), &states)) return false;
    for (const CCstOptionLevel& level : states.GetList())
        if (level.option == option && level.level == kCstHide) return true;
    return false;
}

// The first option in the model's order wins, and only the first value of its attribute is
// compared, with exact case. `option` is left untouched when nothing matches.
bool CADCInfomationControl::FindOptionByDeviceName(const std::string& feature, const std::string& deviceName,
                                                   std::string& option)
{
    std::vector<std::string> options;
    if (FAILED(m_dataMgr->GetOptionNames(feature, options, 0))) return false;
    for (const std::string& candidate : options) {
        std::list<std::string> values;
        if (SUCCEEDED(m_dataMgr->GetOptionAttributeString(feature, candidate, "*IldamarName:", values)) &&
            !values.empty() && values.front() == deviceName) {
            option = candidate;
            return true;
        }
    }
    return false;
}

void CADCInfomationControl::SetCustomName(const std::string& option, const std::string& custom)
{
    // Leaves the name that ClearCustomPaperNames emptied.
    if (custom.empty()) return;
    // The record's text is narrow and in the device's code page, so it is converted before it is
    // stored.
    const int codePage = GetDeviceCodePage(m_dataMgr->GetDeviceModelMgr());
    const std::u16string wide = ToWString(custom, static_cast<UINT>(codePage));
    (void)m_dataMgr->SetOptionW(option + "_CustomName", wide);
}

// "customPaper2(Thick)" is looked up as "customPaper2", and "Thick" becomes the custom name of the
// option found. Case is ignored for the prefix but not in the lookup. Without a matching option
// the text is dropped.
std::string CADCInfomationControl::FindPaperTypeOption(const std::string& typeName)
{
    std::string name = typeName;
    const std::string custom = SplitCustom(name, "customPaper", true);
    std::string option;
    if (!FindOptionByDeviceName("PaperType", name, option)) return kUndefined;
    SetCustomName(option, custom);
    return option;
}

std::string CADCInfomationControl::FindPaperColorOption(const std::string& colorName)
{
    std::string name = colorName;
    const std::string custom = SplitCustom(name, "custom", false);
    // "custom3(Mint)" answers "Custom03" and stores "Mint" as its custom name. A name outside the
    // table falls through to the model's device names, where no custom text is stored.
    for (const CColor& c : kColors)
        if (name == c.device) {
            SetCustomName(c.option, custom);
            return c.option;
        }
    std::string option;
    return FindOptionByDeviceName("PaperColor", name, option) ? option : kUndefined;
}

} // namespace Zqpf
