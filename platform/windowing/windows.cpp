// The window tree: classes, creation and destruction, texts, window longs, properties and the
// lookups of platform/window.h.

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/sync.h"
#include "platform/utf.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Handles count up from here in steps of 2, as the system's do; the desktop has the first.
constexpr ULONG_PTR kFirstHandle = 0x10010;
// The largest extra size of a class or window, as the system's.
constexpr int kMaxExtraBytes = 40;

// The one window tree of the process. The map owns the windows, while parents, owners and child
// lists refer to each other by handle, so a link to a window that is gone shows up as a failed
// lookup.
struct CWindowSystem
{
    std::mutex lock;
    std::map<HWND, std::shared_ptr<CWindow>> windows;
    ULONG_PTR next = kFirstHandle;
    HWND desktop = nullptr;
    std::vector<std::shared_ptr<CWindowClass>> classes;       // registered by modules
    std::vector<std::shared_ptr<CWindowClass>> systemClasses; // made from the specs
    bool systemClassesMade = false;
    ATOM nextAtom = 0xC000;
};

CWindowSystem& System()
{
    // Never destroyed: windows may still be asked about from static destructors at exit.
    static CWindowSystem* s = new CWindowSystem;
    return *s;
}

// Control files add their specs from static initialisers, whose order across files is not fixed. A
// static inside the function exists from its first use, whichever initialiser runs first.
std::vector<CSystemClassSpec>& Specs()
{
    static std::vector<CSystemClassSpec> specs;
    return specs;
}

// Callers hold the lock.
HWND NewHandle(CWindowSystem& s)
{
    // The counter only grows, and a reset does not rewind it, so a stale handle does not come to
    // name a newer window. The desktop gets 0x10010 and the next window 0x10012.
    HWND h = reinterpret_cast<HWND>(s.next);
    s.next += 2;
    return h;
}

// Runs inside PlvFindWindowLocked, so it must work on the map directly and must not use that
// lookup itself. The desktop's thread stays 0, which OnCallingThread reads as belonging to
// whichever thread asks. Its class is not put in a class list, so FindClassLocked cannot hand it
// out.
void EnsureDesktop(CWindowSystem& s)
{
    if (s.desktop) return;
    auto cls = std::make_shared<CWindowClass>();
    cls->name = u"#32769";
    cls->atom = 32769;
    cls->proc = &DefWindowProcW;
    cls->system = true;
    auto w = std::make_shared<CWindow>();
    w->handle = NewHandle(s);
    w->cls = cls;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    w->proc = &DefWindowProcW;
    w->rect = RECT{0, 0, 1920, 1080};
    w->client = w->rect;
    s.desktop = w->handle;
    s.windows.emplace(w->handle, std::move(w));
}

// Builds the classes from the specs at the first class lookup after the start or a reset, once the
// static initialisers have had their chance to add specs.
void EnsureSystemClasses(CWindowSystem& s)
{
    if (s.systemClassesMade) return;
    s.systemClassesMade = true;
    for (const CSystemClassSpec& spec : Specs()) {
        auto cls = std::make_shared<CWindowClass>();
        cls->name = spec.name;
        // The dialog class keeps its well-known atom 32770; the others draw from the same counter
        // as registered classes, so the two kinds do not share numbers.
        cls->atom = std::u16string_view(spec.name) == u"#32770" ? 32770 : s.nextAtom++;
        cls->style = spec.style | CS_GLOBALCLASS;
        cls->proc = spec.proc;
        cls->wndExtra = spec.wndExtra;
        cls->system = true;
        cls->global = true;
        s.systemClasses.push_back(std::move(cls));
    }
}

