/*
 * Connects the watermark tab's buttons and list to the option store and the shared CWaterMarkList.
 * The controls do not call one another: they meet in options, with "wmName" holding the current
 * watermark and "IsNewWatermark" telling a New press from an Edit press. A press arrives in
 * OnCommand, which checks the list or asks the user, writes the options and then lets the base act
 * or posts a settings change. The display state of Delete is worked out afresh from "wmName"
 * whenever it is applied. RegisterWatermarkControls ties the classes to their layout names.
 */
#include "ui/featurectrls/watermark/watermark_controls.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/watermarks/CWaterMarkList.h"
#include "ui/featurectrls/watermark/watermark_menus.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/ddm/CNqdHandler.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <list>
#include <type_traits>

namespace Zqpf {

namespace {

constexpr UINT kButtonOpensTag = 4;

std::u16string Libraries(IDataMgr* data)
{
    std::u16string libraries;
    // A failed lookup ends as an empty string, as a null `data` does, so nothing half written
    // reaches the message classes.
    if (data && !data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

std::u16string CurrentName(IDataMgr* data)
{
    std::u16string name;
    // A failed read counts as no name, so callers pass the list an empty name rather than a stale
    // one.
    if (!data || FAILED(data->GetOptionW("wmName", name))) name.clear();
    return name;
}

// The dialog item of the layout entry `name`, or 0.
int ItemId(IDataMgr* data, const std::string& name)
{
    std::u16string libraries;
    UINT id = 0;
    // 0 means there is no such item; callers test for it before GetDlgItem.
    if (!data || !data->GetResource(name, "Resource", libraries, id)) return 0;
    return static_cast<int>(id);
}

} // namespace

// The list is borrowed from GetInstance and is not deleted by this class.
CButton_NewWM::CButton_NewWM(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                             const std::string& displayName)
    : CButton(owner, data, dialog, name, displayName), m_list(CWaterMarkList::GetInstance(data))
{
}

CButton_NewWM::~CButton_NewWM() = default;

LRESULT CButton_NewWM::OnCommand(CMsgInfo& message)
{
    if (!m_data) return 1;
    // Both numbers take in the predefined watermarks: with two of them and room for two of the
    // user's, the capacity is 4 and New still opens at a count of 3.
    if (m_list->GetCount() < m_list->GetCapacity(m_data)) {
        // Set before the base call, which opens the editor, and after the room check, so a refused
        // press leaves the option as it was.
        m_data->SetOptionString("IsNewWatermark", "True");
        return CButton::OnCommand(message);
    }
    CCstMessage_29(*m_data, Libraries(m_data), m_dialog, "Watermark",
                   static_cast<INT>(m_list->GetUserCapacity(m_data)))
        .Show();
    return 1;
}

INT CButton_NewWM::GetExternalDisplayState(INT state)
{
    return CCtrlBase::GetExternalDisplayState(state);
}

CButton_EditWM::~CButton_EditWM() = default;

LRESULT CButton_EditWM::OnCommand(CMsgInfo& message)
{
    // Undoes the "True" that an earlier New left behind; there is no room check, since editing is
    // allowed with a full list.
    if (m_data) m_data->SetOptionString("IsNewWatermark", "False");
    return CButton::OnCommand(message);
}

CButton_DelWM::CButton_DelWM(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                             const std::string& displayName)
    : CButton(owner, data, dialog, name, displayName), m_list(CWaterMarkList::GetInstance(data))
{
}

CButton_DelWM::~CButton_DelWM() = default;

void CButton_DelWM::ApplyDisplayState(INT state, HWND window)
{
    // Disabled and hidden pass through unchanged; otherwise a hidden button would come back as a
    // disabled one.
    if (state != kDisplayDisabled && state != kDisplayHidden && m_list->IsPredefined(CurrentName(m_data)))
        state = kDisplayDisabled;
    CCtrlBase::ApplyDisplayState(state, window);
}

LRESULT CButton_DelWM::OnCommand(CMsgInfo& message)
{
    if (!m_data) return 1;
    // Stays true on Cancel, so 0 is returned just when the user agreed and the deletion failed.
    bool result = true;
    CCstMessage_36 question(*m_data, Libraries(m_data), m_dialog, "wmName");
    if (question.Show() == IDOK) {
        result = SUCCEEDED(m_list->DeleteUserDefined(m_data, CurrentName(m_data)));
        // The focus moves even when the deletion failed. It goes before the change is posted,
        // because a later ApplyDisplayState may disable this button.
        if (const int list = ItemId(m_data, "LST_T014_Watermark")) {
            if (const HWND window = GetDlgItem(m_dialog, list)) SetFocus(window);
        }
    }
    PostSettingsChanged(message);
    return result ? 1 : 0;
}

CButton_DefaultT014::~CButton_DefaultT014() = default;

void CButton_DefaultT014::ExecuteDefault()
{
    CButton::ExecuteDefault();
    // The base call resets the tab's own features; the editor's belong to another dialog of the
    // layout and need a command that names it.
    CUICmd_Default_T014(m_data, CSystemUIInfo::kDocumentSheet, 0, "DLG_D026_EditWatermark").Execute();
}

CListBox_WaterMark::~CListBox_WaterMark() = default;

bool CListBox_WaterMark::InitControl(CToolTip* toolTip)
{
    // An attached object marks the control as set up, so a second call neither replaces it nor
    // adds the tool tip again.
    if (GetAttachedObject()) return true;
    auto info = std::make_unique<CDspInfo_WaterMarkList>(m_data);
    SetAttachedObject(std::move(info));
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    if (!IsFeatureAvailable()) {
        UpdateDisplayStateDefault();
        return false;
    }
    return true;
}

LRESULT CListBox_WaterMark::OnCommand(CMsgInfo& message)
{
    if (message.message == WM_COMMAND && HIWORD(message.wParam) == LBN_DBLCLK)
        return PressEditButton() ? 1 : 0;
    const LRESULT result = CListBox::OnCommand(message);
    // Runs after the base has handled the selection, and copies paper size and orientation into
    // the preview's own options.
    SetWatermarkPreviewSettings(m_data);
    return result;
}

bool CListBox_WaterMark::PressEditButton()
{
    const int edit = ItemId(m_data, "BTN_T014_EditWatermark");
    if (!edit) return false;
    const HWND button = GetDlgItem(m_dialog, edit);
    // Posted, so the press is handled after the double click has returned. The high word of wParam
    // is 0, which is BN_CLICKED. A disabled button gets no message, yet the result is still true.
    if (button && IsWindowEnabled(button)) PostMessageW(m_dialog, WM_COMMAND, static_cast<WPARAM>(edit), 0);
    return true;
}

void CListBox_WaterMark::Update(BYTE flags, bool valueChanged)
{
    // The check may empty "wmName", so the value is reloaded before the base updates the list from
    // it.
    if (ResolveEmphasisConflict() && GetAttachedObject()) valueChanged = GetAttachedObject()->ReloadValue();
    CListBox::Update(flags, valueChanged);
}

bool CListBox_WaterMark::ResolveEmphasisConflict()
{
    CDspInfo* info = GetAttachedObject();
    if (!m_data || !info) return false;
    std::u16string none;
    m_data->GetOptionDisplayNameW("Watermark", "None", none);
    // The choice is compared by display name, so any entry that reads like the "None" option
    // counts as no watermark.
    if (info->GetOptionDisplayName(info->GetSelectedIndex()) == none) return false;
    std::string emphasis;
    if (FAILED(m_data->GetOptionString("UniversalEmphasisPrint", emphasis)) || emphasis == "None")
        return false;
    CCstMessage_08_WithCheck message(*m_data, Libraries(m_data), m_dialog, MB_YESNO | MB_ICONINFORMATION);
    const CFeatureOptionPairs causes{{"wmName", "dummy"}, {"UniversalEmphasisPrint", emphasis}};
    const CFeatureOptionPairs solutions{{"UniversalEmphasisPrint", "None"}};
    if (message.ShowMessage("wmName", "dummy", causes, solutions)) {
        m_data->SetOptionString("UniversalEmphasisPrint", "None");
        // False because the watermark stands and Update has nothing to reload.
        return false;
    }
    m_data->SetOptionW("wmName", std::u16string());
    // Posted rather than sent, so it is handled after the Update now running, not inside it.
    PostMessageW(m_dialog, kMsgSettingsChanged, 0, 0);
    return true;
}

CButton_OpenQuenliaSettings::CButton_OpenQuenliaSettings(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                         const std::string& name,
                                                         const std::string& displayName)
    : CButton(owner, data, dialog, name, displayName)
{
    auto* model = data ? dynamic_cast<CDeviceModelMgr*>(data->GetDeviceModelMgr()) : nullptr;
    // Created even when `data` is null, since the methods below use m_handler without a test.
    m_handler = std::make_unique<CNqdHandler>(data ? data->GetContext() : nullptr, model);
}

CButton_OpenQuenliaSettings::~CButton_OpenQuenliaSettings() = default;

void CButton_OpenQuenliaSettings::ApplyDisplayState(INT state, HWND window)
{
    if (state != kDisplayHidden && !m_handler->IsInteractionEnabled()) state = kDisplayHidden;
    CCtrlBase::ApplyDisplayState(state, window);
}

LRESULT CButton_OpenQuenliaSettings::OnCommand(CMsgInfo& message)
{
    if (m_handler->DisplaySettingsUI(m_dialog) == 1) PostSettingsChanged(message);
    return 1;
}

std::u16string CButton_OpenQuenliaSettings::GetDisplayText()
{
    SetTag(0);
    SetTag(kButtonOpensTag);
    return CCtrlBase::GetDisplayText();
}

namespace {

template <typename T> std::unique_ptr<CCtrlBase> MakeWM(const CNamedControlRequest& request)
{
    // Buttons take a display name as fifth argument and the list does not; the branch not taken is
    // not instantiated, so a class needs just one of the two constructors.
    if constexpr (std::is_base_of_v<CButton, T>)
        return std::make_unique<T>(request.owner, request.data, request.dialogWindow, request.controlName,
                                   request.displayName);
    else
        return std::make_unique<T>(request.owner, request.data, request.dialogWindow, request.controlName);
}

constexpr CNamedControlRow kWatermarkRows[] = {
    {"BTN_T014_NewWatermark", &MakeWM<CButton_NewWM>},
    {"BTN_T014_EditWatermark", &MakeWM<CButton_EditWM>},
    {"BTN_T014_DeleteWatermark", &MakeWM<CButton_DelWM>},
    {"BTN_T014_Defaults", &MakeWM<CButton_DefaultT014>},
    {"LST_T014_Watermark", &MakeWM<CListBox_WaterMark>},
    {"BTN_T014_OpenQuenliaSettings", &MakeWM<CButton_OpenQuenliaSettings>},
};
constexpr INT kWatermarkOrder = NamedGroupOfTab(14);
const CNamedControlGroup kWatermarkGroup{kWatermarkOrder, kWatermarkRows};

} // namespace

void RegisterWatermarkControls()
{
    // The address is handed over, which is why the group has static storage.
    RegisterNamedControls(&kWatermarkGroup);
    RegisterWatermarkMenuEntries();
}

} // namespace Zqpf
