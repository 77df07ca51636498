// Property sheets (platform/controls/prsht.h) and the built-in module "Comctl32.dll".

#include "platform/actctx.h"
#include "platform/api_guard.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/module.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

// --- page handles -------------------------------------------------------------------------------

// A page handle: the caller's record copied whole (at least a full PROPSHEETPAGEW, zero-filled
// past the caller's size, so every field reads), its template once a sheet read it, its window.
struct CPage
{
    // The bytes behind Psp(). Callbacks and the page's dialog procedure receive a pointer into
    // this buffer, so it must not be resized after NewPage has filled it.
    std::vector<BYTE> record;
    std::vector<BYTE> dialogTemplate; // a copy with the style a page needs
    // Filled by ReadTemplate together with `dialogTemplate`; RunSheet takes the font and the size
    // in dialog units from here, while MakePage creates the window from the bytes.
    CDialogTemplate parsed;
    std::u16string title;
    // Null until MakePage succeeds. A page that was never visited has no window and takes no part
    // in notifications.
    HWND window = nullptr;
    // Set by PSM_CHANGED and cleared by PSM_UNCHANGED or a full apply; UpdateApply enables the
    // Apply button while at least one page has it set.
    bool changed = false;

    PROPSHEETPAGEW& Psp() { return *reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
};

// The largest page record taken: callers append their own data, never megabytes.
constexpr DWORD kMaxPageRecord = 64 * 1024;

struct CPages
{
    std::mutex lock;
    // The pages that exist. A handle is the page's address, and membership here is what makes it
    // valid, so a stale or foreign handle is rejected without reading the memory it points to.
    std::set<CPage*> live;
};

CPages& Pages()
{
    // Allocated once and not deleted, so the registry is still there for code that runs while
    // other statics are being destroyed.
    static CPages* pages = new CPages;
    return *pages;
}

CPage* PageOf(HPROPSHEETPAGE handle)
{
    CPages& p = Pages();
    std::lock_guard guard(p.lock);
    auto* page = reinterpret_cast<CPage*>(handle);
    return p.live.count(page) ? page : nullptr;
}

// Copies the caller's record into a new page and registers it. Null with ERROR_INVALID_PARAMETER
// when the record is missing, smaller than the first version of the structure, or over the limit.
CPage* NewPage(LPCPROPSHEETPAGEW psp)
{
    if (!psp || psp->dwSize < PROPSHEETPAGEW_V1_SIZE || psp->dwSize > kMaxPageRecord) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto page = std::make_unique<CPage>();
    // A caller built for an older, shorter structure still gets a full record: the fields it does
    // not know read as zero. A longer record keeps the caller's own data behind the structure.
    page->record.assign(std::max<size_t>(psp->dwSize, sizeof(PROPSHEETPAGEW)), 0);
    std::memcpy(page->record.data(), psp, psp->dwSize);
    CPage* raw = page.release();
    {
        CPages& p = Pages();
        std::lock_guard guard(p.lock);
        p.live.insert(raw);
    }
    PROPSHEETPAGEW& copy = raw->Psp();
    // Called after the lock is released, because the callback may itself create or destroy pages
    // and the mutex cannot be taken twice by one thread. It gets the copy, so what it writes there
    // is what later steps read.
    if ((copy.dwFlags & PSP_USECALLBACK) && copy.pfnCallback) copy.pfnCallback(nullptr, PSPCB_ADDREF, &copy);
    return raw;
}

// Ends a page: out of the registry first, then the callback's PSPCB_RELEASE while the record still
// exists, then the memory.
void ReleasePage(CPage* page)
{
    {
        CPages& p = Pages();
        std::lock_guard guard(p.lock);
        // Erasing decides who frees the page. A second release finds nothing to erase and returns
        // before touching the pointer, so a handle listed twice in one sheet is freed once.
        if (!p.live.erase(page)) return;
    }
    PROPSHEETPAGEW& copy = page->Psp();
    if ((copy.dwFlags & PSP_USECALLBACK) && copy.pfnCallback) copy.pfnCallback(nullptr, PSPCB_RELEASE, &copy);
    delete page;
}

// Reads the page's template and keeps a copy whose style makes it a child of the sheet, as the
// system makes every page whatever its template says. False with the error set.
bool ReadTemplate(CPage& page)
{
    PROPSHEETPAGEW& psp = page.Psp();
    std::span<const BYTE> bytes;
    if (psp.dwFlags & PSP_DLGINDIRECT) {
        // A template in the caller's memory: as long as it says, which the reader checks
        // field by field (the caller vouches for it, as with CreateDialogIndirectParamW).
        if (!psp.pResource) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        bytes = std::span<const BYTE>(static_cast<const BYTE*>(psp.pResource), size_t{1} << 20);
    } else {
        HRSRC res = FindResourceW(psp.hInstance, psp.pszTemplate, RT_DIALOG);
        if (!res) return false;
        HGLOBAL data = LoadResource(psp.hInstance, res);
        const void* p = data ? LockResource(data) : nullptr;
        // The resource functions leave the error set here; the other two failures set their own.
        if (!p) return false;
        bytes = std::span<const BYTE>(static_cast<const BYTE*>(p), SizeofResource(psp.hInstance, res));
    }
    std::string why;
    size_t length = 0;
    if (!PlvParseDialogTemplate(bytes, page.parsed, &why, &length)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    // The bytes handed to the parser may run past the template, most of all for one in memory, so
    // only the length the parser found is copied.
    bytes = bytes.first(length);
    page.dialogTemplate.assign(bytes.begin(), bytes.end());
    DWORD style = 0;
    std::memcpy(&style, page.dialogTemplate.data() + 12, sizeof style);
    // A page sits inside the sheet, so the frame, caption and popup bits go, as WS_POPUP and
    // WS_CHILD exclude each other. WS_VISIBLE goes too: the page must stay hidden until ShowPage,
    // after it has been placed and told PSN_SETACTIVE.
    style &= ~(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | WS_POPUP | WS_DISABLED | WS_VISIBLE | WS_THICKFRAME);
    // DS_CONTROL makes the dialog manager treat the page's controls as part of the sheet, so Tab
    // moves between them and the sheet's buttons.
    style |= WS_CHILD | WS_TABSTOP | DS_CONTROL;
    std::memcpy(page.dialogTemplate.data() + 12, &style, sizeof style);
    // The title is used for the tab's text, for a wizard's caption and for finding the start page
    // by name.
    page.title = (psp.dwFlags & PSP_USETITLE) ? PlvResourceText(psp.hInstance, psp.pszTitle) : page.parsed.title;
    return true;
}

// The font a template asks for, as the dialog manager makes it.
LOGFONTW TemplateFont(const CDialogTemplate& t)
{
    LOGFONTW lf{};
    HDC dc = GetDC(nullptr);
    const WORD points = (t.style & DS_SETFONT) && t.pointSize != 0x7FFF ? t.pointSize : 8;
    // A negative height asks for the character height without internal leading. At 96 pixels per
    // inch, 8 points give -MulDiv(8, 96, 72) = -11.
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    lf.lfWeight = (t.style & DS_SETFONT) ? t.weight : FW_NORMAL;
    lf.lfItalic = (t.style & DS_SETFONT) ? t.italic : 0;
    lf.lfCharSet = (t.style & DS_SETFONT) ? t.charset : 0;
    const std::u16string face = (t.style & DS_SETFONT) ? t.typeface : std::u16string(u"MS Shell Dlg");
    // Stops one short of LF_FACESIZE; the zeroed structure supplies the terminating null even when
    // a long name is cut.
    for (size_t i = 0; i < face.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = face[i];
    return lf;
}

// Measures the average character cell from which dialog units are computed. The font exists just
// for the measurement. On false, `x` and `y` must not be used, which is why LayoutOf sets both
// again.
bool BaseUnitsOf(const LOGFONTW& lf, int& x, int& y)
{
    HFONT font = CreateFontIndirectW(&lf);
    const bool ok = PlvFontBaseUnits(font, &x, &y);
    if (font) DeleteObject(font);
    return ok && x > 0 && y > 0;
}

// --- the sheet ----------------------------------------------------------------------------------

struct CSheet
{
    // A copy of the caller's header, but its pointers still lead to the caller's memory; Start
    // reads `pStartPage` through it while the sheet is being created.
    PROPSHEETHEADERW header{};
    std::u16string caption;
    // The sheet owns these pages, including those passed in as handles, and the destructor
    // releases what is left. The order is that of the tabs, so one index serves both.
    std::vector<CPage*> pages;
    LOGFONTW font{};
    SIZE pageSize{}; // the page area in pixels
    HWND window = nullptr;
    HWND tab = nullptr;
    // The index of the page shown, or -1 before the first one and after the last was removed.
    int current = -1;
    bool modeless = false;
    bool wizard = false;
    // Set by End or by a failed start. The button handlers return at once when it is set, so a
    // sheet closes with one result.
    bool ended = false;
    // Set once an apply went through. Cancelling afterwards cannot take those changes back, so
    // PressCancel then reports 1 instead of 0.
    bool applied = false;
    INT_PTR restart = 0; // ID_PSRESTARTWINDOWS or ID_PSREBOOTSYSTEM when a page asked
    INT_PTR result = 0;

    ~CSheet()
    {
        // Runs when the last reference goes, also on the early returns of RunSheet, where it
        // releases the pages gathered so far.
        for (CPage* p : pages) ReleasePage(p);
    }
};

struct CSheets
{
    std::mutex lock;
    // The link from a window to its sheet, made in WM_INITDIALOG and removed in WM_NCDESTROY. For
    // a modeless sheet this reference keeps it alive after RunSheet has returned.
    std::map<HWND, std::shared_ptr<CSheet>> byWindow;
};

CSheets& Sheets()
{
    static CSheets* sheets = new CSheets;
    return *sheets;
}

// Returns a shared reference rather than a plain pointer, so a handler keeps its sheet even if a
// page closes the window in the middle of it.
std::shared_ptr<CSheet> SheetOf(HWND window)
{
    CSheets& s = Sheets();
    std::lock_guard guard(s.lock);
    const auto it = s.byWindow.find(window);
    return it == s.byWindow.end() ? nullptr : it->second;
}

// A notification to a page; its answer is the page's DWLP_MSGRESULT.
LRESULT NotifyPage(CSheet& sheet, int index, UINT code, LPARAM lParam)
{
    if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return 0;
    const HWND page = sheet.pages[static_cast<size_t>(index)]->window;
    // A page without a window answers 0, which the callers read as consent: it neither blocks
    // leaving nor cancelling.
    if (!page || !IsWindow(page)) return 0;
    PSHNOTIFY nm{};
    nm.hdr.hwndFrom = sheet.window;
    nm.hdr.idFrom = 0;
    nm.hdr.code = code;
    nm.lParam = lParam;
    // The page's dialog procedure runs inside this call and may destroy the sheet's window.
    // Callers that go on using the window check IsWindow first.
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

struct CLayout
{
    int marginX, marginY, buttonWidth, buttonHeight, gap, padX, padY;
};

// Turns fixed dialog units into pixels with the sheet's font: a horizontal unit is a quarter of
// the base width, a vertical one an eighth of the base height.
CLayout LayoutOf(const CSheet& sheet)
{
    int bx = 0, by = 0;
    if (!BaseUnitsOf(sheet.font, bx, by)) bx = 6, by = 13;
    // With the fallback 6 by 13 this gives margins of 11 and 11, buttons of 75 by 23, a gap of 6
    // and padding of 6 and 7, since MulDiv rounds to the nearest pixel.
    return CLayout{MulDiv(7, bx, 4), MulDiv(7, by, 8), MulDiv(50, bx, 4), MulDiv(14, by, 8),
                   MulDiv(4, bx, 4), MulDiv(4, bx, 4), MulDiv(4, by, 8)};
}

// The page area in the sheet's client coordinates.
RECT PageArea(CSheet& sheet)
{
    // A wizard has no tab control, so the pages start at the client corner.
    if (sheet.wizard) return RECT{0, 0, sheet.pageSize.cx, sheet.pageSize.cy};
    RECT tab{};
    GetWindowRect(sheet.tab, &tab);
    MapWindowPoints(nullptr, sheet.window, reinterpret_cast<POINT*>(&tab), 2);
    // FALSE turns the control's outer rectangle into the area inside it, below the tabs. It
    // depends on the tabs already inserted and on the final size, so pages are made after Build
    // has set both.
    SendMessageW(sheet.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&tab));
    const CLayout l = LayoutOf(sheet);
    // The size is the common page area, not the page's own, so a smaller page still covers the
    // whole of it.
    return RECT{tab.left + l.padX, tab.top + l.padY, tab.left + l.padX + sheet.pageSize.cx,
                tab.top + l.padY + sheet.pageSize.cy};
}

INT_PTR SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes a page's dialog when it is first needed. False when the page declines (PSPCB_CREATE) or
// its dialog cannot be made.
bool MakePage(CSheet& sheet, int index)
{
    CPage& page = *sheet.pages[static_cast<size_t>(index)];
    // A page is made once and then merely hidden and shown, so what the user typed survives a
    // change of tab.
    if (page.window && IsWindow(page.window)) return true;
    PROPSHEETPAGEW& psp = page.Psp();
    if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback && !psp.pfnCallback(nullptr, PSPCB_CREATE, &psp))
        return false;
    ULONG_PTR cookie = 0;
    // The page's activation context covers just the creation, so its template's controls are
    // looked up in the context the page asked for. The cookie is valid only if activation worked,
    // hence the flag.
    const bool activated = (psp.dwFlags & PSP_USEFUSIONCONTEXT) && psp.hActCtx && psp.hActCtx != INVALID_HANDLE_VALUE &&
                           ActivateActCtx(psp.hActCtx, &cookie);
    // The dialog procedure receives the page's record as the lParam of WM_INITDIALOG; it points
    // into `record`, so it stays good as long as the page does.
    const HWND made = CreateDialogIndirectParamW(psp.hInstance, page.dialogTemplate.data(), sheet.window, psp.pfnDlgProc,
                                                 reinterpret_cast<LPARAM>(&psp));
    if (activated) DeactivateActCtx(0, cookie);
    // The page's WM_INITDIALOG has run by now and may have closed the sheet, which would have
    // taken the new child with it.
    if (!made || !IsWindow(sheet.window)) return false;
    page.window = made;
    const RECT area = PageArea(sheet);
    // Placed on top but still hidden; ShowPage makes it visible after the page has heard
    // PSN_SETACTIVE.
    SetWindowPos(made, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOACTIVATE | SWP_HIDEWINDOW);
    return true;
}

void ShowPage(CSheet& sheet, int index)
{
    const int old = sheet.current;
    sheet.current = index;
    // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so this does not come back into
    // SheetProc as another change of page.
    if (sheet.tab) SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (sheet.wizard) {
        const std::u16string& title = sheet.pages[static_cast<size_t>(index)]->title;
        SetWindowTextW(sheet.window, title.empty() ? sheet.caption.c_str() : title.c_str());
    }
    const HWND page = sheet.pages[static_cast<size_t>(index)]->window;
    // The new page is shown before the old one is hidden, so the bare sheet does not flash between
    // them.
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (old >= 0 && old != index && old < static_cast<int>(sheet.pages.size())) {
        const HWND before = sheet.pages[static_cast<size_t>(old)]->window;
        if (before && IsWindow(before)) {
            const HWND focus = GetFocus();
            // Hiding a window does not move the focus out of it. Without this, keystrokes would go
            // on to a control on the hidden page.
            if (focus && (focus == before || IsChild(before, focus))) SetFocus(sheet.tab ? sheet.tab : sheet.window);
            ShowWindow(before, SW_HIDE);
        }
    }
}

// The page shown may be left: PSN_KILLACTIVE answered FALSE (or there is none).
bool MayLeave(CSheet& sheet)
{
    // With no page shown there is nobody to ask. PSN_KILLACTIVE is where a page validates its
    // fields, and a nonzero answer keeps it in front.
    return sheet.current < 0 || NotifyPage(sheet, sheet.current, PSN_KILLACTIVE, 0) == 0;
}

// Activates a page: the page shown is asked first when `ask`. True when it is shown.
bool Activate(CSheet& sheet, int index, bool ask)
{
    if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return false;
    // Choosing the page already shown succeeds without any notification, so it is not validated or
    // activated a second time.
    if (index == sheet.current) return true;
    if (ask && !MayLeave(sheet)) return false;
    if (!MakePage(sheet, index)) return false;
    // Sent while the page is still hidden, so it can fill its controls unseen, and a wizard page
    // can set the buttons that suit it.
    NotifyPage(sheet, index, PSN_SETACTIVE, 0);
    if (!IsWindow(sheet.window)) return false;
    ShowPage(sheet, index);
    return true;
}

void UpdateApply(CSheet& sheet)
{
    const bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(), [](const CPage* p) { return p->changed; });
    // There is no such button in a wizard or under PSH_NOAPPLYNOW, and then nothing is done.
    if (const HWND apply = GetDlgItem(sheet.window, ID_APPLY_NOW)) EnableWindow(apply, any ? TRUE : FALSE);
}

void End(CSheet& sheet, INT_PTR result)
{
    sheet.ended = true;
    sheet.result = result;
    // A modal sheet leaves its message loop here. A modeless one is merely marked: its window
    // stays, PSM_GETCURRENTPAGEHWND starts to answer 0, and its owner destroys it.
    if (!sheet.modeless) EndDialog(sheet.window, result);
}

// PSN_APPLY to every page made, in order. False when one refused (the sheet stays).
bool ApplyAll(CSheet& sheet, bool ok)
{
    // The page shown is validated before any page saves, so a refusal at this point leaves nothing
    // half applied.
    if (!MayLeave(sheet)) return false;
    for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) {
        // A page never opened has no edits to save.
        if (!sheet.pages[static_cast<size_t>(i)]->window) continue;
        // The lParam tells the page whether the sheet is about to close (TRUE, from OK) or stays
        // open (FALSE, from Apply).
        const LRESULT answer = NotifyPage(sheet, i, PSN_APPLY, ok ? TRUE : FALSE);
        if (!IsWindow(sheet.window)) return false;
        if (answer == PSNRET_INVALID) {
            // Brings the refusing page to the front through ShowPage directly, because the page
            // shown has already agreed to be left. Pages earlier in the order have applied by
            // then, but the `changed` marks stay, so Apply remains available.
            if (i != sheet.current) ShowPage(sheet, i);
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
    }
    for (CPage* p : sheet.pages) p->changed = false;
    sheet.applied = true;
    UpdateApply(sheet);
    return true;
}

void PressOk(CSheet& sheet)
{
    if (sheet.ended || !ApplyAll(sheet, true)) return;
    // A restart or reboot a page asked for replaces the plain 1, so the caller learns of it from
    // the result.
    End(sheet, sheet.restart ? sheet.restart : 1);
}

bool PressApply(CSheet& sheet)
{
    if (sheet.ended || !ApplyAll(sheet, false)) return false;
    // The page shown is active again after the apply.
    NotifyPage(sheet, sheet.current, PSN_SETACTIVE, 0);
    return true;
}

void PressCancel(CSheet& sheet)
{
    if (sheet.ended) return;
    // A nonzero answer keeps the sheet open.
    if (NotifyPage(sheet, sheet.current, PSN_QUERYCANCEL, 0)) return;
    // Pages not made yet are passed over by NotifyPage itself, so the loop needs no test.
    for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) NotifyPage(sheet, i, PSN_RESET, FALSE);
    if (!IsWindow(sheet.window)) return;
    End(sheet, sheet.applied ? (sheet.restart ? sheet.restart : 1) : 0);
}

