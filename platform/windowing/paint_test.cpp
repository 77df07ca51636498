/*
 * Tests how the window system collects, delivers and draws paint requests. A fixture registers a
 * window class whose procedure logs its paint-related messages into the running test's log, so a
 * test invalidates windows, pumps or redraws, and then compares the logged order, rectangles and
 * pixels. Further tests render a window tree into a picture and check single pixels, and write a
 * dialog as a PNG that outside command-line tools decode for a comparison with the rendered
 * picture. The log must be installed before the first window is made and is uninstalled after the
 * test.
 */
#include "platform/window.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/testdata/resource_ids.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the windows of one test did, in order. A message entry is the control id and the message
// name, such as "1:WM_PAINT"; the painted and erase lists gain one entry per WM_PAINT handled by
// PaintingProc.
struct CPaintLog
{
    std::vector<std::string> messages;
    std::vector<RECT> painted;
    std::vector<BOOL> erase;
    COLORREF fill = RGB(200, 0, 0);
};
// A window procedure is a plain function, so it reaches the current test's log through this
// pointer. It is null outside a test, and painting then falls through to DefWindowProcW.
CPaintLog* g_paintLog = nullptr;

// A top-level window has control id 0, so its entries start with "0:". Whatever is not one of the
// two named messages is called WM_PAINT, so callers must filter first.
std::string Named(HWND window, UINT message)
{
    const char* name = message == WM_NCPAINT ? "WM_NCPAINT" : message == WM_ERASEBKGND ? "WM_ERASEBKGND" : "WM_PAINT";
    return std::to_string(GetDlgCtrlID(window)) + ":" + name;
}

// Paints its whole client area in the log's colour, whatever the update rectangle is.
LRESULT PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Logged before it is handled: the WM_ERASEBKGND that BeginPaint sends therefore lands after
    // the WM_PAINT that caused it.
    if (g_paintLog && (message == WM_NCPAINT || message == WM_ERASEBKGND || message == WM_PAINT))
        g_paintLog->messages.push_back(Named(window, message));
    if (message == WM_PAINT && g_paintLog) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window, &ps);
        g_paintLog->painted.push_back(ps.rcPaint);
        g_paintLog->erase.push_back(ps.fErase);
        RECT client{};
        GetClientRect(window, &client);
        const HBRUSH brush = CreateSolidBrush(g_paintLog->fill);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class PlvPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_paintLog = &log;
        // The class brush lets default handling erase the background, which is why fErase is
        // expected to be false after BeginPaint.
        WNDCLASSEXW wc{sizeof(wc), 0, &PaintingProc, 0, 0, nullptr, nullptr, nullptr,
                       reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)), nullptr, u"Painted", nullptr};
        // A second registration of the same name for the same instance fails, so the class of the
        // previous test must be gone by now.
        ASSERT_TRUE(RegisterClassExW(&wc));
    }
    void TearDown() override { g_paintLog = nullptr; }

    HWND Top(DWORD style = WS_POPUP | WS_VISIBLE | WS_BORDER)
    {
        return CreateWindowExW(0, u"Painted", u"Top", style, 10, 10, 80, 60, nullptr, nullptr, nullptr, nullptr);
    }
    // A child is 20 by 10 pixels, and its id travels in the menu argument, as CreateWindowExW
    // expects for WS_CHILD.
    HWND Child(HWND parent, int id, int x, int y)
    {
        return CreateWindowExW(0, u"Painted", u"", WS_CHILD | WS_VISIBLE, x, y, 20, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    }
    void Pump()
    {
        MSG msg;
        // The bound of 100 messages ends the loop even if a window kept owing a WM_PAINT.
        for (int guard = 0; guard < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) DispatchMessageW(&msg);
    }

    CPaintLog log;
};