// A class or property name may be a small integer in place of a pointer: anything below 0x10000
// counts as an atom. Null passes this test too, so callers rule it out beforehand.
bool IsAtom(LPCWSTR name)
{
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

// Compares a class with an atom, with a "#<number>" string or with a plain name, the last without
// regard to case.
bool NameMatches(const CWindowClass& c, LPCWSTR name)
{
    if (IsAtom(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    std::u16string_view n(name);
    // "#123" names the class of atom 123.
    if (n.size() > 1 && n[0] == u'#') {
        unsigned value = 0;
        bool digits = true;
        for (char16_t ch : n.substr(1)) {
            // The limit is checked before the next digit is added, so the value is at most 65535 *
            // 10 + 9 = 655359 and cannot overflow. For "#123" it grows 1, 12, 123.
            if (ch < u'0' || ch > u'9' || value > 0xFFFF) {
                digits = false;
                break;
            }
            value = value * 10 + (ch - u'0');
        }
        // A number that does not match still falls through to the name comparison, so a class
        // whose name really begins with "#" can be found.
        if (digits && value == c.atom) return true;
    }
    return PlvEqualsNoCase(c.name, n);
}

// The class a window of `instance` gets for `name`: the instance's own, a global one, or the
// system's. Callers hold the lock.
std::shared_ptr<CWindowClass> FindClassLocked(CWindowSystem& s, LPCWSTR name, HINSTANCE instance)
{
    // Registered classes are searched before the system's, so a module that registers a system
    // class's name gets its own class for its windows.
    EnsureSystemClasses(s);
    for (const auto& c : s.classes)
        if (!c->global && c->instance == instance && NameMatches(*c, name)) return c;
    for (const auto& c : s.classes)
        if (c->global && NameMatches(*c, name)) return c;
    for (const auto& c : s.systemClasses)
        if (NameMatches(*c, name)) return c;
    return nullptr;
}

// Climbs until the parent is the desktop. The desktop itself has no parent and is answered as it
// is.
HWND TopLevelOf(CWindowSystem& s, CWindow* w)
{
    while (w->parent && w->parent != s.desktop) {
        CWindow* up = PlvFindWindowLocked(w->parent);
        if (!up) break;
        w = up;
    }
    return w->handle;
}

// The parent as GetParent reports it: the real parent of a child, the owner of a popup, and null
// for an overlapped window even when it has an owner.
HWND ParentOf(const CWindow& w)
{
    if (w.style & WS_CHILD) return w.parent;
    if (w.style & WS_POPUP) return w.owner;
    return nullptr;
}

// Makes the key under which a property is stored: "Abc" and "ABC" both become "ABC", and atom 5
// becomes "#5", the same key as the string "#5".
std::u16string Fold(LPCWSTR name)
{
    if (IsAtom(name)) return u"#" + PlvUtf8ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
    return PlvAsciiUpper(name);
}

// Takes the window out of its parent's child list; its own parent field stays, so a caller that
// moves the window must set that itself.
void Unlink(CWindowSystem& s, CWindow& w)
{
    if (CWindow* p = PlvFindWindowLocked(w.parent)) {
        auto& list = p->children;
        list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
    }
    (void)s;
}

// Removes a window and its descendants from the tree without messages. Callers hold the lock.
void EraseLocked(CWindowSystem& s, HWND h)
{
    CWindow* w = PlvFindWindowLocked(h);
    if (!w) return;
    // A copy is needed because erasing a child unlinks it from this very list.
    const std::vector<HWND> children = w->children;
    for (HWND c : children) EraseLocked(s, c);
    Unlink(s, *w);
    // UnregisterClassW refuses a class while this count is above zero, so the count must drop with
    // each window.
    if (w->cls) --w->cls->windows;
    s.windows.erase(h);
}

// Brings the tree back to a bare desktop between runs. Handle and atom counters carry on, and the
// system classes are rebuilt from their specs at the next lookup.
void ResetWindows()
{
    CWindowSystem& s = System();
    std::vector<std::shared_ptr<CWindow>> gone; // released after the lock
    {
        std::lock_guard guard(s.lock);
        for (auto it = s.windows.begin(); it != s.windows.end();) {
            if (it->first == s.desktop) {
                ++it;
            } else {
                // The pointers are moved out so that window data is destroyed after the lock is
                // released; a destructor that asked about a window would otherwise lock the same
                // mutex twice.
                gone.push_back(std::move(it->second));
                it = s.windows.erase(it);
            }
        }
        // The desktop survives, so its list must be emptied by hand or it would keep handles of
        // erased windows.
        if (CWindow* d = PlvFindWindowLocked(s.desktop)) d->children.clear();
        s.classes.clear();
        s.systemClasses.clear();
        s.systemClassesMade = false;
    }
}

// The comma expression registers the hook while static objects are initialised; the value itself
// just gives the call a place to run.
const bool kRegistered = (PlvAddResetHook(&ResetWindows), true);

// The count includes the terminator, the result does not: "Hello" into room for 4 gives "Hel" and
// 3. The output always ends in a zero unless there is no room at all, in which case nothing is
// written.
int CopyText(std::u16string_view text, LPWSTR out, int maxCount)
{
    if (!out || maxCount <= 0) return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return static_cast<int>(n);
}

bool OnCallingThread(const CWindow& w)
{
    return w.thread == 0 || w.thread == GetCurrentThreadId();
}

} // namespace

// --- shared with the other files -------------------------------------------------------------

std::mutex& PlvWindowLock()
{
    // This is a plain mutex, not a recursive one: a caller that holds it must use the "Locked"
    // helpers, since functions such as IsWindow or PlvStyle would lock it again.
    return System().lock;
}

// Also creates the desktop on first use. The pointer is borrowed from the map and must not be used
// after the lock is let go, because another call may erase the window.
CWindow* PlvFindWindowLocked(HWND window)
{
    CWindowSystem& s = System();
    EnsureDesktop(s);
    const auto it = s.windows.find(window);
    return it == s.windows.end() ? nullptr : it->second.get();
}

HWND PlvDesktopLocked()
{
    CWindowSystem& s = System();
    EnsureDesktop(s);
    return s.desktop;
}

void PlvAddSystemClass(const CSystemClassSpec& spec)
{
    Specs().push_back(spec);
}

void PlvSetWindowData(HWND window, std::shared_ptr<CWindowData> data)
{
    // Declared outside the locked block so that the old data is destroyed after the lock is
    // released. If the window is gone, the new data is simply dropped.
    std::shared_ptr<CWindowData> previous;
    {
        std::lock_guard guard(PlvWindowLock());
        CWindow* w = PlvFindWindowLocked(window);
        if (!w) return;
        previous = std::move(w->data);
        w->data = std::move(data);
    }
}

std::shared_ptr<CWindowData> PlvGetWindowData(HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    return w ? w->data : nullptr;
}

DWORD PlvStyle(HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    return w ? w->style : 0;
}

DWORD PlvExStyle(HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    return w ? w->exStyle : 0;
}

void PlvSetStyleBits(HWND window, DWORD set, DWORD clear)
{
    std::lock_guard guard(PlvWindowLock());
    // Clearing comes first, so a bit named in both masks ends up set. With style 6, clear 2 and
    // set 1 the result is 5.
    if (CWindow* w = PlvFindWindowLocked(window)) w->style = (w->style & ~clear) | set;
}

void PlvSetStoredText(HWND window, std::u16string_view text)
{
    std::lock_guard guard(PlvWindowLock());
    if (CWindow* w = PlvFindWindowLocked(window)) w->text = std::u16string(text);
}

std::u16string PlvStoredText(HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    return w ? w->text : std::u16string();
}

std::u16string PlvClassName(HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    return w && w->cls ? w->cls->name : std::u16string();
}

std::shared_ptr<CThreadQueue> PlvQueueOf(HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    return w ? w->queue : nullptr;
}

bool PlvWindowRects(HWND window, RECT* rect, RECT* client)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    if (!w) return false;
    if (rect) *rect = w->rect;
    if (client) *client = w->client;
    return true;
}

// Answers a copy, so callers can send messages while walking it. A handle in it may be gone by the
// time it is reached and needs an IsWindow check.
std::vector<HWND> PlvChildren(HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    return w ? w->children : std::vector<HWND>{};
}

// Climbs the parent links and stops at a window without WS_CHILD, so an owned popup does not count
// as its owner's descendant. The comparison comes before the style test, which makes the desktop
// an ancestor of its top-level windows and what they contain. A window is not its own descendant.
bool PlvIsDescendant(HWND ancestor, HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    const HWND desktop = PlvDesktopLocked();
    while (w && w->handle != desktop) {
        if (w->parent == ancestor) return true;
        if (!(w->style & WS_CHILD)) return false;
        w = PlvFindWindowLocked(w->parent);
    }
    return false;
}

void PlvAddRelay(HWND window, HWND relay)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    // A relay is listed once, so adding it twice does not make it see a message twice, and one
    // removal is enough.
    if (w && std::find(w->relays.begin(), w->relays.end(), relay) == w->relays.end())
        w->relays.push_back(relay);
}

