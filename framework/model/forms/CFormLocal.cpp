/*
 * Keeps the user's forms in the registry, one sub key per form, and mirrors them in a list that
 * Reload rebuilds. Add and Delete change the registry first and then reload, so keywords are
 * renumbered after each successful change. FindFlags looks only at the loaded list, so it misses
 * forms past the maximum and changes made elsewhere since the last reload.
 */
#include "framework/model/forms/CFormLocal.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"

namespace Zqpf {

namespace {

constexpr const WCHAR* kFormLength = u"FormLength";
constexpr const WCHAR* kFormWidth = u"FormWidth";
constexpr const WCHAR* kFormPaperType = u"FormPaperType";

} // namespace

// The parameter is moved into m_storePath, so the registry access is built from the member; that
// works because m_storePath is declared before m_registry.
CFormLocal::CFormLocal(HANDLE printer, INT32 maxForms, std::u16string decimalText, std::u16string storePath)
    : CAbstractForm(printer, 2, maxForms, std::move(decimalText)), m_storePath(std::move(storePath)),
      m_registry(std::make_unique<CCurrentUserRegAccess>(m_storePath))
{
}

CFormLocal::~CFormLocal() = default;

bool CFormLocal::Add(const CFormInfo& record)
{
    // The hex form keeps a backslash in a form name from being read as a key separator.
    const CCurrentUserRegAccess form(m_storePath + u"\\" + WStringToHex(record.formName));
    if (!form.SetDword(kFormLength, static_cast<DWORD>(record.length)) ||
        !form.SetDword(kFormWidth, static_cast<DWORD>(record.width)) ||
        !form.SetDword(kFormPaperType, static_cast<DWORD>(record.paperType)))
        return false;
    (void)Reload();
    return true;
}

bool CFormLocal::Update(const CFormInfo& record)
{
    return Add(record);
}

bool CFormLocal::Delete(const CFormInfo& record)
{
    // m_registry is already rooted at the store path, so the sub key name alone is enough here.
    if (!m_registry->DeleteSubKey(WStringToHex(record.formName))) return false;
    (void)Reload();
    return true;
}

bool CFormLocal::Reload()
{
    std::vector<std::u16string> keys;
    if (!m_registry->EnumSubKeys(keys)) return false;
    // Cleared only after the keys were listed, which is why a failed listing keeps the old list.
    m_forms.clear();
    for (const auto& key : keys) {
        if (static_cast<INT32>(m_forms.size()) >= m_maxForms) break;
        const CCurrentUserRegAccess form(m_storePath + u"\\" + key);
        DWORD length = 0, width = 0, paperType = 0;
        if (!form.GetDword(kFormLength, length) || !form.GetDword(kFormWidth, width)) return false;
        if (!form.GetDword(kFormPaperType, paperType)) paperType = 0;
        CFormInfo r;
        r.formId = 256;
        r.formType = 2;
        // The record is not in the list yet, hence the 1: the first form loaded gets "ZQL_1".
        r.keyword = MakeKeyword(static_cast<INT32>(m_forms.size() + 1));
        r.width = static_cast<INT32>(width);
        r.length = static_cast<INT32>(length);
        // The whole sheet counts as imageable: width 100000 and length 200000 give left 0, bottom
        // 200000, right 100000, top 0.
        r.area = CFormInfo::CArea{0, r.length, r.width, 0};
        r.databaseFlags = 0;
        r.paperType = static_cast<INT32>(paperType);
        // The key name is the only place the form name is stored, so it is decoded from there.
        r.formName = HexToWString(key);
        r.displayName = MakeDisplayName(r.formName, r.width, r.length);
        m_forms.push_back(std::move(r));
    }
    return true;
}

bool CFormLocal::FindFlags(const std::u16string& name, INT32 type, DWORD& flags)
{
    if (type != 2) return false;
    for (const auto& f : m_forms) {
        // The case counts here, unlike in the common store, because names that differ only in case
        // have different hex keys.
        if (f.formName == name) {
            flags = 0;
            return true;
        }
    }
    return false;
}

bool CFormLocal::CanModify(const CFormInfo&, INT32)
{
    return true;
}

std::string CFormLocal::MakeKeyword(INT32 n)
{
    return "ZQL_" + std::to_string(n);
}

} // namespace Zqpf
