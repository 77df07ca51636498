/*
 * Draws a feature's bitmap into a window that the control has subclassed. A synchronisation
 * reloads the value and, when something changed, invalidates the control's area of the dialog; the
 * WM_PAINT that follows enters at PictureProc and runs through OnMessage and OnPaint to Compose,
 * which lays the layers over a copy of the window's content. Compose also leaves the scaled
 * picture size in m_minWidth and m_minHeight, which GetRect needs, so a single picture is painted
 * before its window is moved. The clickable kinds pick out their own messages in OnMessage first.
 */
#include "ui/controls/pictures/CBitmapCtrl.h"

#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/controls/controls.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>
#include <list>
#include <string>

namespace Zqpf {

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);

// The integer of a token; 0 when it is none.
INT TokenValue(const std::string& token)
{
    INT value = 0;
    return StrToInt(token.c_str(), &value) ? value : 0;
}

} // namespace

CBitmapCtrl::CBitmapCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 0)
{
    // At 144 dpi both factors become 1.5; without a screen DC they keep their 1.0.
    if (const HDC screen = GetDC(nullptr)) {
        m_scaleX = GetDeviceCaps(screen, LOGPIXELSX) / 96.0;
        m_scaleY = GetDeviceCaps(screen, LOGPIXELSY) / 96.0;
        ReleaseDC(nullptr, screen);
    }
}

CBitmapCtrl::~CBitmapCtrl()
{
    // The window may be gone before the control. The old procedure goes back only while
    // PictureProc is still the one installed.
    if (m_subclassed && IsWindow(m_subclassed) &&
        GetWindowLongPtrW(m_subclassed, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&PictureProc)) {
        SetWindowLongPtrW(m_subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousWindowProc));
        SetWindowLongPtrW(m_subclassed, GWLP_USERDATA, 0);
    }
    FreeOffscreen();
    ClearLayers();
}

void CBitmapCtrl::FreeOffscreen()
{
    // GDI does not delete a bitmap that is selected into a DC, so the former one goes back first.
    if (m_offscreenDC && m_offscreenPrevious) SelectObject(m_offscreenDC, m_offscreenPrevious);
    if (m_offscreenBitmap) DeleteObject(m_offscreenBitmap);
    if (m_offscreenDC) DeleteDC(m_offscreenDC);
    m_offscreenDC = nullptr;
    m_offscreenBitmap = nullptr;
    m_offscreenPrevious = nullptr;
    m_offscreenSize = SIZE{0, 0};
}

LRESULT CBitmapCtrl::RefreshBeforeFocus(CMsgInfo& message)
{
    BeforeRefresh();
    // The qualified call bypasses an override of SyncFromFeature; NeedsRedraw and Redraw inside it
    // are still virtual.
    return CBitmapCtrl::SyncFromFeature(message);
}

LRESULT CBitmapCtrl::SyncFromFeature(CMsgInfo&)
{
    const BYTE flags = GetStateFlags();
    const bool valueChanged = m_info && m_info->ReloadValue();
    SubclassWindow();
    UpdateDisplayStateDefault();
    if (!NeedsRedraw(flags != 0, valueChanged)) return 0;
    Redraw();
    return 1;
}

