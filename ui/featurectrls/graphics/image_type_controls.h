#pragma once
// The graphics tabs' image-type preview and colour-correction controls.
//
// CBitmapCtrl_ImageTypePreview shows the bitmap of the chosen image type: a code is built from
// the colour, image type, quality, graphics mode, colour correction and adjustment settings
// (ImageTypeCode) and looked up in a table filled at construction by the page language it had
// then ("PS" or any other).
//
// In the general graphics mode the colour-correction lists (CListBox_GraphicsMode) are hidden,
// through CCstHandler_GraphicsMode, and the colour dialog's colour-correction combo boxes
// (CComboBox_RGBColorCorrection) stay visible but disabled. The two Defaults buttons also clear
// both colour-profile settings.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/pictures/CBitmapCtrl.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <map>
#include <memory>
#include <string>

namespace Zqpf {

// The code part of an option keyword of the image-type settings; 0 for any other keyword.
INT ImageTypeModePart(const std::string& option);
// The image-type code of the current settings for `pdlKind`; -1 for a page language without
// pictures (neither "PS", "KVL" nor "PCL").
INT ImageTypeCode(IDataMgr* data, const std::string& pdlKind);
// The table from code to bitmap id, for a printer whose page language is PostScript or not.
std::map<INT, INT> MakeImageTypeBitmaps(bool postScript);

class CBitmapCtrl_ImageTypePreview : public CBitmapCtrl
{
public:
    CBitmapCtrl_ImageTypePreview(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CBitmapCtrl_ImageTypePreview() override;

    // The id of the current settings' code; 0 when the table lacks it or the page language
    // has no pictures.
    INT GetBitmapId() override;
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;

private:
    std::map<INT, INT> m_bitmaps;
};

// Hides every feature it is asked about while "GraphicsMode" is "General"; otherwise the
// wrapped handler answers.
class CCstHandler_GraphicsMode : public CCstHandler_Override
{
public:
    CCstHandler_GraphicsMode(ICstHandler* handler, IDataMgr* data);
    ~CCstHandler_GraphicsMode() override;

    INT GetFeatureConstraintLevel(const char* feature) override;

private:
    IDataMgr* m_data;
};

class CListBox_GraphicsMode : public CListBox
{
public:
    using CListBox::CListBox;
    ~CListBox_GraphicsMode() override;

    // The list's binding, then the feature bound anew through a CCstHandler_GraphicsMode.
    bool InitControl(CToolTip* toolTip) override;

private:
    std::unique_ptr<CCstHandler_GraphicsMode> m_handler;
};

class CComboBox_RGBColorCorrection : public CComboBox
{
public:
    using CComboBox::CComboBox;

    // Shown and disabled, with its title, in the general mode; else the rules' state.
    void UpdateDisplayStateDefault() override;
    // The base synchronisation, then the display state again: a change of the graphics mode
    // changes no state of the box's own feature, yet it decides what the box shows.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
};

// Clears "MonitorICCSetting" and "InputImageICCSetting", then the button's own defaults.
class CButton_DefaultColor : public CButton
{
public:
    using CButton::CButton;
    void ExecuteDefault() override;
};

class CButton_DefaultProFile : public CButton
{
public:
    using CButton::CButton;
    void ExecuteDefault() override;
};

// The iconic lists of the dual-colour hues and of the image types, with their drawing constants.
class CListBox_DualColorHue : public CIconicListBox
{
public:
    CListBox_DualColorHue(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
};

class CListBox_ImageType : public CIconicListBox
{
public:
    CListBox_ImageType(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
};

} // namespace Zqpf
