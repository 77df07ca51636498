/*
 * Maps a range of setting identifiers onto positions in the list of paper forms. The identifier
 * alone carries the request: its distance from the start of its range is the position, and FormAt
 * looks that up. The DEVMODE handed in is ignored and nothing is kept between calls, so two reads
 * can differ when the list has changed.
 */
#include "framework/ddm/adapters/CDdmAdpt_Forms.h"

#include "framework/model/forms/CForm.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <list>
#include <vector>

namespace Zqpf {

namespace {

constexpr WORD kFirstWidth = 5889;
constexpr WORD kFirstLength = 5909;
constexpr WORD kFirstName = 5929;
// The ranges adjoin, 5889 + 20 = 5909 and 5909 + 20 = 5929, and the size adapter's loop and tests
// rely on it; another count means moving the starts too.
constexpr WORD kForms = 20;

// The form at `position` of the list, or false beyond it.
bool FormAt(CDeviceModelMgr* manager, size_t position, CFormInfo& form)
{
    std::vector<CFormInfo> forms;
    (void)CForm::GetInstance(manager)->GetForms(forms, CForm::kCommonForms | CForm::kLocalForms, false);
    // The result of GetForms is ignored, so an empty list ends here as well.
    if (position >= forms.size()) return false;
    form = forms[position];
    return true;
}

} // namespace

void CDdmAdpt_CustomPaperSize::AppendSupportedIds(std::list<WORD>& ids)
{
    for (WORD id = kFirstWidth; id < kFirstName; ++id) ids.push_back(id);
}

HRESULT CDdmAdpt_CustomPaperSize::GetIntValue(DEVMODEW*, DWORD, WORD id, INT* value)
{
    if (!value || id < kFirstWidth || id >= kFirstName) return E_FAIL;
    // Identifier 5910 is the length at position 5910 - 5909 = 1; 209900 micrometres read 209, the
    // remainder being dropped.
    const bool width = id < kFirstLength;
    CFormInfo form;
    // The stores keep micrometres.
    *value = FormAt(m_manager, id - (width ? kFirstWidth : kFirstLength), form)
                 ? (width ? form.width : form.length) / 1000
                 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_CustomPaperSize::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return S_OK;
}

void CDdmAdpt_CustomPaperName::AppendSupportedIds(std::list<WORD>& ids)
{
    for (WORD id = kFirstName; id < kFirstName + kForms; ++id) ids.push_back(id);
}

HRESULT CDdmAdpt_CustomPaperName::GetStringValue(DEVMODEW*, DWORD, WORD id, std::u16string& value)
{
    if (id < kFirstName || id >= kFirstName + kForms) return E_FAIL;
    CFormInfo form;
    value = FormAt(m_manager, id - kFirstName, form) ? form.formName : std::u16string();
    return S_OK;
}

HRESULT CDdmAdpt_CustomPaperName::SetStringValue(DEVMODEW*, DWORD, WORD id, const std::u16string&)
{
    return id >= kFirstName && id < kFirstName + kForms ? S_OK : E_FAIL;
}

} // namespace Zqpf