void PlvRemoveRelay(HWND window, HWND relay)
{
    std::lock_guard guard(PlvWindowLock());
    if (CWindow* w = PlvFindWindowLocked(window))
        w->relays.erase(std::remove(w->relays.begin(), w->relays.end(), relay), w->relays.end());
}

// Called when a thread ends: its windows go without messages.
void PlvDestroyThreadWindows(DWORD thread)
{
    CWindowSystem& s = System();
    // Declared before the guard, so it is destroyed after it and the windows it holds are released
    // without the lock.
    std::vector<std::shared_ptr<CWindow>> gone;
    std::lock_guard guard(s.lock);
    // The handles are collected first because erasing while walking the map would invalidate the
    // loop.
    std::vector<HWND> mine;
    for (const auto& [h, w] : s.windows)
        if (w->thread == thread && h != s.desktop) mine.push_back(h);
    for (HWND h : mine) {
        // A window may already have gone with its parent earlier in the loop, hence the fresh
        // lookup; EraseLocked does nothing for such a handle.
        if (auto it = s.windows.find(h); it != s.windows.end()) gone.push_back(it->second);
        EraseLocked(s, h);
    }
}

// --- classes ----------------------------------------------------------------------------------

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    return PlvGuardLastError<ATOM>(0, [&]() -> ATOM {
        // The structure size must match exactly, the name must be a real, non-empty string and not
        // an atom, and the extra sizes must lie in 0..40.
        if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName ||
            IsAtom(wc->lpszClassName) || !*wc->lpszClassName || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
            wc->cbClsExtra > kMaxExtraBytes || wc->cbWndExtra > kMaxExtraBytes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        CWindowSystem& s = System();
        std::lock_guard guard(s.lock);
        const bool global = (wc->style & CS_GLOBALCLASS) != 0;
        for (const auto& c : s.classes) {
            if (!PlvEqualsNoCase(c->name, wc->lpszClassName)) continue;
            // Two modules may each have a local class of the same name. A clash arises when either
            // class is global or both belong to the same instance. System classes are not looked
            // at, so their names can be registered.
            if (global || c->global || c->instance == wc->hInstance) {
                SetLastError(ERROR_CLASS_ALREADY_EXISTS);
                return 0;
            }
        }
        auto cls = std::make_shared<CWindowClass>();
        cls->name = wc->lpszClassName;
        cls->atom = s.nextAtom++;
        cls->style = wc->style;
        cls->proc = wc->lpfnWndProc;
        cls->clsExtra = wc->cbClsExtra;
        cls->wndExtra = wc->cbWndExtra;
        cls->instance = wc->hInstance;
        cls->icon = wc->hIcon;
        cls->iconSm = wc->hIconSm;
        cls->cursor = wc->hCursor;
        cls->background = wc->hbrBackground;
        // The menu name is kept as the caller's pointer, not as a copy, so the string must live as
        // long as the class.
        cls->menuName = wc->lpszMenuName;
        cls->global = global;
        cls->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
        const ATOM atom = cls->atom;
        s.classes.push_back(std::move(cls));
        return atom;
    });
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!className) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        CWindowSystem& s = System();
        std::lock_guard guard(s.lock);
        for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
            // The instance must be the one the class was registered with, for global classes as
            // well. System classes are in another list and so cannot be removed here.
            if ((*it)->instance != instance || !NameMatches(**it, className)) continue;
            if ((*it)->windows > 0) {
                SetLastError(ERROR_CLASS_HAS_WINDOWS);
                return FALSE;
            }
            s.classes.erase(it);
            return TRUE;
        }
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    });
}

// Looks the class up by the same rules as window creation, so it describes the class that
// CreateWindowExW would pick for this instance and name.
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!className || !wc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        CWindowSystem& s = System();
        std::lock_guard guard(s.lock);
        const std::shared_ptr<CWindowClass> c = FindClassLocked(s, className, instance);
        if (!c) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        wc->cbSize = sizeof(WNDCLASSEXW);
        wc->style = c->style;
        wc->lpfnWndProc = c->proc;
        wc->cbClsExtra = c->clsExtra;
        wc->cbWndExtra = c->wndExtra;
        wc->hInstance = c->system ? nullptr : c->instance;
        wc->hIcon = c->icon;
        wc->hCursor = c->cursor;
        wc->hbrBackground = c->background;
        wc->lpszMenuName = c->menuName;
        // Hands back the caller's own name or atom, which avoids giving out a pointer into a class
        // that may be unregistered later.
        wc->lpszClassName = className;
        wc->hIconSm = c->iconSm;
        // Atoms are not zero, so the atom doubles as TRUE.
        return static_cast<BOOL>(c->atom);
    });
}