// --- wizard ---------------------------------------------------------------------------------------

void SetWizardButtons(CSheet& sheet, DWORD flags)
{
    const HWND w = sheet.window;
    EnableWindow(GetDlgItem(w, ID_PSBACK), (flags & PSWIZB_BACK) ? TRUE : FALSE);
    const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    const HWND next = GetDlgItem(w, ID_PSNEXT), done = GetDlgItem(w, ID_WIZFINISH);
    ShowWindow(next, finish ? SW_HIDE : SW_SHOWNA);
    EnableWindow(next, (flags & PSWIZB_NEXT) ? TRUE : FALSE);
    ShowWindow(done, finish ? SW_SHOWNA : SW_HIDE);
    EnableWindow(done, (flags & PSWIZB_FINISH) ? TRUE : FALSE);
    // The default button follows the one visible, so Enter goes to it.
    SendMessageW(w, DM_SETDEFID, finish ? ID_WIZFINISH : ID_PSNEXT, 0);
}

// True if a user could click the button now. The handlers test this because PSM_PRESSBUTTON and
// Enter reach them without a click, and must not get past a button the page has hidden or
// disabled.
bool Pressable(HWND sheet, int id)
{
    const HWND b = GetDlgItem(sheet, id);
    return b && IsWindowVisible(b) && IsWindowEnabled(b);
}

