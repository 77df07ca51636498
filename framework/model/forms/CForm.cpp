/*
 * Runs one process-wide manager of paper forms over two stores, common and local. GetInstance
 * creates it on first use and binds it to the caller's device model: the first binding builds and
 * loads the stores, later ones only renew their printer handle and decimal text. Changes go to the
 * store that claims the record's form type, while lookups by keyword or flags ask the stores in
 * turn. One lock guards the instance and the stores; nested calls enter it again on the same
 * thread, so it has to stay recursive.
 */
#include "framework/model/forms/CForm.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCriticalSection2.h"
#include "framework/foundation/strings.h"
#include "framework/model/forms/CAbstractForm.h"
#include "framework/model/forms/CFormCommon.h"
#include "framework/model/forms/CFormLocal.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/reset.h"
#include "platform/spooler.h"

#include <string>

namespace Zqpf {

namespace {

// Declared before the instance, so that it outlives the manager's destructor.
CCriticalSection2 g_lock;
std::unique_ptr<CForm> g_instance;

// Destroys the manager and its stores, so pointers obtained from GetInstance are invalid
// afterwards; the next GetInstance builds a new one.
void ResetInstance()
{
    CCriticalSection2Guard guard(g_lock);
    g_instance.reset();
}

// The constant exists for its initialiser, which registers the hook during static initialisation;
// the comma expression supplies the value.
const bool kRegistered = (PlvAddResetHook(&ResetInstance), true);

// A missing, unreadable or negative limit counts as 0: "20" gives 20, "-5" gives 0.
INT32 DecimalLimit(bool found, const std::string& text)
{
    INT32 value = 0;
    if (!found || !StrToInt(text.c_str(), &value) || value < 0) return 0;
    return value;
}

INT32 ReadLimit(IDeviceModelMgr* manager, const char* attribute)
{
    std::string text;
    return DecimalLimit(manager->GetGlobalAttributeString(attribute, text) == S_OK, text);
}

// How many names the probe tries before it takes the database as closed.
constexpr INT32 kMaxProbeNames = 1000;
constexpr const char* kMaxCommonForm = "*MaxCommonForm:";
constexpr const char* kMaxLocalForm = "*MaxLocalForm:";

} // namespace

CForm::CForm() = default;

CForm::~CForm()
{
    CCriticalSection2Guard guard(g_lock);
    m_stores.clear();
}

// The pointer remains owned by g_instance, so callers must not delete it. A null manager leaves
// existing bindings alone, or gives an instance without stores if none were built yet.
CForm* CForm::GetInstance(IDeviceModelMgr* manager)
{
    CCriticalSection2Guard guard(g_lock);
    if (!g_instance) g_instance.reset(new CForm());
    g_instance->Bind(manager);
    return g_instance.get();
}

// Null when no store claims the form type; the callers turn that into false.
CAbstractForm* CForm::StoreFor(const CFormInfo& record) const
{
    for (const auto& store : m_stores)
        if (store->Handles(record)) return store.get();
    return nullptr;
}

CAbstractForm* CForm::GetCommonStore() const
{
    return m_stores.size() > 0 ? m_stores[0].get() : nullptr;
}

CAbstractForm* CForm::GetLocalStore() const
{
    return m_stores.size() > 1 ? m_stores[1].get() : nullptr;
}

void CForm::Bind(IDeviceModelMgr* manager)
{
    CCriticalSection2Guard guard(g_lock);
    if (!manager) return;
    std::u16string decimal;
    if (manager->GetOptionW("DecimalComma", decimal) != S_OK || decimal.empty()) decimal = u".";
    HANDLE printer = manager->GetContext();
    // The limits and the registry path are read only while there are no stores; later bindings
    // keep them.
    if (m_stores.empty()) {
        const INT32 maxCommon = ReadLimit(manager, kMaxCommonForm);
        const INT32 maxLocal = ReadLimit(manager, kMaxLocalForm);
        auto common =
            std::make_unique<CFormCommon>(printer, maxCommon, decimal, manager->GetPlugInDescription());
        auto local = std::make_unique<CFormLocal>(printer, maxLocal, decimal,
                                                  GetDriverRegistryPath(printer) + u"\\CustomForms");
        // The order matters: GetCommonStore and GetLocalStore pick the stores by index 0 and 1.
        m_stores.push_back(std::move(common));
        m_stores.push_back(std::move(local));
        (void)ReloadForms();
        return;
    }
    for (const auto& store : m_stores) {
        store->SetPrinter(printer);
        store->SetDecimalText(decimal);
    }
}

bool CForm::AddForm(const CFormInfo& record)
{
    CCriticalSection2Guard guard(g_lock);
    CAbstractForm* store = StoreFor(record);
    return store && store->Add(record);
}

bool CForm::UpdateForm(const CFormInfo& record)
{
    CCriticalSection2Guard guard(g_lock);
    CAbstractForm* store = StoreFor(record);
    return store && store->Update(record);
}

bool CForm::DeleteForm(const CFormInfo& record)
{
    CCriticalSection2Guard guard(g_lock);
    CAbstractForm* store = StoreFor(record);
    return store && store->Delete(record);
}

bool CForm::ReloadForms()
{
    CCriticalSection2Guard guard(g_lock);
    // A store that fails to reload does not keep the other from reloading, and the result stays
    // true.
    for (const auto& store : m_stores) (void)store->Reload();
    return true;
}

bool CForm::FindFormByName(const std::u16string& name, INT32 type, CFormInfo& record)
{
    CCriticalSection2Guard guard(g_lock);
    // The type is written into the caller's record to select the store, so it is changed even when
    // nothing is found.
    record.formType = type;
    CAbstractForm* store = StoreFor(record);
    return store && store->FindByName(name, record);
}

bool CForm::FindFormByKeyword(const std::string& keyword, CFormInfo& record)
{
    CCriticalSection2Guard guard(g_lock);
    // The common store is asked first, so it wins when both know the keyword.
    for (const auto& store : m_stores)
        if (store->FindByKeyword(keyword, record)) return true;
    return false;
}

bool CForm::GetForms(std::vector<CFormInfo>& list, DWORD which, bool hidden)
{
    CCriticalSection2Guard guard(g_lock);
    // With both bits set the common forms come first. A false result can leave them in `list` when
    // the local store is missing.
    if (which & kCommonForms) {
        CAbstractForm* common = GetCommonStore();
        if (!common || !common->GetForms(list, hidden)) return false;
    }
    if (which & kLocalForms) {
        CAbstractForm* local = GetLocalStore();
        if (!local || !local->GetForms(list, false)) return false;
    }
    return true;
}

bool CForm::FindFormFlags(const std::u16string& name, INT32 type, DWORD& flags)
{
    CCriticalSection2Guard guard(g_lock);
    for (const auto& store : m_stores)
        if (store->FindFlags(name, type, flags)) return true;
    return false;
}

bool CForm::CanModifyForm(const CFormInfo& record, INT32 action)
{
    CCriticalSection2Guard guard(g_lock);
    CAbstractForm* store = StoreFor(record);
    return store && store->CanModify(record, action);
}

// Finds out by trying: it adds a form under an unused name, changes it and deletes it again. The
// answer is kept in m_databaseAccess, where 0 means not tried yet, so the database is touched only
// for the first answer.
INT32 CForm::GetFormDatabaseAccess()
{
    CCriticalSection2Guard guard(g_lock);
    if (m_databaseAccess != 0) return m_databaseAccess;
    std::u16string name = u"FormForTryDBAccess";
    DWORD flags = 0;
    // Each name tried gets the next number appended, so the name grows ("...0", "...01", ...).
    for (INT32 i = 0; i < kMaxProbeNames && FindFormFlags(name, 1, flags); ++i) {
        const std::string number = IntToString(i);
        name.append(number.begin(), number.end());
    }
    // The loop also ends when its 1000 names are used up; asking once more tells a free name from
    // that case.
    if (FindFormFlags(name, 1, flags)) return m_databaseAccess = kCannotAdd;
    CFormInfo probe;
    probe.formType = 1;
    probe.formName = name;
    probe.databaseFlags = FORM_USER;
    probe.width = 210000;
    probe.length = 297000;
    probe.area = CFormInfo::CArea{0, 297000, 210000, 0};
    if (!AddForm(probe)) return m_databaseAccess = kCannotAdd;
    // Both sizes grow by 2000, so the update has a real change to make.
    probe.width = 212000;
    probe.length = 299000;
    // The result is held back so that the probe form is deleted whether or not the update worked.
    const bool changed = UpdateForm(probe);
    (void)DeleteForm(probe);
    return m_databaseAccess = changed ? kCanAddAndChange : kCanAddNotChange;
}

// Counts shown forms only; a missing store leaves the list empty and gives 0.
INT32 CForm::GetLocalFormCount()
{
    std::vector<CFormInfo> list;
    (void)GetForms(list, kLocalForms, false);
    return static_cast<INT32>(list.size());
}

INT32 CForm::GetCommonFormCount()
{
    std::vector<CFormInfo> list;
    (void)GetForms(list, kCommonForms, false);
    return static_cast<INT32>(list.size());
}

// Reads the limit from the description through `dataMgr`, without needing a store; a null
// `dataMgr` gives 0.
INT32 CForm::GetMaxLocalForms(IDataMgr* dataMgr)
{
    std::string text;
    return DecimalLimit(dataMgr && dataMgr->GetGlobalAttributeString(kMaxLocalForm, text) == S_OK, text);
}

INT32 CForm::GetMaxCommonForms(IDataMgr* dataMgr)
{
    std::string text;
    return DecimalLimit(dataMgr && dataMgr->GetGlobalAttributeString(kMaxCommonForm, text) == S_OK, text);
}

} // namespace Zqpf