void CBitmapCtrl::MoveTo(const RECT& rect)
{
    // FALSE leaves out the repaint: OnPaint calls this, and a repaint would bring on another
    // WM_PAINT.
    if (const HWND window = GetControlWindow())
        MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

LRESULT CBitmapCtrl::OnMessage(CMsgInfo& message)
{
    // WM_PAINT is kept from the old procedure, which would otherwise draw the window's own
    // content.
    if (message.message == WM_PAINT) return OnPaint(message);
    return DefaultProc(message);
}

LRESULT CBitmapCtrl::OnPaint(CMsgInfo&)
{
    ClearLayers();
    // A mixed picture gathers its layers and paints once. For a single one AddLayer paints by
    // itself, and only then can GetRect give MoveTo the scaled size: 100 x 50 at 1.5 needs 150 x
    // 75.
    if (IsImageMixed()) {
        BuildLayers();
        PaintLayers();
    } else {
        AddLayer(GetBitmapId(), 0, 0);
        MoveTo(GetRect());
    }
    UpdateDisplayStateDefault();
    return 0;
}

RECT CBitmapCtrl::GetRect()
{
    RECT rect{0, 0, 0, 0};
    const HWND window = GetControlWindow();
    if (!window) return rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
    if (!IsImageMixed()) {
        // Before the first paint the minimums are 0 and the window's own rectangle stands. Later,
        // a window from 10 to 110 with a minimum width of 150 gives 10 to 160.
        rect.right = std::max(rect.right, rect.left + m_minWidth);
        rect.bottom = std::max(rect.bottom, rect.top + m_minHeight);
    }
    return rect;
}

void CBitmapCtrl::Redraw()
{
    if (!m_dialog) return;
    const RECT rect = GetRect();
    // The dialog is invalidated, not just the control, so that its background is erased under the
    // transparent pixels too. Without RDW_UPDATENOW the painting waits for WM_PAINT.
    RedrawWindow(m_dialog, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

bool CBitmapCtrl::NeedsRedraw(bool stateChanged, bool valueChanged)
{
    return stateChanged || valueChanged;
}

bool CBitmapCtrl::LoadMaskedBitmap(HMODULE module, INT id, CMaskedBitmap& bitmap)
{
    // Handles still held by the structure would be lost here. After a false return some may be
    // set, so the caller frees the structure in either case.
    bitmap = CMaskedBitmap{};
    bitmap.image = LoadBitmapImage(module, id);
    if (!bitmap.image) return false;
    BITMAP info{};
    GetObjectW(bitmap.image, sizeof(info), &info);
    bitmap.width = info.bmWidth;
    bitmap.height = info.bmHeight;
    bitmap.imageDC = CreateCompatibleDC(nullptr);
    if (!bitmap.imageDC) return false;
    bitmap.imagePrevious = SelectObject(bitmap.imageDC, bitmap.image);
    // Magenta to white, all else black, in a monochrome copy...
    const HBITMAP mono = CreateBitmap(bitmap.width, bitmap.height, 1, 1, nullptr);
    const HDC monoDC = CreateCompatibleDC(nullptr);
    if (!mono || !monoDC) {
        if (mono) DeleteObject(mono);
        if (monoDC) DeleteDC(monoDC);
        return false;
    }
    const HGDIOBJ monoPrevious = SelectObject(monoDC, mono);
    // In a copy from colour to monochrome, GDI turns pixels of the source DC's background colour
    // white and the rest black, so this colour decides what is transparent.
    const COLORREF background = SetBkColor(bitmap.imageDC, kTransparent);
    BitBlt(monoDC, 0, 0, bitmap.width, bitmap.height, bitmap.imageDC, 0, 0, SRCCOPY);
    SetBkColor(bitmap.imageDC, background);
    // ... inverted into a colour mask: black where the picture is transparent, white elsewhere.
    bitmap.mask = CreateCompatibleBitmap(bitmap.imageDC, bitmap.width, bitmap.height);
    // The mask takes its format from imageDC, which holds the colour image by now; a fresh memory
    // DC holds a monochrome bitmap and would give a monochrome mask.
    bitmap.maskDC = bitmap.mask ? CreateCompatibleDC(nullptr) : nullptr;
    if (bitmap.maskDC) {
        bitmap.maskPrevious = SelectObject(bitmap.maskDC, bitmap.mask);
        BitBlt(bitmap.maskDC, 0, 0, bitmap.width, bitmap.height, monoDC, 0, 0, NOTSRCCOPY);
    }
    SelectObject(monoDC, monoPrevious);
    DeleteDC(monoDC);
    DeleteObject(mono);
    if (!bitmap.maskDC) return false;
    // The transparent areas of the image become white, so that SRCAND keeps what lies below.
    BitBlt(bitmap.imageDC, 0, 0, bitmap.width, bitmap.height, bitmap.maskDC, 0, 0, MERGEPAINT);
    return true;
}

void CBitmapCtrl::FreeMaskedBitmap(CMaskedBitmap& bitmap)
{
    // Each handle is tested by itself, because a failed LoadMaskedBitmap leaves the structure
    // partly filled.
    if (bitmap.maskDC) {
        if (bitmap.maskPrevious) SelectObject(bitmap.maskDC, bitmap.maskPrevious);
        DeleteDC(bitmap.maskDC);
    }
    if (bitmap.mask) DeleteObject(bitmap.mask);
    if (bitmap.imageDC) {
        if (bitmap.imagePrevious) SelectObject(bitmap.imageDC, bitmap.imagePrevious);
        DeleteDC(bitmap.imageDC);
    }
    if (bitmap.image) DeleteObject(bitmap.image);
    bitmap = CMaskedBitmap{};
}

void CBitmapCtrl::SubclassWindow()
{
    const HWND window = GetControlWindow();
    // The first window found is kept; later synchronisations do nothing here.
    if (m_subclassed || !window) return;
    m_subclassed = window;
    // The pointer is stored before the procedure is exchanged, so that PictureProc finds its
    // control from the first message on.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousWindowProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureProc)));
}

LRESULT CBitmapCtrl::PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CBitmapCtrl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo record(message, wParam, lParam, self->GetDialogWindow());
    return self->OnMessage(record);
}

LRESULT CBitmapCtrl::DefaultProc(CMsgInfo& message)
{
    if (!m_previousWindowProc) return E_FAIL;
    return CallWindowProcW(m_previousWindowProc, m_subclassed, message.message, message.wParam, message.lParam);
}

void CBitmapCtrl::PaintLayers()
{
    const HWND window = GetControlWindow();
    if (!window) return;
    PAINTSTRUCT paint{};
    // BeginPaint sends WM_ERASEBKGND when the update region is marked for erasing, so that is done
    // before Compose copies the window's content.
    const HDC dc = BeginPaint(window, &paint);
    if (dc) Compose(dc, m_layers);
    EndPaint(window, &paint);
}

void CBitmapCtrl::AddLayer(INT id, INT x, INT y)
{
    m_layers.push_back(std::make_unique<CBitmapLayer>(CBitmapLayer{id, x, y, 1}));
    PaintLayers();
}

void CBitmapCtrl::Compose(HDC target, const CBitmapLayers& layers)
{
    // The picture is put together in memory and reaches the target in one step, so no half-drawn
    // layers show. A single picture is built at the bitmap's own size and only Blit scales it. A
    // size of 0, as from bitmap id 0, leaves the target untouched.
    const SIZE size = GetDrawSize();
    const bool mixed = IsImageMixed();
    const HDC memory = CreateCompatibleDC(target);
    const HBITMAP picture = memory && size.cx > 0 && size.cy > 0 ? CreateCompatibleBitmap(target, size.cx, size.cy) : nullptr;
    if (!memory || !picture) {
        if (memory) DeleteDC(memory);
        return;
    }
    const HGDIOBJ previous = SelectObject(memory, picture);
    const bool background = mixed ? PrepareBackground(memory, size.cx, size.cy)
                                  : PrepareBackground(memory, ScaleX(size.cx), ScaleY(size.cy));
    if (background) {
        // A later layer covers an earlier one; one that fails to load is left out and the others
        // still appear.
        for (const std::unique_ptr<CBitmapLayer>& layer : layers) {
            CMaskedBitmap bitmap;
            if (LoadMaskedBitmap(GetBitmapModule(layer->bitmapId), layer->bitmapId, bitmap)) {
                // ORing the mask turns the picture's area white and keeps the background where the
                // mask is black. ANDing the image then puts its colours on the white, and its own
                // white areas keep the background. In the other order the picture would come out
                // as a plain white shape.
                BitBlt(memory, layer->x, layer->y, bitmap.width, bitmap.height, bitmap.maskDC, 0, 0, SRCPAINT);
                BitBlt(memory, layer->x, layer->y, bitmap.width, bitmap.height, bitmap.imageDC, 0, 0, SRCAND);
                if (!mixed) {
                    m_minWidth = ScaleX(bitmap.width);
                    m_minHeight = ScaleY(bitmap.height);
                }
            }
            FreeMaskedBitmap(bitmap);
        }
        Blit(target, memory, size.cx, size.cy);
    }
    SelectObject(memory, previous);
    DeleteObject(picture);
    DeleteDC(memory);
}

HBITMAP CBitmapCtrl::LoadBitmapImage(HMODULE module, INT id)
{
    // The WORD cast would wrap a larger id: 65537 would load bitmap 1. With a null module
    // LoadImageW would look among the system's own bitmaps.
    if (!module || id <= 0 || id > 0xFFFF) return nullptr;
    return static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), IMAGE_BITMAP, 0, 0, 0));
}

