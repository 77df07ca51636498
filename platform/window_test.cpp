/*
 * Checks window creation, ownership, text, class names, destruction and device contexts through
 * the public calls alone. Several window tests start from the same trio: an application window, a
 * sheet it owns and a page that is the sheet's child, so owner and parent links can be told apart.
 * Failures are read in two steps, first the null or zero result and then the last error.
 */
#include "platform/window.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HINSTANCE Instance(ULONG_PTR v)
{
    return reinterpret_cast<HINSTANCE>(v);
}

// Titles of up to 63 characters fit beside the terminator. The string is built from the returned
// count, so a result of 0 gives an empty string without reading the buffer.
std::u16string TextOf(HWND w)
{
    WCHAR buffer[64];
    const int n = GetWindowTextW(w, buffer, 64);
    return std::u16string(buffer, static_cast<size_t>(n));
}

// An application window that owns a property sheet whose page is a child dialog.
struct CSheetWindows
{
    // Members initialise in declaration order, and each later window passes an earlier one as its
    // parent argument, so app, sheet and page must stay in this order.
    HWND app = CreateWindowExW(0, u"AppFrame", u"Editor", WS_OVERLAPPED | WS_CAPTION, 0, 0, 100, 100, nullptr,
                               nullptr, Instance(0x400000), nullptr);
    // With WS_POPUP the parent argument makes app the owner, not the parent.
    HWND sheet = CreateWindowExW(0, u"#32770", u"Printing Defaults", WS_POPUP | WS_CAPTION, 0, 0, 100, 100,
                                 app, nullptr, Instance(0x500000), nullptr);
    // For a WS_CHILD window the menu argument carries the control id, read back later through
    // GWLP_ID as 1001.
    HWND page =
        CreateWindowExW(0, u"#32770", u"Layout", WS_CHILD, 0, 0, 50, 50, sheet,
                        reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(1001)), Instance(0x600000), nullptr);
};

TEST(PlvWindowTest, ParentsOwnersAndAncestors)
{
    CSheetWindows w;
    ASSERT_TRUE(w.app && w.sheet && w.page);
    EXPECT_EQ(GetParent(w.page), w.sheet) << "a child's parent";
    EXPECT_EQ(GetParent(w.sheet), w.app) << "a popup's owner";
    // Null can mean "no owner" or a failed call, so the last error is checked as well.
    EXPECT_EQ(GetParent(w.app), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // GA_PARENT ignores owners: the sheet yields the desktop here although GetParent yields app.
    // GA_ROOT stops at the sheet, while GA_ROOTOWNER follows the owner link on to app.
    EXPECT_EQ(GetAncestor(w.page, GA_PARENT), w.sheet);
    EXPECT_EQ(GetAncestor(w.sheet, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetAncestor(w.page, GA_ROOT), w.sheet);
    EXPECT_EQ(GetAncestor(w.page, GA_ROOTOWNER), w.app);
    EXPECT_EQ(GetAncestor(GetDesktopWindow(), GA_PARENT), nullptr);

    // An owner given as a child window is replaced by its top-level window.
    HWND popup = CreateWindowExW(0, u"Tip", u"", WS_POPUP, 0, 0, 1, 1, w.page, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetParent(popup), w.sheet);
}

TEST(PlvWindowTest, TextClassAndLongs)
{
    CSheetWindows w;
    EXPECT_EQ(TextOf(w.sheet), u"Printing Defaults");
    // Five units hold four characters and the terminator, so the 17-character title is cut to
    // "Prin" and the count is 4.
    WCHAR small[5];
    EXPECT_EQ(GetWindowTextW(w.sheet, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"Prin");
    EXPECT_EQ(GetWindowTextLengthW(w.sheet), 17);
    EXPECT_TRUE(SetWindowTextW(w.sheet, u"Other"));
    EXPECT_EQ(TextOf(w.sheet), u"Other");
    EXPECT_TRUE(SetWindowTextW(w.sheet, nullptr));
    EXPECT_EQ(TextOf(w.sheet), u"");

    WCHAR cls[16];
    EXPECT_EQ(GetClassNameW(w.page, cls, 16), 6);
    EXPECT_EQ(std::u16string(cls), u"#32770");
    // A class passed as an integer atom in the pointer argument reads back as "#" and its decimal
    // number.
    HWND atom = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(49152)), nullptr, 0, 0, 0,
                                0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetClassNameW(atom, cls, 16), 6);
    EXPECT_EQ(std::u16string(cls), u"#49152");

    EXPECT_EQ(GetWindowLongPtrW(w.page, GWLP_ID), 1001);
    EXPECT_EQ(GetWindowLongPtrW(w.page, GWLP_HINSTANCE), 0x600000);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(w.page, GWL_STYLE)), WS_CHILD);
    // Zero is also a legal stored value, so only the last error marks the index as bad.
    EXPECT_EQ(GetWindowLongPtrW(w.page, -99), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

TEST(PlvWindowTest, DestroyTakesChildrenAndOwnedWindowsAndHandlesAreNotReused)
{
    CSheetWindows w;
    EXPECT_TRUE(DestroyWindow(w.app));
    EXPECT_FALSE(IsWindow(w.app));
    EXPECT_FALSE(IsWindow(w.sheet)) << "owned";
    EXPECT_FALSE(IsWindow(w.page)) << "child of an owned window";
    EXPECT_FALSE(DestroyWindow(w.app));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(GetWindowTextW(w.sheet, nullptr, 0), 0);

    // A stale handle must not come to name a newer window, so the new one has to differ from all
    // three destroyed ones.
    HWND again = CreateWindowExW(0, u"X", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(again, w.app);
    EXPECT_NE(again, w.sheet);
    EXPECT_NE(again, w.page);
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
}

TEST(PlvWindowTest, CreationFailures)
{
    EXPECT_EQ(CreateWindowExW(0, u"X", u"", WS_CHILD, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_EQ(CreateWindowExW(0, u"X", u"", WS_CHILD, 0, 0, 0, 0, reinterpret_cast<HWND>(0x123456), nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(CreateWindowExW(0, nullptr, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlvGdiTest, ScreenResolutionComesFromSettings)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    // The device context was obtained before these settings change, yet it must report the new
    // values, so they are looked up at query time.
    PlvSetSetting("ScreenDpi", "144");
    PlvSetSetting("ScreenDpiY", "120");
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 144);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    EXPECT_EQ(GetDeviceCaps(screen, 12345), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 0) << "a released DC";
}

TEST(PlvGdiTest, WindowDcsBelongToTheirWindow)
{
    HWND w = CreateWindowExW(0, u"X", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    // A refused release leaves the context held, which is why the matching release below still
    // returns 1.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "not the screen's";
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    DestroyWindow(w);
    EXPECT_EQ(GetDC(w), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace
