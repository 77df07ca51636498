#pragma once
// The door from the UI plug-in object to the document events of a printer device context (its
// creation, job start and end, pages, escapes, its deletion).
//
// For now the door serves the settings interface: the escape event of a device context goes to
// the settings session of that device context (CDdmEscapeContext.h): while the device context
// has none, to CDdmEscapeContext::Create, which makes one only for the escape's open packet;
// then to CDdmEscapeContext::Dispatch. The event answers DOCUMENTEVENT_SUCCESS when a session
// was made or the packet handled, else DOCUMENTEVENT_UNSUPPORTED. The deletion event of the
// device context deletes its session (DOCUMENTEVENT_SUCCESS when there was one). Every other
// event, the filter query included, answers DOCUMENTEVENT_UNSUPPORTED, so that the graphics
// engine goes on as if the driver had no handler for it: the print-time events (pop-ups,
// stamps, watermarks, the escapes to the rendering plug-in) and the filter that gives the
// escape event only to the settings-interface library's device contexts come with the
// document-event layer.
//
// Sessions are kept one per device context in a process-wide map under a critical section that
// covers lookups, insertions and removals only: a packet is served outside it, on the sender's
// thread, and a session deleted while another thread still serves a packet of it lives until
// that packet is done. No exception leaves the door.

#include "platform/types.h"

struct IPrintCoreHelper;

namespace Zqpf {

// The kinds of core the event comes from.
inline constexpr INT kDocumentEventPostScriptCore = 1;
inline constexpr INT kDocumentEventUnidrvCore = 3;

// The DrvDocumentEvent answer for the event (DOCUMENTEVENT_SUCCESS, _FAILURE or _UNSUPPORTED).
INT HandleDocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                        IPrintCoreHelper* helper, INT core);

} // namespace Zqpf
