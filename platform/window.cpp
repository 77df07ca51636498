/*
 * Keeps the process's windows as records in one map from handle to window, under one mutex. The
 * public calls take the mutex, make sure the desktop record exists, find the window by its handle
 * and read or change its record; no messages are sent and positions and sizes are ignored. The
 * mutex is not recursive, so the helpers that are passed the tree expect it to be held already,
 * and a public call must not call another while holding it.
 */
#include "platform/window.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/utf.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Owned by the tree's map. Links to other windows are handles, not pointers, so they are looked up
// at each use and a window that is gone is simply not found.
struct CWindow
{
    HWND handle = nullptr;
    HWND parent = nullptr; // the desktop for a top-level window
    HWND owner = nullptr;  // top-level windows only
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
};

// Handles count up from here in steps of 2, as the system's do; the desktop has the first.
constexpr ULONG_PTR kFirstHandle = 0x10010;

struct CWindowTree
{
    std::mutex lock;
    std::map<HWND, std::unique_ptr<CWindow>> windows;
    ULONG_PTR next = kFirstHandle;
    HWND desktop = nullptr;
};

CWindowTree& Tree()
{
    // Never destroyed: windows may still be asked about from static destructors at exit.
    static CWindowTree* tree = new CWindowTree;
    return *tree;
}

// Callers hold the lock.
HWND NewHandle(CWindowTree& t)
{
    HWND h = reinterpret_cast<HWND>(t.next);
    // Gives 0x10010, then 0x10012, then 0x10014. A reset does not turn the counter back, so a
    // destroyed window's handle is not given out again.
    t.next += 2;
    return h;
}

CWindow* Find(CWindowTree& t, HWND h)
{
    const auto it = t.windows.find(h);
    return it == t.windows.end() ? nullptr : it->second.get();
}

void EnsureDesktop(CWindowTree& t)
{
    // Made on first use. CreateWindowExW comes here before it takes a handle for its own window,
    // which is how the desktop gets the first one.
    if (t.desktop) return;
    auto w = std::make_unique<CWindow>();
    w->handle = NewHandle(t);
    w->className = u"#32769";
    w->style = WS_POPUP | WS_VISIBLE;
    t.desktop = w->handle;
    t.windows.emplace(w->handle, std::move(w));
}

// The window, or null with ERROR_INVALID_WINDOW_HANDLE. Callers hold the lock.
CWindow* Lookup(CWindowTree& t, HWND h)
{
    EnsureDesktop(t);
    CWindow* w = Find(t, h);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Climbs parents until the next one up is the desktop. A window that is already top-level answers
// itself, and so does the desktop, whose parent is null.
HWND TopLevelOf(CWindowTree& t, CWindow* w)
{
    while (w->parent && w->parent != t.desktop) {
        CWindow* up = Find(t, w->parent);
        if (!up) break;
        w = up;
    }
    return w->handle;
}

// WS_POPUP is tested first, so it wins when both bits are set. An overlapped window answers null
// even when it has an owner, which ends GetAncestor's walk along the owners there.
HWND ParentOf(const CWindow& w)
{
    if (w.style & WS_POPUP) return w.owner;
    if (w.style & WS_CHILD) return w.parent;
    return nullptr;
}

void DestroyLocked(CWindowTree& t, HWND h)
{
    // Collected first because the recursion erases from the map being walked. With A owning B and
    // B having a child C, destroying A erases C, then B, then A.
    std::vector<HWND> dependants;
    for (const auto& [handle, w] : t.windows)
        if (handle != h && (w->parent == h || w->owner == h)) dependants.push_back(handle);
    for (HWND d : dependants)
        if (Find(t, d)) DestroyLocked(t, d);
    t.windows.erase(h);
}

// Erases everything but the desktop, whose handle stays valid across a reset.
void ResetWindows()
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto it = t.windows.begin(); it != t.windows.end();) {
        if (it->first == t.desktop)
            ++it;
        else
            it = t.windows.erase(it);
    }
}

// The comma expression registers the hook while static objects are initialised; the value itself
// is just true.
const bool kRegistered = (PlvAddResetHook(&ResetWindows), true);

