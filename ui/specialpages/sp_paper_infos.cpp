/*
 * Builds the option lists shown by the special-page paper controls and adds two rules to wrapped
 * constraint handlers. In the no-change list, SetFeature derives the flag's name, BuildOptionList
 * puts the extra entry at index 0, SelectIndex and ApplyValue write the flag, and ReloadValue
 * turns it back into a selection. Index 0 and the flag therefore have to keep the same meaning in
 * all of these methods. The cover handler asks the wrapped handler first and adds its paper copies
 * only to a change that was accepted.
 */
#include "ui/specialpages/sp_paper_infos.h"

#include "ui/controls/edits/text_places.h"
#include "ui/controls/splist/page_list.h"

#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// Plug-in string: the "NoChange" entry.
constexpr UINT kNoChangeText = 54210;

// The custom size in the two text places of the "SpecifySize" display text, width first. The
// text comes from the resource library and is filled by hand, so that no other "%" in it reads
// an argument; the result keeps its whole length.
std::u16string CustomSizeText(IDataMgr* data, const std::u16string& displayName)
{
    // A failed read resets its number to 0, so the text shows "0" and not a half-written value.
    INT width = 0;
    INT length = 0;
    if (!data || FAILED(data->GetOptionInt("SPCustomPageWidth", width))) width = 0;
    if (!data || FAILED(data->GetOptionInt("SPCustomPageLength", length))) length = 0;
    // Integer division cuts the last digit without rounding: a stored 2159 shows as "215".
    const std::u16string w = Utf8ToWString(std::to_string(width / 10));
    const std::u16string l = Utf8ToWString(std::to_string(length / 10));
    return FillTextPlaces(displayName, {w, l});
}

bool ReadsOption(IDataMgr* data, const std::string& feature, const char* value)
{
    // A null model or a failed read counts as "not this value", so callers need no error path of
    // their own.
    std::string option;
    return data && SUCCEEDED(data->GetOptionString(feature, option)) && option == value;
}

} // namespace

const std::u16string& CDspInfo_SPPaper::GetOptionDisplayName(INT index) const
{
    if (GetOption(index) != "SpecifySize") return CDspInfo_Select::GetOptionDisplayName(index);
    // The returned reference points into m_sizeText, which the next call for "SpecifySize"
    // overwrites; copy the text to keep it longer.
    m_sizeText = CustomSizeText(m_data, CDspInfo_Select::GetOptionDisplayName(index));
    return m_sizeText;
}

bool CDspInfo_NoChange::SetFeature(const std::string& name)
{
    // If the base returns false, the flag name of the earlier binding stays in place.
    if (!CDspInfo_Select::SetFeature(name)) return false;
    m_noChangeFeature = name + "NoChange";
    return true;
}

bool CDspInfo_NoChange::BuildOptionList(std::vector<CDspOption>& list)
{
    std::u16string text;
    // The entry is added even without its text, because the other methods rely on "NoChange" being
    // index 0.
    if (!m_data || !m_data->GetPlugInString(kNoChangeText, text)) text.clear();
    list.push_back(CDspOption{"NoChange", std::move(text), kDisplayNormal});
    return CDspInfo_Select::BuildOptionList(list);
}

bool CDspInfo_NoChange::IsFlagOn() const
{
    return ReadsOption(m_data, m_noChangeFeature, "On");
}

void CDspInfo_NoChange::SetFlag(const char* value)
{
    if (m_data && !m_noChangeFeature.empty()) (void)m_data->SetOptionString(m_noChangeFeature, value);
}

bool CDspInfo_NoChange::ReloadValue()
{
    if (!IsFlagOn()) return CDspInfo_Select::ReloadValue();
    // True reports a moved selection: from 3 to 0 gives true, from 0 to 0 gives false. The paper
    // option is not read while the flag is on.
    if (m_selected == 0) return false;
    m_selected = 0;
    return true;
}

