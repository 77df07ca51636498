/*
 * Answers HTML Help calls without showing any help: it records each call and keeps a table of open
 * windows, keyed by upper-case file name and window type. Static initialisers register the reset
 * hook, the machine set-up step, the window class and the module's exports, and the rest of the
 * platform reaches the code through these. HtmlHelpW splits its file argument, acts on the command
 * and then appends the record. One mutex guards both the records and the window table, and it is
 * released before windows are created, retitled or destroyed.
 */
#include "platform/htmlhelp.h"

#include "platform/db.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/registry_store.h"
#include "platform/reset.h"
#include "platform/sync.h"
#include "platform/utf.h"
#include "platform/windowing/window_internal.h"

#include <mutex>

namespace {

// The entry does not own its window, which can be destroyed elsewhere at any time; a dead handle
// stays listed until FindLocked or a clearing of the table removes it.
struct CHelpWindow
{
    std::u16string file; // upper case
    std::u16string window;
    HWND handle = nullptr;
};

struct CHelp
{
    std::mutex lock;
    std::vector<PlvHtmlHelpCall> calls;
    std::vector<CHelpWindow> windows;
};

// Built on first use and never deleted, so it can be used during static initialisation and still
// exists while static objects are destroyed at exit.
CHelp& Help()
{
    static CHelp* h = new CHelp;
    return *h;
}

// The comma expression only gives the registration a value to initialise, so that it runs at
// start-up. The hook forgets the windows but does not destroy them.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   CHelp& h = Help();
                                   std::lock_guard guard(h.lock);
                                   h.calls.clear();
                                   h.windows.clear();
                               }),
                               true);

// The machine registers the control's server where programs look for it.
DWORD RegisterHtmlHelp(CDbConnection& db)
{
    CRegStore store(db);
    RegKeyId key = 0;
    bool created = false;
    // Programs see this key through HKEY_CLASSES_ROOT, whose machine-wide part is
    // SOFTWARE\Classes.
    const std::u16string path = u"SOFTWARE\\Classes\\CLSID\\" + std::u16string(kHtmlHelpClsid) + u"\\InprocServer32";
    if (const DWORD err = store.Create(CRegStore::kMachineRoot, path, u"", &key, &created); err != ERROR_SUCCESS)
        return err;
    if (const DWORD err = store.SetString(key, u"", kHtmlHelpServerPath); err != ERROR_SUCCESS) return err;
    return store.SetString(key, u"ThreadingModel", u"Apartment");
}

const bool kSetupRegistered = (PlvAddMachineSetupStep("html-help", &RegisterHtmlHelp), true);

// The default handling of WM_CLOSE destroys the window, which HH_CLOSE_ALL relies on for windows
// of other threads.
LRESULT HelpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

const bool kClassRegistered = (PlvAddSystemClass({u"HH Parent", &HelpWindowProc, 0, 0}), true);

// The caller must hold h.lock, since the search also erases entries whose window is gone, and must
// pass the file already in upper case. The window type is compared without regard to case.
HWND FindLocked(CHelp& h, const std::u16string& file, const std::u16string& window)
{
    for (auto it = h.windows.begin(); it != h.windows.end();) {
        if (!IsWindow(it->handle)) {
            it = h.windows.erase(it);
            continue;
        }
        if (it->file == file && PlvEqualsNoCase(it->window, window)) return it->handle;
        ++it;
    }
    return nullptr;
}

HWND HtmlHelpW(HWND caller, LPCWSTR fileArg, UINT command, DWORD_PTR data)
{
    try {
        PlvHtmlHelpCall call;
        call.caller = caller;
        call.command = command;
        std::u16string file = fileArg ? fileArg : u"";
        // The window type is cut off before the topic, because it comes last:
        // "a.chm::/x.htm>popup" gives window "popup", topic "/x.htm" and file "a.chm". In the
        // other order the topic would keep ">popup".
        if (const size_t gt = file.find(u'>'); gt != std::u16string::npos) {
            call.window = file.substr(gt + 1);
            file.resize(gt);
        }
        if (const size_t colons = file.find(u"::"); colons != std::u16string::npos) {
            call.topic = file.substr(colons + 2);
            file.resize(colons);
        }
        call.file = file;
        // The data is read as a text for these two commands only; for others, such as
        // HH_HELP_CONTEXT, it may be a plain number and must not be dereferenced.
        if (command == HH_DISPLAY_TOPIC && data) call.topic = reinterpret_cast<LPCWSTR>(data);
        if (command == HH_GET_WIN_HANDLE && data) call.window = reinterpret_cast<LPCWSTR>(data);
        if (call.window.empty()) call.window = u"main";
        const std::u16string key = PlvAsciiUpper(file);
        CHelp& h = Help();
        HWND answer = nullptr;
        if (command == HH_DISPLAY_TOPIC) {
            {
                // The lock covers the look-up alone: window calls can run window procedures, and a
                // std::mutex must not be locked again by the thread that holds it.
                std::lock_guard guard(h.lock);
                answer = FindLocked(h, key, call.window);
            }
            const std::u16string title = call.topic.empty() ? file : file + u" - " + call.topic;
            if (answer) {
                SetWindowTextW(answer, title.c_str());
            } else {
                answer = CreateWindowExW(0, u"HH Parent", title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
                if (answer) {
                    std::lock_guard guard(h.lock);
                    h.windows.push_back(CHelpWindow{key, call.window, answer});
                }
            }
        } else if (command == HH_GET_WIN_HANDLE) {
            std::lock_guard guard(h.lock);
            answer = FindLocked(h, key, call.window);
        } else if (command == HH_CLOSE_ALL) {
            std::vector<HWND> all;
            {
                std::lock_guard guard(h.lock);
                for (const CHelpWindow& w : h.windows) all.push_back(w.handle);
                h.windows.clear();
            }
            for (HWND w : all) {
                if (!IsWindow(w)) continue;
                // A window can be destroyed only by its own thread. Others get a posted WM_CLOSE
                // and close when their thread next handles messages, without this call waiting.
                if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) DestroyWindow(w);
                else PostMessageW(w, WM_CLOSE, 0, 0);
            }
        }
        call.answer = answer;
        // Recorded last, so that the entry carries the answer; a call that throws leaves no
        // record.
        std::lock_guard guard(h.lock);
        h.calls.push_back(std::move(call));
        return answer;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

FARPROC Proc(HTMLHELPW_PROC f)
{
    // Through the generic function pointer type, which any function pointer converts to.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

const bool kBuiltinRegistered = (PlvRegisterBuiltinProc(u"hhctrl.ocx", "HtmlHelpW", Proc(&HtmlHelpW)),
                                 PlvRegisterBuiltinOrdinal(u"hhctrl.ocx", kHtmlHelpOrdinal, Proc(&HtmlHelpW)), true);

} // namespace

std::vector<PlvHtmlHelpCall> PlvHtmlHelpCalls()
{
    CHelp& h = Help();
    std::lock_guard guard(h.lock);
    return h.calls;
}
