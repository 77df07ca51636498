/*
 * Ties a row of dialog radio buttons to the options of one feature. A changed binding rebuilds
 * m_buttons from the layout and writes the texts; a changed state then moves the check mark and
 * shows, dims or hides each button; a click goes the other way, from the checked button to an
 * option of the attached object. All of this rests on one rule: the position of an entry in
 * m_buttons is the index of its option, with hidden options counted too. The unit group adds a
 * reset to the default option when it is first bound.
 */
#include "ui/controls/radios/CRadioButtons.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <list>

namespace Zqpf {

CRadioButtons::CRadioButtons(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, INT tag)
    : CCtrlBase(owner, data, dialog, name, tag)
{
}

CRadioButtons::~CRadioButtons() = default;

bool CRadioButtons::InitControl(CToolTip* toolTip)
{
    // The base binds first, because availability is asked of the bound feature.
    CCtrlBase::InitControl(toolTip);
    const bool available = IsFeatureAvailable();
    // Entries of an earlier binding are dropped and not rebuilt here; OnBindingChanged does that.
    // The tool tip loop below therefore reads the children from the layout and not from m_buttons.
    m_buttons.clear();
    if (!available) {
        HideButtons();
        return false;
    }
    std::list<std::string> children;
    if (toolTip && m_data && m_dialog && m_data->EnumLayout(m_name, children, true)) {
        for (const std::string& child : children) {
            std::u16string libraries;
            UINT id = 0;
            // A child without a resource id has no window to register, but the children after it
            // still get their tips.
            if (!m_data->GetResource(child, "Resource", libraries, id)) continue;
            if (const HWND button = GetDlgItem(m_dialog, static_cast<int>(id))) toolTip->AddTool(button);
        }
    }
    return true;
}

void CRadioButtons::HideButtons()
{
    // Read from the layout as well, since InitControl calls this just after emptying m_buttons.
    std::list<std::string> children;
    if (!m_data || !m_data->EnumLayout(m_name, children, true)) return;
    for (const std::string& child : children) {
        std::u16string libraries;
        UINT id = 0;
        const HWND button = m_dialog && m_data->GetResource(child, "Resource", libraries, id)
                                ? GetDlgItem(m_dialog, static_cast<int>(id))
                                : nullptr;
        ApplyDisplayState(kDisplayHidden, button);
    }
}

// Produces one entry per layout child, in layout order. Whoever holds a pointer from EntryOf must
// not keep it across this call, which empties and refills the vector.
void CRadioButtons::BuildButtons()
{
    m_buttons.clear();
    std::list<std::string> children;
    if (!m_data || !m_data->EnumLayout(m_name, children, true)) return;
    std::string groupTopic;
    m_data->GetLayoutAttrID(groupTopic, "*HelpTopic:", m_name);
    for (const std::string& child : children) {
        CButtonEntry entry;
        std::u16string libraries;
        UINT id = 0;
        // A child without a resource is still entered, with id 0 and no window. Skipping it would
        // move the later buttons one place down and tie them to their neighbours' options.
        if (m_data->GetResource(child, "Resource", libraries, id)) {
            entry.id = static_cast<int>(id);
            entry.window = m_dialog ? GetDlgItem(m_dialog, entry.id) : nullptr;
        }
        m_data->GetLayoutAttrID(entry.helpTopic, "*HelpTopic:", child);
        if (entry.helpTopic.empty()) entry.helpTopic = groupTopic;
        m_buttons.push_back(entry);
    }
}

void CRadioButtons::UpdateDisplayStateDefault()
{
    UpdateDisplayState(nullptr);
    CDspInfo* info = GetAttachedObject();
    // The feature's state and the option's state are merged for each button, and hidden outranks
    // dimmed: a hidden option of a dimmed feature stays hidden.
    for (size_t i = 0; info && i < m_buttons.size(); ++i) {
        const INT feature = info->GetDisplayState();
        const INT option = info->GetOptionState(static_cast<INT>(i));
        INT state = kDisplayNormal;
        if (feature == kDisplayHidden || option == kDisplayHidden)
            state = kDisplayHidden;
        else if (feature == kDisplayDisabled || option == kDisplayDisabled)
            state = kDisplayDisabled;
        // Without permission the merged state is passed through GetExternalDisplayState, whose
        // answer replaces it.
        if (!HasPermission()) state = GetExternalDisplayState(state);
        if (m_buttons[i].window) ApplyDisplayState(state, m_buttons[i].window);
    }
    // Comes last, so that an unavailable feature hides the buttons whatever state the loop gave
    // them.
    if (!IsFeatureAvailable()) HideButtons();
}

bool CRadioButtons::IsControlId(int id)
{
    // Entries without a resource carry id 0, so 0 would otherwise match them.
    if (id == 0) return false;
    return id == GetControlId() ||
           std::any_of(m_buttons.begin(), m_buttons.end(), [id](const CButtonEntry& b) { return b.id == id; });
}

bool CRadioButtons::IsControlWindow(HWND window)
{
    // Entries without a window hold null, which must not count as a match.
    if (!window) return false;
    return window == GetControlWindow() ||
           std::any_of(m_buttons.begin(), m_buttons.end(), [window](const CButtonEntry& b) { return b.window == window; });
}

LRESULT CRadioButtons::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

LRESULT CRadioButtons::OnCommand(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    // The click has already moved the check mark, so the dialog is asked which button is checked
    // instead of reading the sender from the message.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (IsDlgButtonChecked(m_dialog, m_buttons[i].id) != BST_CHECKED) continue;
        CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
        // A button's position counts hidden options, whereas SelectIndex is given a position among
        // the visible ones; CountVisible converts between them. Passing i directly would select a
        // later option as soon as one before it is hidden.
        info->SelectIndex(&messages, info->CountVisible(static_cast<INT>(i)));
        break;
    }
    // Posted even if no button was found checked.
    PostSettingsChanged(message);
    return 1;
}