int CopyText(const std::u16string& text, LPWSTR out, int maxCount)
{
    if (!out || maxCount <= 0) return 0;
    // One place is kept for the NUL: "Button" with maxCount 4 copies "But" and answers 3, while
    // maxCount 1 writes only the NUL and answers 0.
    const size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return static_cast<int>(n);
}

} // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int /*x*/, int /*y*/,
                     int /*width*/, int /*height*/, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID /*param*/)
{
    return PlvGuardLastError<HWND>(nullptr, [&]() -> HWND {
        if (!className) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto w = std::make_unique<CWindow>();
        // A pointer value below 0x10000 is an atom, not an address, and must not be read as a
        // string; 0x8002 becomes "#32770".
        const auto atom = reinterpret_cast<ULONG_PTR>(className);
        w->className =
            atom < 0x10000 ? u"#" + PlvUtf8ToUtf16(std::to_string(atom)) : std::u16string(className);
        w->text = windowName ? windowName : u"";
        w->style = style;
        w->exStyle = exStyle;
        w->instance = instance;

        CWindowTree& t = Tree();
        std::lock_guard<std::mutex> guard(t.lock);
        EnsureDesktop(t);
        if (style & WS_CHILD) {
            if (!parent) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (!Lookup(t, parent)) return nullptr;
            w->parent = parent;
            w->id = reinterpret_cast<LONG_PTR>(menu);
        } else {
            w->parent = t.desktop;
            if (parent && parent != t.desktop) {
                CWindow* ownerWindow = Lookup(t, parent);
                if (!ownerWindow) return nullptr;
                w->owner = TopLevelOf(t, ownerWindow);
            }
        }
        // Taken only after the checks have passed, so a refused creation uses up no handle for its
        // window.
        w->handle = NewHandle(t);
        const HWND h = w->handle;
        t.windows.emplace(h, std::move(w));
        return h;
    });
}

BOOL DestroyWindow(HWND window)
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!Lookup(t, window)) return FALSE;
    if (window == t.desktop) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DestroyLocked(t, window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    EnsureDesktop(t);
    // Find rather than Lookup, so asking about a dead handle does not set
    // ERROR_INVALID_WINDOW_HANDLE.
    return Find(t, window) ? TRUE : FALSE;
}

HWND GetDesktopWindow()
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    EnsureDesktop(t);
    return t.desktop;
}

HWND GetParent(HWND window)
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    const CWindow* w = Lookup(t, window);
    if (!w) return nullptr;
    const HWND p = ParentOf(*w);
    // Null is a normal answer here; clearing the error lets the caller tell it from an invalid
    // handle.
    if (!p) SetLastError(ERROR_SUCCESS);
    return p;
}

HWND GetAncestor(HWND window, UINT kind)
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    CWindow* w = Lookup(t, window);
    if (!w) return nullptr;
    switch (kind) {
    case GA_PARENT:
        return w->parent;
    case GA_ROOT:
        return window == t.desktop ? window : TopLevelOf(t, w);
    case GA_ROOTOWNER: {
        if (window == t.desktop) return window;
        CWindow* root = Find(t, TopLevelOf(t, w));
        // Owners are top-level windows and a window cannot own itself, but stop after as many
        // steps as there are windows in case a chain ever closes.
        for (size_t steps = 0; root && steps < t.windows.size(); ++steps) {
            const HWND up = ParentOf(*root);
            CWindow* next = up ? Find(t, up) : nullptr;
            if (!next) break;
            root = next;
        }
        return root ? root->handle : nullptr;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount)
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    const CWindow* w = Lookup(t, window);
    if (!w) return 0;
    return CopyText(w->text, text, maxCount);
}

int GetWindowTextLengthW(HWND window)
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    const CWindow* w = Lookup(t, window);
    return w ? static_cast<int>(w->text.size()) : 0;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CWindowTree& t = Tree();
        std::lock_guard<std::mutex> guard(t.lock);
        CWindow* w = Lookup(t, window);
        if (!w) return FALSE;
        w->text = text ? text : u"";
        return TRUE;
    });
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount)
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    const CWindow* w = Lookup(t, window);
    if (!w) return 0;
    // Checked here because CopyText answers 0 for such a buffer without setting an error.
    if (!className || maxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return CopyText(w->className, className, maxCount);
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    CWindowTree& t = Tree();
    std::lock_guard<std::mutex> guard(t.lock);
    const CWindow* w = Lookup(t, window);
    if (!w) return 0;
    switch (index) {
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        // Goes through the signed 32-bit LONG, so the value is sign-extended: WS_POPUP
        // (0x80000000) comes back as 0xFFFFFFFF80000000 in 64 bits.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}
