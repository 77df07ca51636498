/*
 * Checks window classes and windows through the Win32 calls, from registration and creation to
 * subclassing, properties, lookups, destruction and thread ownership. Windows of the probe class
 * write their messages as "text:message" into one static log. Tests that check message order clear
 * that log just before the call of interest and compare it afterwards, so set-up traffic does not
 * count. Failing calls are checked twice over, by their return value and mostly by GetLastError
 * right after, before another call can replace the code.
 */
#include "platform/window.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/sync.h"
#include "platform/testhelpers/message_log.h"
#include "platform/windowing/window_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The number becomes a handle as it stands, so a test can register one class name under two
// instances without loading a module.
HINSTANCE Instance(ULONG_PTR v)
{
    return reinterpret_cast<HINSTANCE>(v);
}

// For a child window the menu argument of CreateWindowExW carries the control id. The cast to
// ULONG_PTR sign-extends, so Id(-1) is all ones and GetDlgCtrlID reads it back as -1.
HMENU Id(int id)
{
    return reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id));
}

// A class whose windows log every message they get under their text's first letter ... the name
// given by the test.
struct CProbe
{
    // One log for the whole process: entries from earlier tests stay until someone clears it. It
    // has no lock; where a second thread makes a probe window, the main thread waits in join
    // meanwhile.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        // The text is asked of DefWindowProcW directly. GetWindowTextW on the thread's own window
        // would send WM_GETTEXT back to this procedure, which would log it and ask again without
        // end. At WM_NCCREATE the name is taken from the create structure instead, as the window
        // has no text of its own to ask for yet.
        const std::u16string name = [&] {
            std::u16string t;
            if (m != WM_NCCREATE) {
                // Room for 15 characters and the terminator, so a longer text is logged cut short:
                // "Printing Defaults" would appear as "Printing Defaul".
                WCHAR buffer[16];
                const int n = static_cast<int>(DefWindowProcW(w, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)));
                t.assign(buffer, static_cast<size_t>(n));
            } else {
                t = reinterpret_cast<const CREATESTRUCTW*>(lp)->lpszName;
            }
            return t;
        }();
        // Narrows UTF-16 unit by unit, which keeps a name readable just as long as it is plain
        // ASCII; give probe windows such names.
        Log().push_back(std::string(name.begin(), name.end()) + ":" + plvtest::MessageName(m, wp, lp));
        return DefWindowProcW(w, m, wp, lp);
    }
    // Callers here ignore the atom, so a repeat under the same instance, which returns 0, goes
    // unnoticed and the class registered first stays in force with its own style and extra bytes.
    static ATOM Register(HINSTANCE instance = nullptr, UINT style = 0, int extra = 0)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = style;
        wc.lpfnWndProc = &Proc;
        wc.cbWndExtra = extra;
        wc.hInstance = instance;
        wc.lpszClassName = u"Probe";
        return RegisterClassExW(&wc);
    }
};

// Passes a null instance, so it finds the class as registered by Register() without arguments. The
// fixed place and size matter to tests that read rectangles; a failed creation comes back as null.
HWND Probe(const char16_t* name, DWORD style, HWND parent = nullptr, int id = 0)
{
    return CreateWindowExW(0, u"Probe", name, style, 10, 20, 100, 50, parent, Id(id), nullptr, nullptr);
}

