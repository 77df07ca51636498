#pragma once
// The static items of the tabs and dialogs.
//
// CStaticText shows its feature's caption in its own dialog item (it is its own title) and
// follows the display state; it never reads the feature's value. Its branches:
//   CStaticTextWithGroup, CStaticTextTitle  captions in the shared bold title font
//   CStaticTextDescription                  the "*Description:" of the feature's current option
//   CStaticText_Units                       the name of the length unit that "Units" selects
//   CStaticText_Info                        an information text that a user without permission
//                                           still sees enabled
// CStaticControl is a static item (a frame, a line) that only follows the display state.

#include "ui/controls/base/CCtrlBase.h"

#include <string>

namespace Zqpf {

class CStaticText : public CCtrlBase
{
public:
    // `displayName`: the layout name of the tab or dialog that holds the text.
    CStaticText(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                const std::string& displayName, INT tag);
    ~CStaticText() override;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The caption when something changed, then the display state; 1.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    int GetTitleId() override;
    void SetBoldFont() override;
    virtual HWND GetTextWindow();

    const std::string& DisplayName() const { return m_displayName; }

private:
    std::string m_displayName;
};

class CStaticTextWithGroup : public CStaticText
{
public:
    using CStaticText::CStaticText;
    void SetBoldFont() override;
};

class CStaticTextTitle : public CStaticText
{
public:
    using CStaticText::CStaticText;
    void SetBoldFont() override;
};

class CStaticTextDescription : public CStaticText
{
public:
    using CStaticText::CStaticText;
    // The base flags, with bit 0 when the current option's description changed.
    BYTE GetStateFlags() override;
    std::u16string GetDisplayText() override;

private:
    std::u16string m_description;
};

class CStaticText_Units : public CStaticText
{
public:
    using CStaticText::CStaticText;
    // Writes "Millimeter", "Inches" or "Point" as the unit's name (plug-in strings 13093, 13094,
    // 35235; any other value empties the text), then the display state; 1.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
};

class CStaticText_Info : public CStaticText
{
public:
    using CStaticText::CStaticText;
    INT GetExternalDisplayState(INT state) override;
};

class CStaticControl : public CCtrlBase
{
public:
    CStaticControl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CStaticControl() override;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The rules' state once more, then the display state; its text is never written. 1.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    LRESULT ShowContextMenu(CMsgInfo& message) override;
    virtual HWND GetTextWindow();
};

} // namespace Zqpf