namespace {

// Reads one value of a class by its GCL index; GetClassLongPtrW uses it as the read,
// SetClassLongPtrW as both its range check and the source of the previous value.
bool ClassValue(CWindowClass& c, int index, ULONG_PTR** slot, ULONG_PTR* value)
{
    switch (index) {
    case GCL_STYLE:
        *value = c.style;
        return true;
    case GCLP_WNDPROC:
        *value = reinterpret_cast<ULONG_PTR>(c.proc);
        return true;
    case GCL_CBWNDEXTRA:
        *value = static_cast<ULONG_PTR>(c.wndExtra);
        return true;
    case GCL_CBCLSEXTRA:
        *value = static_cast<ULONG_PTR>(c.clsExtra);
        return true;
    case GCLP_HMODULE:
        *value = reinterpret_cast<ULONG_PTR>(c.instance);
        return true;
    case GCLP_HBRBACKGROUND:
        *value = reinterpret_cast<ULONG_PTR>(c.background);
        return true;
    case GCLP_HCURSOR:
        *value = reinterpret_cast<ULONG_PTR>(c.cursor);
        return true;
    case GCLP_HICON:
        *value = reinterpret_cast<ULONG_PTR>(c.icon);
        return true;
    case GCLP_HICONSM:
        *value = reinterpret_cast<ULONG_PTR>(c.iconSm);
        return true;
    case GCLP_MENUNAME:
        *value = reinterpret_cast<ULONG_PTR>(c.menuName);
        return true;
    case GCW_ATOM:
        *value = c.atom;
        return true;
    default:
        // The whole value must fit: with 16 extra bytes and an 8-byte ULONG_PTR, offset 8 works (8
        // + 8 = 16) and offset 9 fails. The copy by memcpy allows offsets that are not aligned.
        if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
            std::memcpy(value, c.extra.data() + index, sizeof(ULONG_PTR));
            return true;
        }
        (void)slot;
        return false;
    }
}

} // namespace

ULONG_PTR GetClassLongPtrW(HWND window, int index)
{
    return PlvWithWindow<ULONG_PTR>(window, 0, [&](CWindow& w) -> ULONG_PTR {
        ULONG_PTR value = 0;
        if (!w.cls || !ClassValue(*w.cls, index, nullptr, &value)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        return value;
    });
}

ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value)
{
    return PlvWithWindow<ULONG_PTR>(window, 0, [&](CWindow& w) -> ULONG_PTR {
        ULONG_PTR previous = 0;
        // The atom and the two sizes can be read but not changed. The sizes describe storage that
        // is already allocated, and the atom is what lookups compare.
        if (!w.cls || !ClassValue(*w.cls, index, nullptr, &previous) || index == GCW_ATOM ||
            index == GCL_CBWNDEXTRA || index == GCL_CBCLSEXTRA) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        CWindowClass& c = *w.cls;
        const auto v = static_cast<ULONG_PTR>(value);
        switch (index) {
        case GCL_STYLE:
            c.style = static_cast<UINT>(v);
            break;
        case GCLP_WNDPROC:
            // Windows copy the procedure when they are created, so this reaches windows made later
            // and leaves existing ones as they are.
            c.proc = reinterpret_cast<WNDPROC>(v);
            break;
        case GCLP_HMODULE:
            c.instance = reinterpret_cast<HINSTANCE>(v);
            break;
        case GCLP_HBRBACKGROUND:
            c.background = reinterpret_cast<HBRUSH>(v);
            break;
        case GCLP_HCURSOR:
            c.cursor = reinterpret_cast<HCURSOR>(v);
            break;
        case GCLP_HICON:
            c.icon = reinterpret_cast<HICON>(v);
            break;
        case GCLP_HICONSM:
            c.iconSm = reinterpret_cast<HICON>(v);
            break;
        case GCLP_MENUNAME:
            c.menuName = reinterpret_cast<LPCWSTR>(v);
            break;
        default:
            // The offset is known to fit here, because ClassValue above accepted it.
            std::memcpy(c.extra.data() + index, &v, sizeof(v));
            break;
        }
        return previous;
    });
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount)
{
    return PlvWithWindow<int>(window, 0, [&](CWindow& w) -> int {
        if (!className || maxCount <= 0) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        return CopyText(w.cls ? w.cls->name : u"", className, maxCount);
    });
}