void CBitmapCtrl::BeforeRefresh() {}

INT CBitmapCtrl::GetBitmapId()
{
    CDspInfo* info = GetAttachedObject();
    if (!m_data || !info) return 0;
    std::list<std::string> values;
    const HRESULT read = info->GetOptionCount() > 0
                             ? m_data->GetOptionAttributeString(GetFeatureName(), info->GetOption(info->GetSelectedIndex()),
                                                                "*Bitmap:", values)
                             : m_data->GetFeatureAttributeString(GetFeatureName(), "*Bitmap:", values);
    if (FAILED(read) || values.size() != 2) return 0;
    return TokenValue(values.back());
}

void CBitmapCtrl::BuildLayers()
{
    CDspInfo* info = GetAttachedObject();
    if (!m_data || !info) return;
    for (INT i = 0; i < info->GetOptionCount(); ++i) {
        if (info->GetOptionState(i) != kDisplayHidden) continue;
        const std::string& option = info->GetOption(i);
        std::list<std::string> values;
        // A layer is appended even when its attributes cannot be read: id 0 draws nothing, and a
        // missing offset stays 0.
        CBitmapLayer layer;
        if (SUCCEEDED(m_data->GetOptionAttributeString(GetFeatureName(), option, "*Bitmap:", values)) && values.size() == 2)
            layer.bitmapId = TokenValue(values.back());
        values.clear();
        if (SUCCEEDED(m_data->GetOptionAttributeString(GetFeatureName(), option, "*XOffset:", values)) && !values.empty())
            layer.x = TokenValue(values.front());
        values.clear();
        if (SUCCEEDED(m_data->GetOptionAttributeString(GetFeatureName(), option, "*YOffset:", values)) && !values.empty())
            layer.y = TokenValue(values.front());
        m_layers.push_back(std::make_unique<CBitmapLayer>(layer));
    }
}

