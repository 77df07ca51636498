/*
 * Implements the menu entries that choose paper for special pages: the no-change item, the
 * inserter item, the paper options and the papers in the device's trays. They share their state
 * through model features, so a choice in one entry has to clear the flags that another entry
 * reads. Each command handler first lets CMenuEntry::OnMenuCommand accept the id and writes
 * nothing if it refuses. While "CoverOptions" reads "Both", a paper chosen for one cover is also
 * written to the other.
 */
#include "ui/specialpages/sp_dialog_controls.h"
#include "ui/specialpages/sp_paper_infos.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/splist/page_list.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <string>

namespace Zqpf {

namespace {

constexpr const char* kNoChangeFlags[] = {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"};

bool Reads(IDataMgr* data, const std::string& feature, const char* value)
{
    std::string option;
    return data && SUCCEEDED(data->GetOptionString(feature, option)) && option == value;
}

void TurnOff(IDataMgr* data, const char* feature)
{
    // Writes only when the feature reads "On", so one that is already "Off" or can't be read is
    // left alone.
    if (Reads(data, feature, "On")) (void)data->SetOptionString(feature, "Off");
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (name == candidate) return true;
    return false;
}

} // namespace

// --- the no-change item ---

void CMenuAction_SPNoChange::BuildItems()
{
    if (::Zqpf::IsMultiEditSelection()) CMenuAction::BuildItems();
}

std::u16string CMenuAction_SPNoChange::GetItemText()
{
    return m_info ? GetOptionDisplayName(m_info->GetFeatureDisplayName()) : std::u16string();
}

UINT CMenuAction_SPNoChange::GetItemState()
{
    if (!HasPermission()) return MFS_GRAYED;
    return IsNoChangeSet() ? MFS_CHECKED : MFS_ENABLED;
}

bool CMenuAction_SPNoChange::IsNoChangeSet()
{
    // Only a readable "Off" counts against the item. With size "On", colour "On" and type "Off"
    // the result is false; a flag that can't be read does not prevent true.
    for (const char* flag : kNoChangeFlags)
        if (Reads(m_data, flag, "Off")) return false;
    return true;
}

void CMenuAction_SPNoChange::SetNoChange()
{
    // Uses the same "Off" test as IsNoChangeSet, so the flags that made it false are exactly the
    // ones written.
    for (const char* flag : kNoChangeFlags)
        if (Reads(m_data, flag, "Off")) (void)m_data->SetOptionString(flag, "On");
}

bool CMenuAction_SPNoChange::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    if (!IsNoChangeSet()) SetNoChange();
    return true;
}

// --- the inserter item ---

std::u16string CMenuAction_SPTray8Inserter::GetItemText()
{
    return m_info ? GetOptionDisplayName(m_info->GetFeatureDisplayName()) : std::u16string();
}

UINT CMenuAction_SPTray8Inserter::GetItemState()
{
    UINT state = HasPermission() ? StateToMenuState(GetDisplayState()) : MFS_GRAYED;
    // The check mark is a separate bit, so a grayed item can still show that the inserter is on.
    if (Reads(m_data, GetFeatureName(), "On")) state |= MFS_CHECKED;
    return state;
}

bool CMenuAction_SPTray8Inserter::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    if (!m_data || !m_info) return true;
    const INT current = m_info->GetSelectedIndex();
    // Choosing the item when the inserter is already on leaves it on; this command does not switch
    // it off.
    if (m_info->GetOption(current) != "Off") return true;
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    (void)m_info->SelectIndex(&messages, 1 - current);
    return true;
}

// --- the paper options ---

void CMenuItems_SPPaper::Prepare()
{
    // The list has to be attached before the base prepares the menu, and it is made anew each time
    // because its kind depends on whether several pages are being edited.
    CreateDisplayInfo();
    CMenuItems::Prepare();
}

void CMenuItems_SPPaper::CreateDisplayInfo()
{
    SetAttachedObject(IsMultiEditSelection() ? CreateNoChangeDisplayInfo(m_data) : CreateSPPaperDisplayInfo(m_data));
    (void)GetStateFlags();
    if (m_info) (void)m_info->ReloadValue();
}

bool CMenuItems_SPPaper::IsMultiEditSelection()
{
    return ::Zqpf::IsMultiEditSelection();
}

bool CMenuItems_SPPaper::SeparatorAfter(INT option)
{
    return m_info && m_info->GetOption(option) == "NoChange";
}