// --- creation and destruction ------------------------------------------------------------------

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return PlvGuardLastError<HWND>(nullptr, [&]() -> HWND {
        if (!className) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Fetched before the window lock is taken, because a queue's lock must not be acquired
        // while that lock is held.
        const std::shared_ptr<CThreadQueue> queue = PlvCurrentQueue();
        CWindowSystem& s = System();
        HWND h = nullptr;
        HWND parentForNotify = nullptr;
        {
            std::lock_guard guard(s.lock);
            EnsureDesktop(s);
            std::shared_ptr<CWindowClass> cls = FindClassLocked(s, className, instance);
            if (!cls) {
                SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
                return nullptr;
            }
            auto w = std::make_shared<CWindow>();
            // Neither child nor popup means an overlapped window, which gets a caption and sibling
            // clipping whether asked for or not.
            if ((style & (WS_CHILD | WS_POPUP)) == 0) style |= WS_CLIPSIBLINGS | WS_CAPTION;
            if (style & WS_CHILD) {
                if (!parent || parent == s.desktop) {
                    SetLastError(ERROR_TLW_WITH_WSCHILD);
                    return nullptr;
                }
                if (!PlvFindWindowLocked(parent)) {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return nullptr;
                }
                w->parent = parent;
                // For a child the menu argument carries the control id that GetDlgItem looks for.
                w->id = reinterpret_cast<LONG_PTR>(menu);
            } else {
                w->parent = s.desktop;
                if (parent && parent != s.desktop) {
                    CWindow* ownerWindow = PlvFindWindowLocked(parent);
                    if (!ownerWindow) {
                        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                        return nullptr;
                    }
                    // An owner is a top-level window: when a control is named as the parent of a
                    // popup, the window that contains the control becomes the owner.
                    w->owner = TopLevelOf(s, ownerWindow);
                }
            }
            const bool overlapped = (style & (WS_CHILD | WS_POPUP)) == 0;
            if (x == CW_USEDEFAULT) x = 0;
            if (y == CW_USEDEFAULT) y = 0;
            // One defaulted dimension replaces both. An overlapped window becomes 1440 by 810,
            // three quarters of the 1920 by 1080 desktop in each direction; other windows become
            // empty.
            if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
                width = overlapped ? 1440 : 0;
                height = overlapped ? 810 : 0;
            }
            // Negative sizes count as zero. With x = 10 and width = 80 the right edge is 90, just
            // past the last column.
            w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
            w->client = w->rect;
            w->cls = cls;
            ++cls->windows;
            // The window starts hidden even when WS_VISIBLE was asked for; ShowWindow sets it at
            // the end, when the window has handled its creation messages.
            w->style = style & ~WS_VISIBLE;
            w->exStyle = exStyle;
            w->instance = instance;
            // Each window has its own copy of the procedure, so one window can be subclassed
            // without touching its class.
            w->proc = cls->proc;
            w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
            w->thread = GetCurrentThreadId();
            w->queue = queue;
            w->handle = NewHandle(s);
            h = w->handle;
            CWindow* up = PlvFindWindowLocked(w->parent);
            if (style & WS_CHILD) {
                // Child lists run from top to bottom: a new child goes below its siblings, which
                // gives creation order, while a new top-level window goes on top of the others.
                up->children.push_back(h);
                if (!(exStyle & WS_EX_NOPARENTNOTIFY)) parentForNotify = parent;
            } else {
                up->children.insert(up->children.begin(), h);
            }
            // From here on the handle can be looked up, which the messages below rely on.
            s.windows.emplace(h, std::move(w));
        }

        // Carries the position and size after defaults were replaced, and the requested style
        // including WS_VISIBLE, which the window itself does not have yet.
        CREATESTRUCTW cs{param,          instance, menu,      parent,    height,    width,
                         y,              x,        static_cast<LONG>(style), windowName, className, exStyle};
        // A zero answer refuses the window. It then gets WM_NCDESTROY, so that data attached in
        // WM_NCCREATE can be let go, but no WM_DESTROY, as WM_CREATE was not reached.
        if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
            if (IsWindow(h)) {
                SendMessageW(h, WM_NCDESTROY, 0, 0);
                std::lock_guard guard(s.lock);
                EraseLocked(s, h);
            }
            return nullptr;
        }
        if (!IsWindow(h)) return nullptr;
        RECT r{};
        PlvWindowRects(h, &r, nullptr);
        // The procedure receives the window rectangle and shrinks it in place to the client
        // rectangle. Until that is stored, the client area equals the whole window.
        RECT calc = r;
        SendMessageW(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
        PlvWithWindow<int>(h, 0, [&](CWindow& w) {
            w.client = calc;
            return 0;
        });
        // By now the window is complete, so a refusal takes the full destruction path with
        // WM_DESTROY and WM_NCDESTROY.
        if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
            DestroyWindow(h);
            return nullptr;
        }
        if (!IsWindow(h)) return nullptr;
        RECT client{};
        // Read again, because the WM_CREATE handler may have moved or resized the window.
        PlvWindowRects(h, nullptr, &client);
        SendMessageW(h, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(client.right - client.left), static_cast<WORD>(client.bottom - client.top)));
        SendMessageW(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
        if (!IsWindow(h)) return nullptr;
        if (parentForNotify) {
            // The parent and each ancestor that does not refuse it, up to a top-level window.
            HWND to = parentForNotify;
            while (to && IsWindow(to)) {
                SendMessageW(to, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(GetDlgCtrlID(h))),
                             reinterpret_cast<LPARAM>(h));
                // Tested after sending: a window with WS_EX_NOPARENTNOTIFY still hears about its
                // own child, but the message does not climb past it.
                if (!(PlvStyle(to) & WS_CHILD) || (PlvExStyle(to) & WS_EX_NOPARENTNOTIFY)) break;
                to = GetParent(to);
            }
        }
        if (!IsWindow(h)) return nullptr;
        if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
        return IsWindow(h) ? h : nullptr;
    });
}

namespace {

// Lists a window before its children. For window 1 with children 2 and 4, where 2 contains 3, the
// order is 1, 2, 3, 4.
void CollectPreOrder(HWND h, std::vector<HWND>& out)
{
    out.push_back(h);
    for (HWND c : PlvChildren(h)) CollectPreOrder(c, out);
}

// WM_NCDESTROY to the children (each after its own children), then to the window, which then
// leaves the tree.
void FinalDestroy(HWND h)
{
    for (HWND c : PlvChildren(h)) FinalDestroy(c);
    if (!IsWindow(h)) return;
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    // Keeps the window alive past the erase, so its data is destroyed without the lock and its
    // queue can still be reached.
    std::shared_ptr<CWindow> keep;
    {
        CWindowSystem& s = System();
        std::lock_guard guard(s.lock);
        if (auto it = s.windows.find(h); it != s.windows.end()) keep = it->second;
        EraseLocked(s, h);
    }
    // Timers of the window end with it.
    std::shared_ptr<CThreadQueue> q = keep ? keep->queue : nullptr;
    // The queue's lock is taken after the window lock has been released, as the lock order
    // demands.
    if (q) {
        std::lock_guard guard(q->lock);
        q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const CTimer& t) { return t.window == h; }),
                        q->timers.end());
    }
}

} // namespace