TEST_F(PlvPaintTest, UpdateRegionBringsOneWmPaintUntilPainted)
{
    const HWND top = Top();
    Pump();
    EXPECT_TRUE(log.messages.empty()); // showing a window owes no painting by itself
    const RECT a{2, 3, 10, 8}, b{20, 4, 30, 30};
    ASSERT_TRUE(InvalidateRect(top, &a, FALSE));
    ASSERT_TRUE(InvalidateRect(top, &b, TRUE));
    // The region is kept as one bounding rectangle: left min(2, 20) = 2, top min(3, 4) = 3, right
    // max(10, 30) = 30, bottom max(8, 30) = 30.
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_EQ(update.left, 2);
    EXPECT_EQ(update.top, 3);
    EXPECT_EQ(update.right, 30);
    EXPECT_EQ(update.bottom, 30);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, top);
    DispatchMessageW(&msg);
    ASSERT_EQ(log.painted.size(), 1u);
    EXPECT_EQ(log.painted[0].right, 30);
    EXPECT_FALSE(log.erase[0]); // the class brush erased it
    EXPECT_EQ(log.messages, (std::vector<std::string>{"0:WM_PAINT", "0:WM_ERASEBKGND"}));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));

    // The handler painted everything, but only the update rectangle changed.
    const HDC dc = GetDC(top);
    // The points (5, 5) and (25, 25) lie inside the bounding rectangle 2..30 by 3..30, while (40,
    // 40) lies outside and keeps its old colour.
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dc, 25, 25), RGB(200, 0, 0));
    EXPECT_NE(GetPixel(dc, 40, 40), RGB(200, 0, 0));
    ReleaseDC(top, dc);

    // ValidateRect settles the region without a paint.
    InvalidateRect(top, nullptr, FALSE);
    ValidateRect(top, nullptr);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(top);
}

TEST_F(PlvPaintTest, RedrawWindowFlagsReachTheChildrenTheyName)
{
    // Each case starts from a fresh parent with two children. Without RDW_ALLCHILDREN or
    // RDW_NOCHILDREN the parent's WS_CLIPCHILDREN decides whether the children are included.
    const struct
    {
        const char* what;
        DWORD parentStyle;
        UINT flags;
        std::vector<std::string> expected;
    } cases[] = {
        {"everything now, parents first", WS_POPUP | WS_VISIBLE,
         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW,
         {"0:WM_NCPAINT", "0:WM_ERASEBKGND", "0:WM_PAINT", "1:WM_NCPAINT", "1:WM_ERASEBKGND", "1:WM_PAINT",
          "2:WM_NCPAINT", "2:WM_ERASEBKGND", "2:WM_PAINT"}},
        {"erased now, painted later", WS_POPUP | WS_VISIBLE, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW,
         {"0:WM_ERASEBKGND", "1:WM_ERASEBKGND", "2:WM_ERASEBKGND"}},
        {"children clipped out", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_UPDATENOW, {"0:WM_PAINT"}},
        {"no children asked", WS_POPUP | WS_VISIBLE, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW, {"0:WM_PAINT"}},
        {"validated", WS_POPUP | WS_VISIBLE, RDW_VALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.messages.clear();
        const HWND top = Top(c.parentStyle);
        Child(top, 1, 0, 0);
        Child(top, 2, 30, 30);
        // Validation needs something to settle, so this case first makes the windows owe a paint
        // without updating them.
        if (c.flags & RDW_VALIDATE) RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        ASSERT_TRUE(RedrawWindow(top, nullptr, nullptr, c.flags));
        EXPECT_EQ(log.messages, c.expected);
        // From here the log shows just what was still owed after RedrawWindow returned.
        log.messages.clear();
        Pump();
        if (c.flags & RDW_ERASENOW) EXPECT_EQ(log.messages.size(), 3u) << "the paints follow from the queue";
        else EXPECT_TRUE(log.messages.empty()) << "nothing stays owed";
        DestroyWindow(top);
    }

    // A rectangle reaches only the children it meets.
    log.messages.clear();
    log.painted.clear();
    const HWND top = Top(WS_POPUP | WS_VISIBLE);
    Child(top, 1, 0, 0);
    Child(top, 2, 30, 30);
    // Child 2 covers 30..50 by 30..40 of the parent, so the corner becomes 35 - 30 = 5 on the left
    // and 40 - 30 = 10 at the bottom. Child 1 ends at (20, 10) and is not met.
    const RECT corner{35, 35, 40, 40};
    RedrawWindow(top, &corner, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"0:WM_PAINT", "2:WM_PAINT"}));
    ASSERT_EQ(log.painted.size(), 2u);
    EXPECT_EQ(log.painted[1].left, 5); // in the child's own coordinates
    EXPECT_EQ(log.painted[1].bottom, 10);
    DestroyWindow(top);
}