// Each bad row differs from a valid class in one field, so a refusal can be traced to that field.
// The good class is then registered, found in three ways, and removed once its windows are gone.
TEST(PlvWindowClassTest, RegistrationRules)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"Frame";
    struct Row
    {
        const char* name;
        WNDCLASSEXW wc;
        DWORD error;
    };
    WNDCLASSEXW badSize = wc, noProc = wc, noName = wc, bigExtra = wc;
    badSize.cbSize = 48;
    noProc.lpfnWndProc = nullptr;
    noName.lpszClassName = nullptr;
    bigExtra.cbWndExtra = 41;
    const Row rows[] = {
        {"wrong size", badSize, ERROR_INVALID_PARAMETER},
        {"no procedure", noProc, ERROR_INVALID_PARAMETER},
        {"no name", noName, ERROR_INVALID_PARAMETER},
        {"extra bytes above 40", bigExtra, ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the code left by the row before; since the rows expect the same error, a call
        // that failed to set it would otherwise pass.
        SetLastError(0);
        EXPECT_EQ(RegisterClassExW(&row.wc), 0);
        EXPECT_EQ(GetLastError(), row.error);
    }
    const ATOM atom = RegisterClassExW(&wc);
    // Atoms made from strings start at 0xC000; smaller values are integer atoms.
    EXPECT_GE(atom, 0xC000);
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "the same instance twice";
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSEXW other = wc;
    other.hInstance = Instance(0x400000);
    EXPECT_NE(RegisterClassExW(&other), 0) << "another instance may have a class of that name";

    // One class reached by three spellings: its name in another case, its atom in place of a name
    // pointer, and "#" followed by the atom in decimal, so atom 49200 would be "#49200".
    HWND byName = CreateWindowExW(0, u"FRAME", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const std::string digits = std::to_string(atom);
    const std::u16string hashName = u"#" + std::u16string(digits.begin(), digits.end());
    HWND byHash = CreateWindowExW(0, hashName.c_str(), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(byName && byAtom && byHash);
    EXPECT_EQ(GetClassLongPtrW(byAtom, GCW_ATOM), atom);
    WCHAR name[16];
    // The count leaves out the terminator, and the name comes back in the case it was registered
    // with, not the "FRAME" used to create the window.
    EXPECT_EQ(GetClassNameW(byName, name, 16), 5);
    EXPECT_EQ(std::u16string(name), u"Frame");
    EXPECT_EQ(CreateWindowExW(0, u"Nowhere", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    // A class with living windows cannot be removed, so the three windows must go before the next
    // attempt succeeds.
    EXPECT_FALSE(UnregisterClassW(u"Frame", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(byName);
    DestroyWindow(byAtom);
    DestroyWindow(byHash);
    EXPECT_TRUE(UnregisterClassW(u"Frame", nullptr));
    // The class of the same name under instance 0x400000 is still registered, yet this fails:
    // removal looks at the given instance and does not fall through to another one.
    EXPECT_FALSE(UnregisterClassW(u"Frame", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_FALSE(UnregisterClassW(u"Button", nullptr)) << "the system's classes stay";
}

TEST(PlvWindowClassTest, SystemClassesAndClassLongs)
{
    WNDCLASSEXW info{};
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"button", &info));
    EXPECT_TRUE(info.style & CS_DBLCLKS);
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"#32770", &info));
    EXPECT_EQ(info.cbWndExtra, DLGWINDOWEXTRA);
    EXPECT_EQ(info.lpfnWndProc, &DefDlgProcW);
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"NoSuchClass", &info));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);

    // The class style belongs to the class: changed through one window, it changes for all.
    HWND a = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const ULONG_PTR style = GetClassLongPtrW(a, GCL_STYLE);
    ASSERT_TRUE(style & CS_DBLCLKS);
    // The set call answers the previous value, so the full old style with CS_DBLCLKS still in it
    // is expected here; the change itself is read back through the other window.
    EXPECT_EQ(SetClassLongPtrW(a, GCL_STYLE, static_cast<LONG_PTR>(style & ~CS_DBLCLKS)), style);
    EXPECT_FALSE(GetClassLongPtrW(b, GCL_STYLE) & CS_DBLCLKS);
    EXPECT_EQ(GetClassLongPtrW(a, -999), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

TEST(PlvWindowTest, CreationSendsItsMessagesWithTheCreateStruct)
{
    CProbe::Register();
    HWND parent = Probe(u"P", WS_POPUP);
    ASSERT_TRUE(parent);
    // Drops the messages of the parent's own creation, so the comparison below starts with the
    // child's WM_NCCREATE.
    CProbe::Log().clear();
    int param = 7;
    HWND child = CreateWindowExW(0, u"Probe", u"C", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, parent, Id(5), nullptr, &param);
    ASSERT_TRUE(child);
    // The parent hears of the child only after WM_CREATE has been accepted, and the show and
    // position messages come last, because WS_VISIBLE shows the window as the final step of
    // creation.
    EXPECT_EQ(CProbe::Log(), (std::vector<std::string>{"C:WM_NCCREATE", "C:WM_NCCALCSIZE", "C:WM_CREATE", "C:WM_SIZE",
                                                        "C:WM_MOVE", "P:WM_PARENTNOTIFY", "C:WM_SHOWWINDOW",
                                                        "C:WM_WINDOWPOSCHANGING", "C:WM_WINDOWPOSCHANGED"}));
    RECT r{};
    // The rectangle is relative to the parent: left is 10 and bottom is 20 + 50 = 70. The parent
    // itself stands at 10, 20, so screen coordinates would give 20 and 90.
    PlvWindowRects(child, &r, nullptr);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_EQ(GetDlgCtrlID(child), 5);

    // What WM_NCCREATE and WM_CREATE see.
    struct CSeen
    {
        static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
        {
            // Reads the create parameter and the name without null checks, so a window of this
            // class must be created with a pointer to an int and a non-null text. The row is
            // recorded before a refusal is decided.
            if (m == WM_NCCREATE || m == WM_CREATE) {
                const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
                Seen().push_back({*static_cast<int*>(cs->lpCreateParams), cs->x, cs->y, cs->cx, cs->cy,
                                  std::u16string(cs->lpszName), cs->hwndParent});
                // The two refusals use different values: -1 from WM_CREATE, when the window
                // already exists and has to be taken down again, and FALSE from WM_NCCREATE, which
                // stops creation at its first message.
                if (m == WM_CREATE && std::u16string(cs->lpszName) == u"refuse") return -1;
            }
            if (m == WM_NCCREATE && std::u16string(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpszName) == u"no") return FALSE;
            return DefWindowProcW(w, m, wp, lp);
        }
        struct Row
        {
            int param, x, y, cx, cy;
            std::u16string name;
            HWND parent;
        };
        static std::vector<Row>& Seen()
        {
            static std::vector<Row> s;
            return s;
        }
    };
    WNDCLASSEXW wc{sizeof(wc), 0, &CSeen::Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Seen", nullptr};
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND seen = CreateWindowExW(0, u"Seen", u"s", WS_CHILD, 1, 2, 3, 4, parent, nullptr, nullptr, &param);
    ASSERT_TRUE(seen);
    // One row from WM_NCCREATE and one from WM_CREATE; index 1 below is therefore what WM_CREATE
    // saw.
    ASSERT_EQ(CSeen::Seen().size(), 2u);
    EXPECT_EQ(CSeen::Seen()[1].param, 7);
    EXPECT_EQ(CSeen::Seen()[1].x, 1);
    EXPECT_EQ(CSeen::Seen()[1].cy, 4);
    EXPECT_EQ(CSeen::Seen()[1].parent, parent);
    EXPECT_EQ(plvtest::WindowText(seen), u"s");
    // A refusal at either step leaves no window.
    const size_t before = PlvChildren(parent).size();
    EXPECT_EQ(CreateWindowExW(0, u"Seen", u"no", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, &param), nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"Seen", u"refuse", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, &param), nullptr);
    EXPECT_EQ(PlvChildren(parent).size(), before);
}

// Builds a top window with children A and B, a grandchild a under A, and an owned popup O. The
// owned popup is destroyed completely first; then WM_DESTROY runs from the top down and
// WM_NCDESTROY from the leaves up, so a parent still exists while its children finish.
TEST(PlvWindowTest, DestroyInTheSystemsOrder)
{
    CProbe::Register();
    HWND top = Probe(u"T", WS_POPUP);
    HWND a = Probe(u"A", WS_CHILD, top, 1);
    HWND a1 = Probe(u"a", WS_CHILD, a, 2);
    HWND b = Probe(u"B", WS_CHILD, top, 3);
    HWND owned = Probe(u"O", WS_POPUP, top);
    ASSERT_TRUE(top && a && a1 && b && owned);
    EXPECT_EQ(GetParent(owned), top);
    CProbe::Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::string> destroying;
    // Keeps both WM_DESTROY and WM_NCDESTROY, as each contains "DESTROY", and drops the other
    // traffic of the teardown, whose order is not under test here.
    for (const std::string& e : CProbe::Log())
        if (e.find("DESTROY") != std::string::npos) destroying.push_back(e);
    EXPECT_EQ(destroying, (std::vector<std::string>{"O:WM_DESTROY", "O:WM_NCDESTROY", "T:WM_DESTROY", "A:WM_DESTROY",
                                                    "a:WM_DESTROY", "B:WM_DESTROY", "a:WM_NCDESTROY", "A:WM_NCDESTROY",
                                                    "B:WM_NCDESTROY", "T:WM_NCDESTROY"}));
    for (HWND h : {top, a, a1, b, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // Handles are never given out twice.
    HWND again = Probe(u"N", WS_POPUP);
    for (HWND h : {top, a, a1, b, owned}) EXPECT_NE(again, h);
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A child's destruction tells its parent first.
    HWND parent = Probe(u"P", WS_POPUP);
    HWND child = Probe(u"C", WS_CHILD, parent, 9);
    CProbe::Log().clear();
    DestroyWindow(child);
    ASSERT_FALSE(CProbe::Log().empty());
    EXPECT_EQ(CProbe::Log().front(), "P:WM_PARENTNOTIFY");
}

// Three windows in a line, app owning sheet and sheet being the parent of page, show where
// ownership and parenthood part: GetParent answers either of them, while GetAncestor with
// GA_PARENT and IsChild follow parents only.
TEST(PlvWindowTest, ParentsOwnersAndAncestors)
{
    CProbe::Register();
    HWND app = Probe(u"app", WS_OVERLAPPED | WS_CAPTION);
    HWND sheet = Probe(u"sheet", WS_POPUP | WS_CAPTION, app);
    HWND page = Probe(u"page", WS_CHILD, sheet, 1001);
    ASSERT_TRUE(app && sheet && page);
    EXPECT_EQ(GetParent(page), sheet) << "a child's parent";
    EXPECT_EQ(GetParent(sheet), app) << "a popup's owner";
    EXPECT_EQ(GetParent(app), nullptr);
    // A null from GetParent can mean "none" or "failed"; the last error tells them apart, and
    // ERROR_SUCCESS means the window simply has neither parent nor owner.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GetAncestor(page, GA_PARENT), sheet);
    EXPECT_EQ(GetAncestor(sheet, GA_PARENT), GetDesktopWindow());
    // GA_ROOT climbs parents and stops at the top-level sheet; GA_ROOTOWNER goes on from there
    // through the owner and ends at app.
    EXPECT_EQ(GetAncestor(page, GA_ROOT), sheet);
    EXPECT_EQ(GetAncestor(page, GA_ROOTOWNER), app);
    EXPECT_EQ(GetAncestor(GetDesktopWindow(), GA_PARENT), nullptr);
    EXPECT_TRUE(IsChild(sheet, page));
    EXPECT_FALSE(IsChild(app, page)) << "owned, not a child";
    // An owner given as a child window is replaced by its top-level window.
    HWND popup = Probe(u"tip", WS_POPUP, page);
    EXPECT_EQ(GetParent(popup), sheet);
    // An overlapped window gets a caption; a child needs a parent.
    EXPECT_EQ(GetWindowLongPtrW(app, GWL_STYLE) & WS_CAPTION, static_cast<LONG_PTR>(WS_CAPTION));
    EXPECT_EQ(Probe(u"x", WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    // A parent handle that names no window is another error than a missing parent, so the two
    // cases keep separate codes.
    EXPECT_EQ(Probe(u"x", WS_CHILD, reinterpret_cast<HWND>(0x123456)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(PlvWindowTest, TextsAndWindowLongs)
{
    // The 16 extra bytes hold two pointer-sized values, at offsets 0 and 8. The class sits under
    // its own instance, so the window below must be created with that same instance to find it.
    CProbe::Register(Instance(0x500000), 0, 16);
    HWND w = CreateWindowExW(0, u"Probe", u"Printing Defaults", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             Instance(0x500000), nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(plvtest::WindowText(w), u"Printing Defaults");
    WCHAR small[5];
    // The size counts the terminator: five units hold four characters, and the return value is
    // those four. GetWindowTextLengthW still reports the full 17.
    EXPECT_EQ(GetWindowTextW(w, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"Prin");
    EXPECT_EQ(GetWindowTextLengthW(w), 17);
    EXPECT_TRUE(SetWindowTextW(w, u"Other"));
    EXPECT_EQ(plvtest::WindowText(w), u"Other");
    EXPECT_TRUE(SetWindowTextW(w, nullptr));
    EXPECT_EQ(plvtest::WindowText(w), u"");
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_HINSTANCE), 0x500000);

    // Extra bytes, within their bounds only.
    EXPECT_EQ(SetWindowLongPtrW(w, 8, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, 8), 0x1234);
    EXPECT_EQ(GetWindowLongPtrW(w, 9), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 99), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 99);

    // A new style is offered first (and may be changed), announced after, and holds at once.
    CProbe::Log().clear();
    SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_DISABLED));
    // The entries start with a bare colon because the text was set to null above and the window's
    // name in the log is now empty.
    EXPECT_EQ(CProbe::Log(), (std::vector<std::string>{":WM_STYLECHANGING", ":WM_STYLECHANGED"}));
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_EQ(GetWindowLongPtrW(w, -99), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    // Another thread reads the text it was given, without a message.
    std::u16string other;
    // The owning thread sits in join and handles no messages, so a read that waited for its answer
    // would hang. The join also makes it right to look at the result without a lock.
    std::thread([&] { other = plvtest::WindowText(w); }).join();
    EXPECT_EQ(other, u"");
}

// The shared subclass of a window found through a property: each message goes through it to
// the previous procedure, and it removes itself while the window is destroyed.
struct CSubclass
{
    HWND window = nullptr;
    WNDPROC previous = nullptr;
    std::vector<UINT> seen;

    static LRESULT Shared(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        // Finds the object by window, since one static procedure serves any number of them. The
        // key is spelt in another case than in Attach, which works because property names ignore
        // case.
        auto* self = static_cast<CSubclass*>(GetPropW(w, u"ZqpfSubClassInfo"));
        if (!self) return DefWindowProcW(w, m, wp, lp);
        self->seen.push_back(m);
        // The previous procedure runs before the clean-up, so it sees WM_DESTROY with the property
        // and the subclass still in place; its result is kept and returned afterwards.
        const LRESULT r = CallWindowProcW(self->previous, w, m, wp, lp);
        if (m == WM_DESTROY) {
            // Must go back before WM_NCDESTROY arrives, so that this last message reaches the
            // saved procedure directly and no longer touches this object.
            SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->previous));
            RemovePropW(w, u"ZqpfSubClassInfo");
        }
        return r;
    }
    void Attach(HWND w)
    {
        window = w;
        // The property is set before the procedure is swapped: Shared finds its object through it,
        // and a message without the property would go to DefWindowProcW and miss the previous
        // procedure.
        SetPropW(w, u"zqpfsubclassinfo", this);
        previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Shared)));
    }
};

TEST(PlvWindowTest, SubclassChainInAPropertyRemovesItselfOnDestroy)
{
    CProbe::Register();
    HWND w = Probe(u"W", WS_POPUP);
    // The window keeps a bare pointer to this local object, so the window has to be destroyed
    // before the test returns.
    CSubclass sub;
    sub.Attach(w);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CSubclass::Shared));
    CProbe::Log().clear();
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"new"));
    EXPECT_EQ(plvtest::WindowText(w), u"new") << "the previous procedure's default handling ran";
    EXPECT_EQ(CProbe::Log().front(), "W:WM_SETTEXT") << "reached through CallWindowProcW";
    DestroyWindow(w);
    EXPECT_EQ(sub.seen.back(), WM_DESTROY) << "gone before WM_NCDESTROY";
    EXPECT_EQ(CProbe::Log().back(), "new:WM_NCDESTROY") << "the original procedure had the last word";
}