int IndexOfTemplateId(const CSheet& sheet, LRESULT id)
{
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        PROPSHEETPAGEW& psp = sheet.pages[i]->Psp();
        // An indirect page keeps a memory pointer in the same place as the template name, and a
        // named template is a string pointer; neither can be compared with a numeric id.
        if (!(psp.dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(psp.pszTemplate) &&
            reinterpret_cast<ULONG_PTR>(psp.pszTemplate) == static_cast<ULONG_PTR>(id))
            return static_cast<int>(i);
    }
    return -1;
}

// Back (step -1) or Next (+1): the page shown decides where the wizard goes.
void PressStep(CSheet& sheet, int step)
{
    if (sheet.ended || !Pressable(sheet.window, step < 0 ? ID_PSBACK : ID_PSNEXT)) return;
    const LRESULT answer = NotifyPage(sheet, sheet.current, step < 0 ? PSN_WIZBACK : PSN_WIZNEXT, 0);
    // The answer -1 keeps the wizard where it is. The page may also have closed the sheet while
    // answering.
    if (!IsWindow(sheet.window) || sheet.ended || answer == -1) return;
    // On page 1, Next with answer 0 leads to page 2, while answer 105 leads to the page whose
    // template id is 105. An unknown id gives -1, and that or a step past either end is refused by
    // Activate.
    const int target = answer == 0 ? sheet.current + step : IndexOfTemplateId(sheet, answer);
    Activate(sheet, target, true);
}

