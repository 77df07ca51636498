#pragma once
// The door from the UI plug-in object to the document-event layer: the print-time events of a
// printer device context (its creation, job start and end, pages, escapes).
//
// The document-event layer, with its pop-ups, stamps, watermarks and the escapes to the
// rendering plug-in, comes with its own subsystem. Until then every event is answered
// DOCUMENTEVENT_UNSUPPORTED, so that the graphics engine goes on with the event as if the driver
// had no handler for it; nothing is changed.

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
