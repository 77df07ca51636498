#include "ui/entry/document_event.h"

#include "framework/ddm/escape/CDdmEscapeContext.h"
#include "framework/foundation/CCriticalSection2.h"

#include "framework/ddm/escape/ddm_escape.h"

#include "platform/compstui.h"
#include "platform/handles.h"
#include "platform/mutex.h"
#include "platform/printer_dc.h"
#include "platform/reset.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>
#include <memory>

namespace Zqpf {

namespace {

struct CSessions
{
    CCriticalSection2 lock;
    std::map<HDC, std::shared_ptr<CDdmEscapeContext>> byDc;
};

CSessions& Sessions()
{
    // Destroyed when the plug-in's module goes: a session left over then goes with it.
    static CSessions sessions;
    return sessions;
}

const bool kRegistered = (PlvAddResetHook([] {
                              std::map<HDC, std::shared_ptr<CDdmEscapeContext>> dropped;
                              CSessions& s = Sessions();
                              CCriticalSection2Guard guard(s.lock);
                              dropped.swap(s.byDc);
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
    HANDLE mutex = CreateMutexA(nullptr, TRUE, core == kDocumentEventPostScriptCore ? kDdmMutexPostScript
                                                                                    : kDdmMutexUnidrv);
    if (!mutex) return false;
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(mutex);
    return existed;
}

INT OnQueryFilter(ULONG outSize, PVOID out, INT core)
{
    if (!out || outSize < offsetof(DOCEVENT_FILTER, aDocEventCall)) return DOCUMENTEVENT_UNSUPPORTED;
    auto* filter = static_cast<DOCEVENT_FILTER*>(out);
    const bool* wanted = core == kDocumentEventPostScriptCore ? kWantedPostScript : kWantedUnidrv;
    std::vector<DWORD> events;
    for (DWORD code = DOCUMENTEVENT_CREATEDCPRE; code <= DOCUMENTEVENT_QUERYFILTER; ++code) {
        bool take = wanted[code];
        if (code == DOCUMENTEVENT_CREATEDCPRE || code == DOCUMENTEVENT_DELETEDC) take = true;
        if (code == DOCUMENTEVENT_ESCAPE) take = SenderWaits(core);
        if (take) events.push_back(code);
    }
    // Room for fewer codes than the answer has: the count needed, nothing listed.
    const UINT room = std::min<UINT>(filter->cElementsAllocated,
                                     (outSize - offsetof(DOCEVENT_FILTER, aDocEventCall)) / sizeof(DWORD));
    filter->cElementsNeeded = static_cast<UINT>(events.size());
    filter->cElementsReturned = 0;
    if (events.size() > room) return DOCUMENTEVENT_SUCCESS;
    std::memcpy(reinterpret_cast<BYTE*>(out) + offsetof(DOCEVENT_FILTER, aDocEventCall), events.data(),
                events.size() * sizeof(DWORD));
    filter->cElementsReturned = static_cast<UINT>(events.size());
    return DOCUMENTEVENT_SUCCESS;
}

INT OnEscape(HANDLE printer, HDC dc, ULONG inSize, PVOID in, IPrintCoreHelper* helper, INT core)
{
    if (!dc || !in || inSize < sizeof(DOCEVENT_ESCAPE)) return DOCUMENTEVENT_UNSUPPORTED;
    const auto* event = static_cast<const DOCEVENT_ESCAPE*>(in);
    if (event->cjInput < 0 || (event->cjInput > 0 && !event->pvInData)) return DOCUMENTEVENT_UNSUPPORTED;
    const DWORD packetSize = static_cast<DWORD>(event->cjInput);
    std::shared_ptr<CDdmEscapeContext> session;
    {
        // The look-up and the making of a session are one step, so that two threads sending
        // the first packets of one device context make one session: the later open finds it
        // and is a second open. Making one only reads the packet's header.
        CSessions& s = Sessions();
        CCriticalSection2Guard guard(s.lock);
        const auto found = s.byDc.find(dc);
        if (found == s.byDc.end()) {
            std::shared_ptr<CDdmEscapeContext> made =
                CDdmEscapeContext::Create(printer, helper, event->iEscape, event->pvInData, packetSize);
            if (!made) return DOCUMENTEVENT_UNSUPPORTED;
            s.byDc.emplace(dc, std::move(made));
            return DOCUMENTEVENT_SUCCESS;
        }
        session = found->second;
    }
    return CDdmEscapeContext::Dispatch(session.get(), helper, event->iEscape, event->pvInData, packetSize,
                                       core == kDocumentEventPostScriptCore)
               ? DOCUMENTEVENT_SUCCESS
               : DOCUMENTEVENT_UNSUPPORTED;
}

INT OnDeleteDc(HDC dc)
{
    std::shared_ptr<CDdmEscapeContext> session;
    {
        CSessions& s = Sessions();
        CCriticalSection2Guard guard(s.lock);
        const auto found = s.byDc.find(dc);
        if (found == s.byDc.end()) return DOCUMENTEVENT_UNSUPPORTED;
        session = std::move(found->second);
        s.byDc.erase(found);
    }
    return DOCUMENTEVENT_SUCCESS;
}

} // namespace

INT HandleDocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                        IPrintCoreHelper* helper, INT core)
{
    try {
        switch (escape) {
        case DOCUMENTEVENT_QUERYFILTER:
            return OnQueryFilter(outSize, out, core);
        case DOCUMENTEVENT_ESCAPE:
            return OnEscape(printer, dc, inSize, in, helper, core);
        case DOCUMENTEVENT_DELETEDC:
            return OnDeleteDc(dc);
        default:
            return DOCUMENTEVENT_UNSUPPORTED;
        }
    } catch (...) {
        return DOCUMENTEVENT_FAILURE;
    }
}

} // namespace Zqpf