// Tears a window down in a fixed order: the parent is notified, the window is hidden and gives up
// focus and capture, the windows it owns are destroyed, WM_DESTROY goes down the tree, and
// WM_NCDESTROY comes back up while the windows are removed. Messages are sent without the lock,
// and the window is looked up again after the steps that can run foreign code.
BOOL DestroyWindow(HWND window)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        bool isChild = false, notify = false, visible = false;
        HWND parent = nullptr;
        {
            std::lock_guard guard(PlvWindowLock());
            CWindow* w = PlvFindWindowLocked(window);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            // Only the thread that created a window may destroy it, and the desktop cannot be
            // destroyed by anyone.
            if (window == PlvDesktopLocked() || !OnCallingThread(*w)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            // A handler that calls DestroyWindow on a window already on its way out gets TRUE and
            // changes nothing; without this the two calls would recurse.
            if (w->destroying) return TRUE;
            w->destroying = true;
            isChild = (w->style & WS_CHILD) != 0;
            notify = isChild && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
            visible = (w->style & WS_VISIBLE) != 0;
            parent = w->parent;
        }
        // Sent while the child still exists, so the parent can ask it for its id or text.
        if (notify)
            SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(GetDlgCtrlID(window))),
                         reinterpret_cast<LPARAM>(window));
        if (!IsWindow(window)) return TRUE;
        if (visible)
            SetWindowPos(window, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!IsWindow(window)) return TRUE;
        PlvReleaseInputOf(window, true);
        // The windows it owns go first, whole.
        std::vector<HWND> owned;
        {
            std::lock_guard guard(PlvWindowLock());
            for (const auto& [h, w] : System().windows)
                if (w->owner == window && h != window) owned.push_back(h);
        }
        // Destroying one owned window may take others along, so each handle is checked before its
        // turn.
        for (HWND o : owned)
            if (IsWindow(o)) DestroyWindow(o);
        if (!IsWindow(window)) return TRUE;
        std::vector<HWND> order;
        // The order is fixed before the first WM_DESTROY; windows that handlers destroy in the
        // meantime are skipped.
        CollectPreOrder(window, order);
        for (HWND h : order) {
            if (!IsWindow(h)) continue;
            PlvWithWindow<int>(h, 0, [](CWindow& w) {
                // Marks the descendants too, so a WM_DESTROY handler that destroys a child does
                // not start a second teardown of it.
                w.destroying = true;
                return 0;
            });
            SendMessageW(h, WM_DESTROY, 0, 0);
        }
        FinalDestroy(window);
        return TRUE;
    });
}

BOOL IsWindow(HWND window)
{
    std::lock_guard guard(PlvWindowLock());
    return PlvFindWindowLocked(window) ? TRUE : FALSE;
}

HWND GetDesktopWindow()
{
    std::lock_guard guard(PlvWindowLock());
    return PlvDesktopLocked();
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    return PlvWithWindow<DWORD>(window, 0, [&](CWindow& w) -> DWORD {
        if (processId) *processId = GetCurrentProcessId();
        // The desktop has no thread of its own here, so the answer for it is 0 with the last error
        // unchanged.
        return w.thread;
    });
}

// --- relations -------------------------------------------------------------------------------

HWND GetParent(HWND window)
{
    return PlvWithWindow<HWND>(window, nullptr, [&](CWindow& w) -> HWND {
        const HWND p = ParentOf(w);
        // Null has two meanings; a cleared error says the window exists but has no parent, while a
        // bad handle leaves ERROR_INVALID_WINDOW_HANDLE.
        if (!p) SetLastError(ERROR_SUCCESS);
        return p;
    });
}

