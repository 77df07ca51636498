/*
 * Passes level 1 form calls to the spooler on one borrowed handle, and builds on EnumForms to
 * fetch the whole database in a single buffer.
 */
#include "framework/model/forms/CFormDBAccess.h"

namespace Zqpf {

CFormDBAccess::~CFormDBAccess() = default;

BOOL CFormDBAccess::AddForm(const FORM_INFO_1W& info)
{
    // AddFormW takes a non-const byte pointer, so it gets a local copy of the structure; the name
    // behind pName is not copied.
    FORM_INFO_1W copy = info;
    return AddFormW(m_printer, 1, reinterpret_cast<LPBYTE>(&copy));
}

BOOL CFormDBAccess::DeleteForm(LPCWSTR name)
{
    return DeleteFormW(m_printer, name);
}

BOOL CFormDBAccess::EnumForms(LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned)
{
    return EnumFormsW(m_printer, 1, buffer, size, needed, returned);
}

BOOL CFormDBAccess::SetForm(LPCWSTR name, const FORM_INFO_1W& info)
{
    FORM_INFO_1W copy = info;
    return SetFormW(m_printer, name, 1, reinterpret_cast<LPBYTE>(&copy));
}

BOOL CFormDBAccess::GetForm(LPCWSTR name, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    return GetFormW(m_printer, name, 1, buffer, size, needed);
}

void CFormDBAccess::SetPrinter(HANDLE printer)
{
    m_printer = printer;
}

bool CFormDBAccess::ReadAll(std::vector<BYTE>& buffer, DWORD* count)
{
    buffer.clear();
    *count = 0;
    // This first call is expected to fail; only the size it leaves in needed matters.
    DWORD needed = 0, returned = 0;
    (void)EnumForms(nullptr, 0, &needed, &returned);
    if (needed == 0) return false;
    std::vector<BYTE> bytes(needed);
    if (!EnumForms(bytes.data(), needed, &needed, &returned)) return false;
    // Moving hands over the same memory block, so the name pointers inside the records stay valid.
    buffer = std::move(bytes);
    *count = returned;
    return true;
}

} // namespace Zqpf