const CRadioButtons::CButtonEntry* CRadioButtons::EntryOf(const CMsgInfo& message)
{
    const HWND target = GetMessageTargetControl(message);
    if (!target) return nullptr;
    for (const CButtonEntry& entry : m_buttons)
        if (entry.window == target) return &entry;
    return nullptr;
}

LRESULT CRadioButtons::OnGetToolTipText(CMsgInfo& message)
{
    auto* tip = reinterpret_cast<NMTTDISPINFOW*>(message.lParam);
    CDspInfo* info = GetAttachedObject();
    const CButtonEntry* entry = EntryOf(message);
    if (!tip || !info || !entry) return 0;
    // The entry points into m_buttons, so its distance from the start is the option index.
    const INT option = static_cast<INT>(entry - m_buttons.data());
    std::u16string text = RemoveMnemonic(GetOptionDisplayName(info->GetOptionDisplayName(option)));
    // For a text of blanks only, the search gives npos; the minimum turns that into the text's
    // length, everything is erased and the tip is empty.
    text.erase(0, std::min(text.find_first_not_of(u' '), text.size()));
    // The record holds 79 characters and its terminator; a longer text is cut there, never
    // past a character's two halves.
    constexpr size_t kRoom = sizeof(tip->szText) / sizeof(tip->szText[0]) - 1;
    if (text.size() > kRoom) {
        size_t keep = kRoom;
        // The range is that of the first half of a surrogate pair. If the 79th unit is such a
        // half, its partner would be the 80th, so 78 units are kept.
        if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
        text.resize(keep);
    }
    std::copy(text.begin(), text.end(), tip->szText);
    tip->szText[text.size()] = 0;
    // The text lives in the caller's record, so it outlasts the local string.
    tip->lpszText = tip->szText;
    return 0;
}

void CRadioButtons::OnBindingChanged()
{
    UpdateText();
    // The entries must exist before SetButtonTexts, which walks them.
    BuildButtons();
    SetButtonTexts();
}

void CRadioButtons::SetButtonTexts()
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_dialog) return;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        SetDlgItemTextW(m_dialog, m_buttons[i].id,
                        GetOptionDisplayName(info->GetOptionDisplayName(static_cast<INT>(i))).c_str());
}

void CRadioButtons::OnStateChanged()
{
    CDspInfo* info = GetAttachedObject();
    if (info && m_dialog && !m_buttons.empty()) {
        // A negative index becomes a huge value in this cast and fails the bound check below, so
        // the check mark stays as it is.
        const size_t current = static_cast<size_t>(info->GetSelectedIndex());
        if (current < m_buttons.size())
            CheckRadioButton(m_dialog, m_buttons.front().id, m_buttons.back().id, m_buttons[current].id);
    }
    UpdateDisplayStateDefault();
}

LRESULT CRadioButtons::HandleHelpKey(CMsgInfo& message)
{
    // Set only for the duration of the base call, during which GetHelpTopic can look up the
    // button. Reset afterwards, so that a later question without a button gets the group's topic.
    m_helpTarget = GetMessageTargetControl(message);
    const LRESULT result = CCtrlBase::HandleHelpKey(message);
    m_helpTarget = nullptr;
    return result;
}

std::string CRadioButtons::GetHelpTopic()
{
    for (const CButtonEntry& entry : m_buttons)
        if (m_helpTarget && entry.window == m_helpTarget) return entry.helpTopic;
    return CCtrlBase::GetHelpTopic();
}

CRadioButtons_withGroupBox::CRadioButtons_withGroupBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                       const std::string& name)
    : CRadioButtons(owner, data, dialog, name, 0)
{
}

bool CRadioButtons_Units::InitControl(CToolTip* toolTip)
{
    // A group that is already bound returns here, so a repeated call does not overwrite the user's
    // choice with the default.
    if (GetAttachedObject()) return true;
    if (!CRadioButtons::InitControl(toolTip)) return false;
    std::string feature;
    if (!m_data || !m_data->GetFeature(m_name, feature)) return false;
    std::list<std::string> defaults;
    std::string current;
    // Written only when a default exists, the current option can be read and the two differ; in
    // all other cases the feature keeps its value and the call still succeeds. The write goes
    // straight to the data, not through SelectIndex as a click does.
    if (SUCCEEDED(m_data->GetFeatureAttributeString(feature, "DefaultOption", defaults)) && !defaults.empty() &&
        SUCCEEDED(m_data->GetOptionString(feature, current)) && current != defaults.front())
        m_data->SetOptionString(feature, defaults.front());
    return true;
}

void CRadioButtons_Units::Update(BYTE flags, bool)
{
    // Rebuilding precedes the state, because the check mark needs the new entries.
    if (flags & kFlagRebound) OnBindingChanged();
    OnStateChanged();
}

} // namespace Zqpf
