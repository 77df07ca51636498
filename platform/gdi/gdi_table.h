#pragma once
// The one table of GDI handles: device contexts and the objects selected into them. Platform
// code only; the public calls are in platform/gdi.h.
//
// Every DC and object is a CGdiObject held by shared pointer, so that a caller that looked one
// up keeps it alive while it works, even if another thread deletes the handle meanwhile. Later
// kinds (pens, bitmaps, palettes, memory and printer DCs) derive from CGdiObject and reuse the
// table, the handle numbering and DC selection.

#include "platform/gdi.h"
#include "platform/types.h"

#include <memory>
#include <mutex>

class CRealFont;

class CGdiObject
{
public:
    explicit CGdiObject(DWORD kind) : m_kind(kind) {}
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    DWORD Kind() const { return m_kind; }

private:
    DWORD m_kind;
};

class CGdiFont : public CGdiObject
{
public:
    CGdiFont(const LOGFONTW& font, int stockIndex = -1) : CGdiObject(OBJ_FONT), m_font(font), m_stock(stockIndex) {}
    // The logical font; a stock font's follows the screen's current resolution.
    LOGFONTW Logical() const;
    // The font realized for that description (cached while the description stays the same);
    // null with the last error set when no face can be read.
    std::shared_ptr<const CRealFont> Realize() const;
    bool IsStock() const { return m_stock >= 0; }

private:
    LOGFONTW m_font;
    int m_stock;
    mutable std::mutex m_lock;
    mutable std::shared_ptr<const CRealFont> m_realized;
    mutable LOGFONTW m_realizedFor{};
};

class CGdiBrush : public CGdiObject
{
public:
    CGdiBrush(UINT style, COLORREF color, bool stock) : CGdiObject(OBJ_BRUSH), m_style(style), m_color(color), m_stock(stock) {}
    UINT Style() const { return m_style; }
    COLORREF Color() const { return m_color; }
    bool IsStock() const { return m_stock; }

private:
    UINT m_style;
    COLORREF m_color;
    bool m_stock;
};

// A device context. Its state is guarded by the table's lock (DcState).
class CGdiDc : public CGdiObject
{
public:
    enum class EKind
    {
        Window,      // GetDC of a window, or of the screen (window null)
        Information, // CreateICW of a printer
    };
    CGdiDc(EKind kind, HWND window) : CGdiObject(OBJ_DC), kind(kind), window(window) {}

    const EKind kind;
    const HWND window;
    // State, read and written under PlvGdiLock().
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    int graphicsMode = GM_COMPATIBLE;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
};

// The lock of the table and of every DC's state.
std::mutex& PlvGdiLock();

// Enters an object and answers its new handle (never one given out before in this process).
HGDIOBJ PlvAddGdiObject(std::shared_ptr<CGdiObject> object);
// The live object of a handle, or null.
std::shared_ptr<CGdiObject> PlvFindGdiObject(HGDIOBJ handle);
template <typename T> std::shared_ptr<T> PlvFindGdi(HGDIOBJ handle, DWORD kind)
{
    std::shared_ptr<CGdiObject> object = PlvFindGdiObject(handle);
    return object && object->Kind() == kind ? std::static_pointer_cast<T>(object) : nullptr;
}
// Removes a handle; false when it was not live.
bool PlvRemoveGdiObject(HGDIOBJ handle);
// True when the object is selected in a live DC.
bool PlvIsGdiObjectSelected(HGDIOBJ handle);

// A new DC with the default objects selected.
HDC PlvCreateDc(CGdiDc::EKind kind, HWND window);
std::shared_ptr<CGdiDc> PlvFindDc(HDC dc);

// The realized font selected in a DC; null with the last error set (ERROR_INVALID_HANDLE for a
// DC that is not live).
std::shared_ptr<const CRealFont> PlvDcFont(HDC dc);

// The resolution of a DC (LOGPIXELSX, LOGPIXELSY): the screen's for display DCs and
// information contexts alike.
int PlvScreenDpiX();
int PlvScreenDpiY();
