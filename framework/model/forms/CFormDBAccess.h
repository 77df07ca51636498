#pragma once
// CFormDBAccess: the spooler's forms database through one printer handle, at level 1.

#include "platform/spooler.h"
#include "platform/types.h"

#include <vector>

namespace Zqpf {

// Each operation is the spooler call of the same name on the held handle (borrowed, never
// closed here) with FORM_INFO_1W records, and answers its BOOL; the reason of a failure is the
// thread's last error. The virtual operations keep their declaration order (AddForm ...
// SetPrinter, then the destructor).
class CFormDBAccess
{
public:
    explicit CFormDBAccess(HANDLE printer) : m_printer(printer) {}
    CFormDBAccess(const CFormDBAccess&) = delete;
    CFormDBAccess& operator=(const CFormDBAccess&) = delete;

    virtual BOOL AddForm(const FORM_INFO_1W& info);
    virtual BOOL DeleteForm(LPCWSTR name);
    virtual BOOL EnumForms(LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);
    virtual BOOL SetForm(LPCWSTR name, const FORM_INFO_1W& info);
    virtual BOOL GetForm(LPCWSTR name, LPBYTE buffer, DWORD size, LPDWORD needed);
    virtual void SetPrinter(HANDLE printer);
    virtual ~CFormDBAccess();

    HANDLE GetPrinter() const { return m_printer; }

    // Every form: asks the size, then reads into `buffer` (replaced), whose records start it;
    // *count receives their number. False, with `buffer` empty, when the database answers no
    // size or the read fails. The records point into `buffer`.
    bool ReadAll(std::vector<BYTE>& buffer, DWORD* count);

private:
    HANDLE m_printer;
};

} // namespace Zqpf
