#pragma once
// The Advanced tab of the printing preferences ("TAB_T007_Advanced") and the advanced
// configuration tab of the printer properties ("TAB_T008_AdvancedConfiguration"): tree tabs
// whose items are those of their layout's tree. The sheet's factory runs LoadTabName right after
// it makes them.
//
// The Advanced tab adds to the tree:
//   - "ND_T007_DocumentOption", a heading of its own (icon 64066) over its child entries;
//   - below "ND_T007_Detail" one item for each feature of the sheet that no layout item places;
//   - the unit text after the number of "Copies" (plug-in string 8235);
//   - the offset-stacking dialogs: choosing "OffsetPerPage" or "OffsetPerCollate" opens
//     "DLG_D043_SpecifyPage" or "DLG_D044_SpecifyCollate"; Cancel puts the option chosen before
//     back, OK (from the item's extension button) tells the sheet that the page changed;
//   - in an application's document properties, "Application" of "PaperTraySelectionMethod"
//     with "DefaultSource" "FormSource" sets "InputBin" to "Auto" (not for PostScript);
//   - its own constraint handler, CCstHandler_Stelwick, that hides "RESDLL" and "PageRegion"
//     always and "UseDocumentMonitor" without the job-monitor client;
//   - the buttons "BTN_T007_Versions", "BTN_T007_Defaults" and "BTN_T007_Help" below the tree,
//     made by CAdvancedTabSubClass on the page window the first time the page is active (the
//     tree shrinks by their row), and the context menu "MN_AdvancedContextMenu";
//   - at the first activation "Quenlia" "On" is turned "Off" when the printer cannot interact
//     with the document-marking library.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/tree/CDspTreeTab.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <map>
#include <memory>
#include <string>

namespace Zqpf {

// The Advanced tab's handler over the data manager's.
class CCstHandler_Stelwick : public CCstHandler_Override
{
public:
    // Tries the job-monitor client once (initialised and released at once).
    explicit CCstHandler_Stelwick(ICstHandler* handler);
    ~CCstHandler_Stelwick() override;

    // 10 (hidden) for "RESDLL", "PageRegion", and "UseDocumentMonitor" without the client;
    // the wrapped handler's answer otherwise.
    INT GetFeatureConstraintLevel(const char* feature) override;

    bool HasJobMonitor() const { return m_jobMonitor; }

private:
    bool m_jobMonitor = false;
};

// A button the page makes itself: it is its own control and title.
class CButton_Advanced : public CButton
{
public:
    CButton_Advanced(CSystemUIInfo* owner, IDataMgr* data, HWND page, const std::string& name,
                     const std::string& tabName, int id, HWND window);

    HWND GetControlWindow() override;
    HWND GetTitleWindow() override;
    int GetControlId() override;
    int GetTitleId() override;
    // The layout tabs' shared defaults (ExecuteLayoutDefaults).
    void ExecuteDefault() override;

private:
    int m_id;
    HWND m_window;
};

// The Advanced tab's page window: its three buttons and its context menu.
class CAdvancedTabSubClass : public CTreeTabWindow
{
public:
    CAdvancedTabSubClass(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, HWND page);
    // Deletes every button control and destroys its window.
    ~CAdvancedTabSubClass() override;

    // The three buttons in dialog units of the page, after its largest child id; Defaults
    // disabled without `permission`.
    void CreateButtons(bool permission);
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OwnsWindow(HWND window) override;
    std::vector<CCtrlBase*> GetPageControls() override;

    // The control of a button of the page; null for none.
    CButton_Advanced* ButtonOf(HWND window);
    // The button windows, in the order made.
    const std::vector<HWND>& Buttons() const { return m_order; }

private:
    HWND MakeButton(const std::string& name, int id, const RECT& units, const std::u16string& text);

    HWND m_page;
    std::map<HWND, std::unique_ptr<CButton_Advanced>> m_buttons;
    std::vector<HWND> m_order;
};

class CDspAdvanced : public CDspTreeTab
{
public:
    using CDspTreeTab::CDspTreeTab;
    ~CDspAdvanced() override;

    LONG OnItemChanged(CPSUICBPARAM& param) override;
    // The extension button of "OffsetStacking" opens its dialog; every other the base's.
    LONG OnExtPush(CPSUICBPARAM& param) override;
    LONG OnSetActive(CPSUICBPARAM& param) override;
    LONG OnItemSetFocus(CPSUICBPARAM& param) override;
    void LoadTabName() override;
    OPTTYPE* CreateRangeOptType(const std::string& feature, CTreeItemParts& parts) override;
    void CreateOptItem(const std::string& entry, bool forced) override;
    std::unique_ptr<CTreeTabWindow> CreateTabSubClass(HWND page) override;

    const std::u16string& GetUnitText() const { return m_unitText; }

private:
    // The dialog of the offset-stacking option `option`; empty for none.
    static std::string OffsetDialog(const std::string& option);

    std::u16string m_unitText;
    std::unique_ptr<CCstHandler_Stelwick> m_stelwick;
};

class CDspAdvancedConfiguration : public CDspTreeTab
{
public:
    using CDspTreeTab::CDspTreeTab;
};

} // namespace Zqpf
