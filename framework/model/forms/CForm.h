#pragma once
// CForm: the process-wide form manager over the common and the local paper-form store.

#include "framework/model/forms/CFormInfo.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CAbstractForm;
class IDataMgr;
class IDeviceModelMgr;

// One manager per process, made by the first GetInstance and kept until the process ends
// (PlvResetProcessState() destroys it, as a new process would start without one). It holds the
// common store (the spooler's forms database, CFormCommon) first and the local store (the
// user's own forms, CFormLocal) second, and answers over both: list, find, add, change, delete,
// reload, counts, limits, and a probe of what the user may do in the forms database.
//
// The stores are made once, at the first binding, for that binding's printer and with the
// limits of its description ("*MaxCommonForm:" shown common forms, "*MaxLocalForm:" loaded
// local forms; decimal, a missing attribute gives 0); later bindings only hand the stores the
// new printer and decimal separator (the current option of "DecimalComma").
//
// One process-wide critical section guards the manager's creation and every operation on it
// and its stores, the probe included; only the two limit reads run without it. Other processes
// and users change the forms database and the registry without it: a reload shows the state at
// that moment. The virtual operations keep their declaration order (0 to 15).
class CForm
{
public:
    // Access levels of the forms database (GetFormDatabaseAccess).
    static constexpr INT32 kCannotAdd = 1;
    static constexpr INT32 kCanAddNotChange = 2;
    static constexpr INT32 kCanAddAndChange = 3;
    // GetForms' `which` bits.
    static constexpr DWORD kLocalForms = 1;
    static constexpr DWORD kCommonForms = 2;

    // The manager, made on the first call, bound to `manager` (Bind). Never null.
    static CForm* GetInstance(IDeviceModelMgr* manager);

    CForm(const CForm&) = delete;
    CForm& operator=(const CForm&) = delete;

    // 0. Deletes the stores under the lock.
    virtual ~CForm();
    // 1-3. Forwarded to the store whose Handles(record) is true; false when none (a form type
    // other than 1 or 2) or before the first binding. A change the spooler or the registry
    // refuses is false.
    virtual bool AddForm(const CFormInfo& record);
    virtual bool UpdateForm(const CFormInfo& record);
    virtual bool DeleteForm(const CFormInfo& record);
    // 4. Reload of every store; true.
    virtual bool ReloadForms();
    // 5. record's form type becomes `type`, then FindByName of that store.
    virtual bool FindFormByName(const std::u16string& name, INT32 type, CFormInfo& record);
    // 6. FindByKeyword of each store in order until one succeeds.
    virtual bool FindFormByKeyword(const std::string& keyword, CFormInfo& record);
    // 7. Appends, for `which` bit kCommonForms, the common store's shown list (its hidden list
    // when `hidden` is set; false at once when that fails), then, for bit kLocalForms, the local
    // forms. True otherwise.
    virtual bool GetForms(std::vector<CFormInfo>& list, DWORD which, bool hidden);
    // 8. Asks each store in order; true when one knows the name.
    virtual bool FindFormFlags(const std::u16string& name, INT32 type, DWORD& flags);
    // 9. CanModify of the record's store; false when none.
    virtual bool CanModifyForm(const CFormInfo& record, INT32 action);
    // 10. The access level, probed at the first call and then kept:
    //   1. name = "FormForTryDBAccess"; while a common form of that name is known, the decimal
    //      text of i (0, 1, 2, ...) is appended; a name still found gives level 1;
    //   2. a common form of that name, 210000 x 297000 (area 0, 297000, 210000, 0) is added:
    //      refused, level 1; else it is changed to 212000 x 299000 and deleted: level 3 when the
    //      change succeeded, else 2. The probe leaves no form behind when it could add one.
    virtual INT32 GetFormDatabaseAccess();
    // 11, 12. The number of records GetForms gives for kLocalForms and for kCommonForms.
    virtual INT32 GetLocalFormCount();
    virtual INT32 GetCommonFormCount();
    // 13, 14. The global attribute "*MaxLocalForm:" / "*MaxCommonForm:" through the facade, as
    // a decimal integer (0 when missing or not a number). Without the lock.
    virtual INT32 GetMaxLocalForms(IDataMgr* dataMgr);
    virtual INT32 GetMaxCommonForms(IDataMgr* dataMgr);
    // 15. See the class comment. The separator is "." while "DecimalComma" cannot be read. A
    // null manager changes nothing.
    virtual void Bind(IDeviceModelMgr* manager);

    // Test support: the stores, null before the first binding.
    CAbstractForm* GetCommonStore() const;
    CAbstractForm* GetLocalStore() const;

private:
    CForm();
    CAbstractForm* StoreFor(const CFormInfo& record) const;

    std::vector<std::unique_ptr<CAbstractForm>> m_stores;
    INT32 m_databaseAccess = 0;
};

} // namespace Zqpf
