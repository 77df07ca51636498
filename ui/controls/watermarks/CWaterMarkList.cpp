/*
 * Merges a printer's predefined watermarks and the user's own into one list, and drives the
 * selection box that shows them. The current mark is held as the "wmName" option, and an empty
 * name stands for no watermark. CWaterMarkList forwards lookups, loads, saves and deletes to its
 * two stores, while CDspInfo_WaterMarkList turns the merged names into rows, with the "none" row
 * first. Picking a row resets the editor settings, loads the named mark and then applies the
 * "Watermark" option. ReconcileCurrentWatermark handles a current name that neither store knows,
 * or a user mark whose settings were modified.
 */
#include "ui/controls/watermarks/CWaterMarkList.h"

#include "ui/controls/commands/CUICmd_Default.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Given.h"
#include "framework/ddm/watermarks/CWaterMarkPreDef.h"
#include "framework/ddm/watermarks/CWaterMarkUserDef.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/reset.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Zqpf {

namespace {

constexpr const char* kEditorDialog = "DLG_D026_EditWatermark";
constexpr INT kDocumentSheet = 1;

// Null data and a failed read both give an empty name, so callers need only one test for "no
// current watermark".
std::u16string CurrentName(IDataMgr* data)
{
    std::u16string name;
    if (!data || FAILED(data->GetOptionW("wmName", name))) name.clear();
    return name;
}

std::u16string Libraries(IDataMgr* data)
{
    std::u16string libraries;
    if (data && !data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

std::mutex& ListsLock()
{
    static std::mutex lock;
    return lock;
}

// The lists made so far, by their two stores. The stores live as long as the process (or until
// a test resets it, which drops the lists too), so a key never names a store that went.
std::map<std::pair<CWaterMarkPreDef*, CWaterMarkUserDef*>, std::unique_ptr<CWaterMarkList>>& Lists()
{
    static std::map<std::pair<CWaterMarkPreDef*, CWaterMarkUserDef*>, std::unique_ptr<CWaterMarkList>> lists;
    return lists;
}

// The comma expression yields true whatever the hook call returns; the constant exists so that
// registration runs during static initialisation. The hook destroys the lists, so a pointer from
// GetInstance must not be kept across a reset.
const bool kRegistered = (PlvAddResetHook([] {
                              const std::lock_guard<std::mutex> hold(ListsLock());
                              Lists().clear();
                          }),
                          true);

} // namespace

CWaterMarkList* CWaterMarkList::GetInstance(IDataMgr* data)
{
    // The stores are those of the caller's printer (its model's marks, its driver's user key);
    // the list of that pair is made once and kept, holding only the two stores.
    CWaterMarkPreDef* predefined = CWaterMarkPreDef::GetInstance(data);
    CWaterMarkUserDef* user = CWaterMarkUserDef::GetInstance(data);
    const std::lock_guard<std::mutex> hold(ListsLock());
    // operator[] inserts an empty slot for a new pair, which the next line fills. Lookup and fill
    // share one lock, so two threads cannot both create the list. The map keeps ownership; callers
    // must not delete the result.
    std::unique_ptr<CWaterMarkList>& list = Lists()[{predefined, user}];
    if (!list) list = std::make_unique<CWaterMarkList>(predefined, user);
    return list.get();
}

CWaterMarkList::CWaterMarkList(CWaterMarkPreDef* predefined, CWaterMarkUserDef* user)
    : m_predefined(predefined), m_user(user)
{
}

CWaterMarkList::~CWaterMarkList() = default;

bool CWaterMarkList::IsPredefined(const std::u16string& name)
{
    return m_predefined && m_predefined->IsExist(name);
}

bool CWaterMarkList::IsUserDefined(const std::u16string& name)
{
    return m_user && m_user->IsExist(name);
}

bool CWaterMarkList::Exists(const std::u16string& name)
{
    return IsUserDefined(name) || IsPredefined(name);
}

bool CWaterMarkList::IsCurrentChanged(IDataMgr* data)
{
    // IsUserDefined is true only with a non-null m_user, so the short circuit also guards the
    // dereference.
    return IsUserDefined(CurrentName(data)) && m_user->IsModified(data);
}

HRESULT CWaterMarkList::StoreOrRevertCurrent(IDataMgr* data, bool revert)
{
    if (!IsUserDefined(CurrentName(data))) return E_FAIL;
    return m_user->UpdateCurrent(data, revert);
}

// The reset comes first, so a mark loads over default settings, and an unknown name returns E_FAIL
// with the defaults left in place. Predefined marks are tried first and win if both stores hold
// the name.
HRESULT CWaterMarkList::Select(IDataMgr* data, const std::u16string& name)
{
    ResetEditorSettings(data);
    if (name.empty()) return S_OK;
    if (m_predefined && SUCCEEDED(m_predefined->Load(data, name))) return S_OK;
    if (m_user && SUCCEEDED(m_user->Load(data, name))) return S_OK;
    return E_FAIL;
}

HRESULT CWaterMarkList::DeleteUserDefined(IDataMgr* data, const std::u16string& name)
{
    if (name.empty() || !IsUserDefined(name) || FAILED(m_user->Delete(name))) return E_FAIL;
    Select(data, std::u16string());
    return S_OK;
}

HRESULT CWaterMarkList::DeleteAllUserDefined(IDataMgr* data)
{
    if (!m_user || FAILED(m_user->DeleteAll(data))) return E_FAIL;
    Select(data, std::u16string());
    return S_OK;
}

// Refuses predefined names: Select looks there first, so a user mark saved under such a name could
// not be reached.
HRESULT CWaterMarkList::SaveUserDefined(IDataMgr* data, const std::u16string& name)
{
    if (name.empty() || IsPredefined(name) || !m_user) return E_FAIL;
    return m_user->Save(data, name);
}

UINT CWaterMarkList::GetCapacity(IDataMgr* data)
{
    return (m_predefined ? m_predefined->GetMaxCount() : 0) + GetUserCapacity(data);
}

UINT CWaterMarkList::GetUserCapacity(IDataMgr* data)
{
    return m_user ? m_user->GetMaxCount(data) : 0;
}

UINT CWaterMarkList::GetCount()
{
    return (m_predefined ? m_predefined->GetCount() : 0) + (m_user ? m_user->GetCount() : 0);
}

// Predefined names go in front of the user's: with X and Y predefined and A from the user, the
// result is X, Y, A. Without a user store the call fails and leaves the list empty, even if
// predefined marks exist.
HRESULT CWaterMarkList::GetNames(std::vector<std::u16string>& names)
{
    names.clear();
    if (!m_user || FAILED(m_user->GetNameList(names))) return E_FAIL;
    if (m_predefined) {
        const std::vector<std::u16string>& fixed = m_predefined->GetNameList();
        names.insert(names.begin(), fixed.begin(), fixed.end());
    }
    return S_OK;
}

void CWaterMarkList::ResetEditorSettings(IDataMgr* data)
{
    if (!data) return;
    CUICmd_Default(data, kDocumentSheet, 0, kEditorDialog).Execute();
}

void ReconcileCurrentWatermark(IDataMgr* data, HWND owner)
{
    const std::u16string name = CurrentName(data);
    // Null data also ends here, because its name reads as empty, so dereferencing data below is
    // valid.
    if (name.empty()) return;
    CWaterMarkList* list = CWaterMarkList::GetInstance(data);
    if (!list->Exists(name)) {
        CCstMessage_32 notice(*data, Libraries(data), owner);
        // With 7 marks and a capacity of 8, the unknown mark is saved under its current name; with
        // 8 of 8, the settings are reset instead.
        if (list->GetCount() < list->GetCapacity(data)) {
            notice.ShowMessage(4063, 4064);
            list->SaveUserDefined(data, name);
        } else {
            notice.ShowMessage(4065, 4066);
            list->Select(data, std::u16string());
        }
        return;
    }
    if (list->IsCurrentChanged(data)) {
        CCstMessage_31 question(*data, Libraries(data), owner);
        // Only IDOK stores the changes; any other answer, including closing the box, passes true
        // and reverts them.
        list->StoreOrRevertCurrent(data, question.Show() != IDOK);
    }
}

void SetWatermarkPreviewSettings(IDataMgr* data)
{
    if (!data) return;
    std::list<std::string> values;
    if (SUCCEEDED(data->GetFeatureAttributeString("wmPreviewInColor", "DefaultOption", values)) &&
        !values.empty())
        data->SetOptionString("wmPreviewInColor", values.front());
    std::string value;
    // Each preview option is written only if its source could be read; otherwise it keeps its
    // earlier value.
    if (SUCCEEDED(data->GetOptionString("PaperSize", value)))
        data->SetOptionString("wmPreviewPaperSize", value);
    if (SUCCEEDED(data->GetOptionString("Orientation", value)))
        data->SetOptionString("wmPreviewOrientation", value);
}

CDspInfo_WaterMarkList::CDspInfo_WaterMarkList(IDataMgr* data) : CDspInfo_Select(data, nullptr) {}

// The argument is ignored, as this box always serves "Watermark". The result reports a change of
// feature only, so refilling an empty list can still return false.
bool CDspInfo_WaterMarkList::SetFeature(const std::string&)
{
    const bool changed = m_feature != "Watermark";
    CDspInfo::SetFeature("Watermark");
    if (changed || m_options.empty()) {
        ClearOptions();
        FillOptions();
    }
    return changed;
}

void CDspInfo_WaterMarkList::FillOptions()
{
    if (!m_data) return;
    std::vector<std::u16string> names;
    CWaterMarkList::GetInstance(m_data)->GetNames(names);
    std::u16string none;
    std::list<std::string> values;
    if (SUCCEEDED(m_data->GetFeatureAttributeString("Watermark", "*DefaultOption:", values)) &&
        !values.empty())
        m_data->GetOptionDisplayNameW("Watermark", values.front(), none);
    // Row 0 must be "none", even with an empty label: the other methods treat index 0 as no
    // watermark and expect names from index 1. All rows have an empty option value, so marks are
    // told apart by display name.
    AddOption(std::string(), none, kDisplayNormal);
    for (const std::u16string& name : names) AddOption(std::string(), name, kDisplayNormal);
}

bool CDspInfo_WaterMarkList::UpdateOptionStates()
{
    std::vector<std::u16string> names;
    if (m_data) CWaterMarkList::GetInstance(m_data)->GetNames(names);
    // Three names need four rows, and names[0] is compared with row 1. The size test runs first
    // and keeps i + 1 within m_options.
    bool same = names.size() + 1 == m_options.size();
    for (size_t i = 0; same && i < names.size(); ++i) same = names[i] == m_options[i + 1].displayName;
    if (same) return false;
    ClearOptions();
    FillOptions();
    return true;
}

bool CDspInfo_WaterMarkList::ReloadValue()
{
    const std::u16string name = CurrentName(m_data);
    INT index = 0;
    for (size_t i = 1; i < m_options.size() && !name.empty(); ++i)
        if (m_options[i].displayName == name) {
            index = static_cast<INT>(i);
            break;
        }
    // Reached for an empty name and for one missing from the rows. It runs before the comparison
    // with m_selected, so the settings are reset even when row 0 was already selected and the
    // method returns false.
    if (index == 0 && m_data) {
        CWaterMarkList::GetInstance(m_data)->Select(m_data, std::u16string());
        SetWatermarkPreviewSettings(m_data);
    }
    if (index == m_selected) return false;
    m_selected = index;
    return true;
}

bool CDspInfo_WaterMarkList::SelectIndex(CCstMessageCreator* messages, INT visibleIndex)
{
    const INT index = VisibleToIndex(visibleIndex);
    // ValidIndex must pass before m_options is indexed below. Choosing the selected row again
    // returns false without reloading the mark, so edited settings stay as they are.
    if (index == m_selected || !ValidIndex(index) || !m_data) return false;
    m_selected = index;
    // Row 0 carries a display label, not a mark's name, so it is passed as an empty name, which
    // makes Select stop after the reset.
    const std::u16string name =
        index == 0 ? std::u16string() : m_options[static_cast<size_t>(index)].displayName;
    CWaterMarkList::GetInstance(m_data)->Select(m_data, name);
    m_data->ApplyOptionChange("Watermark", "None", GetCstHandler(), messages);
    return true;
}

} // namespace Zqpf