void PressFinish(CSheet& sheet)
{
    if (sheet.ended || !Pressable(sheet.window, ID_WIZFINISH)) return;
    // A nonzero answer keeps the wizard open. PSN_WIZFINISH takes the place of PSN_APPLY here:
    // ApplyAll is not called.
    if (NotifyPage(sheet, sheet.current, PSN_WIZFINISH, 0) != 0 || !IsWindow(sheet.window)) return;
    End(sheet, sheet.restart ? sheet.restart : 1);
}

// Enter: the default button of the two.
void PressDefault(CSheet& sheet)
{
    // SetWizardButtons leaves one of Next and Finish visible. If Next is visible but disabled,
    // PressFinish finds Finish hidden and does nothing.
    if (Pressable(sheet.window, ID_PSNEXT)) PressStep(sheet, +1);
    else PressFinish(sheet);
}

HWND Button(HWND sheet, LPCWSTR text, int id, DWORD style, int x, int y, const CLayout& l, HFONT font)
{
    // For a child window the menu argument carries the control id, which GetDlgItem and WM_COMMAND
    // use later.
    const HWND b = CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, l.buttonWidth,
                                   l.buttonHeight, sheet, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr,
                                   nullptr);
    if (b) SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return b;
}

bool Start(CSheet& sheet);

