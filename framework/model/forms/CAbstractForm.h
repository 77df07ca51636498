#pragma once
// CAbstractForm: one store of paper forms, the base of the common and the local store.

#include "framework/model/forms/CFormInfo.h"

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

// A store holds the records it shows to the user (its shown list), the printer handle it works
// for (borrowed), the decimal separator text of display names, its form type (1 common, 2
// local) and the most forms it shows. The lists change only by Reload and SetForms. A store
// takes no lock: the form manager (CForm) serialises every call.
//
// The virtual operations keep their declaration order (0 to 17).
class CAbstractForm
{
public:
    CAbstractForm(HANDLE printer, INT32 formType, INT32 maxForms, std::u16string decimalText);
    CAbstractForm(const CAbstractForm&) = delete;
    CAbstractForm& operator=(const CAbstractForm&) = delete;

    // 0.
    virtual ~CAbstractForm();
    // 1-3. Change the store; true when the change was made (a store reloads after it).
    virtual bool Add(const CFormInfo& record) = 0;
    virtual bool Update(const CFormInfo& record) = 0;
    virtual bool Delete(const CFormInfo& record) = 0;
    // 4. Copies the first shown record whose form name equals `name` exactly.
    virtual bool FindByName(const std::u16string& name, CFormInfo& record);
    // 5. Copies the first shown record whose keyword equals `keyword`.
    virtual bool FindByKeyword(const std::string& keyword, CFormInfo& record);
    // 6. Appends the records of GetFormList(hidden) to `list`; true.
    virtual bool GetForms(std::vector<CFormInfo>& list, bool hidden);
    // 7. The record's form type is the store's.
    virtual bool Handles(const CFormInfo& record);
    // 8. Reads the store's medium again into its lists.
    virtual bool Reload() = 0;
    // 9. Whether the store knows a form of that name (for the store's type only) and its
    // database flags.
    virtual bool FindFlags(const std::u16string& name, INT32 type, DWORD& flags) = 0;
    // 10. Whether the record may be changed by the given action.
    virtual bool CanModify(const CFormInfo& record, INT32 action) = 0;
    // 11, 12.
    virtual void SetPrinter(HANDLE printer);
    virtual void SetDecimalText(const std::u16string& text);
    // 13. The shown list (the base and the local store ignore `hidden`).
    virtual const std::vector<CFormInfo>& GetFormList(bool hidden);
    // 14. Replaces the shown list by a copy of `list`, in memory only.
    virtual void SetForms(const std::vector<CFormInfo>& list);
    // 15. The keyword of the n-th record.
    virtual std::string MakeKeyword(INT32 n) = 0;
    // 16, 17.
    virtual INT32 GetMaxForms();
    virtual const std::u16string& GetDecimalText();

    HANDLE GetPrinter() const { return m_printer; }
    INT32 GetFormType() const { return m_formType; }

protected:
    // The display name of a form (FormatPaperSizeText with the store's separator).
    std::u16string MakeDisplayName(const std::u16string& name, INT32 width, INT32 length);

    std::vector<CFormInfo> m_forms;
    HANDLE m_printer;
    std::u16string m_decimalText;
    INT32 m_formType;
    INT32 m_maxForms;
};

} // namespace Zqpf
