#pragma once
// Icon controls: a static item that draws an icon of the layout's resource library (32 × 32
// logical pixels) in front of a frame icon (40 × 40), scaled to the screen's resolution.
//
// CIconCtrl shows an icon that its subclasses choose, and answers the tool tip with its caption
// followed by the selected option's name. CClickIconCtrl shows the current option's icon (the
// second value of the option's "*Icon:") and steps through the options: the pointer over it
// lights the frame (28302), a press sinks it (28301, the icon one pixel right and down), the
// release selects the next option that may be chosen through the constraint engine, and leaving
// it puts the frame back (28300).
//
// The control window is subclassed while the control lives; its destructor gives the window its
// procedure back.

#include "ui/controls/base/CCtrlBase.h"

#include <string>

namespace Zqpf {

inline constexpr INT kFrameIconNormal = 28300;
inline constexpr INT kFrameIconPressed = 28301;
inline constexpr INT kFrameIconHot = 28302;

class CIconCtrl : public CCtrlBase
{
public:
    CIconCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CIconCtrl() override;

    bool InitControl(CToolTip* toolTip) override;
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The value, the icon and the tip text, then the caption and state where they changed, and a
    // redraw; whether the redraw was asked for.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    LRESULT OnGetToolTipText(CMsgInfo& message) override;
    bool UseToolTip() override;

    virtual void SetIconId(INT id);
    virtual void SetFrameIconId(INT id);
    virtual LRESULT WindowProc(CMsgInfo& message);
    virtual BOOL Redraw();
    virtual void SetToolTip(CToolTip* toolTip);
    virtual CToolTip* GetToolTip();
    virtual void UpdateToolTipText();
    virtual POINT GetIconPos();
    virtual POINT GetFramePos();
    virtual SIZE GetFrameSize();
    virtual SIZE GetIconSize();
    virtual void DrawIcon(HMODULE module, HDC dc, INT id, POINT position, SIZE size);
    virtual POINT ScaleToDpi(HDC dc, POINT point);
    virtual LRESULT OnPaint(CMsgInfo& message);
    virtual RECT GetRectInDialog();
    virtual bool NeedsRedraw();
    virtual LRESULT CallOldWindowProc(CMsgInfo& message);
    virtual void Subclass();
    virtual void SyncIcon();

    INT IconId() const { return m_iconId; }
    INT FrameIconId() const { return m_frameIconId; }
    const std::u16string& ToolTipText() const { return m_toolTipText; }

private:
    static LRESULT IconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_previousProc = nullptr;
    INT m_iconId = 0;
    INT m_frameIconId = 0;
    CToolTip* m_toolTip = nullptr;
    std::u16string m_toolTipText;
    bool m_useToolTip = true;
};

class CClickIconCtrl : public CIconCtrl
{
public:
    // 0 normal, 1 under the pointer, 2 pressed, 3 released.
    enum ClickState : INT { kNormal = 0, kHot = 1, kPressed = 2, kReleased = 3 };

    CClickIconCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, INT iconX, INT iconY);
    ~CClickIconCtrl() override;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    LRESULT WindowProc(CMsgInfo& message) override;
    POINT GetIconPos() override;
    void SyncIcon() override;

    virtual void DisableDoubleClicks();
    virtual void OnSetCursor(CMsgInfo& message);
    virtual void OnLButtonDown(CMsgInfo& message);
    virtual void OnLButtonUp(CMsgInfo& message);
    virtual void OnMouseMove(CMsgInfo& message);
    virtual void OnMouseLeave(CMsgInfo& message);
    // Selects the next option that may be chosen, through the engine; 1.
    virtual LRESULT OnClicked();
    virtual void TrackMouseLeave();
    // The second value of the selected option's "*Icon:" when it has exactly two; else 0.
    virtual INT GetOptionIcon();
    virtual void UpdateFrameIcon();
    virtual POINT PressOffset(POINT position);

    INT State() const { return m_state; }

public:
    // The icon's offsets in the control, x and y.
    POINT IconOffset() const { return POINT{m_iconX, m_iconY}; }

private:
    INT m_state = kNormal;
    INT m_iconX;
    INT m_iconY;
};

} // namespace Zqpf
