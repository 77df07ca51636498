#include "ui/docevent/entry/document_event.h"

#include "ui/docevent/object/CDocEventPCLKVL.h"
#include "ui/docevent/object/CDocEventPS.h"

#include "ui/controls/display/display_support.h"

#include "framework/foundation/CCriticalSection2.h"

#include "platform/compstui.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/mutex.h"
#include "platform/printer_dc.h"
#include "platform/reset.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace Zqpf {

namespace {

using CObjects = std::map<HANDLE, std::shared_ptr<CDocEvent>>;

// While the map is emptied as the module goes (or the process state is reset), the objects left
// give back no load of the module: the loader is taking the module away already.
std::atomic<bool> g_unloading{false};

struct CDocEvents
{
    ~CDocEvents() { g_unloading = true; }
    CCriticalSection2 lock;
    CObjects byPrinter;
};

CDocEvents& DocEvents()
{
    static CDocEvents events;
    return events;
}

const bool kRegistered = (PlvAddResetHook([] {
                              CObjects dropped;
                              {
                                  CDocEvents& e = DocEvents();
                                  CCriticalSection2Guard guard(e.lock);
                                  dropped.swap(e.byPrinter);
                              }
                              g_unloading = true;
                              dropped.clear();
                              g_unloading = false;
                          }),
                          true);

// The events each core's device contexts are given besides the creation, the deletion and the
// escape, which are decided apart.
constexpr bool kWantedPostScript[16] = {0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0};
constexpr bool kWantedUnidrv[16] = {0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0};

// Whether the settings-interface sender of the core holds its mutex now. Creating the mutex is
// the test: a mutex this call made itself goes again with its handle.
bool SenderWaits(INT core)
{
    HANDLE mutex =
        CreateMutexW(nullptr, TRUE, core == kDocumentEventPostScriptCore ? kDocEventMutexPostScript : kDocEventMutexUnidrv);
    if (!mutex) return false;
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(mutex);
    return existed;
}

INT OnQueryFilter(ULONG outSize, PVOID out, INT core)
{
    constexpr size_t kHead = offsetof(DOCEVENT_FILTER, aDocEventCall);
    if (!out || outSize < kHead) return DOCUMENTEVENT_SUCCESS;
    auto* filter = static_cast<DOCEVENT_FILTER*>(out);
    const bool* wanted = core == kDocumentEventPostScriptCore ? kWantedPostScript : kWantedUnidrv;
    std::vector<DWORD> events;
    for (DWORD code = DOCUMENTEVENT_CREATEDCPRE; code <= DOCUMENTEVENT_QUERYFILTER; ++code) {
        bool take = wanted[code];
        if (code == DOCUMENTEVENT_CREATEDCPRE || code == DOCUMENTEVENT_DELETEDC) take = true;
        if (code == DOCUMENTEVENT_ESCAPE) take = SenderWaits(core);
        if (take) events.push_back(code);
    }
    const size_t room = std::min<size_t>(filter->cElementsAllocated, (outSize - kHead) / sizeof(DWORD));
    const size_t written = std::min(room, events.size());
    filter->cElementsNeeded = static_cast<UINT>(events.size());
    std::memcpy(static_cast<BYTE*>(out) + kHead, events.data(), written * sizeof(DWORD));
    filter->cElementsReturned = static_cast<UINT>(written);
    return DOCUMENTEVENT_SUCCESS;
}

// One load of the module that holds this code, taken by the file name it was loaded from so
// that the module cannot go while an object lives; null when it cannot be had.
HMODULE PinModule()
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&PinModule), &self) ||
        !self)
        return nullptr;
    WCHAR name[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(self, name, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return nullptr;
    CPlugInActivation activation;
    return LoadLibraryW(name);
}

INT Dispatch(const std::shared_ptr<CDocEvent>& object, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize,
             PVOID out, IPrintCoreHelper* helper)
{
    return object->DocumentEvent(event, dc, inSize, in, outSize, out, helper);
}

} // namespace

std::shared_ptr<CDocEvent> CreateDocEvent(HANDLE printer, INT core)
{
    std::unique_ptr<CDocEvent> made;
    if (core == kDocumentEventPostScriptCore)
        made.reset(new (std::nothrow) CDocEventPS(printer));
    else if (core == kDocumentEventUnidrvCore)
        made.reset(new (std::nothrow) CDocEventPCLKVL(printer));
    if (!made) return nullptr;
    // The module's load goes with the object, whenever its last user lets it go.
    HMODULE pin = PinModule();
    std::shared_ptr<CDocEvent> object(made.release(), [pin](CDocEvent* gone) {
        delete gone;
        if (pin && !g_unloading) FreeLibrary(pin);
    });
    std::shared_ptr<CDocEvent> replaced;
    {
        CDocEvents& e = DocEvents();
        CCriticalSection2Guard guard(e.lock);
        std::shared_ptr<CDocEvent>& slot = e.byPrinter[printer];
        replaced = std::move(slot);
        slot = object;
    }
    return object;
}

bool DestroyDocEvent(HANDLE printer)
{
    std::shared_ptr<CDocEvent> gone;
    {
        CDocEvents& e = DocEvents();
        CCriticalSection2Guard guard(e.lock);
        if (e.byPrinter.empty()) return false;
        const auto found = e.byPrinter.find(printer);
        if (found == e.byPrinter.end() || !found->second) return false;
        gone = std::move(found->second);
        e.byPrinter.erase(found);
    }
    return true;
}

std::shared_ptr<CDocEvent> FindDocEvent(HANDLE printer)
{
    CDocEvents& e = DocEvents();
    CCriticalSection2Guard guard(e.lock);
    const auto found = e.byPrinter.find(printer);
    return found == e.byPrinter.end() ? nullptr : found->second;
}

size_t DocEventCount()
{
    CDocEvents& e = DocEvents();
    CCriticalSection2Guard guard(e.lock);
    return e.byPrinter.size();
}

INT HandleDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                        IPrintCoreHelper* helper, INT core)
{
    try {
        if (event == DOCUMENTEVENT_QUERYFILTER) return OnQueryFilter(outSize, out, core);
        if (event == DOCUMENTEVENT_CREATEDCPRE) {
            if (in && inSize >= sizeof(DOCEVENT_CREATEDCPRE) && static_cast<const DOCEVENT_CREATEDCPRE*>(in)->bIC)
                return DOCUMENTEVENT_SUCCESS;
            const std::shared_ptr<CDocEvent> object = CreateDocEvent(printer, core);
            if (!object) return DOCUMENTEVENT_UNSUPPORTED;
            return Dispatch(object, dc, event, inSize, in, outSize, out, helper);
        }
        const std::shared_ptr<CDocEvent> object = FindDocEvent(printer);
        if (!object) return DOCUMENTEVENT_UNSUPPORTED;
        const INT result = Dispatch(object, dc, event, inSize, in, outSize, out, helper);
        if (event != DOCUMENTEVENT_DELETEDC) return result;
        (void)DestroyDocEvent(printer);
        return result == DOCUMENTEVENT_UNSUPPORTED ? DOCUMENTEVENT_SUCCESS : result;
    } catch (...) {
        return DOCUMENTEVENT_FAILURE;
    }
}

} // namespace Zqpf