// Moves a window within the tree and answers its former parent. The links change, while style and
// rectangle stay, so the same numbers are then read relative to the new parent.
HWND SetParent(HWND window, HWND newParent)
{
    return PlvGuardLastError<HWND>(nullptr, [&]() -> HWND {
        CWindowSystem& s = System();
        std::lock_guard guard(s.lock);
        // This lookup has to come first: it makes sure the desktop exists before its handle is
        // used as the default target.
        CWindow* w = PlvFindWindowLocked(window);
        const HWND target = newParent ? newParent : s.desktop;
        CWindow* p = PlvFindWindowLocked(target);
        if (!w || !p || window == s.desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Walks from the new parent up to the desktop. Meeting the window itself would mean
        // placing it inside its own subtree, a closed loop that the climbing functions would not
        // leave.
        for (CWindow* up = p; up; up = up->handle == s.desktop ? nullptr : PlvFindWindowLocked(up->parent)) {
            if (up->handle == window) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        }
        const HWND previous = w->parent;
        Unlink(s, *w);
        w->parent = target;
        // Follows the z order rule of creation: top-level windows enter at the top, children at
        // the bottom.
        if (target == s.desktop) p->children.insert(p->children.begin(), window);
        else p->children.push_back(window);
        return previous;
    });
}

HWND GetAncestor(HWND window, UINT kind)
{
    std::lock_guard guard(PlvWindowLock());
    CWindowSystem& s = System();
    CWindow* w = PlvFindWindowLocked(window);
    if (!w) return nullptr;
    switch (kind) {
    case GA_PARENT:
        // The link as stored, so a top-level window answers the desktop here, unlike with
        // GetParent.
        return w->parent;
    case GA_ROOT:
        return window == s.desktop ? window : TopLevelOf(s, w);
    case GA_ROOTOWNER: {
        if (window == s.desktop) return window;
        CWindow* root = PlvFindWindowLocked(TopLevelOf(s, w));
        // Owners are top-level windows and a window cannot own itself, but stop after as many
        // steps as there are windows in case a chain ever closes.
        for (size_t steps = 0; root && steps < s.windows.size(); ++steps) {
            // Climbs by ParentOf, so popups lead on to their owner and an overlapped window ends
            // the chain.
            const HWND up = ParentOf(*root);
            CWindow* next = up ? PlvFindWindowLocked(up) : nullptr;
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

// GW_CHILD and GW_OWNER look at the window itself; the other kinds look at its place in the
// parent's list, where "next" is the sibling just below it. The desktop has no parent and so no
// siblings.
HWND GetWindow(HWND window, UINT kind)
{
    return PlvWithWindow<HWND>(window, nullptr, [&](CWindow& w) -> HWND {
        if (kind == GW_CHILD) return w.children.empty() ? nullptr : w.children.front();
        if (kind == GW_OWNER) return (w.style & WS_CHILD) ? nullptr : w.owner;
        CWindow* p = PlvFindWindowLocked(w.parent);
        if (!p) return nullptr;
        const auto& list = p->children;
        const auto it = std::find(list.begin(), list.end(), window);
        if (it == list.end()) return nullptr;
        switch (kind) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            return it + 1 == list.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == list.begin() ? nullptr : *(it - 1);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    });
}

HWND GetTopWindow(HWND window)
{
    if (!window) window = GetDesktopWindow();
    return GetWindow(window, GW_CHILD);
}

BOOL IsChild(HWND parent, HWND window)
{
    return PlvIsDescendant(parent, window) ? TRUE : FALSE;
}

// --- text ------------------------------------------------------------------------------------

int GetWindowTextW(HWND window, LPWSTR text, int maxCount)
{
    bool local = false;
    std::u16string stored;
    {
        std::lock_guard guard(PlvWindowLock());
        CWindow* w = PlvFindWindowLocked(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        local = OnCallingThread(*w);
        if (!local) stored = w->text;
    }
    if (!text || maxCount <= 0) return 0;
    if (!local) return CopyText(stored, text, maxCount);
    // Emptied first, so the caller gets an empty string when the procedure does not fill the
    // buffer.
    text[0] = 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window)
{
    bool local = false;
    int length = 0;
    {
        std::lock_guard guard(PlvWindowLock());
        CWindow* w = PlvFindWindowLocked(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        local = OnCallingThread(*w);
        length = static_cast<int>(w->text.size());
    }
    // Same split as in GetWindowTextW: the procedure answers for a window of this thread, the
    // stored text for others.
    return local ? static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) : length;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Null text becomes an empty string, so procedures do not have to expect a null pointer. The
    // message is sent whichever thread owns the window.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

// --- window longs ------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    return PlvWithWindow<LONG_PTR>(window, 0, [&](CWindow& w) -> LONG_PTR {
        switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w.proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w.instance);
        case GWLP_HWNDPARENT:
            // Answers the stored owner for overlapped windows too, where GetParent answers null.
            return reinterpret_cast<LONG_PTR>((w.style & WS_CHILD) ? w.parent : w.owner);
        case GWLP_ID:
            return w.id;
        case GWL_STYLE:
            // The step through LONG extends the sign: a WS_POPUP style of 0x80000000 comes out as
            // a negative number, as it does from GetWindowLongW.
            return static_cast<LONG_PTR>(static_cast<LONG>(w.style));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w.exStyle));
        case GWLP_USERDATA:
            return w.userData;
        default:
            // Non-negative indexes are byte offsets into the extra bytes, and the whole value must
            // fit inside them.
            if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w.extra.size()) {
                LONG_PTR v = 0;
                std::memcpy(&v, w.extra.data() + index, sizeof(v));
                return v;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    });
}

namespace {

// Changes a style in three steps, with the lock released between them because the messages run the
// window's procedure. It answers the old style, or 0 when there is no such window.
LONG_PTR SetStyleLong(HWND window, int index, DWORD value)
{
    DWORD old = 0;
    if (!PlvWithWindow<bool>(window, false, [&](CWindow& w) {
            old = index == GWL_STYLE ? w.style : w.exStyle;
            return true;
        }))
        return 0;
    // WM_STYLECHANGING receives a pointer to this structure, so the procedure can edit styleNew;
    // the edited value is what gets stored below.
    STYLESTRUCT ss{old, value};
    SendMessageW(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (!PlvWithWindow<bool>(window, false, [&](CWindow& w) {
            (index == GWL_STYLE ? w.style : w.exStyle) = ss.styleNew;
            return true;
        }))
        return static_cast<LONG_PTR>(static_cast<LONG>(old));
    SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    return static_cast<LONG_PTR>(static_cast<LONG>(old));
}

} // namespace

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    // Styles take their own path because they send messages, which must not happen under the lock
    // that PlvWithWindow holds.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) return SetStyleLong(window, index, static_cast<DWORD>(value));
    return PlvWithWindow<LONG_PTR>(window, 0, [&](CWindow& w) -> LONG_PTR {
        LONG_PTR previous = 0;
        switch (index) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(w.proc);
            // Changes this window alone; the previous value is what a subclass procedure needs to
            // pass messages on.
            w.proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(w.instance);
            w.instance = reinterpret_cast<HINSTANCE>(value);
            return previous;
        case GWLP_ID:
            previous = w.id;
            w.id = value;
            return previous;
        case GWLP_USERDATA:
            previous = w.userData;
            w.userData = value;
            return previous;
        case GWLP_HWNDPARENT:
            // A child has a parent and no owner, so this ends in ERROR_INVALID_INDEX; SetParent is
            // the way to move it.
            if (w.style & WS_CHILD) break;
            previous = reinterpret_cast<LONG_PTR>(w.owner);
            w.owner = reinterpret_cast<HWND>(value);
            return previous;
        default:
            if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w.extra.size()) {
                std::memcpy(&previous, w.extra.data() + index, sizeof(previous));
                std::memcpy(w.extra.data() + index, &value, sizeof(value));
                return previous;
            }
            break;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    });
}

