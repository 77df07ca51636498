/*
 * Checks the start, the stop and the pumping wait against the Spooler and against services made up
 * in the registry. AddService writes a service's run state and stop behaviour as values of its
 * key, the functions under test act on it, and State reads the result back from the same key.
 * Timing is checked as a range of ticks, with the upper bounds a little above the expected pauses.
 * The last test uses a real window whose procedure counts what the wait dispatches.
 */
#include "setup/services/service_control.h"

#include "setup/driver/setup_test_support.h"

#include "platform/sync.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <gtest/gtest.h>

using namespace Setup;
using namespace setuptest;

namespace {

constexpr char16_t kServices[] = u"SYSTEM\\CurrentControlSet\\Services";

// A service of the machine with its run state and how it stops.
void AddService(const char16_t* name, DWORD state, bool hangs = false, const char16_t* dependsOn = nullptr,
                DWORD hint = 2000)
{
    // An existing key is opened and its values overwritten, so adding a service again under the
    // same name resets its state.
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kServices) + u"\\" + name;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD start = SERVICE_DEMAND_START, hang = hangs ? 1 : 0;
    RegSetValueExW(key, u"Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&start), 4);
    RegSetValueExW(key, u"PlvState", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&state), 4);
    RegSetValueExW(key, u"PlvStopHangs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hang), 4);
    RegSetValueExW(key, u"PlvWaitHint", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hint), 4);
    if (dependsOn) {
        // A REG_MULTI_SZ ends each string with a null and the list with one more. For "PlvBase"
        // that makes 7 + 2 = 9 characters, 18 bytes, both nulls counted by size().
        std::u16string list = std::u16string(dependsOn) + u'\0' + u'\0';
        RegSetValueExW(key, u"DependOnService", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                       static_cast<DWORD>(list.size() * 2));
    }
    RegCloseKey(key);
}

DWORD State(const char16_t* name)
{
    const std::u16string path = std::u16string(kServices) + u"\\" + name;
    return RegDword(HKEY_LOCAL_MACHINE, path.c_str(), u"PlvState");
}

using ServiceControlTest = CSetupTest;

TEST_F(ServiceControlTest, StartingTheRunningSpoolerOnlyMakesItStartAutomatically)
{
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    const SC_HANDLE spooler = OpenServiceW(manager, u"Spooler", SERVICE_ALL_ACCESS);
    // Set to manual start first; otherwise the automatic start type found afterwards would prove
    // nothing.
    ASSERT_TRUE(ChangeServiceConfigW(spooler, SERVICE_NO_CHANGE, SERVICE_DEMAND_START, SERVICE_NO_CHANGE, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    CloseServiceHandle(spooler);
    CloseServiceHandle(manager);
    const DWORD before = GetTickCount();
    StartServiceWait(u"Spooler");
    EXPECT_EQ(PlvServiceStartType(u"Spooler"), SERVICE_AUTO_START);
    // The setting counts as 1 when it is absent, so this holds unless something has stopped the
    // Spooler.
    EXPECT_EQ(PlvGetSettingDword("SpoolerRunning", 1), 1u);
    // A single round of the start-pending wait lasts at least 1000 ms, so a shorter time shows
    // that no round was run.
    EXPECT_LT(GetTickCount() - before, 1000u) << "nothing to wait for";
}

TEST_F(ServiceControlTest, StoppingAndStartingTheSpoolerTurnsThePrintersCallsOffAndOn)
{
    StopServiceWait(u"Spooler");
    HANDLE printer = nullptr;
    // With a null name OpenPrinterW opens the local print server, which the Spooler answers for,
    // so no installed printer is needed.
    EXPECT_FALSE(OpenPrinterW(nullptr, &printer, nullptr));
    StartServiceWait(u"Spooler");
    EXPECT_TRUE(OpenPrinterW(nullptr, &printer, nullptr));
    ClosePrinter(printer);
}

TEST_F(ServiceControlTest, StopWaitsAsLongAsTheServiceNeedsAndNoLonger)
{
    struct
    {
        const char* what;
        DWORD state;
        bool hangs;
        // The time taken must lie in the range from `atLeast` up to but not including `below`. For
        // the default hint, 2100 is one pause of 2000 ms with 100 ms to spare.
        DWORD atLeast, below;
        DWORD after;
        // The default matches that of AddService, so only the cases about long hints have to name
        // one.
        DWORD hint = 2000;
    } cases[] = {
        {"a stopped service returns at once", SERVICE_STOPPED, false, 0, 100, SERVICE_STOPPED},
        {"a running one stops", SERVICE_RUNNING, false, 0, 2100, SERVICE_STOPPED},
        {"one that hangs in stop-pending is left at the limit", SERVICE_RUNNING, true, kStopServiceLimit,
         kStopServiceLimit + 2100, SERVICE_STOP_PENDING},
        {"one already stop-pending is waited for to the limit", SERVICE_STOP_PENDING, true, kStopServiceLimit,
         kStopServiceLimit + 2100, SERVICE_STOP_PENDING},
        // A hint longer than the limit is not slept in full: the limit holds.
        {"a hint past the limit is cut at the limit", SERVICE_RUNNING, true, kStopServiceLimit, kStopServiceLimit + 200,
         SERVICE_STOP_PENDING, 60000},
        {"so is one while it is stop-pending already", SERVICE_STOP_PENDING, true, kStopServiceLimit,
         kStopServiceLimit + 200, SERVICE_STOP_PENDING, 45000},
    };
    // A hanging service with hint 2000 is slept on 15 times, to 30000, which is not yet past the
    // limit; the next pause is cut to 1 ms and ends the wait. With hint 60000 the first pause is
    // already cut to 30001, hence the narrow bound of 200 ms above the limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name is used for each case, so this also wipes the state that the case before
        // has left.
        AddService(u"PlvTest", c.state, c.hangs, nullptr, c.hint);
        const DWORD before = GetTickCount();
        StopServiceWait(u"PlvTest");
        const DWORD took = GetTickCount() - before;
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.below);
        EXPECT_EQ(State(u"PlvTest"), c.after);
    }
}