TEST(PlvWindowTest, PropertiesEnumerationAndLookups)
{
    CProbe::Register();
    HWND top = Probe(u"top", WS_POPUP);
    HWND a = Probe(u"a", WS_CHILD, top, 10);
    HWND a1 = Probe(u"a1", WS_CHILD, a, 11);
    HWND b = CreateWindowExW(0, u"Static", u"b", WS_CHILD, 0, 0, 1, 1, top, Id(-1), nullptr, nullptr);
    ASSERT_TRUE(top && a && a1 && b);

    EXPECT_TRUE(SetPropW(a, u"Name", reinterpret_cast<HANDLE>(1)));
    EXPECT_TRUE(SetPropW(a, u"NAME", reinterpret_cast<HANDLE>(2))) << "the same property";
    EXPECT_EQ(GetPropW(a, u"name"), reinterpret_cast<HANDLE>(2));
    // An atom and its "#" spelling in decimal name the same property, as they do for classes.
    EXPECT_TRUE(SetPropW(a, MAKEINTATOM(49999), reinterpret_cast<HANDLE>(3)));
    EXPECT_EQ(GetPropW(a, u"#49999"), reinterpret_cast<HANDLE>(3));
    EXPECT_EQ(RemovePropW(a, u"Name"), reinterpret_cast<HANDLE>(2));
    EXPECT_EQ(GetPropW(a, u"Name"), nullptr);

    std::vector<HWND> order;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) {
            // The lambda captures nothing, so that it can serve as a plain callback; the vector
            // travels through the LPARAM. Returning TRUE keeps the enumeration going.
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&order));
    EXPECT_EQ(order, (std::vector<HWND>{a, a1, b})) << "depth first, in creation order";

    EXPECT_EQ(FindWindowExW(top, nullptr, u"static", nullptr), b);
    EXPECT_EQ(FindWindowExW(top, nullptr, u"Probe", nullptr), a);
    // The search starts after a, where b is the one remaining child and has another class. The
    // window a1 has the right class but is a grandchild, so it is not found.
    EXPECT_EQ(FindWindowExW(top, a, u"Probe", nullptr), nullptr) << "direct children only";
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, u"Probe", u"TOP"), top);
    EXPECT_EQ(GetDlgItem(top, 10), a);
    EXPECT_EQ(GetDlgItem(top, -1), b) << "IDC_STATIC";
    EXPECT_EQ(GetDlgItem(top, 11), nullptr) << "a grandchild is no item";
    EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
    EXPECT_EQ(GetDlgCtrlID(b), -1);
    EXPECT_EQ(GetDlgCtrlID(top), 0);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
}

TEST(PlvWindowTest, WindowsBelongToTheirThread)
{
    CProbe::Register();
    HWND mine = Probe(u"mine", WS_POPUP);
    HWND theirs = nullptr;
    DWORD theirThread = 0;
    // Starts as TRUE, the opposite of what is expected, so the check fails if the thread never
    // stores its result. The error code is fetched inside the thread because each thread has its
    // own last error.
    BOOL destroyedFromThere = TRUE;
    DWORD errorThere = 0;
    std::thread([&] {
        theirs = Probe(u"theirs", WS_POPUP);
        theirThread = GetCurrentThreadId();
        destroyedFromThere = DestroyWindow(mine);
        errorThere = GetLastError();
    }).join();
    EXPECT_FALSE(destroyedFromThere);
    EXPECT_EQ(errorThere, ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetWindowThreadProcessId(mine, nullptr), GetCurrentThreadId());
    EXPECT_NE(theirThread, GetCurrentThreadId());
    EXPECT_FALSE(IsWindow(theirs)) << "its thread ended, and its windows with it";
    EXPECT_EQ(SendMessageW(theirs, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace
