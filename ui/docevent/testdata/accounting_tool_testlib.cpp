// The accounting tool as a test's in-process COM server: both tool classes, with their method
// tables as the driver calls them. PlvTestTool... set what the dialog answers and tell what the
// driver gave the tool.

#include "ui/docevent/jobstart/accounting_tool.h"

#include "platform/combase.h"
#include "platform/module.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One lock guards the globals below, which the tool objects share with the PlvTestTool...
// functions. It is not recursive, so code that holds it must not call another function that takes
// it.
std::mutex g_lock;
int g_showResult = 0;
std::vector<char> g_answer;
int g_refuseRuleAt = -1;
std::string g_log; // "class N;mode M;rule FIELD=R1,R2,R3;...;fields F1,F2;"
int g_alive = 0;

// Turns a list of null-terminated strings, closed by an empty one, into comma-separated text:
// "A\0B\0\0" becomes "A,B". A null or empty list gives an empty text.
std::string ListText(const char* list)
{
    std::string text;
    for (const char* at = list; at && *at; at += std::strlen(at) + 1) {
        if (!text.empty()) text += ',';
        text += at;
    }
    return text;
}

class CTool final : public Zqpf::IAccountingTool
{
public:
    CTool(int kind, IID iid) : m_iid(iid)
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        ++g_alive;
        // Logged at construction, so an object whose interface query then fails still leaves its
        // entry.
        g_log += "class " + std::to_string(kind) + ";";
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == m_iid) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            {
                // The block ends the lock before the object goes; the count has already fallen
                // when Release returns.
                const std::lock_guard<std::mutex> hold(g_lock);
                --g_alive;
            }
            delete this;
        }
        return left;
    }
    HRESULT SetMode(INT32 mode) override
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_log += "mode " + std::to_string(mode) + ";";
        return 0;
    }
    HRESULT Reserved() override
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_log += "reserved;";
        return 0;
    }
    HRESULT SetFieldRule(const char* field, const char* rules) override
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_log += std::string("rule ") + field + "=" + ListText(rules) + ";";
        // The counter belongs to the object and goes up on refused calls too. With g_refuseRuleAt
        // at 1 the first call returns 0, the second 5 and the third 0; -1 matches no call.
        return m_rules++ == g_refuseRuleAt ? 5 : 0;
    }
    HRESULT ShowDialog(HWND, const char* fields, char* answer, INT32 size) override
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        g_log += "fields " + ListText(fields) + ";";
        // Copies what fits and adds no terminating null, so one the driver needs has to be among
        // the configured bytes: of 10 bytes with `size` 4, the first 4 arrive.
        if (answer && size > 0)
            std::memcpy(answer, g_answer.data(), std::min<size_t>(g_answer.size(), size_t(size)));
        return g_showResult;
    }

private:
    ~CTool() = default;
    IID m_iid;
    ULONG m_references = 1;
    int m_rules = 0;
};

// The factories are static objects, so the reference counts are constant and QueryInterface adds
// none.
class CFactory : public IClassFactory
{
public:
    CFactory(int kind, IID iid) : m_kind(kind), m_iid(iid) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        CTool* made = new CTool(m_kind, m_iid);
        const HRESULT hr = made->QueryInterface(iid, object);
        // Drops the creation reference. After a successful query the count goes from 2 to 1, the
        // caller's; after a failed one it reaches 0 and the object is deleted.
        made->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    int m_kind;
    IID m_iid;
};

CFactory g_first(1, Zqpf::IID_AccountingTool1);
CFactory g_second(2, Zqpf::IID_AccountingTool2);

} // namespace

PLV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (clsid == Zqpf::CLSID_AccountingTool1) return g_first.QueryInterface(iid, object);
    if (clsid == Zqpf::CLSID_AccountingTool2) return g_second.QueryInterface(iid, object);
    if (object) *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

// What the dialog answers: its result and the bytes of its answer (`size` of them); the rule
// given as the `refuseRuleAt`-th (from 0) is refused, -1 none. The log starts afresh.
PLV_EXPORT void PlvTestToolConfigure(int showResult, const char* answer, int size, int refuseRuleAt)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    g_showResult = showResult;
    g_answer.assign(answer, answer + size);
    g_refuseRuleAt = refuseRuleAt;
    // g_alive is left alone, since objects made earlier may still exist.
    g_log.clear();
}

// The log of the calls (see above) into `out`; its length.
PLV_EXPORT size_t PlvTestToolLog(char* out, size_t capacity)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    // Text beyond `capacity` is cut off and no null is added, so the caller has to use the
    // returned length.
    const size_t length = std::min(g_log.size(), capacity);
    std::memcpy(out, g_log.data(), length);
    return length;
}

PLV_EXPORT int PlvTestToolAlive()
{
    const std::lock_guard<std::mutex> hold(g_lock);
    return g_alive;
}
