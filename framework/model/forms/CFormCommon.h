#pragma once
// CFormCommon: the common store, the print server's forms database as the form manager shows it.

#include "framework/model/forms/CAbstractForm.h"

#include "platform/spooler.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CFormDBAccess;

// Form type 1. Reload reads every form of the database: the form at 1-based position i becomes
// a record with identifier i, keyword "ZQC_" + i, the form's size, imageable area, flags and
// name, and its display name. It is shown while fewer than the maximum are shown and it is not
// built-in and is either a printer form named by one of the device's form names (strings 20110
// to 20129 of the printer's string libraries), a user form whose name does not begin with "\",
// or a form with any other flags; every other record goes to the hidden list.
//
// Add, Update and Delete send the record to the database (AddFormW, SetFormW by the record's
// form name, DeleteFormW by name; the imageable area mapped back by the names of its sides) and
// reload on success; a change the spooler refuses is reported as false, the lists unchanged.
class CFormCommon : public CAbstractForm
{
public:
    // Makes the database access on `printer` and loads the device's form names from the
    // string libraries of `description` (null: none). Does not read the database.
    CFormCommon(HANDLE printer, INT32 maxForms, std::u16string decimalText,
                CDeviceDescription_PlugIn* description);
    // Over a given database access (owned), with given device form names.
    CFormCommon(HANDLE printer, INT32 maxForms, std::u16string decimalText, std::unique_ptr<CFormDBAccess> db,
                std::vector<std::u16string> deviceFormNames);
    ~CFormCommon() override;

    bool Add(const CFormInfo& record) override;
    bool Update(const CFormInfo& record) override;
    bool Delete(const CFormInfo& record) override;
    // False, the lists kept, when the database answers no forms or cannot be read.
    bool Reload() override;
    // Type 1 only: enumerates the database and compares each name with `name` without regard
    // to ASCII case; the first match gives its database flags.
    bool FindFlags(const std::u16string& name, INT32 type, DWORD& flags) override;
    // Only action 3 can succeed: never for a built-in form; for a printer form only when it is
    // named by a device form name; for any other form always.
    bool CanModify(const CFormInfo& record, INT32 action) override;
    void SetPrinter(HANDLE printer) override;
    const std::vector<CFormInfo>& GetFormList(bool hidden) override;
    std::string MakeKeyword(INT32 n) override;

    static constexpr UINT kFirstDeviceFormName = 20110;
    static constexpr UINT kDeviceFormNames = 20;

private:
    bool IsDeviceFormName(const std::u16string& name) const;
    FORM_INFO_1W ToFormInfo(const CFormInfo& record) const;

    std::vector<CFormInfo> m_hidden;
    std::unique_ptr<CFormDBAccess> m_db;
    std::vector<std::u16string> m_deviceFormNames;
};

} // namespace Zqpf