// The wizard's frame: the page area over the row Back, Next (Finish in its place), Cancel, Help.
bool BuildWizard(CSheet& sheet, HFONT font, const CLayout& l)
{
    const HWND w = sheet.window;
    const bool help = (sheet.header.dwFlags & PSH_HASHELP) != 0;
    const int n = help ? 4 : 3;
    const int rowWidth = n * l.buttonWidth + (n - 1) * l.gap;
    // A narrow page does not squeeze the buttons: the client area is at least as wide as the row
    // with its margins.
    const int clientWidth = std::max<int>(sheet.pageSize.cx, 2 * l.marginX + rowWidth);
    const int y = sheet.pageSize.cy + l.marginY;
    const int clientHeight = y + l.buttonHeight + l.marginY;
    int x = clientWidth - l.marginX - rowWidth;
    if (!Button(w, u"< &Back", ID_PSBACK, BS_PUSHBUTTON, x, y, l, font)) return false;
    x += l.buttonWidth;
    if (!Button(w, u"&Next >", ID_PSNEXT, BS_DEFPUSHBUTTON, x, y, l, font)) return false;
    // Finish gets the same x as Next and starts hidden; `x` moves on after both.
    const HWND finish = Button(w, u"Finish", ID_WIZFINISH, BS_PUSHBUTTON, x, y, l, font);
    if (!finish) return false;
    ShowWindow(finish, SW_HIDE);
    x += l.buttonWidth + l.gap;
    if (!Button(w, u"Cancel", IDCANCEL, BS_PUSHBUTTON, x, y, l, font)) return false;
    x += l.buttonWidth + l.gap;
    if (help && !Button(w, u"Help", IDHELP, BS_PUSHBUTTON, x, y, l, font)) return false;
    // A starting state for pages that set nothing. It has to come before Start, whose
    // PSN_SETACTIVE lets the first page send its own PSM_SETWIZBUTTONS.
    SetWizardButtons(sheet, PSWIZB_BACK | PSWIZB_NEXT);
    RECT frame{0, 0, clientWidth, clientHeight};
    // From the wanted client size to the outer window size, without a menu. The template's own
    // size is replaced here.
    AdjustWindowRectEx(&frame, PlvStyle(w), FALSE, PlvExStyle(w));
    SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// WM_INITDIALOG of the sheet: the tab control, the buttons, the size, the start page.
bool Build(CSheet& sheet)
{
    const HWND w = sheet.window;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
    const CLayout l = LayoutOf(sheet);
    if (sheet.wizard) return BuildWizard(sheet, font, l) && Start(sheet);
    // The size of 10 by 10 is temporary: the real one is known after the tabs are in, since their
    // row takes part of the height.
    sheet.tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, l.marginX,
                                l.marginY, 10, 10, w, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(IDC_TABCONTROL)),
                                nullptr, nullptr);
    if (!sheet.tab) return false;
    SendMessageW(sheet.tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(sheet.pages[i]->title.c_str());
        SendMessageW(sheet.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // The tab control around the largest page.
    RECT body{0, 0, sheet.pageSize.cx + 2 * l.padX, sheet.pageSize.cy + 2 * l.padY};
    // TRUE goes the other way from PageArea: from the area wanted inside to the outer size the
    // control needs.
    SendMessageW(sheet.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&body));
    const int tabWidth = body.right - body.left, tabHeight = body.bottom - body.top;
    SetWindowPos(sheet.tab, nullptr, l.marginX, l.marginY, tabWidth, tabHeight, SWP_NOZORDER | SWP_NOACTIVATE);

    std::vector<std::pair<LPCWSTR, int>> buttons = {{u"OK", IDOK}, {u"Cancel", IDCANCEL}};
    if (!(sheet.header.dwFlags & PSH_NOAPPLYNOW)) buttons.emplace_back(u"&Apply", ID_APPLY_NOW);
    if (sheet.header.dwFlags & PSH_HASHELP) buttons.emplace_back(u"Help", IDHELP);
    const int n = static_cast<int>(buttons.size());
    const int rowWidth = n * l.buttonWidth + (n - 1) * l.gap;
    // Whichever is wider, tabs or buttons, decides. Three buttons of 75 with gaps of 6 make a row
    // of 237, and margins of 11 raise the least width to 259.
    const int clientWidth = std::max(2 * l.marginX + tabWidth, 2 * l.marginX + rowWidth);
    const int clientHeight = l.marginY + tabHeight + l.marginY + l.buttonHeight + l.marginY;
    // The row is aligned to the right margin, so spare width falls to its left.
    int x = clientWidth - l.marginX - rowWidth;
    const int y = l.marginY + tabHeight + l.marginY;
    for (const auto& [text, id] : buttons) {
        const HWND b = Button(w, text, id, id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, x, y, l, font);
        // Nothing has changed yet; a page's PSM_CHANGED enables the button.
        if (id == ID_APPLY_NOW && b) EnableWindow(b, FALSE);
        x += l.buttonWidth + l.gap;
    }
    SendMessageW(w, DM_SETDEFID, IDOK, 0);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, PlvStyle(w), FALSE, PlvExStyle(w));
    SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Last, because placing a page needs the tab control's final position and size.
    return Start(sheet);
}

// The callback's word, then the start page, else the first that can be made.
bool Start(CSheet& sheet)
{
    const HWND w = sheet.window;
    if ((sheet.header.dwFlags & PSH_USECALLBACK) && sheet.header.pfnCallback)
        sheet.header.pfnCallback(w, PSCB_INITIALIZED, 0);
    // The callback has had the window handle and may have destroyed the sheet.
    if (!IsWindow(w)) return false;

    int start = 0;
    if (sheet.header.dwFlags & PSH_USEPSTARTPAGE) {
        const std::u16string wanted = PlvResourceText(sheet.header.hInstance, sheet.header.pStartPage);
        for (size_t i = 0; i < sheet.pages.size(); ++i)
            if (sheet.pages[i]->title == wanted) start = static_cast<int>(i);
    } else if (sheet.header.nStartPage < sheet.pages.size()) {
        start = static_cast<int>(sheet.header.nStartPage);
    }
    // No page is shown yet, so there is none to ask. A page that declines through PSPCB_CREATE is
    // passed over by the loop below; if all do, the sheet fails to start.
    if (Activate(sheet, start, false)) return true;
    for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i)
        if (i != start && Activate(sheet, i, false)) return true;
    return false;
}

int IndexOfWindow(const CSheet& sheet, HWND page)
{
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        if (page && sheet.pages[i]->window == page) return static_cast<int>(i);
    return -1;
}

int IndexOfPage(const CSheet& sheet, HPROPSHEETPAGE page)
{
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        if (reinterpret_cast<HPROPSHEETPAGE>(sheet.pages[i]) == page) return static_cast<int>(i);
    return -1;
}