TEST_F(ServiceControlTest, StoppingAServiceStopsItsRunningDependantsFirst)
{
    // PlvIdle depends on the base as well but is stopped, so it is not among the active dependants
    // and must not hinder the stop.
    AddService(u"PlvBase", SERVICE_RUNNING);
    AddService(u"PlvUser", SERVICE_RUNNING, false, u"PlvBase");
    AddService(u"PlvIdle", SERVICE_STOPPED, false, u"PlvBase");
    StopServiceWait(u"PlvBase");
    EXPECT_EQ(State(u"PlvUser"), SERVICE_STOPPED);
    EXPECT_EQ(State(u"PlvBase"), SERVICE_STOPPED);

    // A dependant that does not stop keeps the service running; one whose hint passes the limit
    // is given up at the limit.
    AddService(u"PlvBase", SERVICE_RUNNING);
    // The hint of 90000 would keep a full pause going for three times the limit; cut, it is 30001
    // ms, inside the bound of limit + 200 checked below.
    AddService(u"PlvUser", SERVICE_RUNNING, true, u"PlvBase", 90000);
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    const SC_HANDLE base = OpenServiceW(manager, u"PlvBase", SERVICE_ALL_ACCESS);
    const DWORD before = GetTickCount();
    // Called directly because StopServiceWait does not pass this answer on.
    EXPECT_FALSE(StopDependentServices(manager, base));
    EXPECT_LT(GetTickCount() - before, kStopServiceLimit + 200);
    CloseServiceHandle(base);
    CloseServiceHandle(manager);
    // The dependant has still not stopped, so the request to stop the base is refused and the call
    // returns with the base running.
    StopServiceWait(u"PlvBase");
    EXPECT_EQ(State(u"PlvBase"), SERVICE_RUNNING);
}

// Counts the posted messages it handles and the times it is painted.
struct CCounts
{
    int handled = 0;
    int painted = 0;
};

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until the test stores its pointer after the window is created. The messages sent during
    // creation reach DefWindowProcW without touching it.
    auto* counts = reinterpret_cast<CCounts*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_USER + 7) {
        ++counts->handled;
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint validates the window. Without it WM_PAINT would keep coming and the count
        // would not stay at 1.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        ++counts->painted;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ServiceControlTest, TheWaitHandlesTheThreadsMessagesForItsWholeLength)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"PlvSetupWaitTest";
    RegisterClassExW(&wc);
    const HWND window =
        CreateWindowExW(0, u"PlvSetupWaitTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CCounts counts;
    // The pointer refers to a local of the test, so the window must not outlive the test body.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&counts));
    MSG pending;
    while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
    // The loop above has drained what creating the window queued, its first paint included, so the
    // counts from here on come from the wait alone.
    counts = {};
    PostMessageW(window, WM_USER + 7, 0, 0);
    PostMessageW(window, WM_USER + 7, 0, 0);
    // Windows makes the paint message from the invalid area when the queue has nothing else, so
    // one invalidation gives one paint.
    InvalidateRect(window, nullptr, TRUE);
    const DWORD before = GetTickCount();
    EXPECT_EQ(WaitPumping(250), TRUE);
    EXPECT_GE(GetTickCount() - before, 250u);
    EXPECT_EQ(counts.handled, 2);
    EXPECT_EQ(counts.painted, 1) << "the window is repainted during the wait";

    // A quit message on the way does not end the wait; it is there for the thread's own loop
    // afterwards, and what came after it is handled as well.
    PostQuitMessage(7);
    PostMessageW(window, WM_USER + 7, 0, 0);
    const DWORD again = GetTickCount();
    EXPECT_EQ(WaitPumping(300), TRUE);
    EXPECT_GE(GetTickCount() - again, 300u);
    // The two messages of the first wait and the one posted behind the quit.
    EXPECT_EQ(counts.handled, 3);
    MSG quit{};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(quit.message, static_cast<UINT>(WM_QUIT));
    // The exit code has survived being taken out of the queue and posted again.
    EXPECT_EQ(quit.wParam, 7u);
    DestroyWindow(window);
}

} // namespace