TEST_F(PlvPaintTest, RenderComposesChildrenOverTheirParent)
{
    const HWND top = Top(WS_POPUP | WS_VISIBLE | WS_BORDER);
    const HWND child = Child(top, 1, 10, 20);
    // The child paints blue, the parent red.
    struct CBlue
    {
        static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
        {
            if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                const HDC dc = BeginPaint(w, &ps);
                const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
                FillRect(dc, &ps.rcPaint, brush);
                DeleteObject(brush);
                EndPaint(w, &ps);
                return 0;
            }
            return PaintingProc(w, m, wp, lp);
        }
    };
    // Replaces the procedure of this one window; the parent keeps PaintingProc and its red fill.
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CBlue::Proc));
    PlvWindowPicture picture;
    ASSERT_TRUE(PlvRenderWindow(top, &picture));
    ASSERT_EQ(picture.width, 80);
    ASSERT_EQ(picture.height, 60);
    EXPECT_EQ(picture.At(0, 0), GetSysColor(COLOR_WINDOWFRAME)); // the border
    EXPECT_EQ(picture.At(5, 5), RGB(200, 0, 0));
    // The one-pixel border shifts client coordinates by 1, so the child at (10, 20) covers 11..30
    // by 21..30 of the picture. The next two checks take its last pixel and the first one to its
    // right.
    EXPECT_EQ(picture.At(1 + 10, 1 + 20), RGB(0, 0, 255)); // the child, inside the border
    EXPECT_EQ(picture.At(1 + 29, 1 + 29), RGB(0, 0, 255));
    EXPECT_EQ(picture.At(1 + 30, 1 + 20), RGB(200, 0, 0));
    ShowWindow(child, SW_HIDE);
    ASSERT_TRUE(PlvRenderWindow(top, &picture));
    EXPECT_EQ(picture.At(1 + 10, 1 + 20), RGB(200, 0, 0)); // hidden children are not shown
    // Handles start at 0x10010, so 0x1234 cannot name a window.
    EXPECT_FALSE(PlvRenderWindow(reinterpret_cast<HWND>(0x1234), &picture));
    DestroyWindow(top);
}

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE leaves the other
// messages to its default handling.
INT_PTR QuietDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Runs a command and answers its standard output and exit status.
std::string RunCommand(const std::string& command, int* status)
{
    // If the pipe cannot be opened, the result is empty and the status is left as the caller set
    // it. A command that did not exit normally gives -1.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    const int rc = ::pclose(pipe);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

TEST(PlvWindowPng, ADialogRendersToAPngThatDecodesToItsPixels)
{
    const std::string library = std::filesystem::canonical(plvtest::BuiltProgram("resources/PLVTEST.DLL")).string();
    const HMODULE module = LoadLibraryExW(PlvWindowsPath(library).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    const HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, &QuietDialog, 0);
    ASSERT_TRUE(dialog);
    // The process id keeps test processes running side by side from writing the same file.
    const std::string path = testing::TempDir() + "plv_dialog_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(PlvWriteWindowPng(dialog, path.c_str()));
    PlvWindowPicture picture;
    ASSERT_TRUE(PlvRenderWindow(dialog, &picture));

    int status = -1;
    RunCommand("pngcheck -q '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    const std::string pam = RunCommand("pngtopam '" + path + "' 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    // An RGB picture comes out as Netpbm's binary colour format.
    const std::string header = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    ASSERT_EQ(pam.substr(0, header.size()), header);
    // Three bytes per pixel follow the header, since the maximum value 255 fits in one byte.
    ASSERT_EQ(pam.size(), header.size() + 3 * picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const DWORD c = picture.pixels[i];
        // Pixel i starts 3 * i bytes after the header, in the order red, green, blue.
        const auto* rgb = reinterpret_cast<const unsigned char*>(pam.data() + header.size() + 3 * i);
        ASSERT_EQ(RGB(rgb[0], rgb[1], rgb[2]), c) << "pixel " << i;
    }

    // The picture shows the dialog: its caption, its face, a white edit field and dark text.
    EXPECT_EQ(picture.At(picture.width / 2, 8), GetSysColor(COLOR_ACTIVECAPTION));
    const HWND edit = GetDlgItem(dialog, IDC_USER);
    RECT r{};
    GetWindowRect(edit, &r);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    // GetWindowRect answers screen coordinates; subtracting the dialog's corner turns them into
    // picture coordinates. The 4 pixels step inside the field's edge.
    EXPECT_EQ(picture.At(r.right - frame.left - 4, r.top - frame.top + 4), GetSysColor(COLOR_WINDOW));
    const HWND label = GetDlgItem(dialog, IDC_LABEL);
    GetWindowRect(label, &r);
    // Counts pure black pixels across the label, so the test does not depend on where the glyphs
    // fall.
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            dark += picture.At(x - frame.left, y - frame.top) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GT(dark, 10);
    std::remove(path.c_str());
    DestroyWindow(dialog);
    FreeLibrary(module);
}

} // namespace
