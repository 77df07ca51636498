#pragma once
// The picture controls: a static window that shows the bitmap of a feature's current value.
//
// The feature's "*Bitmap:" (of the current option when the feature has options, else of the
// feature) names a resource library and a bitmap id; the bitmap is looked up there, else in the
// layout's "Layout" library. Magenta (255, 0, 255) is transparent: the window's own background
// shows through it.
//
// A single picture is drawn at its own size scaled by the screen's resolution (LOGPIXELSX/96 and
// LOGPIXELSY/96) and the window is moved to cover it. A mixed picture ("*ImageMixed:" "True") is
// composed, unscaled, of one layer per option that the rules hide, each at its "*XOffset:" and
// "*YOffset:".
//
// The picture is built again on every WM_PAINT; the control subclasses its window at its first
// synchronisation and puts the window procedure back when it goes.
//
// CClickBitmap shows the hand cursor over an enabled picture and takes two quick clicks as two.
// CSelectOptionBitmap steps its feature to the next option that may be chosen; CActionBitmap
// opens the dialog of its feature's "*Action:".

#include "ui/controls/base/CCtrlBase.h"

#include "platform/gdi.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

struct CBitmapLayer
{
    INT bitmapId = 0;
    INT x = 0;
    INT y = 0;
    INT kind = 1;
};

// A layer's image with magenta turned white, and its mask (black where magenta was).
struct CMaskedBitmap
{
    HBITMAP image = nullptr;
    HDC imageDC = nullptr;
    HGDIOBJ imagePrevious = nullptr;
    HBITMAP mask = nullptr;
    HDC maskDC = nullptr;
    HGDIOBJ maskPrevious = nullptr;
    int width = 0;
    int height = 0;
};

using CBitmapLayers = std::vector<std::unique_ptr<CBitmapLayer>>;

class CBitmapCtrl : public CCtrlBase
{
public:
    CBitmapCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CBitmapCtrl() override;

    // BeforeRefresh, then the synchronisation.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The binding cycle; the window subclassed once; redrawn when NeedsRedraw. 1 when redrawn.
    LRESULT SyncFromFeature(CMsgInfo& message) override;

    virtual void MoveTo(const RECT& rect);
    virtual LRESULT OnMessage(CMsgInfo& message);
    virtual LRESULT OnPaint(CMsgInfo& message);
    // The window's rectangle in the dialog's client coordinates; a single picture's at least as
    // large as its scaled bitmap.
    virtual RECT GetRect();
    virtual void Redraw();
    virtual bool NeedsRedraw(bool stateChanged, bool valueChanged);
    virtual bool LoadMaskedBitmap(HMODULE module, INT id, CMaskedBitmap& bitmap);
    virtual void FreeMaskedBitmap(CMaskedBitmap& bitmap);
    virtual void SubclassWindow();
    virtual LRESULT DefaultProc(CMsgInfo& message);
    virtual void PaintLayers();
    // Appends a layer and paints.
    virtual void AddLayer(INT id, INT x, INT y);
    virtual void Compose(HDC target, const CBitmapLayers& layers);
    virtual HBITMAP LoadBitmapImage(HMODULE module, INT id);
    virtual void BeforeRefresh();
    // The id of "*Bitmap:"; 0 for none.
    virtual INT GetBitmapId();
    // A mixed picture's layers: the options in state hidden.
    virtual void BuildLayers();
    // The window's current content under the picture into `dc`; false when it cannot be had.
    virtual bool PrepareBackground(HDC dc, int cx, int cy);
    virtual HMODULE GetBitmapModule(INT id);
    virtual void ClearLayers();
    virtual bool IsImageMixed();
    virtual SIZE GetDrawSize();
    virtual int ScaleX(int value);
    virtual int ScaleY(int value);
    virtual SIZE GetBitmapSize();
    virtual void Blit(HDC target, HDC source, int width, int height);

    const CBitmapLayers& Layers() const { return m_layers; }

protected:
    CBitmapLayers m_layers;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    HDC m_offscreenDC = nullptr;
    HBITMAP m_offscreenBitmap = nullptr;
    HGDIOBJ m_offscreenPrevious = nullptr;
    SIZE m_offscreenSize{0, 0};
    WNDPROC m_previousWindowProc = nullptr;
    HWND m_subclassed = nullptr;
    int m_minWidth = 0;
    int m_minHeight = 0;

private:
    static LRESULT PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void FreeOffscreen();
};

class CClickBitmap : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;

    // Double clicks off for the window's class, then the synchronisation.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    LRESULT OnMessage(CMsgInfo& message) override;

    // The hand cursor over an enabled, visible picture; 1.
    virtual LRESULT OnSetCursor(CMsgInfo& message);
    // True when the click was taken (the press goes no further).
    virtual bool OnClicked(CMsgInfo& message);
};

class CSelectOptionBitmap : public CClickBitmap
{
public:
    using CClickBitmap::CClickBitmap;

    void Redraw() override;
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    bool OnClicked(CMsgInfo& message) override;

protected:
    bool m_clicked = false;
};

class CActionBitmap : public CClickBitmap
{
public:
    using CClickBitmap::CClickBitmap;

    bool OnClicked(CMsgInfo& message) override;
};

} // namespace Zqpf
