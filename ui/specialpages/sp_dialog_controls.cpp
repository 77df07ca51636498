/*
 * Supplies the dialog-specific controls of the covers, inserts and exceptions dialogs by name.
 * Each table row pairs a control name with a maker function; a maker receives a request carrying
 * owner, data, dialog window and control name, and returns the new control as a unique_ptr to
 * CCtrlBase. The tables are wrapped in one group per dialog number, and
 * RegisterSpecialPageDialogControls hands those groups to the named-control registry, then
 * registers the menu entry classes under their class names. Nothing is constructed at
 * registration; only maker pointers are passed on.
 */
#include "ui/specialpages/sp_dialog_controls.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"

#include "framework/model/manager/IDataMgr.h"

namespace Zqpf {

// Adds no state of its own: the dialog name and summary name go straight to CButtonSummary, so the
// maker that calls this decides which summary the button is tied to.
CButton_SPSelectPaper::CButton_SPSelectPaper(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name, const std::string& dialogName,
                                             const std::string& summaryName)
    : CButtonSummary(owner, data, dialog, name, dialogName, summaryName, 0)
{
}

namespace {

using CRequest = CNamedControlRequest;

using namespace NamedMakers;

// The covers' and exceptions' paper buttons refresh the summaries of their own dialogs; the
// inserts' button that of the display that builds it.
std::unique_ptr<CCtrlBase> MakeSPSelectPaperD035Back(const CRequest& r)
{
    // A row's maker takes only the request, so the two extra names this constructor needs are
    // fixed here. That is why each select-paper button has its own maker instead of a shared
    // template.
    return std::make_unique<CButton_SPSelectPaper>(r.owner, r.data, r.dialogWindow, r.controlName,
                                                   "DLG_D035_AddCovers", "EDT_D035_BackCoverPaperSummary");
}
std::unique_ptr<CCtrlBase> MakeSPSelectPaperD035Cover(const CRequest& r)
{
    return std::make_unique<CButton_SPSelectPaper>(r.owner, r.data, r.dialogWindow, r.controlName,
                                                   "DLG_D035_AddCovers", "EDT_D035_CoverPaperSummary");
}
std::unique_ptr<CCtrlBase> MakeSPSelectPaperD036(const CRequest& r)
{
    // The dialog name comes from the request while the summary name stays fixed, so the display
    // making the request must be the one that owns EDT_D036_InsertPaperSummary.
    return std::make_unique<CButton_SPSelectPaper>(r.owner, r.data, r.dialogWindow, r.controlName,
                                                   r.displayName, "EDT_D036_InsertPaperSummary");
}
std::unique_ptr<CCtrlBase> MakeSPSelectPaperD037(const CRequest& r)
{
    return std::make_unique<CButton_SPSelectPaper>(r.owner, r.data, r.dialogWindow, r.controlName,
                                                   "DLG_D037_AddExceptions",
                                                   "EDT_D037_ExceptionPaperSummary");
}

// Rows in all four tables run in ascending name order, for example BTN_D035_CoverSelectPaper
// before BTN_D035_Defaults; keep to it when adding one.
constexpr CNamedControlRow kD035[] = {
    {"BTN_D035_BackCoverSelectPaper", &MakeSPSelectPaperD035Back},
    {"BTN_D035_CoverSelectPaper", &MakeSPSelectPaperD035Cover},
    {"BTN_D035_Defaults", &MakeButton<CButton_DefaultSPPaper>},
    {"CMB_D035_CoverOptions", &Make<CComboBox_CoverOptions>},
};
constexpr CNamedControlRow kD036[] = {
    {"BTN_D036_Defaults", &MakeButton<CButton_DefaultSPPaper>},
    {"BTN_D036_InsertSelectPaper", &MakeSPSelectPaperD036},
    {"BTN_D036_OK", &MakeButton<CButton_AddSPPages>},
    {"CMB_D036_InsertOptions", &Make<CComboBox_InsertOptions>},
    {"EDT_D036_InsertPages", &Make<CEditBox_Pages>},
};
constexpr CNamedControlRow kD037[] = {
    {"BMP_D037_ExceptionDuplex", &Make<CSelectOptionBitmap_NoChange>},
    {"BTN_D037_Defaults", &MakeButton<CButton_DefaultSPPaper>},
    {"BTN_D037_ExceptionSelectPaper", &MakeSPSelectPaperD037},
    {"BTN_D037_OK", &MakeButton<CButton_AddSPPages>},
    {"CMB_D037_ExceptionDuplex", &Make<CComboBox_NoChange>},
    {"EDT_D037_ExceptionPages", &Make<CEditBox_Pages>},
};
// Each control for the first paper has a partner ending in 2nd, made by the same class, so a class
// change affects both papers.
constexpr CNamedControlRow kD039[] = {
    {"BTN_D039_Defaults", &MakeButton<CButton_DefaultSPPaper>},
    {"BTN_D039_Defaults2nd", &MakeButton<CButton_DefaultSPPaper>},
    {"CMB_D039_SPPaperColor", &Make<CComboBox_NoChange>},
    {"CMB_D039_SPPaperColor2nd", &Make<CComboBox_NoChange>},
    {"CMB_D039_SPPaperSize", &Make<CComboBox_NoChange>},
    {"CMB_D039_SPPaperSize2nd", &Make<CComboBox_NoChange>},
    {"CMB_D039_SPPaperType", &Make<CComboBox_NoChange>},
    {"CMB_D039_SPPaperType2nd", &Make<CComboBox_NoChange>},
};

// The number must match the digits in the row names: 35 goes with the D035 rows.
const CNamedControlGroup kGroupD035{NamedGroupOfDialog(35), kD035};
const CNamedControlGroup kGroupD036{NamedGroupOfDialog(36), kD036};
const CNamedControlGroup kGroupD037{NamedGroupOfDialog(37), kD037};
const CNamedControlGroup kGroupD039{NamedGroupOfDialog(39), kD039};

// A new group must also be listed here, since registration walks only this array.
constexpr const CNamedControlGroup* kGroups[] = {
    &kGroupD035,
    &kGroupD036,
    &kGroupD037,
    &kGroupD039,
};

} // namespace

void RegisterSpecialPageDialogControls()
{
    for (const CNamedControlGroup* group : kGroups) RegisterNamedControls(group);
    (void)RegisterMenuEntryClass("CMenu_SPSelectPaper", &MakeEntry<CMenu_SPSelectPaper>);
    (void)RegisterMenuEntryClass("CMenuAction_SPNoChange", &MakeEntry<CMenuAction_SPNoChange>);
    (void)RegisterMenuEntryClass("CMenuAction_SPTray8Inserter", &MakeEntry<CMenuAction_SPTray8Inserter>);
    (void)RegisterMenuEntryClass("CMenuItems_SPPaper", &MakeEntry<CMenuItems_SPPaper>);
    (void)RegisterMenuEntryClass("CMenuItems_SPPaperInDevice", &MakeEntry<CMenuItems_SPPaperInDevice>);
}

} // namespace Zqpf