bool CBitmapCtrl::PrepareBackground(HDC dc, int cx, int cy)
{
    if (cx == 0 || cy == 0) return true;
    const HWND window = GetControlWindow();
    if (!window) return false;
    RECT client{};
    GetClientRect(window, &client);
    SIZE wanted{client.right, client.bottom};
    if (!IsImageMixed()) {
        const RECT rect = GetRect();
        wanted.cx = std::max<LONG>(rect.right - rect.left, cx);
        wanted.cy = std::max<LONG>(rect.bottom - rect.top, cy);
        // One short side is enough to drop the buffer: 100 x 50 goes when 150 x 40 is wanted, and
        // a new one is made below.
        if (m_offscreenDC && (m_offscreenSize.cx < wanted.cx || m_offscreenSize.cy < wanted.cy)) FreeOffscreen();
    }
    const HDC windowDC = GetDC(window);
    if (!windowDC) return false;
    if (!m_offscreenDC) {
        m_offscreenDC = CreateCompatibleDC(windowDC);
        m_offscreenBitmap = m_offscreenDC ? CreateCompatibleBitmap(windowDC, wanted.cx, wanted.cy) : nullptr;
        // FreeOffscreen also removes a DC that got no bitmap, so a set m_offscreenDC means a
        // complete buffer.
        if (!m_offscreenBitmap) {
            FreeOffscreen();
            ReleaseDC(window, windowDC);
            return false;
        }
        m_offscreenPrevious = SelectObject(m_offscreenDC, m_offscreenBitmap);
        m_offscreenSize = wanted;
    }
    BitBlt(m_offscreenDC, 0, 0, cx, cy, windowDC, 0, 0, SRCCOPY);
    BitBlt(dc, 0, 0, cx, cy, m_offscreenDC, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDC);
    return true;
}

HMODULE CBitmapCtrl::GetBitmapModule(INT id)
{
    if (!m_data || id <= 0 || id > 0xFFFF) return nullptr;
    CDspInfo* info = GetAttachedObject();
    std::list<std::string> values;
    const HRESULT read = info && info->GetOptionCount() > 0
                             ? m_data->GetOptionAttributeString(GetFeatureName(), info->GetOption(info->GetSelectedIndex()),
                                                                "*Bitmap:", values)
                             : m_data->GetFeatureAttributeString(GetFeatureName(), "*Bitmap:", values);
    const WORD resource = static_cast<WORD>(id);
    // A failed read, a missing name and a library without this bitmap all lead on to the layout's
    // library.
    if (SUCCEEDED(read) && !values.empty())
        if (const HMODULE module = m_data->FindResourceModule(Utf8ToWString(values.front()), resource, RT_BITMAP))
            return module;
    std::u16string layout;
    if (!m_data->GetDefaultResourceDLL("Layout", layout)) return nullptr;
    return m_data->FindResourceModule(layout, resource, RT_BITMAP);
}

void CBitmapCtrl::ClearLayers()
{
    m_layers.clear();
}

