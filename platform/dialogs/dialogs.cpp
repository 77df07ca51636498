// The dialog manager: dialogs from templates, DefDlgProcW, IsDialogMessageW, the tab and group
// order, dialog items and units, modal loops and the records of the dialogs shown
// (platform/dialogs/dialog.h).

#include "platform/api_guard.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/module_resources.h"
#include "platform/reset.h"
#include "platform/resources.h"
#include "platform/utf.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// A template in the caller's own memory is read within this many bytes (it is trusted to end
// well before).
constexpr size_t kTrustedTemplateBytes = 1 << 20;

// The list and the hook are shared by all threads and touched only under the lock. A record is
// known by its index, which each dialog keeps in its CDialogData, so records are appended and not
// removed one at a time; only the reset hook empties the list.
struct CDialogRecords
{
    std::mutex lock;
    std::vector<PlvDialogRecord> records;
    PlvDialogHook hook;
};

// Created on first use, so it is ready whichever static initializer runs first, and not deleted,
// so it can still be reached while other statics are destroyed at exit.
CDialogRecords& Records()
{
    static CDialogRecords* r = new CDialogRecords;
    return *r;
}

// The comma expression turns a call made during static initialization into a value for the
// constant. The reset drops the records and the hook together under one lock.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   CDialogRecords& r = Records();
                                   std::lock_guard guard(r.lock);
                                   r.records.clear();
                                   r.hook = nullptr;
                               }),
                               true);

// The extra window bytes are where the DWLP_ slots live: PlvCreateDialog stores the dialog
// procedure there and DefDlgProcW the message result.
const bool kClassRegistered = (PlvAddSystemClass({u"#32770", &DefDlgProcW, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA}),
                               true);

// The index is taken under the same lock as the append, so another thread's record can't slip in
// between.
size_t AddRecord(const PlvDialogRecord& record)
{
    CDialogRecords& r = Records();
    std::lock_guard guard(r.lock);
    r.records.push_back(record);
    return r.records.size() - 1;
}

// The body runs with the lock held and the mutex is not recursive, so it must not add or update
// records itself or send messages. An index beyond the list, as after a reset, is ignored.
template <typename Body> void UpdateRecord(size_t index, Body&& body)
{
    CDialogRecords& r = Records();
    std::lock_guard guard(r.lock);
    if (index < r.records.size()) body(r.records[index]);
}

std::u16string TemplateNameOf(LPCWSTR name)
{
    // Null has to be tested first, because it also counts as an integer resource and would come
    // out as "#0". A resource number such as 101 gives "#101".
    if (!name) return {};
    if (IS_INTRESOURCE(name)) return u"#" + PlvUtf8ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
    return name;
}

DLGPROC DialogProcOf(HWND dialog)
{
    // Read from the window for each message, so a procedure replaced through SetWindowLongPtrW
    // takes over from the next message on.
    return reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
}

// With no key this asks for the control's general nature. With a key and its message the control
// can answer for that one keystroke, as IsDialogMessageW needs.
LRESULT DialogCode(HWND control, WPARAM key = 0, LPARAM message = 0)
{
    return SendMessageW(control, WM_GETDLGCODE, key, message);
}

