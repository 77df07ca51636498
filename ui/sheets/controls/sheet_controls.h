#pragma once
// The control classes of the property sheets' tabs, the About box and the colour-profile page that the
// named-control table makes, each on its base with what its construction sets; until their tabs
// are built out they behave as their bases do. RegisterSheetControls adds their rows and the
// named menu entries of the sheets.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/pictures/CBitmapCtrl.h"
#include "ui/controls/radios/CRadioButtons.h"
#include "ui/controls/statics/CStaticText.h"
#include "ui/sheets/bidi/printer_bidi.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <memory>
#include <string>

namespace Zqpf {

// The bidirectional-link picture: while "BiDirectionalCommunication" is "On" when it starts, it
// reads the status program's "BidiLink" every five seconds (timer 1 of its window) and asks its
// dialog to refresh, and is shown and enabled only while that value is 1; otherwise it stays
// hidden and no timer runs. A click starts the status program for the user.
class CActionBitmap_BidiLink : public CActionBitmap
{
public:
    CActionBitmap_BidiLink(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CActionBitmap_BidiLink() override;

    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kTimerPeriod = 5000;

    bool InitControl(CToolTip* toolTip) override;
    // The base refresh, then shown or hidden by the last link, as every synchronisation.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    LRESULT OnMessage(CMsgInfo& message) override;
    bool OnClicked(CMsgInfo& message) override;

    // Where "BidiLink" is read; null while no timer runs.
    const PrinterUserSubKey* Record() const { return m_record.get(); }
    DWORD LastLink() const { return m_lastLink; }

protected:
    // The display state as the base gives it while the last link is 1, else hidden: a later
    // showing of the control by its display state keeps an unlinked picture hidden.
    void ApplyDisplayState(INT state, HWND window) override;
    // Shown and enabled while the last link is 1, else hidden and disabled.
    void ShowLink();

    std::unique_ptr<PrinterUserSubKey> m_record;
    DWORD m_lastLink = 0;
};

// The corporation picture: the bitmap that its feature's "*Bitmap:" names (a resource library and
// an id), its window sized to that bitmap. A click opens the maker's web page (plug-in text 8311).
class CActionBitmap_Corporation : public CActionBitmap
{
public:
    using CActionBitmap::CActionBitmap;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    bool OnClicked(CMsgInfo& message) override;
};

// Opens the maker's web page, plug-in text 8311, in the browser: only an absolute "http://" or
// "https://" address with a host, never a file, a program or another kind of address. True when
// the shell took it.
bool OpenCorporationWebSite(IDataMgr* data);

class CBitmapCtrl_CorporationLogo : public CBitmapCtrl
{
public:
    CBitmapCtrl_CorporationLogo(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    // The About box's version comment, read at construction.
    const std::u16string& Comment() const { return m_comment; }

protected:
    std::u16string m_comment;
};

// The controls below the finisher's place on the Paper/Output tab (the output-method and
// output-colour boxes, the output-colour picture and the favourites group) move up by
// GetFinisherFeatureSet's offset, in dialog units, when the printer has no finisher, once, when
// the tab binds them. A control whose feature the model lacks stays hidden and is not bound.
//
// The favourites group's picture, title and save and edit buttons: moved without a title.
class CBitmapCtrl_Favorites : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;
    bool InitControl(CToolTip* toolTip) override;
};

// The finisher summary pictures beside the finishing summary: picture A shows the fold, the
// Z-fold of a half sheet, the booklet, the staples or the collation, picture B the punch holes,
// each as one bitmap chosen afresh from the settings (0: none, the background shows). Both are
// drawn again after every synchronisation of the tab. A finishing feature that the model lacks
// counts as its "Off" (or "None"): a printer without a folding unit still shows its staples.
class CBitmapCtrl_FinisherSummaryA : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    INT GetBitmapId() override;

protected:
    // The mixed-size second pattern, asked again at the start of every GetBitmapId; it puts the
    // Z-fold on the left.
    bool mixSecondPattern = false;
};

class CBitmapCtrl_FinisherSummaryB : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    INT GetBitmapId() override;

protected:
    bool mixSecondPattern = false;
};

// The output-colour picture: the bitmap the layout gives the current option; moved without a title.
class CBitmapCtrl_OutputColor : public CSelectOptionBitmap
{
public:
    using CSelectOptionBitmap::CSelectOptionBitmap;
    bool InitControl(CToolTip* toolTip) override;
};

class CButton_BrowseProFile : public CButton
{
public:
    using CButton::CButton;
};

// The Defaults of the Paper/Output and Basic tabs: on a "PCL" or "KVL" printer no favourite
// stays selected ("FavoriteCurrentSelName" emptied); "PS" and "PCL" printers keep the settings
// kept outside the driver ("EXTERNAL") as they are, the others reset the tab's every feature.
class CButton_DefaultPaperOutput : public CButton
{
public:
    using CButton::CButton;
    void ExecuteDefault() override;
};

