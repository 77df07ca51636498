/*
 * Turns the spooler's raw form records into a shown and a hidden list, and sends changes the other
 * way. A change goes to the database first and only then triggers Reload, so the lists are rebuilt
 * from what the spooler holds and not patched from the record passed in. FindFlags bypasses the
 * lists and reads the database afresh. Neither constructor reads the forms, so a first successful
 * Reload has to come before the lists are of use.
 */
#include "framework/model/forms/CFormCommon.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/model/forms/CFormDBAccess.h"

#include "platform/spooler.h"
#include "platform/utf.h"

#include <cstring>

namespace Zqpf {

CFormCommon::CFormCommon(HANDLE printer, INT32 maxForms, std::u16string decimalText,
                         CDeviceDescription_PlugIn* description)
    : CAbstractForm(printer, 1, maxForms, std::move(decimalText)),
      m_db(std::make_unique<CFormDBAccess>(printer))
{
    if (!description) return;
    CResourceHandler resources(description->GetDescriptionFolder());
    for (UINT i = 0; i < kDeviceFormNames; ++i) {
        std::u16string name;
        // A string that cannot be loaded still takes a place in the list, as an empty entry that
        // IsDeviceFormName skips.
        if (!resources.GetString(description, kFirstDeviceFormName + i, name)) name.clear();
        m_deviceFormNames.push_back(std::move(name));
    }
}

CFormCommon::CFormCommon(HANDLE printer, INT32 maxForms, std::u16string decimalText,
                         std::unique_ptr<CFormDBAccess> db, std::vector<std::u16string> deviceFormNames)
    : CAbstractForm(printer, 1, maxForms, std::move(decimalText)), m_db(std::move(db)),
      m_deviceFormNames(std::move(deviceFormNames))
{
}

CFormCommon::~CFormCommon() = default;

bool CFormCommon::IsDeviceFormName(const std::u16string& name) const
{
    // The match is exact, case included. Without the empty check, a printer form with no name
    // would match a string that failed to load.
    for (const auto& n : m_deviceFormNames)
        if (!n.empty() && n == name) return true;
    return false;
}

FORM_INFO_1W CFormCommon::ToFormInfo(const CFormInfo& record) const
{
    FORM_INFO_1W info{};
    info.Flags = record.databaseFlags;
    // pName borrows the record's string, so the result may be used only while the record lives
    // unchanged. The cast is needed because the structure has no const pointer.
    info.pName = const_cast<LPWSTR>(record.formName.c_str());
    info.Size = SIZEL{record.width, record.length};
    info.ImageableArea = RECTL{record.area.left, record.area.top, record.area.right, record.area.bottom};
    return info;
}

bool CFormCommon::Add(const CFormInfo& record)
{
    // The answer reports the database change alone: if the reload after it fails, the result is
    // still true and the old lists stay.
    if (!m_db->AddForm(ToFormInfo(record))) return false;
    (void)Reload();
    return true;
}

bool CFormCommon::Update(const CFormInfo& record)
{
    if (!m_db->SetForm(record.formName.c_str(), ToFormInfo(record))) return false;
    (void)Reload();
    return true;
}

bool CFormCommon::Delete(const CFormInfo& record)
{
    if (!m_db->DeleteForm(record.formName.c_str())) return false;
    (void)Reload();
    return true;
}

bool CFormCommon::Reload()
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!m_db->ReadAll(buffer, &count)) return false;
    std::vector<CFormInfo> shown, hidden;
    for (DWORD i = 0; i < count; ++i) {
        FORM_INFO_1W form;
        // Copied out because a byte buffer gives no right to read a FORM_INFO_1W in place; pName
        // still points into the buffer, which must outlive the loop.
        std::memcpy(&form, buffer.data() + i * sizeof form, sizeof form);
        CFormInfo r;
        // The position counts hidden forms too, so identifiers in the shown list can have gaps.
        r.formId = static_cast<INT32>(i + 1);
        r.formType = 1;
        r.keyword = MakeKeyword(r.formId);
        r.width = form.Size.cx;
        r.length = form.Size.cy;
        r.area = CFormInfo::CArea{form.ImageableArea.left, form.ImageableArea.bottom,
                                  form.ImageableArea.right, form.ImageableArea.top};
        r.databaseFlags = form.Flags;
        r.formName = form.pName ? form.pName : u"";
        r.displayName = MakeDisplayName(r.formName, r.width, r.length);
        bool show = false;
        // Once the shown list is full, every later form is hidden whatever its flags: with a
        // maximum of 3, a fourth eligible user form goes to the hidden list.
        if (static_cast<INT32>(shown.size()) < m_maxForms && form.Flags != FORM_BUILTIN) {
            if (form.Flags == FORM_PRINTER)
                show = IsDeviceFormName(r.formName);
            else if (form.Flags == FORM_USER)
                show = r.formName.empty() || r.formName[0] != u'\\';
            else
                show = true;
        }
        (show ? shown : hidden).push_back(std::move(r));
    }
    // Both lists are replaced together and only after the whole pass, so they describe the same
    // enumeration.
    m_forms = std::move(shown);
    m_hidden = std::move(hidden);
    return true;
}

bool CFormCommon::FindFlags(const std::u16string& name, INT32 type, DWORD& flags)
{
    if (type != 1) return false;
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!m_db->ReadAll(buffer, &count)) return false;
    for (DWORD i = 0; i < count; ++i) {
        FORM_INFO_1W form;
        std::memcpy(&form, buffer.data() + i * sizeof form, sizeof form);
        if (form.pName && PlvEqualsNoCase(std::u16string_view(form.pName), name)) {
            flags = form.Flags;
            return true;
        }
    }
    return false;
}

bool CFormCommon::CanModify(const CFormInfo& record, INT32 action)
{
    if (action != 3) return false;
    if (record.databaseFlags == FORM_BUILTIN) return false;
    // The same name test as in Reload decides here.
    if (record.databaseFlags == FORM_PRINTER) return IsDeviceFormName(record.formName);
    return true;
}

void CFormCommon::SetPrinter(HANDLE printer)
{
    CAbstractForm::SetPrinter(printer);
    // The database access keeps its own copy of the handle and would go on using the old one
    // without this call.
    m_db->SetPrinter(printer);
}

const std::vector<CFormInfo>& CFormCommon::GetFormList(bool hidden)
{
    return hidden ? m_hidden : m_forms;
}

std::string CFormCommon::MakeKeyword(INT32 n)
{
    return "ZQC_" + std::to_string(n);
}

} // namespace Zqpf