bool CDspInfo_NoChange::SelectIndex(CCstMessageCreator* messages, INT visibleIndex)
{
    // The comparison with m_selected and with 0 needs the list index, while the base method takes
    // the visible one.
    const INT index = VisibleToIndex(visibleIndex);
    if (index == m_selected) return false;
    if (index == 0) {
        // Only the flag is written here; m_selected moves to 0 at the next ReloadValue.
        SetFlag("On");
        return true;
    }
    // Left "On", the flag would make the next ReloadValue jump back to entry 0 and hide the paper
    // just chosen.
    SetFlag("Off");
    return CDspInfo_Select::SelectIndex(messages, visibleIndex);
}

bool CDspInfo_NoChange::ApplyValue()
{
    if (m_selected == 0) {
        // The flag alone stands for the entry; the paper feature keeps its option.
        if (IsFlagOn()) return false;
        SetFlag("On");
        return true;
    }
    SetFlag("Off");
    return CDspInfo_Select::ApplyValue();
}

const std::u16string& CDspInfo_NoChange::GetOptionDisplayName(INT index) const
{
    if (GetOption(index) != "SpecifySize") return CDspInfo_Select::GetOptionDisplayName(index);
    m_sizeText = CustomSizeText(m_data, CDspInfo_Select::GetOptionDisplayName(index));
    return m_sizeText;
}

const std::string& CDspInfo_NoChange::GetNoChangeFeatureName() const
{
    return m_noChangeFeature;
}

std::unique_ptr<CDspInfo> CreateSPPaperDisplayInfo(IDataMgr* data)
{
    return std::make_unique<CDspInfo_SPPaper>(data, nullptr);
}

std::unique_ptr<CDspInfo> CreateNoChangeDisplayInfo(IDataMgr* data)
{
    return std::make_unique<CDspInfo_NoChange>(data, nullptr);
}

bool IsCoverChangeToBoth(IDataMgr* data, const char* feature, const char* option)
{
    // The null checks have to come first, since a std::string must not be built from a null
    // pointer.
    if (!feature || !option || std::string(feature) != "CoverOptions" || std::string(option) != "Both") return false;
    // A stored "Both" gives false, so choosing "Both" again triggers no copy.
    return ReadsOption(data, "CoverOptions", "FrontOnly") || ReadsOption(data, "CoverOptions", "BothDifferent");
}

bool CCstHandler_CoverOptions::CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature,
                                                   const char* option, CWhyCstInfo* why)
{
    if (!CCstHandler_Override::CheckOptionAndReset(reserved1, reserved2, feature, option, why)) return false;
    // The stored cover option still has to be the old one here, as the test compares it with the
    // requested option.
    if (why && IsCoverChangeToBoth(m_data, feature, option)) why->SetAction(kCstSilentChange);
    return true;
}

bool CCstHandler_CoverOptions::ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                            CFinalSolutionsInfo* solutions)
{
    // Read before the change: the wrapped change may already write the new cover option.
    const bool toBoth = IsCoverChangeToBoth(m_data, feature, option);
    if (!CCstHandler_Override::ChangeOption(reserved1, reserved2, feature, option, solutions)) return false;
    if (!toBoth || !solutions) return true;
    // m_data needs no check: toBoth can be true only after a successful read through it. A pair
    // whose first feature can't be read is skipped and the others still go in.
    for (const CSPPaperPair& pair : kSPPaperPairs) {
        std::string current;
        if (FAILED(m_data->GetOptionString(pair.first, current))) continue;
        solutions->SetSolution(pair.second, current);
    }
    return true;
}

INT CCstHandler_InsertOptions::GetFeatureConstraintLevel(const char* feature)
{
    // The wrapped handler is asked even when the multi-page case then replaces its answer.
    const INT action = CCstHandler_Override::GetFeatureConstraintLevel(feature);
    return IsMultiEditSelection() ? kCstDimOut : action;
}

} // namespace Zqpf
