/*
 * Routes two events of a device context, the escape and the deletion, to a session kept for that
 * context. An escape is checked for shape and looked up by HDC: with no entry a session is tried
 * from this very packet, with one the packet is dispatched to it. Sessions are shared pointers, so
 * a thread that copied one under the lock can go on using it after a deletion has erased the
 * entry.
 */
#include "ui/entry/document_event.h"

#include "framework/ddm/escape/CDdmEscapeContext.h"
#include "framework/foundation/CCriticalSection2.h"

#include "platform/compstui.h"
#include "platform/printer_dc.h"
#include "platform/reset.h"

#include <map>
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

// Initialising this constant registers the hook. The map is swapped out under the lock and, as
// dropped is declared before the guard, its references are let go after the lock is released.
const bool kRegistered = (PlvAddResetHook([] {
                              std::map<HDC, std::shared_ptr<CDdmEscapeContext>> dropped;
                              CSessions& s = Sessions();
                              CCriticalSection2Guard guard(s.lock);
                              dropped.swap(s.byDc);
                          }),
                          true);

INT OnEscape(HANDLE printer, HDC dc, ULONG inSize, PVOID in, IPrintCoreHelper* helper, INT core)
{
    if (!dc || !in || inSize < sizeof(DOCEVENT_ESCAPE)) return DOCUMENTEVENT_UNSUPPORTED;
    const auto* event = static_cast<const DOCEVENT_ESCAPE*>(in);
    // A negative length is refused before the cast below, which would turn -1 into 4294967295. A
    // length of 0 without data goes on to the session code.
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
            // The packet that makes a session is not dispatched as well: Create has already had
            // it.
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
    // Declared outside the block so that this reference is dropped after the lock is released; if
    // it is the last one, the session is destroyed then.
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

INT HandleDocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inSize, PVOID in, ULONG, PVOID,
                        IPrintCoreHelper* helper, INT core)
{
    try {
        switch (escape) {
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