// A page's answer for the sheet's own dialog procedure: the result through DWLP_MSGRESULT.
INT_PTR Answer(HWND window, LRESULT result)
{
    // A dialog procedure's own return value says just whether it handled the message. The sender
    // gets the value stored here, so TRUE is returned even when the answer is 0.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

// Takes a page out while the sheet runs and destroys it. An index outside the list, such as the -1
// of a failed lookup, does nothing.
void RemovePage(CSheet& sheet, int index)
{
    if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return;
    CPage* page = sheet.pages[static_cast<size_t>(index)];
    const bool shown = index == sheet.current;
    if (shown && sheet.pages.size() > 1) {
        const int next = index + 1 < static_cast<int>(sheet.pages.size()) ? index + 1 : index - 1;
        // The neighbour is shown first, the next page or for the last one the page before, so the
        // sheet is not left blank. The page being removed is not asked.
        Activate(sheet, next, false);
    }
    const int current = sheet.current;
    sheet.pages.erase(sheet.pages.begin() + index);
    SendMessageW(sheet.tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    // Later pages move down by one. Removing shown page 1 of four first activates page 2, which
    // then becomes index 1: the same page under a new number.
    sheet.current = shown && sheet.pages.empty() ? -1 : (current > index ? current - 1 : current);
    if (sheet.current >= 0) SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet.current), 0);
    // The window goes before the record, since its dialog procedure may still use the record while
    // handling its destruction.
    if (page->window && IsWindow(page->window)) DestroyWindow(page->window);
    ReleasePage(page);
    // The removed page may have been the one that kept Apply enabled.
    UpdateApply(sheet);
}

