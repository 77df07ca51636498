/*
 * Starts and stops services through the service control manager, querying the status again after
 * each bounded pause. A stop deals with the active dependants first, since a service with running
 * dependants refuses to stop, and it pauses with plain Sleep. A start pauses through WaitPumping,
 * so the caller's windows stay responsive. Elapsed time is taken as an unsigned difference of tick
 * counts, which stays right when the counter wraps. Failures end the void functions without a
 * report.
 */
#include "setup/services/service_control.h"

#include "platform/errors.h"
#include "platform/sync.h"
#include "platform/windowing/messages.h"

#include <vector>

namespace Setup {

namespace {

// Closes the service handles on every way out.
class CServiceHandles
{
public:
    // Either handle may still be null when a function leaves early.
    ~CServiceHandles()
    {
        if (service) CloseServiceHandle(service);
        if (manager) CloseServiceHandle(manager);
    }
    SC_HANDLE manager = nullptr;
    SC_HANDLE service = nullptr;
};

bool Query(SC_HANDLE service, SERVICE_STATUS_PROCESS* status)
{
    // The call demands this output even though the buffer has a fixed size.
    DWORD needed = 0;
    return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(status), sizeof *status,
                                &needed) != FALSE;
}

// The pause between two status queries: the service's wait hint, but never a spin on a hint of 0,
// and never past the stop limit counted from `start` (a hint longer than what is left would
// keep the caller past it).
DWORD Pause(DWORD waitHint, DWORD start)
{
    // A hint of 0 gives 100 ms. A hint of 60000 at the start gives 30001: the extra millisecond
    // carries the caller past the limit, so its `>` test ends the loop. Once the limit has passed,
    // the result is 1.
    const DWORD passed = GetTickCount() - start;
    const DWORD left = passed < kStopServiceLimit ? kStopServiceLimit - passed : 0;
    const DWORD pause = waitHint < 100 ? 100 : waitHint;
    return pause < left + 1 ? pause : left + 1;
}

} // namespace

BOOL WaitPumping(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // The sum wraps when the counter is near its end; `end` would then lie below `start`.
    if (start + milliseconds < start) return TRUE;
    const DWORD end = start + milliseconds;
    bool quit = false;
    WPARAM quitCode = 0;
    while (GetTickCount() < end) {
        MSG message;
        // The message is only looked at here, so that GetMessageW, which blocks on an empty queue,
        // is called just when there is something to fetch.
        if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
                // The wait lasts its whole time all the same; the thread's own loop meets the
                // quit message after it.
                quit = true;
                quitCode = message.wParam;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        // Nothing to handle: give the processor back for a moment instead of spinning.
        Sleep(1);
    }
    // Posted after the loop, because inside it the next PeekMessageW would find the quit message
    // again. The exit code is passed on.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return TRUE;
}

void StartServiceWait(LPCWSTR serviceName)
{
    CServiceHandles h;
    h.manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!h.manager) return;
    h.service = OpenServiceW(h.manager, serviceName, SERVICE_ALL_ACCESS);
    if (!h.service) return;
    // The start type is set before the start is tried, so a service that is already running gets
    // it too.
    ChangeServiceConfigW(h.service, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr);
    // This also fails for a service that is already running, in which case there is nothing to
    // wait for.
    if (!StartServiceW(h.service, 0, nullptr)) return;
    SERVICE_STATUS_PROCESS status{};
    if (!Query(h.service, &status)) return;
    DWORD clock = GetTickCount();
    DWORD checkPoint = status.dwCheckPoint;
    while (status.dwCurrentState == SERVICE_START_PENDING) {
        // A hint of 2000 gives 200, raised to 1000; a hint of 50000 gives 5000; a hint of 200000
        // gives 20000, lowered to 10000.
        DWORD wait = status.dwWaitHint / 10;
        if (wait < 1000) wait = 1000;
        if (wait > 10000) wait = 10000;
        WaitPumping(wait);
        if (!Query(h.service, &status)) break;
        // A growing check point is the service's sign of progress, so the time allowed by the hint
        // starts anew.
        if (status.dwCheckPoint > checkPoint) {
            checkPoint = status.dwCheckPoint;
            clock = GetTickCount();
        } else if (GetTickCount() - clock > status.dwWaitHint) {
            break;
        }
    }
}

BOOL StopDependentServices(SC_HANDLE manager, SC_HANDLE service)
{
    // One clock for the whole list: the dependants share the limit and do not get it each.
    const DWORD start = GetTickCount();
    DWORD needed = 0;
    DWORD count = 0;
    // With no buffer the call can succeed only when there is no active dependant; otherwise it
    // reports the size needed.
    if (EnumDependentServicesW(service, SERVICE_ACTIVE, nullptr, 0, &needed, &count)) return TRUE;
    if (GetLastError() != ERROR_MORE_DATA) return FALSE;
    std::vector<BYTE> buffer(needed, 0);
    // The service names in the entries point into this same buffer, so it must live until the loop
    // is done.
    auto* dependants = reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data());
    if (!EnumDependentServicesW(service, SERVICE_ACTIVE, dependants, needed, &needed, &count)) return FALSE;
    for (DWORD i = 0; i < count; ++i) {
        const SC_HANDLE dependant =
            OpenServiceW(manager, dependants[i].lpServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS);
        if (!dependant) return FALSE;
        SERVICE_STATUS_PROCESS status{};
        SERVICE_STATUS plain{};
        // When the request itself fails, the wait loop is skipped and the function answers FALSE.
        bool stopped = ControlService(dependant, SERVICE_CONTROL_STOP, &plain) != FALSE;
        while (stopped) {
            if (!Query(dependant, &status)) {
                stopped = false;
                break;
            }
            if (status.dwCurrentState == SERVICE_STOPPED) break;
            if (GetTickCount() - start > kStopServiceLimit) {
                stopped = false;
                break;
            }
            Sleep(Pause(status.dwWaitHint, start));
        }
        // Closed before the check, so that the early return does not leak the handle.
        CloseServiceHandle(dependant);
        if (!stopped) return FALSE;
    }
    return TRUE;
}

void StopServiceWait(LPCWSTR serviceName)
{
    const DWORD start = GetTickCount();
    CServiceHandles h;
    h.manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!h.manager) return;
    h.service = OpenServiceW(h.manager, serviceName, SERVICE_STOP | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS);
    if (!h.service) return;
    SERVICE_STATUS_PROCESS status{};
    if (!Query(h.service, &status)) return;
    if (status.dwCurrentState == SERVICE_STOPPED) return;
    // A stop that is already under way is waited for, not requested a second time.
    while (status.dwCurrentState == SERVICE_STOP_PENDING) {
        Sleep(Pause(status.dwWaitHint, start));
        if (!Query(h.service, &status)) return;
        if (status.dwCurrentState == SERVICE_STOPPED) return;
        if (GetTickCount() - start > kStopServiceLimit) return;
    }
    // The answer is not needed: if a dependant is still running, the stop request below fails and
    // the function returns.
    StopDependentServices(h.manager, h.service);
    SERVICE_STATUS plain{};
    if (!ControlService(h.service, SERVICE_CONTROL_STOP, &plain)) return;
    // The request's own reply starts the loop, so a service that has stopped at once costs no
    // pause.
    status.dwCurrentState = plain.dwCurrentState;
    status.dwWaitHint = plain.dwWaitHint;
    while (status.dwCurrentState != SERVICE_STOPPED) {
        Sleep(Pause(status.dwWaitHint, start));
        if (!Query(h.service, &status)) return;
        if (GetTickCount() - start > kStopServiceLimit) return;
    }
}

} // namespace Setup