// The About box's web-site button: the maker's web page, as the corporation picture opens it.
class CButton_ExecuteWebSite : public CButton
{
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_OpenEditSetting : public CButton
{
public:
    using CButton::CButton;
    bool InitControl(CToolTip* toolTip) override;
};

// The load-settings button's rules: dimmed (9) while the user's store holds no favourite of the
// printer; otherwise, and without a printer, what the wrapped handler answers.
class CCstHandler_OpenLoadSetting : public CCstHandler_Override
{
public:
    CCstHandler_OpenLoadSetting(ICstHandler* handler, IDataMgr* data);
    INT GetFeatureConstraintLevel(const char* feature) override;

private:
    IDataMgr* m_data;
};

// The load-settings button of the Paper/Output tab: bound through its own rules (above), and
// moved up with the controls below the finisher's place when the printer has none
// (GetFinisherFeatureSet).
class CButton_OpenLoadSetting : public CButton
{
public:
    using CButton::CButton;
    // The display information goes before the handler it asks.
    ~CButton_OpenLoadSetting() override;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CButton_OpenSaveSetting : public CButton
{
public:
    using CButton::CButton;
    bool InitControl(CToolTip* toolTip) override;
};

class CButton_SelectPaper : public CButtonSummary
{
public:
    using CButtonSummary::CButtonSummary;
    // Stores the button's one-byte flag.
    virtual void SetFlag(BYTE flag);
    BYTE Flag() const { return m_flag; }

protected:
    BYTE m_flag = 0;
};

class CComboBox_OutputColor : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // Moved with its title.
    bool InitControl(CToolTip* toolTip) override;
};

class CComboBox_OutputMethod : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // Moved with its title.
    bool InitControl(CToolTip* toolTip) override;
};

class CComboBox_ProFile : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CRadioButtons_ProFileSettings : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CStaticText_Favorites : public CStaticTextTitle
{
public:
    using CStaticTextTitle::CStaticTextTitle;
    bool InitControl(CToolTip* toolTip) override;
};

// The size paired with the current paper size in a mixed-size job, by its display name; empty
// for a size without a partner. Its title is a separate item of the dialog, in the bold title
// font, as a generic control's.
class CStaticText_MixPageSize : public CStaticText
{
public:
    using CStaticText::CStaticText;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    int GetTitleId() override;
    void SetBoldFont() override;
};

class CStaticText_VersionInfo : public CStaticText
{
public:
    using CStaticText::CStaticText;
};

// The entries of the paper menu that open the mixed-size, separators-and-covers and
// transparency-separators dialogs: checked, beside the state of their own feature, while the
// settings of their dialog are in use.
class CMenuAction_MixedSizeSettings : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;
    // "EnableMixSizePrint" is "True".
    UINT GetItemState() override;
};

class CMenuAction_SeparatorsCovers : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;
    // Any of "AddFrontCover", "AddBackCover", "InsertSeparators" is "On".
    UINT GetItemState() override;
};

class CMenuAction_TransparencySeparators : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;
    // "SeparatorOptions" is "Blank" or "Printed".
    UINT GetItemState() override;
};

// The trays of the paper menu: a tray that holds paper the device reports reads
// "<tray> - <size>, <feed direction>, <type>, <colour>" (those texts that exist); the automatic
// choices and the bypass tray show their names alone.
class CMenuItems_InputBin : public CMenuItems
{
public:
    CMenuItems_InputBin(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                        WORD firstId);
    ~CMenuItems_InputBin() override;
    // The shortened names of the loaded papers that more than one tray shares, read at construction.
    const std::u16string& SharedTrayPapers() const { return m_trays; }

    std::u16string GetItemText(INT option) override;
    // The text of the real tray at option `index`.
    virtual std::u16string GetTrayItemText(INT index);

protected:
    std::u16string m_trays;
};

// The paper sizes of the paper menu, one separator between the built-in sizes and the forms
// ("FormType" 1 to 3). "SpecifySize" shows the custom width and length in whole millimetres in
// its text and opens the dialog its action names without being selected first; every other size
// is selected through the rules, whose messages the user sees.
class CMenuItems_PaperSize : public CMenuItems
{
public:
    using CMenuItems::CMenuItems;

    std::u16string GetItemText(INT option) override;
    bool SeparatorAfter(INT option) override;
    INT CommandToIndex(UINT id) override;
    bool OnMenuCommand(UINT id) override;
    // The command id the separator took; 0 while there is none.
    WORD SeparatorId() const { return m_separatorId; }

protected:
    // The "FormType" of an option of "PaperSize"; -1 when it cannot be read.
    INT FormTypeOf(INT option);

    WORD m_separatorId = 0;
};

// Adds the rows of these classes to the named-control table and their menu entries.
void RegisterSheetControls();

} // namespace Zqpf