INT_PTR SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Points to RunSheet's shared pointer, which lives just as long as that call, so a
        // reference of its own is taken here.
        auto* owner = reinterpret_cast<std::shared_ptr<CSheet>*>(lParam);
        std::shared_ptr<CSheet> sheet = *owner;
        sheet->window = window;
        {
            CSheets& s = Sheets();
            std::lock_guard guard(s.lock);
            // Must come before Build: the callback and the first page already send PSM_ messages
            // to this window, and those find the sheet through the map.
            s.byWindow[window] = sheet;
        }
        if (!Build(*sheet)) {
            // RunSheet reads these through its own reference, so the failure is known even when
            // the window is already gone.
            sheet->result = -1;
            sheet->ended = true;
            if (IsWindow(window)) {
                if (sheet->modeless) DestroyWindow(window);
                else EndDialog(window, -1);
            }
            return FALSE;
        }
        // The focus is set here, and FALSE keeps the dialog manager from moving it to a control of
        // its choice.
        SetFocus(sheet->wizard ? GetDlgItem(window, ID_PSNEXT) : sheet->tab);
        return FALSE;
    }
    // The last message a window receives, so no later lookup needs the entry. A handler still
    // running has its own reference.
    if (message == WM_NCDESTROY) {
        CSheets& s = Sheets();
        std::lock_guard guard(s.lock);
        s.byWindow.erase(window);
        return FALSE;
    }
    const std::shared_ptr<CSheet> held = SheetOf(window);
    if (!held) return FALSE;
    CSheet& sheet = *held;
    switch (message) {
    case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (!nm || !sheet.tab || nm->hwndFrom != sheet.tab) return FALSE;
        // The control asks before it changes the selection, and TRUE forbids it, so the answer is
        // the reverse of MayLeave.
        if (nm->code == TCN_SELCHANGING) return Answer(window, MayLeave(sheet) ? FALSE : TRUE);
        if (nm->code == TCN_SELCHANGE) {
            const int wanted = static_cast<int>(SendMessageW(sheet.tab, TCM_GETCURSEL, 0, 0));
            // The old page has already agreed in TCN_SELCHANGING, so it is not asked again. The
            // control has moved its selection by now; if the new page cannot be made, it is set
            // back to the page still shown.
            if (!Activate(sheet, wanted, false) && sheet.current >= 0)
                SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet.current), 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // In a wizard there is no OK button, so IDOK stands for whichever of Next and Finish
            // is in place.
            if (sheet.wizard) PressDefault(sheet);
            else PressOk(sheet);
            return TRUE;
        case ID_PSBACK:
        case ID_PSNEXT:
            if (!sheet.wizard) return FALSE;
            PressStep(sheet, LOWORD(wParam) == ID_PSBACK ? -1 : +1);
            return TRUE;
        case ID_WIZFINISH:
            if (!sheet.wizard) return FALSE;
            PressFinish(sheet);
            return TRUE;
        case IDCANCEL:
            PressCancel(sheet);
            return TRUE;
        case ID_APPLY_NOW:
            PressApply(sheet);
            return TRUE;
        case IDHELP:
            NotifyPage(sheet, sheet.current, PSN_HELP, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case PSM_SETCURSEL: {
        const auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam);
        // A page handle takes precedence; the index in wParam counts when the handle is null.
        const int index = page ? IndexOfPage(sheet, page) : static_cast<int>(wParam);
        return Answer(window, Activate(sheet, index, true) ? TRUE : FALSE);
    }
    case PSM_SETCURSELID: {
        for (size_t i = 0; i < sheet.pages.size(); ++i) {
            const PROPSHEETPAGEW& psp = sheet.pages[i]->Psp();
            if (!(psp.dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(psp.pszTemplate) &&
                reinterpret_cast<ULONG_PTR>(psp.pszTemplate) == static_cast<ULONG_PTR>(lParam))
                return Answer(window, Activate(sheet, static_cast<int>(i), true) ? TRUE : FALSE);
        }
        return Answer(window, FALSE);
    }
    case PSM_ADDPAGE: {
        CPage* page = PageOf(reinterpret_cast<HPROPSHEETPAGE>(lParam));
        // Refused are a dead handle, a page already in this sheet, which would otherwise be listed
        // twice, and a page whose template cannot be read. ReadTemplate also supplies the title
        // for the tab.
        if (!page || IndexOfPage(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)) >= 0 || !ReadTemplate(*page))
            return Answer(window, FALSE);
        // From here on the sheet owns the page and releases it with the others. Its dialog is made
        // when it is first activated.
        sheet.pages.push_back(page);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(page->title.c_str());
        SendMessageW(sheet.tab, TCM_INSERTITEMW, sheet.pages.size() - 1, reinterpret_cast<LPARAM>(&item));
        return Answer(window, TRUE);
    }
    case PSM_REMOVEPAGE: {
        const auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam);
        RemovePage(sheet, page ? IndexOfPage(sheet, page) : static_cast<int>(wParam));
        return Answer(window, 0);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        const int index = IndexOfWindow(sheet, reinterpret_cast<HWND>(wParam));
        // A window that belongs to no page of this sheet changes nothing.
        if (index >= 0) sheet.pages[static_cast<size_t>(index)]->changed = message == PSM_CHANGED;
        UpdateApply(sheet);
        return Answer(window, 0);
    }
    case PSM_RESTARTWINDOWS:
        // A reboot outranks a restart whichever is asked for first, so this does not overwrite it.
        if (sheet.restart != ID_PSREBOOTSYSTEM) sheet.restart = ID_PSRESTARTWINDOWS;
        return Answer(window, 0);
    case PSM_REBOOTSYSTEM:
        sheet.restart = ID_PSREBOOTSYSTEM;
        return Answer(window, 0);
    case PSM_CANCELTOCLOSE:
        if (const HWND cancel = GetDlgItem(window, IDCANCEL)) EnableWindow(cancel, FALSE);
        if (const HWND ok = GetDlgItem(window, IDOK)) SetWindowTextW(ok, u"Close");
        return Answer(window, 0);
    case PSM_QUERYSIBLINGS:
        for (CPage* p : sheet.pages) {
            // Pages without a window are skipped, not made for the question. The first nonzero
            // answer ends the round and goes back to the asking page.
            if (!p->window || !IsWindow(p->window)) continue;
            const LRESULT answer = SendMessageW(p->window, PSM_QUERYSIBLINGS, wParam, lParam);
            if (answer) return Answer(window, answer);
        }
        return Answer(window, 0);
    case PSM_APPLY:
        return Answer(window, PressApply(sheet) ? TRUE : FALSE);
    case PSM_SETWIZBUTTONS:
        if (sheet.wizard) SetWizardButtons(sheet, static_cast<DWORD>(lParam));
        return Answer(window, 0);
    case PSM_PRESSBUTTON:
        switch (static_cast<int>(wParam)) {
        case PSBTN_BACK:
        case PSBTN_NEXT:
            if (sheet.wizard) PressStep(sheet, static_cast<int>(wParam) == PSBTN_BACK ? -1 : +1);
            break;
        case PSBTN_FINISH:
            if (sheet.wizard) PressFinish(sheet);
            break;
        case PSBTN_OK:
            PressOk(sheet);
            break;
        case PSBTN_CANCEL:
            PressCancel(sheet);
            break;
        case PSBTN_APPLYNOW:
            // Unlike PSM_APPLY, a simulated press respects the button's state; without the button
            // the test is false as well.
            if (IsWindowEnabled(GetDlgItem(window, ID_APPLY_NOW))) PressApply(sheet);
            break;
        case PSBTN_HELP:
            NotifyPage(sheet, sheet.current, PSN_HELP, 0);
            break;
        default:
            break;
        }
        return Answer(window, 0);
    case PSM_SETTITLEW: {
        std::u16string text = PlvResourceText(sheet.header.hInstance, reinterpret_cast<LPCWSTR>(lParam));
        if (wParam & PSH_PROPTITLE) text += u" Properties";
        SetWindowTextW(window, text.c_str());
        return Answer(window, 0);
    }
    case PSM_GETTABCONTROL:
        return Answer(window, reinterpret_cast<LRESULT>(sheet.tab));
    case PSM_GETCURRENTPAGEHWND:
        // 0 tells the owner of a modeless sheet that it has ended and its window may be destroyed;
        // PSM_GETRESULT then has the result.
        return Answer(window, sheet.ended || sheet.current < 0
                                  ? 0
                                  : reinterpret_cast<LRESULT>(sheet.pages[static_cast<size_t>(sheet.current)]->window));
    case PSM_ISDIALOGMESSAGE:
        return Answer(window, IsDialogMessageW(window, reinterpret_cast<LPMSG>(lParam)));
    case PSM_HWNDTOINDEX:
        return Answer(window, IndexOfWindow(sheet, reinterpret_cast<HWND>(wParam)));
    case PSM_INDEXTOHWND:
        // wParam is unsigned, so a negative index becomes a huge one and fails the same
        // comparison. A page not made yet also answers 0.
        return Answer(window, wParam < sheet.pages.size() ? reinterpret_cast<LRESULT>(sheet.pages[wParam]->window) : 0);
    case PSM_PAGETOINDEX:
        return Answer(window, IndexOfPage(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_INDEXTOPAGE:
        return Answer(window, wParam < sheet.pages.size() ? reinterpret_cast<LRESULT>(sheet.pages[wParam]) : 0);
    case PSM_GETRESULT:
        // Stays -1 while the sheet is open, so it cannot be confused with the 0 of a cancelled
        // one.
        return Answer(window, sheet.ended ? sheet.result : -1);
    default:
        return FALSE;
    }
}

// The sheet's own template: a captioned modal frame in the first page's font, without items
// (the sheet makes its controls when it starts).
std::vector<BYTE> SheetTemplate(const CSheet& sheet, const CDialogTemplate& first)
{
    CDialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    if (!(sheet.header.dwFlags & PSH_NOCONTEXTHELP)) t.style |= DS_CONTEXTHELP;
    // A nominal size: Build sets the real one once the tabs, the buttons and the largest page are
    // known.
    t.cx = 100;
    t.cy = 50;
    t.title = sheet.caption;
    // DS_SETFONT is set in any case, so font fields are needed even if the first page names none;
    // they fall back to the same values as TemplateFont, with which LayoutOf measures.
    const bool hasFont = (first.style & DS_SETFONT) != 0;
    t.pointSize = hasFont ? first.pointSize : 8;
    t.weight = hasFont ? first.weight : FW_NORMAL;
    t.italic = hasFont ? first.italic : 0;
    t.charset = hasFont ? first.charset : 0;
    t.typeface = hasFont ? first.typeface : std::u16string(u"MS Shell Dlg");
    return PlvWriteDialogTemplate(t);
}

