#pragma once
// CFormLocal: the local store, the current user's own paper forms of this driver.

#include "framework/model/forms/CAbstractForm.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCurrentUserRegAccess;

// Form type 2. The forms live below HKEY_CURRENT_USER in the key "CustomForms" of the driver's
// per-user path (GetDriverRegistryPath), shared by every printer of the driver: one sub key per
// form, named by the form name in WStringToHex form, with the REG_DWORD values "FormLength"
// and "FormWidth" (micrometres) and "FormPaperType" (missing reads as 0).
//
// Reload reads the sub keys in enumeration order while fewer than the maximum are loaded; the
// n-th becomes a record with identifier 256, keyword "ZQL_" + n, the stored size, the imageable
// area (0, length, width, 0) as left, bottom, right, top, database flags 0, the paper type and
// the display name. A form without "FormLength" or "FormWidth" ends the reload there: the
// records read before it stay and the answer is false. Forms beyond the maximum keep their keys
// but are not loaded.
class CFormLocal : public CAbstractForm
{
public:
    // The store at `storePath` below HKEY_CURRENT_USER. Does not read it.
    CFormLocal(HANDLE printer, INT32 maxForms, std::u16string decimalText, std::u16string storePath);
    ~CFormLocal() override;

    // Add and Update are one operation: they write the three values under the form's sub key
    // (created as needed), stopping at the first failure, and reload on success. The maximum
    // is not checked here.
    bool Add(const CFormInfo& record) override;
    bool Update(const CFormInfo& record) override;
    // Deletes the form's sub key and reloads on success.
    bool Delete(const CFormInfo& record) override;
    // False, the list kept, when the store's sub keys cannot be listed.
    bool Reload() override;
    // Type 2 only: a loaded record with exactly that form name gives flags 0.
    bool FindFlags(const std::u16string& name, INT32 type, DWORD& flags) override;
    // Always true.
    bool CanModify(const CFormInfo& record, INT32 action) override;
    std::string MakeKeyword(INT32 n) override;

    const std::u16string& GetStorePath() const { return m_storePath; }

private:
    std::u16string m_storePath;
    std::unique_ptr<CCurrentUserRegAccess> m_registry;
};

} // namespace Zqpf
