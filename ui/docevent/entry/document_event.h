#pragma once
// The document events of the UI plug-in: the one door through which the core's DrvDocumentEvent
// calls of every printer device context reach this layer.
//
// The filter query lists the events a device context of the core is given: the creation and
// the deletion always, the escape only while the settings-interface sender's mutex of the core
// exists (so that only the device contexts the settings-interface library creates bring their
// escapes here), the others from a table per core. The answer is written only as far as the
// caller's room goes (cElementsAllocated codes within the output's size): the codes that fit,
// cElementsNeeded the full count and cElementsReturned those written.
//
// CREATEDCPRE of a device context that is not an information context makes one CDocEvent of
// the core's kind for the printer handle (one that was there is replaced) and hands it the
// event; every later event of the handle goes to its object; DELETEDC then destroys it (its
// answer 0 becomes 1). A handle without an object answers 0. While an object lives the module
// holds one load of itself, so that it cannot be unloaded under the device context.
//
// The objects live in a process-wide map keyed by printer handle under a lock that covers
// lookups, insertions and removals only: handlers run outside it, on the caller's thread, so
// events of different handles run at once. An object removed while another thread still runs
// an event of its handle lives until that event is done. No exception leaves the door (a failure
// that raises one answers DOCUMENTEVENT_FAILURE).

#include "platform/types.h"

#include <memory>

struct IPrintCoreHelper;

namespace Zqpf {

class CDocEvent;

// The kinds of core the event comes from.
inline constexpr INT kDocumentEventPostScriptCore = 1;
inline constexpr INT kDocumentEventUnidrvCore = 3;

// The settings-interface senders' mutexes of the two cores.
inline constexpr const char16_t* kDocEventMutexPostScript = u"Local\\Mutex for DDM IF";
inline constexpr const char16_t* kDocEventMutexUnidrv = u"Local\\Mutex for UniDrv DDM IF";

// The DrvDocumentEvent answer for the event (DOCUMENTEVENT_SUCCESS, _FAILURE or _UNSUPPORTED).
INT HandleDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                        IPrintCoreHelper* helper, INT core);

// A new object of the core's kind for the handle, in the map (replacing the handle's object);
// null for another kind or when it cannot be made.
std::shared_ptr<CDocEvent> CreateDocEvent(HANDLE printer, INT core);
// Removes the handle's object from the map; true when there was one. Takes the map's lock.
bool DestroyDocEvent(HANDLE printer);
// The handle's object, or null.
std::shared_ptr<CDocEvent> FindDocEvent(HANDLE printer);
// How many objects the map holds (for tests).
size_t DocEventCount();

} // namespace Zqpf