INT_PTR RunSheet(LPCPROPSHEETHEADERW header)
{
    if (!header || header->dwSize < PROPSHEETHEADERW_V1_SIZE || header->dwSize > sizeof(PROPSHEETHEADERW) * 4) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto sheet = std::make_shared<CSheet>();
    // Copies no more than the structure known here. A shorter header leaves the remaining fields
    // zero from their initialiser.
    std::memcpy(&sheet->header, header, std::min<size_t>(header->dwSize, sizeof(PROPSHEETHEADERW)));
    sheet->modeless = (header->dwFlags & PSH_MODELESS) != 0;
    sheet->wizard = (header->dwFlags & PSH_WIZARD) != 0;

    // The pages: the records (each as long as its dwSize says) or the handles.
    if (header->dwFlags & PSH_PROPSHEETPAGE) {
        const auto* at = reinterpret_cast<const BYTE*>(header->ppsp);
        for (UINT i = 0; i < header->nPages && at; ++i) {
            const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(at);
            CPage* page = NewPage(psp);
            // NewPage has set the error. Leaving drops the sheet, whose destructor releases the
            // pages made so far.
            if (!page) return -1;
            sheet->pages.push_back(page);
            // Moves by the size in the caller's record, not by that of the padded copy: after a
            // record that says 120 bytes, the next starts 120 bytes on.
            at += psp->dwSize;
        }
    } else {
        for (UINT i = 0; i < header->nPages && header->phpage; ++i) {
            // Each handle is checked before it is taken. From then on it belongs to the sheet and
            // is released with it, also if a later step fails.
            CPage* page = PageOf(header->phpage[i]);
            if (!page) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return -1;
            }
            sheet->pages.push_back(page);
        }
    }
    if (sheet->pages.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }

    // Every template, before anything is shown: the sheet's font is the first page's, its page
    // area the largest page.
    for (CPage* page : sheet->pages)
        if (!ReadTemplate(*page)) return -1;
    sheet->font = TemplateFont(sheet->pages.front()->parsed);
    for (CPage* page : sheet->pages) {
        int bx = 0, by = 0;
        if (!BaseUnitsOf(TemplateFont(page->parsed), bx, by)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return -1;
        }
        // Each page is measured in its own font, as its dialog will be. With base units 6 and 13,
        // a page of 212 by 188 units needs 318 by 306 pixels; width and height may come from
        // different pages.
        sheet->pageSize.cx = std::max<LONG>(sheet->pageSize.cx, MulDiv(page->parsed.cx, bx, 4));
        sheet->pageSize.cy = std::max<LONG>(sheet->pageSize.cy, MulDiv(page->parsed.cy, by, 8));
    }
    sheet->caption = PlvResourceText(header->hInstance, header->pszCaption);
    if (header->dwFlags & PSH_PROPTITLE) sheet->caption += u" Properties";

    std::vector<BYTE> frame = SheetTemplate(*sheet, sheet->pages.front()->parsed);
    if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
        header->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(frame.data()));

    auto* param = new std::shared_ptr<CSheet>(sheet);
    // Frees the heap copy when RunSheet returns. By then WM_INITDIALOG, which runs inside the
    // creating call, has taken its own reference.
    const std::unique_ptr<std::shared_ptr<CSheet>> keep(param);
    if (sheet->modeless) {
        const HWND made = CreateDialogIndirectParamW(header->hInstance, frame.data(), header->hwndParent, &SheetProc,
                                                     reinterpret_cast<LPARAM>(param));
        // A failed Build may already have destroyed the window, in which case the handle is of no
        // use. The result in the sheet tells, and the IsWindow test avoids destroying it twice.
        if (!made || sheet->result == -1) {
            if (made && IsWindow(made)) DestroyWindow(made);
            return -1;
        }
        ShowWindow(made, SW_SHOWNORMAL);
        // A modeless sheet answers with its window. The caller runs the message loop, passes
        // messages through PSM_ISDIALOGMESSAGE and destroys the window at the end.
        return reinterpret_cast<INT_PTR>(made);
    }
    const INT_PTR ended = DialogBoxIndirectParamW(header->hInstance, frame.data(), header->hwndParent, &SheetProc,
                                                  reinterpret_cast<LPARAM>(param));
    // Covers both a dialog that could not be created and one whose Build failed.
    if (ended == -1 || sheet->result == -1) return -1;
    // Ended by the system (nothing was left to act on it) counts as cancelled.
    return sheet->ended ? sheet->result : (sheet->applied ? 1 : 0);
}

template <typename F> FARPROC Proc(F f)
{
    // Through the generic function pointer type, which any function pointer converts to.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

void RegisterComctl32()
{
    const std::u16string_view m = u"comctl32.dll";
    PlvRegisterBuiltinProc(m, "PropertySheetW", Proc(&PropertySheetW));
    PlvRegisterBuiltinProc(m, "CreatePropertySheetPageW", Proc(&CreatePropertySheetPageW));
    PlvRegisterBuiltinProc(m, "DestroyPropertySheetPage", Proc(&DestroyPropertySheetPage));
    PlvRegisterBuiltinProc(m, "InitCommonControlsEx", Proc(&InitCommonControlsEx));
    PlvRegisterBuiltinProc(m, "LoadIconWithScaleDown", Proc(&LoadIconWithScaleDown));
    PlvRegisterBuiltinProc(m, "_TrackMouseEvent", Proc(&_TrackMouseEvent));
}

// Evaluated during static initialisation, so the functions are registered without anyone having to
// call RegisterComctl32.
const bool kComctl32Registered = (RegisterComctl32(), true);

} // namespace

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page)
{
    // The handle is the page's address; null means failure with the error set. Until a sheet takes
    // it, the caller has to release it with DestroyPropertySheetPage.
    return reinterpret_cast<HPROPSHEETPAGE>(NewPage(page));
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE handle)
{
    // Looked up first, so an unknown or already destroyed handle gives ERROR_INVALID_HANDLE
    // instead of a second delete.
    CPage* page = PageOf(handle);
    if (!page) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ReleasePage(page);
    return TRUE;
}

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header)
{
    return RunSheet(header);
}