// Gives a control the focus as the dialog manager does: an edit gets its text selected first.
void DialogSetFocus(HWND control)
{
    // The range 0 to -1 covers the whole text.
    if (DialogCode(control) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

bool IsPushButton(HWND control)
{
    return (DialogCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The push button that looks like the default follows the focus among push buttons, and goes
// back to the dialog's default push button when the focus leaves them.
void FixDefaultButton(HWND dialog, HWND newFocus)
{
    // Holding the shared pointer keeps the data alive even if one of the messages sent below
    // destroys the dialog.
    const std::shared_ptr<CDialogData> data = PlvWindowData<CDialogData>(dialog);
    if (!data) return;
    HWND wanted = nullptr;
    if (newFocus && IsPushButton(newFocus) && PlvIsDescendant(dialog, newFocus)) {
        // With defId 1 for OK, moving the focus to a Cancel push button gives Cancel the default
        // look; moving on to an edit gives it back to OK. Only the look moves: defId itself is not
        // changed here.
        wanted = newFocus;
    } else if (data->defId) {
        wanted = GetDlgItem(dialog, data->defId);
    }
    // The handles are gathered before any style message is sent, since a control's answer may
    // change or destroy windows. That is also why each one is tested again with IsWindow.
    std::vector<HWND> all;
    EnumChildWindows(
        dialog,
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    for (HWND h : all) {
        if (h == wanted || !IsWindow(h)) continue;
        if (DialogCode(h) & DLGC_DEFPUSHBUTTON) SendMessageW(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    // Only a push button that doesn't yet look like the default is restyled, which spares a
    // needless redraw and leaves a defId that names some other kind of control alone.
    if (wanted && IsWindow(wanted) && (DialogCode(wanted) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(wanted, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// A focus outside the dialog leaves the earlier saved control in place. DefDlgProcW calls this
// when the dialog is deactivated or hidden, while the focus may still be inside.
void SaveFocus(HWND dialog, CDialogData& data)
{
    const HWND focus = GetFocus();
    if (focus && PlvIsDescendant(dialog, focus)) data.savedFocus = focus;
}

void RestoreFocus(HWND dialog, CDialogData& data, bool justActivated)
{
    if (data.ended || (PlvStyle(dialog) & WS_MINIMIZE)) return;
    if (!data.savedFocus || !IsWindow(data.savedFocus) || data.savedFocus == dialog) {
        // Activation with nothing saved leaves the focus alone. When the dialog window itself gets
        // the focus, it is passed to the first tab stop, or failing that to the first usable
        // control of the first group.
        if (justActivated) return;
        data.savedFocus = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (!data.savedFocus) data.savedFocus = GetNextDlgGroupItem(dialog, nullptr, FALSE);
        if (!data.savedFocus || !IsWindow(data.savedFocus)) return;
    }
    const HWND target = data.savedFocus;
    // Cleared before the focus moves, because SetFocus sends messages that can come back here or
    // into SaveFocus.
    data.savedFocus = nullptr;
    // Coming back to an active dialog keeps the edit's own selection; DialogSetFocus would replace
    // it by selecting everything.
    if (justActivated) SetFocus(target);
    else DialogSetFocus(target);
}

// The dialog's children in tab order: z order, with the children of a visible and enabled
// WS_EX_CONTROLPARENT child in its place.
void TabOrder(HWND parent, std::vector<HWND>& out)
{
    for (HWND c : PlvChildren(parent)) {
        if (!IsWindow(c)) continue;
        const DWORD style = PlvStyle(c);
        // For children A, a page holding B and C, then D, the order is A, B, C, D. A page that is
        // hidden, disabled or a tab stop itself is listed as a single entry, and its children are
        // left out.
        const bool container = (PlvExStyle(c) & WS_EX_CONTROLPARENT) && (style & WS_VISIBLE) && !(style & WS_DISABLED) &&
                               !(style & WS_TABSTOP);
        if (container) TabOrder(c, out);
        else out.push_back(c);
    }
}

// Shown and enabled by its own style: a dialog that is not shown yet still has its order.
bool CanTakeFocus(HWND control)
{
    const DWORD style = PlvStyle(control);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

} // namespace

// --- dialog data ------------------------------------------------------------------------------

bool PlvIsDialogWindow(HWND window)
{
    // What counts is the attached data, not the class name. PlvCreateDialog attaches it after
    // CreateWindowExW returns, so a window is not yet a dialog during its own creation messages.
    return PlvWindowData<CDialogData>(window) != nullptr;
}

// Measures the pixel size of the base units for a font; null stands for the system font. On
// failure x and y are left untouched.
bool PlvFontBaseUnits(HFONT font, int* x, int* y)
{
    HDC dc = GetDC(nullptr);
    if (!dc) return false;
    HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    // The width is the average over these 52 letters, rounded: a total of 364 pixels gives 364 /
    // 26 = 14, then (14 + 1) / 2 = 7.
    static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    TEXTMETRICW tm{};
    const bool ok = GetTextExtentPoint32W(dc, kLetters, 52, &size) && GetTextMetricsW(dc, &tm);
    // The font must be out of the device context before that is released, since the caller may
    // delete it later.
    if (previous) SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    if (!ok) return false;
    *x = (size.cx / 26 + 1) / 2;
    *y = tm.tmHeight;
    return true;
}

// --- creation ---------------------------------------------------------------------------------

namespace {

// The bytes of a template given by address: within its resource when it lies in one of the
// module's resources, else the caller's memory (trusted).
std::span<const BYTE> TemplateBytes(HINSTANCE instance, LPCVOID address)
{
    // An address carries no length, so it is looked up in the resources of the given module and
    // then of the null module. For a resource at offset 1000 with 200 bytes, an address at offset
    // 1050 gives the remaining 150.
    const auto* p = static_cast<const BYTE*>(address);
    // The search may change the last error, so the caller's value is put back on both ways out.
    const DWORD saved = GetLastError();
    for (HINSTANCE module : {instance, static_cast<HINSTANCE>(nullptr)}) {
        const CModuleResources* res = PlvGetModuleResources(module);
        if (!res || res->image.empty()) continue;
        const BYTE* base = res->image.data();
        if (p < base || p >= base + res->image.size()) continue;
        const size_t at = static_cast<size_t>(p - base);
        for (const CResourceImageEntry& e : res->directory.entries)
            if (at >= e.offset && at < static_cast<size_t>(e.offset) + e.size) {
                SetLastError(saved);
                return std::span<const BYTE>(p, static_cast<size_t>(e.offset) + e.size - at);
            }
    }
    SetLastError(saved);
    return std::span<const BYTE>(p, kTrustedTemplateBytes);
}

std::u16string ClassNameOf(const CDialogNameOrOrdinal& cls)
{
    if (cls.isOrdinal) {
        // An ordinal without a known class is turned into text, 0x86 giving "#134", so the failure
        // shows up when CreateWindowExW can't find such a class.
        std::u16string name = PlvDialogClassOfOrdinal(cls.ordinal);
        if (name.empty()) name = u"#" + PlvUtf8ToUtf16(std::to_string(cls.ordinal));
        return name;
    }
    return cls.name;
}

} // namespace

// Builds a dialog in a fixed order: parse, font and base units, the hidden window, its data and
// procedure, the controls, WM_INITDIALOG, focus, and showing if it is modeless. Each call adds
// exactly one record, and recordIndex, when given, is set on every way out. Sent messages run
// program code that may destroy the dialog, hence the repeated IsWindow tests.
HWND PlvCreateDialog(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param,
                     bool modal, const std::u16string& templateName, size_t* recordIndex)
{
    CDialogTemplate t;
    std::string why;
    PlvDialogRecord record;
    record.owner = parent;
    record.module = instance;
    record.templateName = templateName;
    record.modal = modal;
    // For failures before the dialog window exists. The last error is set at the very end, so that
    // adding the record can't alter it.
    const auto failed = [&](DWORD error) -> HWND {
        record.end = EPlvDialogEnd::Failed;
        const size_t index = AddRecord(record);
        if (recordIndex) *recordIndex = index;
        SetLastError(error);
        return nullptr;
    };
    if (!PlvParseDialogTemplate(bytes, t, &why)) return failed(ERROR_INVALID_DATA);
    // Known only after parsing, so the record of an unreadable template has no caption.
    record.caption = t.title;
    if (parent && !IsWindow(parent)) return failed(ERROR_INVALID_WINDOW_HANDLE);

    // The font, and the base units of the dialog.
    HFONT font = nullptr;
    bool ownsFont = false;
    if (t.style & DS_SETFONT) {
        LOGFONTW lf{};
        // This point size selects the system's message font, and the template's own weight, italic
        // flag, character set and typeface are not used.
        if (t.pointSize == 0x7FFF) {
            NONCLIENTMETRICSW m{};
            m.cbSize = sizeof(m);
            SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
            lf = m.lfMessageFont;
        } else {
            HDC dc = GetDC(nullptr);
            // A negative height asks for the character height without internal leading. Nine
            // points at 96 dots per inch give -(9 * 96 / 72) = -12.
            lf.lfHeight = -MulDiv(t.pointSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
            ReleaseDC(nullptr, dc);
            lf.lfWeight = t.weight;
            lf.lfItalic = t.italic;
            lf.lfCharSet = t.charset;
            // At most LF_FACESIZE - 1 characters are copied; the structure starts out zeroed, so a
            // longer name is cut but still terminated.
            for (size_t i = 0; i < t.typeface.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = t.typeface[i];
        }
        font = CreateFontIndirectW(&lf);
        // Until the dialog's data takes the font over, each failure path has to delete it.
        // Afterwards WM_NCDESTROY does.
        ownsFont = font != nullptr;
    }
    int baseX = 0, baseY = 0;
    // Without DS_SETFONT, or if the font could not be made, the font is null and the units come
    // from the system font.
    if (!PlvFontBaseUnits(font, &baseX, &baseY)) {
        if (ownsFont) DeleteObject(font);
        return failed(ERROR_FILE_NOT_FOUND);
    }

    // The dialog window.
    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    const bool visible = (style & WS_VISIBLE) != 0;
    // Creating the window hidden lets the controls and WM_INITDIALOG finish before anything is
    // seen. A modeless dialog is shown at the end of this function, a modal one by RunModal.
    style &= ~WS_VISIBLE;
    // Such a dialog is a page inside another one: it loses its caption, and the extended style
    // makes TabOrder take its controls into the outer dialog's order. This has to come before the
    // frame is computed.
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTEXTHELP) exStyle |= WS_EX_CONTEXTHELP;
    // A horizontal dialog unit is a quarter of baseX, a vertical one an eighth of baseY. With
    // units 7 by 16, a size of 100 by 50 becomes 175 by 100 pixels.
    RECT client{0, 0, MulDiv(t.cx, baseX, 4), MulDiv(t.cy, baseY, 8)};
    RECT frame = client;
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The template places the client area, and the frame lies outside it: a client left edge at 10
    // with frame.left at -3 puts the window at 7.
    POINT at{MulDiv(t.x, baseX, 4) + frame.left, MulDiv(t.y, baseY, 8) + frame.top};
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // A child's position is already relative to its parent. Otherwise centring wins, and is done
    // over the parent's top-level window or the screen; without it the position counts from the
    // parent's client area, unless DS_ABSALIGN makes it a screen position.
    if (!(style & WS_CHILD)) {
        if (style & DS_CENTER) {
            RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            if (parent) GetWindowRect(GetAncestor(parent, GA_ROOT), &around);
            at.x = around.left + ((around.right - around.left) - width) / 2;
            at.y = around.top + ((around.bottom - around.top) - height) / 2;
        } else if (!(style & DS_ABSALIGN) && parent) {
            ClientToScreen(parent, &at);
        }
    }
    const std::u16string className = t.windowClass.isOrdinal || !t.windowClass.name.empty()
                                         ? ClassNameOf(t.windowClass)
                                         : std::u16string(u"#32770");
    HWND dialog = CreateWindowExW(exStyle, className.c_str(), t.title.c_str(), style, at.x, at.y, width, height, parent,
                                  nullptr, instance, reinterpret_cast<LPVOID>(param));
    if (!dialog) {
        // Read before DeleteObject, which could change it.
        const DWORD error = GetLastError();
        if (ownsFont) DeleteObject(font);
        return failed(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
    }
    auto data = std::make_shared<CDialogData>();
    data->font = font;
    data->ownsFont = ownsFont;
    data->baseX = baseX;
    data->baseY = baseY;
    data->modal = modal;
    record.window = dialog;
    // The owner the window really got is preferred; a child dialog has none, so its parent is
    // recorded.
    record.owner = GetWindow(dialog, GW_OWNER) ? GetWindow(dialog, GW_OWNER) : parent;
    data->record = AddRecord(record);
    if (recordIndex) *recordIndex = data->record;
    // Data first, then the procedure: DefDlgProcW calls the procedure only when the data is there.
    // The program's procedure therefore sees no creation messages, and WM_SETFONT below can be its
    // first message.
    PlvSetWindowData(dialog, data);
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    // For failures once the window exists. Destroying it lets WM_NCDESTROY release the font and
    // mark the record Destroyed; the update afterwards turns that into Failed, so the order
    // matters.
    const auto abandon = [&](DWORD error) -> HWND {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        UpdateRecord(data->record, [](PlvDialogRecord& r) { r.end = EPlvDialogEnd::Failed; });
        SetLastError(error);
        return nullptr;
    };
    if (font) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (!IsWindow(dialog)) return abandon(ERROR_INVALID_WINDOW_HANDLE);

    // The controls, in template order.
    for (const CDialogTemplateItem& item : t.items) {
        const std::u16string cls = ClassNameOf(item.windowClass);
        std::u16string title = item.title.name;
        // A numbered title is passed as 0xFFFF, the number and a zero, so resource 12 becomes
        // {0xFFFF, 12, 0}. The array must live until the control has been created.
        WCHAR ordinalTitle[3] = {0xFFFF, 0, 0};
        LPCWSTR titleArg = title.c_str();
        if (item.title.isOrdinal) {
            ordinalTitle[1] = item.title.ordinal;
            titleArg = ordinalTitle;
        }
        const int x = MulDiv(item.x, baseX, 4), y = MulDiv(item.y, baseY, 8);
        const int cx = MulDiv(item.cx, baseX, 4), cy = MulDiv(item.cy, baseY, 8);
        // WS_EX_NOPARENTNOTIFY keeps the controls from telling the dialog of their creation and
        // destruction. The creation data, size word included, belongs to the parsed template and
        // goes when this function returns, so a control must copy what it wants to keep.
        HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), titleArg, item.style | WS_CHILD,
                                       x, y, cx, cy, dialog,
                                       reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance,
                                       item.creationData.empty() ? nullptr
                                                                 : const_cast<BYTE*>(item.creationData.data()));
        // The dialog is tested before the control, because a control missing for this reason must
        // end the creation even with DS_NOFAILCREATE.
        if (!IsWindow(dialog)) return abandon(ERROR_INVALID_WINDOW_HANDLE);
        if (!control) {
            if (t.style & DS_NOFAILCREATE) continue;
            const DWORD error = GetLastError();
            return abandon(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
        }
        if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (IsWindow(control) && (DialogCode(control) & DLGC_DEFPUSHBUTTON)) {
            // A later default push button takes over from an earlier one.
            if (data->defId) {
                const HWND earlier = GetDlgItem(dialog, data->defId);
                if (earlier && earlier != control) SendMessageW(earlier, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
            }
            // The last default push button in template order is the one that stays, and RunModal's
            // Enter handling reaches it through DM_GETDEFID.
            data->defId = static_cast<int>(item.id);
        }
        if (!IsWindow(dialog)) return abandon(ERROR_INVALID_WINDOW_HANDLE);
    }

    const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT setFocus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // Destroyed by its own WM_INITDIALOG: the record keeps the Destroyed mark, since abandon is
    // not called. RunModal reads that mark to return 0 in place of -1.
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A nonzero answer asks the dialog manager to set the focus; zero means the procedure has
    // placed it. A dialog already ended by EndDialog gets no focus.
    if (setFocus && first && IsWindow(first) && !data->ended) DialogSetFocus(first);
    if (visible && !modal && IsWindow(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

namespace {

// The span points into the loaded resource, so nothing is copied. On failure the last error is
// whatever the resource functions left, and the callers pass it on.
bool TemplateOfResource(HINSTANCE instance, LPCWSTR name, std::span<const BYTE>& bytes)
{
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    if (!res) return false;
    HGLOBAL data = LoadResource(instance, res);
    const DWORD size = SizeofResource(instance, res);
    const void* p = data ? LockResource(data) : nullptr;
    if (!p) return false;
    bytes = std::span<const BYTE>(static_cast<const BYTE*>(p), size);
    return true;
}

} // namespace

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    return PlvGuardLastError<HWND>(nullptr, [&]() -> HWND {
        std::span<const BYTE> bytes;
        if (!TemplateOfResource(instance, templateName, bytes)) return nullptr;
        return PlvCreateDialog(instance, bytes, parent, proc, param, false, TemplateNameOf(templateName), nullptr);
    });
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCVOID dialogTemplate, HWND parent, DLGPROC proc, LPARAM param)
{
    return PlvGuardLastError<HWND>(nullptr, [&]() -> HWND {
        // Checked here since an address, unlike a resource name, can't be looked up and refused
        // later. The record of such a dialog has an empty template name.
        if (!dialogTemplate) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return PlvCreateDialog(instance, TemplateBytes(instance, dialogTemplate), parent, proc, param, false, {},
                               nullptr);
    });
}

// --- the dialog manager -----------------------------------------------------------------------

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This copy keeps the data alive to the end of the call, even if the procedure destroys the
    // window.
    const std::shared_ptr<CDialogData> data = PlvWindowData<CDialogData>(dialog);
    if (const DLGPROC proc = data ? DialogProcOf(dialog) : nullptr) {
        // Cleared so that a procedure answering TRUE without setting a result gives 0 and not the
        // value of an earlier message.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR answer = proc(dialog, message, wParam, lParam);
        // The window's extra bytes are gone with it, so the result slot can't be read any more.
        if (!IsWindow(dialog)) return answer;
        switch (message) {
        // For these messages the procedure's answer is the result itself, such as a brush or an
        // item index. For the others a nonzero answer only means "handled", and the result is in
        // DWLP_MSGRESULT. Zero leads on to the default handling below in both cases.
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            if (answer) return answer;
            break;
        default:
            if (answer) return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
            break;
        }
    }
    if (!data) return DefWindowProcW(dialog, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: {
        // The dialog's brush, which its procedure may choose through WM_CTLCOLORDLG; a child
        // dialog (a property page) has no frame to lay the face colour under it.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        // Sent to the dialog itself, so the question passes through the program's procedure before
        // any default brush is used.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
        RECT client{};
        GetClientRect(dialog, &client);
        if (dc) FillRect(dc, &client, brush);
        return 1;
    }
    case WM_NCDESTROY:
        if (data->ownsFont && data->font) DeleteObject(data->font);
        data->font = nullptr;
        // Only a record still open becomes Destroyed; one ended by EndDialog or by RunModal keeps
        // its reason and result.
        UpdateRecord(data->record, [](PlvDialogRecord& r) {
            if (r.end == EPlvDialogEnd::Open) r.end = EPlvDialogEnd::Destroyed;
        });
        return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_SHOWWINDOW:
        if (!wParam) SaveFocus(dialog, *data);
        return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) RestoreFocus(dialog, *data, true);
        else SaveFocus(dialog, *data);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog, *data, false);
        return 0;
    case DM_SETDEFID:
        if (data->ended) return FALSE;
        // The new id is stored first, because FixDefaultButton reads it when the focus is not on a
        // push button.
        data->defId = static_cast<int>(wParam);
        FixDefaultButton(dialog, GetFocus());
        return TRUE;
    case DM_GETDEFID: {
        if (data->ended) return 0;
        // The id is in the low word and DC_HASDEFID in the high word, so a caller can tell a
        // default from none. Without a stored id, the first direct child that looks like the
        // default is reported.
        if (data->defId) return MAKELONG(static_cast<WORD>(data->defId), DC_HASDEFID);
        for (HWND c : PlvChildren(dialog))
            if (IsWindow(c) && (DialogCode(c) & DLGC_DEFPUSHBUTTON))
                return MAKELONG(static_cast<WORD>(GetDlgCtrlID(c)), DC_HASDEFID);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // A nonzero lParam makes wParam the window to go to. With zero, wParam is a direction,
        // nonzero meaning backwards, and the step starts at the focus or, if that is elsewhere, at
        // the end of the order.
        if (lParam) {
            target = reinterpret_cast<HWND>(wParam);
        } else {
            HWND focus = GetFocus();
            if (!focus || !PlvIsDescendant(dialog, focus)) focus = nullptr;
            target = GetNextDlgTabItem(dialog, focus, wParam != 0);
        }
        if (target && IsWindow(target) && PlvIsDescendant(dialog, target)) {
            DialogSetFocus(target);
            if (IsWindow(dialog)) FixDefaultButton(dialog, target);
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data->font);
    case WM_CLOSE: {
        const HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // Closing is turned into the Cancel command and the window itself is left for the program
        // to end. A disabled Cancel button blocks it, while a missing one does not. The command is
        // posted, so it arrives after the current message is done.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

namespace {

// The control whose mnemonic is `c`, searched after the focus in tab order.
HWND FindMnemonic(HWND dialog, HWND from, WCHAR c)
{
    std::vector<HWND> order;
    TabOrder(dialog, order);
    if (order.empty()) return nullptr;
    size_t start = 0;
    // The search starts one past the focus and wraps round to it last: with four controls and the
    // focus on index 1 it visits 2, 3, 0, 1. Repeated presses thus walk through controls sharing a
    // letter. A window not in the order starts the search at 0.
    if (const auto it = std::find(order.begin(), order.end(), from); it != order.end())
        start = static_cast<size_t>(it - order.begin()) + 1;
    const WCHAR wanted = PlvAsciiUpper(c);
    for (size_t n = 0; n < order.size(); ++n) {
        const HWND h = order[(start + n) % order.size()];
        if (!CanTakeFocus(h)) continue;
        const std::u16string cls = PlvClassName(h);
        const DWORD style = PlvStyle(h);
        // In such a label an ampersand is plain text.
        if (PlvEqualsNoCase(cls, u"Static") && (style & SS_NOPREFIX)) continue;
        const std::u16string text = PlvStoredText(h);
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'&') continue;
            // A doubled ampersand is a literal one and is skipped, so "Save && &Exit" has the
            // mnemonic E. The first single ampersand decides, and a last character "&" has nothing
            // after it to match.
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            if (PlvAsciiUpper(text[i + 1]) == wanted) return h;
            break;
        }
    }
    return nullptr;
}

bool Mnemonic(HWND dialog, HWND from, WCHAR c)
{
    const HWND control = FindMnemonic(dialog, from, c);
    if (!control) return false;
    const LRESULT code = DialogCode(control);
    if ((code & DLGC_STATIC) || (PlvStyle(control) & BS_TYPEMASK) == BS_GROUPBOX) {
        // A label passes the focus on to the control after it.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        // The message before put the focus on the label, so this step, which starts from the
        // focus, lands on the next tab stop.
        SendMessageW(dialog, WM_NEXTDLGCTL, 0, 0);
    } else if (code & DLGC_BUTTON) {
        SendMessageW(control, BM_CLICK, 0, 0);
    } else {
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    }
    return true;
}

} // namespace

// Returns TRUE for each message that belongs to the dialog, including those dispatched at the end,
// so a caller must not dispatch again. FALSE means the message is for some other window and still
// needs handling.
BOOL IsDialogMessageW(HWND dialog, LPMSG message)
{
    if (!message || !IsWindow(dialog)) return FALSE;
    if (message->hwnd != dialog && !PlvIsDescendant(dialog, message->hwnd)) return FALSE;
    const HWND target = message->hwnd;
    switch (message->message) {
    case WM_KEYDOWN: {
        const LRESULT code = DialogCode(target, message->wParam, reinterpret_cast<LPARAM>(message));
        // A control that claims the key gets it through the normal dispatch below. The breaks
        // further down for tabs and arrows lead there as well.
        if (code & DLGC_WANTMESSAGE) break;
        switch (message->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            SendMessageW(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
            return TRUE;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP: {
            if (code & DLGC_WANTARROWS) break;
            const bool previous = message->wParam == VK_LEFT || message->wParam == VK_UP;
            const HWND next = GetNextDlgGroupItem(dialog, target, previous);
            if (next && DialogCode(next, message->wParam, reinterpret_cast<LPARAM>(message)) ==
                            (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
                // Moving onto a radio button takes the plain focus, and an automatic one not yet
                // checked is clicked, so the arrows select as they move. Other controls go through
                // WM_NEXTDLGCTL, which also updates the default button.
                SetFocus(next);
                if (IsWindow(next) && (PlvStyle(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                    SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
                    SendMessageW(next, BM_CLICK, 1, 0);
            } else if (next) {
                SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
            }
            return TRUE;
        }
        case VK_ESCAPE:
            // Sent even when the dialog has no Cancel button; lParam is then null.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        case VK_RETURN: {
            const HWND focus = GetFocus();
            // Enter presses the focused button if it has the default look. Otherwise the dialog's
            // default id is used, unless its button is disabled, in which case nothing happens;
            // with no default at all IDOK is sent.
            if (focus && PlvIsDescendant(dialog, focus) && (DialogCode(focus) & DLGC_DEFPUSHBUTTON)) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(focus)), BN_CLICKED),
                             reinterpret_cast<LPARAM>(focus));
            } else {
                const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID) {
                    const HWND button = GetDlgItem(dialog, LOWORD(static_cast<DWORD>(def)));
                    if (!button || IsWindowEnabled(button))
                        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(static_cast<DWORD>(def)), BN_CLICKED),
                                     reinterpret_cast<LPARAM>(button));
                } else {
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                }
            }
            return TRUE;
        }
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        const LRESULT code = DialogCode(target, message->wParam, reinterpret_cast<LPARAM>(message));
        // A plain letter works as a mnemonic only if the focused control doesn't want characters.
        // An edit gets it as text.
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
        if (message->wParam == u'\t' && !(code & DLGC_WANTTAB)) return TRUE;
        if (Mnemonic(dialog, target, static_cast<WCHAR>(message->wParam))) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        // With Alt held the control is not asked first, so mnemonics also work from an edit.
        if (Mnemonic(dialog, target, static_cast<WCHAR>(message->wParam))) return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> order;
    TabOrder(dialog, order);
    // Being in the order is not enough: an entry must be a tab stop, shown and enabled by its own
    // style.
    const auto eligible = [](HWND h) { return (PlvStyle(h) & WS_TABSTOP) && CanTakeFocus(h); };
    if (order.empty()) return nullptr;
    const size_t n = order.size();
    size_t start;
    // A window inside a control (a combo box's edit) stands in the order as that control.
    while (control && std::find(order.begin(), order.end(), control) == order.end() &&
           PlvIsDescendant(dialog, control))
        control = GetAncestor(control, GA_PARENT);
    const auto it = control ? std::find(order.begin(), order.end(), control) : order.end();
    if (it == order.end()) {
        // From the start (or the end).
        for (size_t i = 0; i < n; ++i) {
            // With no starting control the walk takes the first tab stop, or the last one when
            // going backwards.
            const HWND h = order[previous ? n - 1 - i : i];
            if (eligible(h)) return h;
        }
        return nullptr;
    }
    start = static_cast<size_t>(it - order.begin());
    for (size_t step = 1; step <= n; ++step) {
        // Adding n first keeps the unsigned subtraction from wrapping: from index 0 of 4, one step
        // back is (0 + 4 - 1) % 4 = 3. The last step returns to the start, so a lone tab stop is
        // its own neighbour.
        const size_t i = previous ? (start + n - step) % n : (start + step) % n;
        if (eligible(order[i])) return order[i];
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A window inside a control (a combo box's edit) stands in its group as that control.
    while (control && IsWindow(control) && GetAncestor(control, GA_PARENT) != dialog && PlvIsDescendant(dialog, control) &&
           !(PlvExStyle(GetAncestor(control, GA_PARENT)) & WS_EX_CONTROLPARENT))
        control = GetAncestor(control, GA_PARENT);
    // The group is sought among the control's real siblings, so inside a nested page it doesn't
    // reach beyond that page.
    const HWND parent = control && IsWindow(control) ? GetAncestor(control, GA_PARENT) : dialog;
    const std::vector<HWND> siblings = PlvChildren(parent);
    if (siblings.empty()) return nullptr;
    size_t at = 0;
    if (control) {
        const auto it = std::find(siblings.begin(), siblings.end(), control);
        if (it == siblings.end()) return nullptr;
        at = static_cast<size_t>(it - siblings.begin());
    }
    // The group: back to the nearest WS_GROUP control, forward to before the next one.
    size_t first = at;
    while (first > 0 && !(PlvStyle(siblings[first]) & WS_GROUP)) --first;
    size_t last = at;
    while (last + 1 < siblings.size() && !(PlvStyle(siblings[last + 1]) & WS_GROUP)) ++last;
    // If siblings 1 and 4 have WS_GROUP and the control is at 2, first is 1, last is 3 and the
    // size is 3.
    const size_t size = last - first + 1;
    if (!control) {
        for (size_t i = first; i <= last; ++i)
            if (CanTakeFocus(siblings[i])) return siblings[i];
        return nullptr;
    }
    for (size_t step = 1; step < size; ++step) {
        // The offset is counted within the group and wraps there. In a group from 1 to 3, forward
        // from 3 gives (2 + 1) % 3 = 0, sibling 1; backward from 1 gives (0 + 3 - 1) % 3 = 2,
        // sibling 3.
        const size_t offset = previous ? (at - first + size - step) % size : (at - first + step) % size;
        const HWND h = siblings[first + offset];
        if (CanTakeFocus(h)) return h;
    }
    // No other member can take the focus, so the control is its own neighbour.
    return control;
}

// --- dialog items -----------------------------------------------------------------------------

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount)
{
    const HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing item still leaves the caller with a terminated, empty text.
        if (text && maxCount > 0) text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, text, maxCount));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // when not.
    const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextW(dialog, id, PlvUtf8ToUtf16(text).c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Set to FALSE up front, so each early return reports failure. Since those return 0 as well,
    // only this flag tells a failure from a real zero.
    if (translated) *translated = FALSE;
    WCHAR buffer[64];
    const UINT n = GetDlgItemTextW(dialog, id, buffer, 64);
    std::u16string_view text(buffer, n);
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    bool negative = false;
    if (isSigned && !text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    unsigned long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + static_cast<unsigned>(c - u'0');
        // Tested after each digit, so value can't overflow however long the text is. The signed
        // limit is one above the largest positive number so that "-2147483648" gets through; the
        // check after the loop refuses it without the minus.
        if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
    }
    if (isSigned && !negative && value > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    // A negative number comes back as its bit pattern, -5 as 0xFFFFFFFB, for the caller to
    // convert.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (!IsWindow(dialog)) return FALSE;
    for (HWND c : PlvChildren(dialog)) {
        if (!IsWindow(c)) continue;
        const int id = GetDlgCtrlID(c);
        if (id < first || id > last) continue;
        // Children with an id outside first to last are not touched. If check itself lies outside
        // that range, the whole group ends up unchecked.
        SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    const std::shared_ptr<CDialogData> data = PlvWindowData<CDialogData>(dialog);
    if (!data || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Uses the units stored at creation, so the result agrees with how the controls were laid out:
    // with units 7 by 16, a rectangle of 4 by 8 becomes 7 by 16 pixels.
    rect->left = MulDiv(rect->left, data->baseX, 4);
    rect->right = MulDiv(rect->right, data->baseX, 4);
    rect->top = MulDiv(rect->top, data->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, data->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    int x = 0, y = 0;
    // These are the system font's units; a dialog with its own font has others, which
    // MapDialogRect uses.
    if (!PlvFontBaseUnits(nullptr, &x, &y)) return 0;
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// --- modal dialogs ----------------------------------------------------------------------------

namespace {

INT_PTR RunModal(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param,
                 const std::u16string& templateName)
{
    // The top-level window is what gets disabled, even if the parent is a control in it. For an
    // invalid parent the owner is null and the bad handle is passed on, so PlvCreateDialog refuses
    // and records it.
    const HWND owner = parent && IsWindow(parent) ? GetAncestor(parent, GA_ROOT) : nullptr;
    size_t index = 0;
    const HWND dialog = PlvCreateDialog(instance, bytes, owner ? owner : parent, proc, param, true, templateName, &index);
    if (!dialog) {
        // One made and destroyed during its creation ends as destroyed, not as failed.
        bool destroyed = false;
        UpdateRecord(index, [&](PlvDialogRecord& r) { destroyed = r.end == EPlvDialogEnd::Destroyed; });
        return destroyed ? 0 : -1;
    }
    const std::shared_ptr<CDialogData> data = PlvWindowData<CDialogData>(dialog);
    // Only an owner that was enabled is disabled and remembered, so an owner disabled by someone
    // else stays that way when this dialog ends.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        data->disabledOwner = owner;
    }
    // A dialog ended during WM_INITDIALOG is not shown, and the loop below doesn't run for it.
    if (IsWindow(dialog) && !data->ended) ShowWindow(dialog, SW_SHOWNORMAL);
    PlvDialogHook hook;
    {
        CDialogRecords& r = Records();
        std::lock_guard guard(r.lock);
        // Copied under the lock and called outside it, so the hook can read the records or replace
        // itself without a deadlock.
        hook = r.hook;
    }
    if (hook && IsWindow(dialog) && !data->ended) {
        PlvDialogRecord record;
        UpdateRecord(data->record, [&](PlvDialogRecord& r) { record = r; });
        hook(dialog, record);
    }
    bool escaped = false, quit = false;
    while (IsWindow(dialog) && !data->ended) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // Posted again so that the message loop outside this one sees it too.
                PostQuitMessage(static_cast<int>(m.wParam));
                quit = true;
                break;
            }
            if (!IsDialogMessageW(dialog, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            continue;
        }
        if (!PlvQueueIdle()) {
            // Something is on its way (a send from another thread being queued): let it come.
            PlvWaitForQueue(1);
            continue;
        }
        // The loop doesn't wait for input for ever. The first time the queue is idle it sends
        // Cancel, once for the whole dialog; if the dialog is still open when the queue is next
        // idle, it is ended below as SystemCancel.
        if (!escaped) {
            // Nobody is left to act: what a user's Escape would give.
            escaped = true;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            continue;
        }
        data->ended = true;
        data->result = IDCANCEL;
        UpdateRecord(data->record, [](PlvDialogRecord& r) {
            r.end = EPlvDialogEnd::SystemCancel;
            r.result = IDCANCEL;
        });
    }
    if (data->disabledOwner && IsWindow(data->disabledOwner)) {
        // Done before the dialog is destroyed, so that activation can return to the owner.
        // EndDialog may have done it already, and then disabledOwner is null.
        EnableWindow(data->disabledOwner, TRUE);
        data->disabledOwner = nullptr;
    }
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (quit && !data->ended) return 0;
    // A dialog destroyed without EndDialog has no result and gives 0.
    return data->ended ? data->result : 0;
}

} // namespace

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    return PlvGuardLastError<INT_PTR>(-1, [&]() -> INT_PTR {
        std::span<const BYTE> bytes;
        if (!TemplateOfResource(instance, templateName, bytes)) {
            PlvDialogRecord record;
            record.owner = parent;
            record.module = instance;
            record.templateName = TemplateNameOf(templateName);
            record.modal = true;
            record.end = EPlvDialogEnd::Failed;
            // Kept across AddRecord, so the caller sees why the template was not found.
            const DWORD error = GetLastError();
            AddRecord(record);
            SetLastError(error);
            return -1;
        }
        return RunModal(instance, bytes, parent, proc, param, TemplateNameOf(templateName));
    });
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCVOID dialogTemplate, HWND parent, DLGPROC proc, LPARAM param)
{
    return PlvGuardLastError<INT_PTR>(-1, [&]() -> INT_PTR {
        if (!dialogTemplate) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        return RunModal(instance, TemplateBytes(instance, dialogTemplate), parent, proc, param, {});
    });
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    const std::shared_ptr<CDialogData> data = PlvWindowData<CDialogData>(dialog);
    if (!data) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only marks the dialog as ended and hides it. RunModal's loop sees the flag, then destroys
    // the window and returns the result; a modeless dialog stays in existence, hidden.
    data->ended = true;
    data->result = result;
    UpdateRecord(data->record, [&](PlvDialogRecord& r) {
        r.end = EPlvDialogEnd::EndDialog;
        r.result = result;
    });
    if (data->disabledOwner && IsWindow(data->disabledOwner)) {
        // The owner is enabled before the dialog is hidden, since a disabled window could not take
        // over the activation.
        EnableWindow(data->disabledOwner, TRUE);
        data->disabledOwner = nullptr;
    }
    // The focus leaves the controls for the dialog itself before it is hidden.
    const HWND focus = GetFocus();
    if (focus && PlvIsDescendant(dialog, focus)) SetFocus(dialog);
    if (IsWindow(dialog))
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    return TRUE;
}

void PlvSetDialogHook(PlvDialogHook hook)
{
    CDialogRecords& r = Records();
    std::lock_guard guard(r.lock);
    // RunModal calls the hook once per dialog, after showing it and before its loop; modeless
    // dialogs don't use it. An empty hook turns this off.
    r.hook = std::move(hook);
}

std::vector<PlvDialogRecord> PlvDialogRecords()
{
    CDialogRecords& r = Records();
    std::lock_guard guard(r.lock);
    // The caller gets a copy made under the lock, which later dialogs don't change.
    return r.records;
}
