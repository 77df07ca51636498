#pragma once
// Starting and stopping a service with its dependants, and the wait that keeps the window alive
// while a step waits.

#include "platform/services.h"
#include "platform/types.h"

namespace Setup {

// How long a stop may take before the installer goes on.
inline constexpr DWORD kStopServiceLimit = 30000;

// Waits at least `milliseconds` while the thread's messages are handled (painting, clicks);
// answers 1. A wait that would run past the end of the tick counter returns at once. A quit
// message met on the way does not shorten the wait: it is posted again for the thread's own
// loop when the wait is over.
BOOL WaitPumping(DWORD milliseconds);

// Sets the service to start automatically and starts it when it is stopped, waiting while it is
// start-pending (a tenth of its wait hint at a time, 1 to 10 seconds, pumping messages) until
// its check point stops moving for longer than the hint. Failures end it quietly.
void StartServiceWait(LPCWSTR serviceName);

// Stops the service with its active dependants and waits until it is stopped, at most
// kStopServiceLimit from the call (a wait hint longer than what is left is not slept in full).
// A stopped service returns at once. Failures end it quietly.
void StopServiceWait(LPCWSTR serviceName);

// Stops every active dependant of the service; TRUE when all stopped within kStopServiceLimit.
BOOL StopDependentServices(SC_HANDLE manager, SC_HANDLE service);

} // namespace Setup