bool CBitmapCtrl::IsImageMixed()
{
    // Read anew at each call and compared exactly: "true" means a single picture.
    std::list<std::string> values;
    return m_data && SUCCEEDED(m_data->GetFeatureAttributeString(GetFeatureName(), "*ImageMixed:", values)) &&
           !values.empty() && values.front() == "True";
}

SIZE CBitmapCtrl::GetDrawSize()
{
    if (!IsImageMixed()) return GetBitmapSize();
    RECT client{0, 0, 0, 0};
    if (GetControlWindow()) GetClientRect(GetControlWindow(), &client);
    return SIZE{client.right, client.bottom};
}

int CBitmapCtrl::ScaleX(int value)
{
    // Rounds to the nearest pixel: 33 at 1.5 is 49.5 and gives 50, 101 at 1.25 is 126.25 and gives
    // 126.
    return static_cast<int>(value * m_scaleX + 0.5);
}

int CBitmapCtrl::ScaleY(int value)
{
    return static_cast<int>(value * m_scaleY + 0.5);
}

SIZE CBitmapCtrl::GetBitmapSize()
{
    // GetBitmapId is virtual, so a derived control's choice of picture decides the size too.
    const INT id = GetBitmapId();
    const HBITMAP bitmap = LoadBitmapImage(GetBitmapModule(id), id);
    if (!bitmap) return SIZE{0, 0};
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    DeleteObject(bitmap);
    return SIZE{info.bmWidth, info.bmHeight};
}

void CBitmapCtrl::Blit(HDC target, HDC source, int width, int height)
{
    if (IsImageMixed())
        BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY);
    else
        StretchBlt(target, 0, 0, ScaleX(width), ScaleY(height), source, 0, 0, width, height, SRCCOPY);
}

// The style belongs to the window class, so clearing it reaches every window of that class in the
// process. The second press then arrives as WM_LBUTTONDOWN, which OnMessage handles, and not as
// WM_LBUTTONDBLCLK.
LRESULT CClickBitmap::RefreshBeforeFocus(CMsgInfo& message)
{
    // Two quick clicks are two steps, not a double click.
    if (const HWND window = GetControlWindow())
        SetClassLongPtrW(window, GCL_STYLE, static_cast<LONG_PTR>(GetClassLongPtrW(window, GCL_STYLE) & ~CS_DBLCLKS));
    return CBitmapCtrl::RefreshBeforeFocus(message);
}

LRESULT CClickBitmap::OnMessage(CMsgInfo& message)
{
    switch (message.message) {
    case WM_SETCURSOR: return OnSetCursor(message);
    case WM_LBUTTONDOWN:
        if (OnClicked(message)) return 1;
        break;
    default: break;
    }
    return CBitmapCtrl::OnMessage(message);
}

LRESULT CClickBitmap::OnSetCursor(CMsgInfo&)
{
    const HWND window = GetControlWindow();
    if (window && IsWindowEnabled(window) && IsWindowVisible(window)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
    // 1 ends the handling of WM_SETCURSOR; over a disabled picture the cursor stays as it was.
    return 1;
}

bool CClickBitmap::OnClicked(CMsgInfo&)
{
    return true;
}

void CSelectOptionBitmap::Redraw()
{
    // One click forces one redraw: OnClicked sets the flag, NeedsRedraw answers true for it, and
    // it ends here.
    m_clicked = false;
    CClickBitmap::Redraw();
}

bool CSelectOptionBitmap::NeedsRedraw(bool stateChanged, bool valueChanged)
{
    return m_clicked || CClickBitmap::NeedsRedraw(stateChanged, valueChanged);
}

bool CSelectOptionBitmap::OnClicked(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return true;
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    const INT next = info->NextSelectable();
    // SelectIndex gets the result of CountVisible, not the option index itself. The flag is set
    // before the notice, so a synchronisation that follows finds it; a refused step does neither.
    if (info->SelectIndex(&messages, info->CountVisible(next))) {
        m_clicked = true;
        PostSettingsChanged(message);
    }
    return true;
}

bool CActionBitmap::OnClicked(CMsgInfo& message)
{
    std::list<std::string> values;
    if (!m_data || FAILED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Action:", values)) || values.empty())
        return true;
    // An action other than OpenDialog, or one without a dialog name, opens nothing but still posts
    // the change; with no action at all the click is swallowed above.
    if (values.front() == "OpenDialog" && values.size() > 1) OpenDialog(*std::next(values.begin()));
    PostSettingsChanged(message);
    return true;
}

} // namespace Zqpf