LONG GetWindowLongW(HWND window, int index)
{
    // Extra bytes are read as a LONG of 4 bytes: with 8 extra bytes, offset 4 works here (4 + 4 =
    // 8) but not for an 8-byte LONG_PTR (4 + 8 = 12). Negative indexes share the code of the
    // pointer-sized version.
    if (index >= 0) {
        return PlvWithWindow<LONG>(window, 0, [&](CWindow& w) -> LONG {
            if (static_cast<size_t>(index) + sizeof(LONG) > w.extra.size()) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            LONG v = 0;
            std::memcpy(&v, w.extra.data() + index, sizeof(v));
            return v;
        });
    }
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    // Writes just the bytes of one LONG, so a neighbouring value in the extra bytes is not
    // disturbed.
    if (index >= 0) {
        return PlvWithWindow<LONG>(window, 0, [&](CWindow& w) -> LONG {
            if (static_cast<size_t>(index) + sizeof(LONG) > w.extra.size()) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            LONG previous = 0;
            std::memcpy(&previous, w.extra.data() + index, sizeof(previous));
            std::memcpy(w.extra.data() + index, &value, sizeof(value));
            return previous;
        });
    }
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

// --- properties -----------------------------------------------------------------------------

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!name) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The key is made before the lock is taken, which keeps string work out of the locked
        // part.
        const std::u16string key = Fold(name);
        return PlvWithWindow<BOOL>(window, FALSE, [&](CWindow& w) -> BOOL {
            for (CProp& p : w.props)
                if (p.name == key) {
                    // An existing entry is overwritten, so a key occurs at most once and
                    // RemovePropW can stop at the first match. The handle is merely stored;
                    // freeing what it refers to stays with the caller.
                    p.data = data;
                    return TRUE;
                }
            w.props.push_back({key, data});
            return TRUE;
        });
    });
}

HANDLE GetPropW(HWND window, LPCWSTR name)
{
    return PlvGuardLastError<HANDLE>(nullptr, [&]() -> HANDLE {
        if (!name) return nullptr;
        const std::u16string key = Fold(name);
        return PlvWithWindow<HANDLE>(window, nullptr, [&](CWindow& w) -> HANDLE {
            for (const CProp& p : w.props)
                if (p.name == key) return p.data;
            // A missing property gives null without setting an error, and looks the same as a
            // property whose stored value is null.
            return nullptr;
        });
    });
}

HANDLE RemovePropW(HWND window, LPCWSTR name)
{
    return PlvGuardLastError<HANDLE>(nullptr, [&]() -> HANDLE {
        if (!name) return nullptr;
        const std::u16string key = Fold(name);
        return PlvWithWindow<HANDLE>(window, nullptr, [&](CWindow& w) -> HANDLE {
            for (auto it = w.props.begin(); it != w.props.end(); ++it)
                if (it->name == key) {
                    // Handed back so that the caller can free what it refers to, since the window
                    // no longer keeps it.
                    HANDLE data = it->data;
                    w.props.erase(it);
                    return data;
                }
            return nullptr;
        });
    });
}

// --- enumeration and lookups ----------------------------------------------------------------

namespace {

// Gathers the tree below a window, parents before their children, without the window itself. The
// lock is taken anew for each child list, not across the whole walk.
void CollectDescendants(HWND h, std::vector<HWND>& out)
{
    for (HWND c : PlvChildren(h)) {
        out.push_back(c);
        CollectDescendants(c, out);
    }
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    if (!parent) return EnumWindows(proc, lParam);
    if (!IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The callbacks run on a list made beforehand and without the lock, so they may create or
    // destroy windows. Destroyed ones are skipped, and new ones are not visited.
    std::vector<HWND> all;
    CollectDescendants(parent, all);
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

// Visits the top-level windows from the top of the z order down. As with child windows, a callback
// that answers FALSE ends the walk and makes the result FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    for (HWND h : PlvChildren(GetDesktopWindow()))
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    // Windows of other threads are passed over before the callback is asked, so they cannot stop
    // the walk.
    for (HWND h : PlvChildren(GetDesktopWindow()))
        if (IsWindow(h) && GetWindowThreadProcessId(h, nullptr) == threadId && !proc(h, lParam)) return FALSE;
    return TRUE;
}

// Searches the direct children of a window, or the top-level windows for a null parent. A null
// class or title matches anything; the title is compared with the stored text, so no message is
// sent to the windows looked at.
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* p = PlvFindWindowLocked(parent ? parent : PlvDesktopLocked());
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The search begins below childAfter in the z order. If that handle is not among the children
    // it never begins, and the answer is null.
    bool started = childAfter == nullptr;
    for (HWND c : p->children) {
        if (!started) {
            started = c == childAfter;
            continue;
        }
        CWindow* w = PlvFindWindowLocked(c);
        if (!w) continue;
        if (className && (!w->cls || !NameMatches(*w->cls, className))) continue;
        if (windowName && !PlvEqualsNoCase(w->text, windowName)) continue;
        return c;
    }
    // Clears the error, so a search without a match can be told from one with a bad parent handle.
    SetLastError(ERROR_SUCCESS);
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* p = PlvFindWindowLocked(dialog);
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND c : p->children) {
        CWindow* w = PlvFindWindowLocked(c);
        // Looks at direct children only; when two share an id, the one higher in the z order wins.
        // Ids are compared as int, so an id of -1 is found as well.
        if (w && static_cast<int>(w->id) == id) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    return PlvWithWindow<int>(window, 0, [&](CWindow& w) -> int {
        // A top-level window has no control id, so it answers 0 with no error set.
        return (w.style & WS_CHILD) ? static_cast<int>(w.id) : 0;
    });
}