INT CMenuItems_SPPaper::CommandToIndex(UINT id)
{
    INT index = CMenuItems::CommandToIndex(id);
    // With several pages, the separator behind "NoChange" takes a place among the ids. The first
    // id stays at index 0, and an id two above it, which the base maps to 2, becomes 1, the first
    // real paper option.
    if (IsMultiEditSelection() && id > m_firstId) --index;
    return index;
}

bool CMenuItems_SPPaper::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    (void)CMenuItems::OnMenuCommand(id);
    if (!m_data) return true;
    // A paper picked from this menu replaces the inserter as the source, for both papers.
    TurnOff(m_data, "SPTray8Inserter");
    TurnOff(m_data, "SPTray8Inserter2nd");
    (void)GetStateFlags();
    // Refreshes the selection, since the writes above went straight into the model.
    if (m_info) (void)m_info->ReloadValue();
    if (!Reads(m_data, "CoverOptions", "Both")) return true;
    const std::string& name = GetName();
    if (IsOneOf(name, {"MI_CoverPaperSize", "MI_CoverPaperColor", "MI_CoverPaperType"})) {
        // Copies all five pairs, not just the feature that was picked, so a new colour also brings
        // size, type and inserter flags into line. A feature that can't be read leaves its partner
        // unchanged.
        for (const CSPPaperPair& pair : kSPPaperPairs) {
            std::u16string option;
            if (SUCCEEDED(m_data->GetOptionW(pair.first, option))) (void)m_data->SetOptionW(pair.second, option);
        }
    } else if (IsOneOf(name, {"MI_BackCoverPaperSize", "MI_BackCoverPaperColor", "MI_BackCoverPaperType"})) {
        // The same copy in the other direction: the back cover was changed, so its values
        // overwrite the front cover's.
        for (const CSPPaperPair& pair : kSPPaperPairs) {
            std::string option;
            if (SUCCEEDED(m_data->GetOptionString(pair.second, option))) (void)m_data->SetOptionString(pair.first, option);
        }
    }
    return true;
}

// --- the paper in the device's trays ---

void CMenuItems_SPPaperInDevice::SetFeatureNames()
{
    // Any other entry name selects the first paper's features.
    const bool second = GetName() == "MI_SPPaperInDevice2nd";
    m_sizeFeature = second ? "SPPaperSize2nd" : "SPPaperSize";
    m_typeFeature = second ? "SPPaperType2nd" : "SPPaperType";
    m_colorFeature = second ? "SPPaperColor2nd" : "SPPaperColor";
}

bool CMenuItems_SPPaperInDevice::IsTrayPaperSelected(const CTrayPaperEntry& entry)
{
    // While one of the flags is on, the pages have no common paper choice to show, so no tray
    // entry is marked.
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperTypeNoChange", "SPPaperColorNoChange"})
        if (Reads(m_data, flag, "On")) return false;
    return CMenuItems_PaperInDevice::IsTrayPaperSelected(entry);
}

bool CMenuItems_SPPaperInDevice::ApplyTrayPaper(const CTrayPaperEntry& entry)
{
    if (!m_data) return false;
    // The flags go off before the paper is written; otherwise IsTrayPaperSelected would keep
    // answering false for the tray just chosen.
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperTypeNoChange", "SPPaperColorNoChange"})
        (void)m_data->SetOptionString(flag, "Off");
    (void)m_data->SetOptionString(GetName() == "MI_SPPaperInDevice2nd" ? "SPTray8Inserter2nd" : "SPTray8Inserter",
                                  "Off");
    std::string covers;
    // On this failure the flags and the inserter have already been switched off, but no tray paper
    // is applied.
    if (FAILED(m_data->GetOptionString("CoverOptions", covers))) return false;
    if (covers == "Both") {
        (void)m_data->SetOptionString("SPTray8Inserter", "Off");
        (void)m_data->SetOptionString("SPTray8Inserter2nd", "Off");
        // The base method writes to whatever features these members name, so it runs twice: here
        // for the first paper, and at the end of the method for the second.
        m_sizeFeature = "SPPaperSize";
        m_typeFeature = "SPPaperType";
        m_colorFeature = "SPPaperColor";
        (void)CMenuItems_PaperInDevice::ApplyTrayPaper(entry);
        // The members keep the second paper's names after the call, until SetFeatureNames sets
        // them again.
        m_sizeFeature = "SPPaperSize2nd";
        m_typeFeature = "SPPaperType2nd";
        m_colorFeature = "SPPaperColor2nd";
    }
    // With "Both", only the result of the second paper's write is returned.
    return CMenuItems_PaperInDevice::ApplyTrayPaper(entry);
}

} // namespace Zqpf
