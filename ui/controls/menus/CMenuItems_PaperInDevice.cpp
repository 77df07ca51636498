/*
 * Offers the paper loaded in the device's trays as menu items, each setting size, type and colour
 * in one pick. Prepare first gathers the feature names and duplicate size names, then reads the
 * trays into m_trays, then makes one item per kept tray. An item's id minus m_firstId is its index
 * in m_trays, and its caption points into that vector, so the list must not change between
 * building the items and handling the pick. Rules that hide an option drop a tray from the list,
 * while rules that dim one only gray its item.
 */
#include "ui/controls/menus/CMenuItems_PaperInDevice.h"

#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/paper_checks.h"
#include "framework/model/paper/tray_paper_text.h"

#include "platform/errors.h"

#include <algorithm>

namespace Zqpf {

namespace {

// The size option that stands for any custom size; the actual measurements travel separately in
// width and length.
constexpr const char* kSpecifySize = "SpecifySize";
constexpr const char* kUndefined = "*Undefined";

// Accepts only the digits 0 to 9: "80" passes, while "80g" and an empty text do not.
bool IsNumber(std::u16string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Cuts the last bracketed group of a type name when it holds only a number.
void RemoveNumberRemark(std::u16string& text, IDataMgr* data)
{
    std::u16string brackets;
    // The string must supply an opening and a closing character, which are read as brackets[0] and
    // brackets[1].
    if (!data->GetPlugInString(kWeightBracketsText, brackets) || brackets.size() < 2) return;
    const size_t open = text.rfind(brackets[0]);
    const size_t close = text.rfind(brackets[1]);
    if (open == std::u16string::npos || close == std::u16string::npos || open >= close) return;
    // With round brackets, "Plain (80)" has them at 6 and 9, so the two characters from 7 are
    // tested and the group is cut. "Thick (80-120)" keeps its group because of the hyphen.
    if (!IsNumber(std::u16string_view(text).substr(open + 1, close - open - 1))) return;
    RemoveBracketedRemark(text, kWeightBracketsText, data, false);
}

} // namespace

void CMenuItems_PaperInDevice::Prepare()
{
    // Without communication with the device the entry stays without items, so its id range is
    // empty and it takes no command.
    if (!IsBidiCommunicationEnabled(m_data)) return;
    SetFeatureNames();
    // Has to come before BuildTrayList, which reaches GetSizeText, where the duplicates decide
    // between short and full names.
    EnumTrayPaperInfo(m_duplicates, m_data);
    BuildTrayList();
    BuildItems();
}

void CMenuItems_PaperInDevice::SetFeatureNames()
{
    m_sizeFeature = "PaperSize";
    m_colorFeature = "PaperColor";
    m_typeFeature = "PaperType";
}

// Leaves out trays that cannot be read, that hold a hidden size, type or colour, or whose caption
// is already listed.
void CMenuItems_PaperInDevice::BuildTrayList()
{
    m_trays.clear();
    std::vector<std::string> bins;
    if (!m_data || FAILED(m_data->GetOptionNames("InputBin", bins, 0))) return;
    std::vector<std::string> hiddenBins, hiddenSizes, hiddenTypes, hiddenColors;
    GetOptionsWithAction("InputBin", hiddenBins, kCstHide);
    GetOptionsWithAction(m_sizeFeature, hiddenSizes, kCstHide);
    GetOptionsWithAction(m_typeFeature, hiddenTypes, kCstHide);
    GetOptionsWithAction(m_colorFeature, hiddenColors, kCstHide);
    // Numbers the trays by their place among the bins. Hidden and automatic bins are not counted,
    // but a visible Bypass is: for Auto, Bypass and one tray, the tray is looked up with 2.
    UINT counter = 1;
    for (const std::string& bin : bins) {
        if (IsInList(bin, hiddenBins) || bin == "Auto" || bin == "Auto_Type_Color") continue;
        if (bin == "Bypass") {
            ++counter;
            continue;
        }
        const UINT tray = AdjustTrayIndex(m_data, counter);
        ++counter;
        CTrayPaperEntry entry;
        if (!ReadTrayPaper(tray, entry)) continue;
        if (IsInList(entry.size, hiddenSizes) || IsInList(entry.type, hiddenTypes) ||
            IsInList(entry.color, hiddenColors))
            continue;
        // Trays are compared by caption, the only thing the user could tell them apart by; the
        // first one stays.
        const bool same = std::any_of(m_trays.begin(), m_trays.end(),
                                      [&](const CTrayPaperEntry& kept) { return kept.text == entry.text; });
        if (!same) m_trays.push_back(std::move(entry));
    }
}

// Collects the options of a feature that the rules put at exactly the level given in action. When
// the rules cannot be evaluated the list is empty, so nothing is hidden or dimmed on their
// account.
void CMenuItems_PaperInDevice::GetOptionsWithAction(const std::string& feature, std::vector<std::string>& out,
                                                    INT action)
{
    out.clear();
    CCstOptionsInfo states;
    if (!m_data || !m_data->EvaluateRulesEx(nullptr, 0, feature.c_str(), &states)) return;
    for (const CCstOptionLevel& level : states.GetList())
        if (level.level == action) out.push_back(level.option);
}

bool CMenuItems_PaperInDevice::IsEntryConstrained(const CTrayPaperEntry& entry, const std::vector<std::string>& sizes,
                                                  const std::vector<std::string>& types,
                                                  const std::vector<std::string>& colors)
{
    return IsInList(entry.size, sizes) || IsInList(entry.type, types) || IsInList(entry.color, colors);
}

bool CMenuItems_PaperInDevice::IsInList(const std::string& option, const std::vector<std::string>& list)
{
    return std::find(list.begin(), list.end(), option) != list.end();
}

// Uses m_data without a test: BuildItems calls it only for entries of m_trays, and those exist
// only if BuildTrayList had a data manager.
bool CMenuItems_PaperInDevice::IsTrayPaperSelected(const CTrayPaperEntry& entry)
{
    std::string size, type, color;
    if (FAILED(m_data->GetOptionString(m_sizeFeature, size)) || FAILED(m_data->GetOptionString(m_typeFeature, type)) ||
        FAILED(m_data->GetOptionString(m_colorFeature, color)))
        return false;
    if (size != entry.size || type != entry.type || color != entry.color) return false;
    // A standard size is settled by its name, but all custom sizes share one name and need their
    // measurements compared as well.
    if (entry.size != kSpecifySize) return true;
    INT width = 0;
    INT length = 0;
    return SUCCEEDED(m_data->GetOptionInt("CustomPageWidth", width)) &&
           SUCCEEDED(m_data->GetOptionInt("CustomPageLength", length)) &&
           static_cast<INT64>(width) == static_cast<INT64>(entry.width / 100) &&
           static_cast<INT64>(length) == static_cast<INT64>(entry.length / 100);
}

void CMenuItems_PaperInDevice::BuildItems()
{
    std::vector<std::string> dimmedSizes, dimmedTypes, dimmedColors;
    GetOptionsWithAction(m_sizeFeature, dimmedSizes, kCstDimOut);
    GetOptionsWithAction(m_typeFeature, dimmedTypes, kCstDimOut);
    GetOptionsWithAction(m_colorFeature, dimmedColors, kCstDimOut);
    const bool permitted = HasPermission();
    for (const CTrayPaperEntry& entry : m_trays) {
        UINT state = 0;
        // Graying and checking are independent, so the current paper stays checked even when it
        // cannot be picked.
        if (!permitted || IsEntryConstrained(entry, dimmedSizes, dimmedTypes, dimmedColors)) state |= MFS_GRAYED;
        if (IsTrayPaperSelected(entry)) state |= MFS_CHECKED;
        AddItem(kMenuItemMask, MFT_STRING, state, entry.text.c_str());
    }
}

bool CMenuItems_PaperInDevice::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    // The range test above ensures that id is not below m_firstId, so the unsigned subtraction
    // cannot wrap.
    const size_t index = id - m_firstId;
    // The pick counts as taken whether or not the change succeeds.
    if (index < m_trays.size()) ApplyTrayPaper(m_trays[index]);
    return true;
}

bool CMenuItems_PaperInDevice::ApplyTrayPaper(const CTrayPaperEntry& entry)
{
    if (!m_data || !HasPermission()) return false;
    // The measurements are stored before the size option is switched, so they are already in place
    // when that change is applied.
    if (entry.size == kSpecifySize) {
        // Tenths of a millimetre.
        m_data->SetOptionInt("CustomPageWidth", static_cast<INT>(entry.width / 100));
        m_data->SetOptionInt("CustomPageLength", static_cast<INT>(entry.length / 100));
    }
    // The chain stops at the first change that fails, and the features after it are left alone.
    return ChangeTrayOption(m_sizeFeature, entry.size) && ChangeTrayOption(m_typeFeature, entry.type) &&
           ChangeTrayOption(m_colorFeature, entry.color);
}

bool CMenuItems_PaperInDevice::ChangeTrayOption(const std::string& feature, const std::string& option)
{
    return m_data->ApplyOptionChangeQuietly(feature, option, m_data->GetCstHandler());
}

// Fills entry from the tray's three features and builds its caption. All three must be readable
// and non-empty; otherwise the tray is not offered.
bool CMenuItems_PaperInDevice::ReadTrayPaper(UINT tray, CTrayPaperEntry& entry)
{
    if (!m_data) return false;
    if (FAILED(m_data->GetOptionString(MakeTrayFeatureName("PaperSize_Tray", tray), entry.size)) || entry.size.empty() ||
        FAILED(m_data->GetOptionString(MakeTrayFeatureName("PaperColor_Tray", tray), entry.color)) ||
        entry.color.empty() ||
        FAILED(m_data->GetOptionString(MakeTrayFeatureName("PaperType_Tray", tray), entry.type)) || entry.type.empty())
        return false;
    if (IsCustomTraySize(entry.size)) {
        // Parsed before the name is replaced, because the measurements are contained in the size
        // string itself.
        if (!ParseTraySize(entry.size, entry.width, entry.length)) return false;
        entry.size = kSpecifySize;
    }
    entry.text.clear();
    std::u16string part;
    // Adds a part only if it was made, with a comma between parts: size, colour and type give "A4,
    // White, Plain", and without a colour name "A4, Plain".
    auto join = [&](bool made) {
        if (!made || part.empty()) return;
        if (!entry.text.empty()) entry.text += u", ";
        entry.text += part;
    };
    join(GetSizeText(entry, part));
    join(GetColorText(entry, part));
    join(GetTypeText(entry, part));
    return IsDefined(entry);
}

std::string CMenuItems_PaperInDevice::MakeTrayFeatureName(const std::string& prefix, UINT tray)
{
    return prefix + std::to_string(tray);
}

bool CMenuItems_PaperInDevice::GetSizeText(const CTrayPaperEntry& entry, std::u16string& out)
{
    out.clear();
    if (entry.size == kSpecifySize) {
        bool inches = false;
        if (!ReadInchUnits(m_data, inches)) return false;
        out = FormatTraySize(entry.width, entry.length, inches);
        return true;
    }
    // The display name "unknown" is treated like a failed lookup, so that it does not appear in a
    // caption.
    if (!m_data->GetOptionDisplayNameW(m_sizeFeature, entry.size, out) || out == u"unknown") {
        out.clear();
        return false;
    }
    std::u16string shortName = out;
    RemoveBracketedRemark(shortName, kSizeBracketsText, m_data, false);
    // The remark is dropped only while the short name stays unambiguous. The bars force a
    // whole-name match, so "A4" is not found inside "|A4 Long|".
    if (m_duplicates.find(u"|" + shortName + u"|") == std::u16string::npos) out = shortName;
    return true;
}

bool CMenuItems_PaperInDevice::GetTypeText(const CTrayPaperEntry& entry, std::u16string& out)
{
    out.clear();
    // A custom type without a name of its own falls through to the ordinary display name.
    if (entry.type.compare(0, 6, "Custom") == 0 && GetCustomName(m_data, entry.type, out)) return true;
    if (!m_data->GetOptionDisplayNameW(m_typeFeature, entry.type, out) || out == u"unknown") {
        out.clear();
        return false;
    }
    RemoveNumberRemark(out, m_data);
    return true;
}

// Works like GetTypeText, but leaves a number in brackets in place.
bool CMenuItems_PaperInDevice::GetColorText(const CTrayPaperEntry& entry, std::u16string& out)
{
    out.clear();
    if (entry.color.compare(0, 6, "Custom") == 0 && GetCustomName(m_data, entry.color, out)) return true;
    if (!m_data->GetOptionDisplayNameW(m_colorFeature, entry.color, out) || out == u"unknown") {
        out.clear();
        return false;
    }
    return true;
}

bool CMenuItems_PaperInDevice::IsDefined(const CTrayPaperEntry& entry)
{
    return entry.size != kUndefined && entry.color != kUndefined && entry.type != kUndefined;
}

} // namespace Zqpf
