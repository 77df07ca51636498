// The named-control table as the plug-in's start-up fills it from every library: each layout name
// of the tabs, tab pages and dialogs yields its class with its construction values, whichever
// display asks; other names, and the same names in another case, keep their kind's class.

#include "ui/entry/sheet_parts.h"

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox_InputBinAndPaperInfo.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Summary.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/pictures/CBitmapCtrl_NupBooklet.h"
#include "ui/controls/radios/CRadioButtons.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/statics/CIconCtrl.h"
#include "ui/controls/statics/CStaticText.h"
#include "ui/controls/testhelpers/named_row_checks.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/controls/watermarks/CWaterMarkList.h"
#include "ui/dialogs/dialog_controls.h"
#include "ui/featurectrls/watermark/watermark_menus.h"
#include "ui/graphics/gdi/MiniGdi.h"
#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/favorite_controls.h"
#include "ui/favorites/file/favorite_file_buttons.h"
#include "ui/favorites/save/favorite_save_setting.h"
#include "ui/featurectrls/address/address_controls.h"
#include "ui/featurectrls/basic/basic_controls.h"
#include "ui/featurectrls/binding/binding_controls.h"
#include "ui/featurectrls/booklet/booklet_controls.h"
#include "ui/featurectrls/creep/creep_controls.h"
#include "ui/featurectrls/displays/poster_booklet_controls.h"
#include "ui/featurectrls/fax/fax_controls.h"
#include "ui/featurectrls/fonts/font_size_controls.h"
#include "ui/featurectrls/forms/form_controls.h"
#include "ui/featurectrls/graphics/CBitmapCtrl_ImageSettingsPreview.h"
#include "ui/featurectrls/graphics/CBitmapCtrl_Indicator.h"
#include "ui/featurectrls/graphics/graphics_tab_controls.h"
#include "ui/featurectrls/graphics/image_type_controls.h"
#include "ui/featurectrls/headerfooter/header_footer_controls.h"
#include "ui/featurectrls/margins/margins_controls.h"
#include "ui/featurectrls/options/options_controls.h"
#include "ui/featurectrls/paper/paper_controls.h"
#include "ui/featurectrls/poster/poster_controls.h"
#include "ui/featurectrls/previews/CBitmapCtrl_MixBitmap_KVL.h"
#include "ui/featurectrls/previews/CFinishingBitmap.h"
#include "ui/featurectrls/specialpages/sp_summary_controls.h"
#include "ui/featurectrls/units/units_controls.h"
#include "ui/featurectrls/watermark/watermark_controls.h"
#include "ui/sheets/controls/sheet_controls.h"
#include "ui/sheets/status/CButton_PrinterStatus.h"
#include "ui/specialpages/sp_dialog_controls.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/model/forms/CForm.h"

#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Zqpf {
namespace {

// One display name serves three places that have to agree: the dialog that Layout writes, the
// display that Make asks for, and the name that the button check expects back. It is taken from
// the shared row helpers, so their checks and the rows in this test speak of the same display.
constexpr const char* kDisplay = plvtest::kRowsDisplay;

using CCheck = plvtest::CRowCheck;

// Fixture for the tests that make controls. SetUp opens a sample printer and registers the
// libraries' named controls, a test then calls Layout with the names it needs, and Make creates
// one control by name from that layout. The model, the table and the UI info are built anew for
// each test. The registered groups are not fixture members, since they are added through free
// functions, so whatever a test adds to them by itself it has to take out again.
class CNamedControlTableTest : public ::testing::Test
{
protected:
    // The steps depend on each other: the printer is installed before it is opened, and the handle
    // reaches the table before any control is made. A failed ASSERT returns from SetUp at once,
    // and GoogleTest then skips the test body but still calls TearDown.
    void SetUp() override
    {
        // The watermark and favourites stores are kept under the printer's registry path.
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        // On success this fills the fixture's handle, which TearDown closes. The null third
        // argument asks for no particular defaults or access rights.
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
        // The table gets a copy of the handle, not the duty to close it. Closing stays with the
        // fixture, so there is one ClosePrinter for the one OpenPrinterW.
        t.printer = printer;
        // Puts the libraries' control groups where CCtrCreator finds them. It runs once for each
        // test that uses this fixture, so within one process it is called repeatedly and must bear
        // that. Without it the rows would have nothing to be checked against.
        RegisterSheetParts();
        // Every entry that Layout writes refers to this feature, so it has to exist in the table
        // before the first Layout call. Renaming it here means renaming it in the text built there
        // too.
        t.Feature("Staple", {"Off", "On"});
        t.Feature("InputBin", {"Auto", "Tray1"});
        // This feature and PDLKind decide which class the mixed-size picture gets. The big table
        // test leaves both as they stand here and expects CBitmapCtrl_MixBitmap, the class that
        // the mixed-size test ties to First with PCL. Those are the options listed first in these
        // two lines, so reordering the lists may change that row's result.
        t.Feature("pfsst_MixSizeSettingPattern", {"First", "Second"});
        t.Feature("PDLKind", {"PCL", "KVL"});
        // DecimalComma and Units are written straight into the options, with no Feature call in
        // this SetUp, unlike the four names above them. A test that wants another unit or
        // separator has to set it before it makes the control.
        t.options["DecimalComma"] = ".";
        t.options["Units"] = "Millimeter";
    }
    // Every name an entry of one dialog, of a kind whose generic class is another (a list box).
    void Layout(const std::vector<std::string>& names)
    {
        // The text begins with a RESDLL feature that has a single Layouts option naming L.DLL, and
        // the dialog follows it. The whole is one piece of description text, which is parsed in a
        // single SharedRules call at the end. The braces opened here are closed within this
        // literal.
        std::string text =
            "*Feature: RESDLL\n{\n    *Option: Layouts\n    {\n        *Name: \"L.DLL\"\n    }\n}\n";
        // Opens the dialog under the same name that Make passes as the display. The brace opened
        // here stays open through the loop and is closed by the last piece added in the
        // SharedRules call.
        text += std::string("*Dialog: ") + kDisplay + "\n{\n";
        // For a name X the loop adds the lines "*ListBox: X", an opening brace, "*Feature: Staple"
        // and a closing brace. Because each entry is a list box, a control that comes back as
        // CListBox shows that no named row was used for it. That makes the fallback easy to tell
        // from the classes in the table, none of which is plain CListBox.
        for (const std::string& name : names)
            text += "    *ListBox: " + name + "\n    {\n        *Feature: Staple\n    }\n";
        // The last brace closes the dialog, also when the list of names is empty, in which case
        // the dialog simply has no entries. Layout has to run before Make, which reads the model
        // that this call loads.
        model.SharedRules(text + "}\n");
    }
    // Runs after the test body and before the fixture's members are destroyed. It also runs when
    // SetUp stopped early.
    void TearDown() override
    {
        // The handle is still null if SetUp failed before or at OpenPrinterW, and then there is
        // nothing to close.
        if (printer) ClosePrinter(printer);
    }
    // Creates one control the way a sheet would ask for it by name, and hands ownership to the
    // caller. The context reaches the creator unchanged: the favourites rows need a
    // CDspFavoriteInfo there, while most other tests pass null. Layout must have listed the name
    // first if the fallback to the list box class is to be seen.
    std::unique_ptr<CCtrlBase> Make(const std::string& name, void* context)
    {
        // The creator is a temporary that is gone when this statement ends, so the control
        // returned outlives it. What does outlive the control are the UI info and the model data,
        // both fixture members whose addresses are given here.
        return CCtrCreator(&info, &model.data).CreateControl(name, nullptr, kDisplay, context);
    }

    // Starts as null so that TearDown can tell an opened printer from one that was not opened.
    HANDLE printer = nullptr;
    // Holds the parsed description and the table of features and options. Make hands its data
    // member to the creator, and several tests hand the same member to the favourites and
    // watermark classes, so they work on one shared state.
    plvtest::CControlsModel model;
    // A short name for the table inside the model. It has to be declared after the model, because
    // members are initialised in the order of their declaration and this reference binds to a part
    // of it.
    plvtest::CControlsTable& t = model.table;
    // The first three arguments are null and the last marks the document sheet. The controls are
    // therefore made without any real window behind this object, and a test must not rely on one.
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

// Gives the exact class of the object behind the pointer, not the pointer's declared type, because
// typeid looks at the dynamic type of a polymorphic object. An exact match is stricter than a
// dynamic_cast: a class derived from the expected one does not pass. The result refers to type
// information with static lifetime, so it stays usable after a temporary control has been deleted,
// as in the calls that pass Make's result directly.
template <typename T> std::type_index TypeOf(const std::unique_ptr<T>& made)
{
    // A null pointer yields the type void, which equals no control class. A control that was not
    // made thus shows up as an ordinary mismatch, where typeid on a dereferenced null pointer
    // would throw std::bad_typeid.
    return made ? std::type_index(typeid(*made)) : std::type_index(typeid(void));
}

// --- what a row's construction passes --------------------------------------------------------------
using plvtest::all;
using plvtest::decimal;
using plvtest::none;
using plvtest::offsets;
using plvtest::tag;
using plvtest::text;
using plvtest::trays;
// The shared check for plain buttons, used alone in many rows and combined through all() in
// others. It ignores the context argument, which is unnamed for that reason but must be there to
// fit the check's signature.
const CCheck button = [](CCtrlBase& made, void*) {
    // A plain button is expected to carry tag 0, whereas rows for radio buttons and some other
    // kinds name a tag of 3 through the tag() check.
    EXPECT_EQ(made.GetTag(), 0);
    // The cast to a reference throws std::bad_cast if the control is no CButton, so this check
    // fits only rows whose class stands on CButton. The message is added because the two compared
    // values alone do not say what the name belongs to.
    EXPECT_EQ(dynamic_cast<CButton&>(made).GetDisplayName(), kDisplay) << "the display that holds it";
};
// The table's summary buttons also start at value 0.
CCheck summary(const std::string& owner, const std::string& box)
{
    // Joins the shared summary check with a second one for the value. The call needs its plvtest
    // qualifier: inside this function the plain name means the function itself, which would then
    // call itself without end. For the same reason the using declarations above leave summary out.
    // The second part casts to CButtonSummary, so it holds for the classes derived from it too,
    // such as CButton_SelectPaper.
    return all({plvtest::summary(owner, box),
                [](CCtrlBase& made, void*) { EXPECT_EQ(dynamic_cast<CButtonSummary&>(made).Value(), 0); }});
}
// Makes a check for the move buttons, which share one class and differ by the number they are
// built with. The rows expect 1 for the two Decrease names and 0 for the two Increase names, so
// the class alone could not reveal that two rows had been swapped.
CCheck direction(INT expected)
{
    // The expected number is captured by value, because the check runs long after this function
    // has returned and its parameter is gone.
    return [=](CCtrlBase& made, void*) {
        // This check casts to CButton_SP_Move itself, so it can be used only in rows of that class
        // or of one derived from it. Another control would end in std::bad_cast.
        EXPECT_EQ(dynamic_cast<CButton_SP_Move&>(made).Direction(), expected);
    };
}
// Makes a check for classes that store the context pointer they were made with. T has to be named
// in the row because ControlContext is reached through the concrete class, not through CCtrlBase.
template <typename T> CCheck keeps()
{
    // Compares addresses, so it passes only if the control holds the very pointer given to Make
    // and not one to some copy. This works because the table test passes the same address to Make
    // and to the check.
    return
        [](CCtrlBase& made, void* context) { EXPECT_EQ(dynamic_cast<T&>(made).ControlContext(), context); };
}
// Makes a check for the controls of the favourites dialogs that take the registry and UI info out
// of the context when they are built, in contrast to keeps(), which looks for the context pointer
// itself.
template <typename T> CCheck favorite()
{
    // The lambda captures nothing. Both the control and the context arrive as arguments, so one
    // check object can be copied into a row and run later against any favourites context.
    return [](CCtrlBase& made, void* context) {
        // The cast from void* checks nothing. It is valid only because the table test passes the
        // address of a CDspFavoriteInfo as the context, so the object must be passed as exactly
        // that type and must not be null, since the next lines read through it.
        auto* info = static_cast<CDspFavoriteInfo*>(context);
        // T must be the class that the row expects. If the control is of another class, the cast
        // throws before anything is compared.
        auto& control = dynamic_cast<T&>(made);
        // The control is expected to return the same two values as the context, so it works on the
        // dialog's own objects. That is also why the context has to live longer than the control.
        EXPECT_EQ(control.RegInfo(), info->RegInfo());
        EXPECT_EQ(control.UIInfo(), info->UIInfo());
    };
}
// One expectation of the table: a name, the exact class it must produce, and a check of the values
// passed to that class. The class is compared separately, so a check needs to look only at the
// values.
struct CRow
{
    // Points to a string literal, so copying a row is cheap and the name outlives the vector.
    const char* name;
    // A std::type_index and not a std::type_info, since the latter cannot be copied or kept in a
    // container. The typeid expressions in the rows convert to it implicitly.
    std::type_index type;
    // Called with the control that was made and the context it was made with. Rows that have no
    // value worth checking use none, so the test can call this without asking whether it is set.
    CCheck check;
};

// Builds the full list of expectations on each call. A new named control needs a row here, or its
// class and values go unchecked. The names have to be written in the exact case of the control
// table, because the lookup tells cases apart.
std::vector<CRow> TableRows()
{
    // Several names may share a class, and then the check is what separates them:
    // CSpinEditBox_Decimal appears with decimal(0, 10, true), decimal(1, 10, true), decimal(2,
    // 100, true) and decimal(2, 100, false). Mind the first argument of summary as well: the rows
    // of D035 and D037 expect a fixed dialog name, while BTN_D036_InsertSelectPaper expects
    // kDisplay, the display that asked. Copying one of these rows for a new button means deciding
    // which of the two applies.
    return {
        {"BTN_T005_Defaults", typeid(CButton_PrintPosition_Default), button},
        {"BTN_C006_Defaults", typeid(CButton_PrintPosition_Default), button},
        {"RBN_D016_Units", typeid(CRadioButtons_BookletCreationUnits), tag(3)},
        {"TXT_D016_CenterMarginsUnit", typeid(CStaticText_BookletCreationUnits), text(0)},
        {"BTN_D024_Defaults", typeid(CButton_PrintPosition_Default), button},
        {"RBN_D024_Units", typeid(CRadioButtons_PrintPositionUnits), tag(3)},
        {"TXT_D024_LeftRightShift", typeid(CStaticText_PrintPositionUnits), text(0)},
        {"TXT_D024_UpDownShift", typeid(CStaticText_PrintPositionUnits), text(0)},
        {"RBN_D025_Units", typeid(CRadioButtons_BookletFinishingUnits), tag(3)},
        {"TXT_D025_CenterMarginsUnit", typeid(CStaticText_BookletFinishingUnits), text(0)},
        {"BTN_D027_OK", typeid(CButton_EmailAddressOk), button},
        {"EDT_D027_EMailAddress", typeid(CEditBox_EmailAddress), none},
        {"BTN_D032_OptionsDefault", typeid(CButton_DefaultOptions), button},
        {"CMB_D032_SettingsToChange", typeid(CComboBox_SettingsToChange), none},
        {"LST_D032_InstallableOptionList", typeid(CListBox_OptionList), none},
        {"ST_D032_ProductName", typeid(CStaticText_ProductName), text(0)},
        {"BTN_D038_GetPrinterInfomation", typeid(CButton_GetprinterInfomation), button},
        {"EDT_D038_ADCResult", typeid(CEdit_ADCResult), none},
        {"RBN_D038_BiDirectionalCommunication", typeid(CRadioButtons_BiDirectionalCommunication), tag(3)},
        {"CMB_D046_TabMarginShift", typeid(CComboBox_TabMarginShift), none},
        {"RBN_D046_Units", typeid(CRadioButtons_TabMarginShiftUnits), tag(3)},
        {"SPN_D046_TabMarginShiftValue", typeid(CSpinEditBox_TabMarginShiftValue), decimal(1, 10, true)},
        {"TXT_D046_TabMarginShiftUnit", typeid(CStaticText_TabMarginShiftUnitsText), text(0)},
        {"CMB_D061_CreepPaperType", typeid(CComboBox_CreepPaperType), none},
        {"SPN_D061_CreepMarginSize", typeid(CSpinEditBox_CreepMarginSize), decimal(0, 10, true)},
        {"BTN_D075_OK", typeid(CButton_URLOk), button},
        {"EDT_D075_SpecifyURL", typeid(CEditBox_URL), none},
        {"CMB_D078_CreepPaperType", typeid(CComboBox_CreepPaperType), none},
        {"RBN_D078_Units", typeid(CRadioButtons_CreepSettingUnits), tag(3)},
        {"SPN_D078_CreepMarginSize", typeid(CSpinEditBox_CreepMarginSize), decimal(0, 10, true)},
        {"TXT_T001_AccountingInfo", typeid(CStaticText_Info), text(0)},
        {"TXT_T001_BiDiSetupInfo", typeid(CStaticText_Info), text(0)},
        {"TXT_T001_InstallableOptionsInfo", typeid(CStaticText_Info), text(0)},
        {"BMP_T003_BidiLink", typeid(CActionBitmap_BidiLink), none},
        {"BMP_T003_Corporation", typeid(CActionBitmap_Corporation), none},
        {"BMP_T003_Favorites", typeid(CBitmapCtrl_Favorites), none},
        {"BMP_T003_OutputColor", typeid(CBitmapCtrl_OutputColor), none},
        {"BMP_T003_SelectFinishingA", typeid(CBitmapCtrl_FinisherSummaryA), none},
        {"BMP_T003_SelectFinishingB", typeid(CBitmapCtrl_FinisherSummaryB), none},
        {"BTN_PaperOutputDefaults", typeid(CButton_DefaultPaperOutput), button},
        {"BTN_T003_EditSetting", typeid(CButton_OpenEditSetting), button},
        {"BTN_T003_InvokeEWS", typeid(CButton_PrinterStatus), none},
        {"BTN_T003_JobTypeSetup", typeid(CButton_DOT), button},
        {"BTN_T003_LoadSetting", typeid(CButton_OpenLoadSetting), button},
        {"BTN_T003_SaveSetting", typeid(CButton_OpenSaveSetting), button},
        {"BTN_T003_SelectFinishing", typeid(CButtonSummary),
         summary("TAB_T003_PaperOutput", "EDT_T003_FinishingSummary")},
        {"BTN_T003_SelectPaper", typeid(CButton_SelectPaper),
         summary("TAB_T003_PaperOutput", "EDT_T003_PaperSummary")},
        {"CMB_T003_OutputColor", typeid(CComboBox_OutputColor), none},
        {"CMB_T003_OutputMethod", typeid(CComboBox_OutputMethod), none},
        {"CMB_T003_SelectFavoriteName", typeid(CComboBox_SelectFavoriteName), none},
        {"EDT_T003_FinishingSummary", typeid(CEditBox_FinishingSummary), none},
        {"EDT_T003_PaperSummary", typeid(CEditBox_PaperSummary), none},
        {"TXT_T003_Favorites", typeid(CStaticText_Favorites), text(3)},
        {"BMP_T005_Brightness", typeid(CBitmapCtrl_Lightness), none},
        {"CHK_T005_TonerSave", typeid(CCheckBox_TonerSave), none},
        {"CMB_T005_TonerSave", typeid(CComboBox_TonerSave), none},
        {"EDT_T005_AppZoomValue", typeid(CEditBox_AppZoomValue), none},
        {"EDT_T005_ImageShiftSummary", typeid(CEditBox_ImageShiftSummary), none},
        {"SLD_T005_AppZoomValue", typeid(CSliderCtrl_AppZoomValue), tag(3)},
        {"BMP_T006_BookletFinishingBitmap", typeid(CBitmapCtrl_NupBooklet), none},
        {"BTN_T006_Defaults", typeid(CButton_DefaultLayoutWatermark), button},
        {"BTN_T006_OpenBookletFinishing", typeid(CButton_OpenBookletFinishing), button},
        {"BTN_T006_Watermark", typeid(CButtonSummary),
         summary("TAB_T006_LayoutWatermark", "EDT_T006_Watermark")},
        {"CMB_T006_ImageOrder", typeid(CComboBox_ImageOrder), none},
        {"EDT_T006_Watermark", typeid(CEditBox_WatermarkSummary), none},
        {"RBN_T006_PageLayout", typeid(CRadioButtons_PageLayout), tag(3)},
        {"BMP_T009_Brightness", typeid(CBitmapCtrl_Lightness), none},
        {"BMP_T009_ImageTypePreview", typeid(CBitmapCtrl_ImageTypePreview), none},
        {"LST_T009_CMYKColorCorrection", typeid(CListBox_GraphicsMode), none},
        {"LST_T009_RGBColorCorrection", typeid(CListBox_GraphicsMode), none},
        {"BMP_T010_AddCovers", typeid(CActionBitmap_Covers), none},
        {"BMP_T010_AddExceptions", typeid(CActionBitmap_Exceptions), none},
        {"BMP_T010_AddInserts", typeid(CActionBitmap_Inserts), none},
        {"BTN_T010_AddCovers", typeid(CButton_SP_AddCovers), none},
        {"BTN_T010_AddExceptions", typeid(CButton_SP_AddExceptions), none},
        {"BTN_T010_AddInserts", typeid(CButton_SP_AddInserts), none},
        {"BTN_T010_DecreasePageOrder", typeid(CButton_SP_Move), direction(1)},
        {"BTN_T010_IncreasePageOrder", typeid(CButton_SP_Move), direction(0)},
        {"BTN_T010_SpecialPagesDelete", typeid(CButton_SP_Delete), none},
        {"BTN_T010_SpecialPagesDeleteAll", typeid(CButton_SP_DeleteAll), none},
        {"BTN_T010_SpecialPagesEdit", typeid(CButton_SP_Edit), none},
        {"BTN_T010_SpecialPagesHelp", typeid(CButton_SP_Help), none},
        {"BTN_T010_SpecialPagesUndo", typeid(CButton_SP_Undo), none},
        {"LST_T010_SpecialPagesSummary", typeid(CListView_SP_Summary), none},
        {"BMP_T011_ImageTypePreview", typeid(CBitmapCtrl_ImageTypePreview), none},
        {"BTN_T011_Defaults", typeid(CButton_DefaultColor), button},
        {"BTN_T012_FaxExeTool", typeid(CButton_FaxExeTool), button},
        {"BMP_T013_FinishingBitmap", typeid(CFinishingBitmap), none},
        {"BTN_T013_Defaults", typeid(CButton_DefaultPaperOutput), button},
        {"BTN_T013_InvokeEWS", typeid(CButton_PrinterStatus), none},
        {"BTN_T013_JobTypeSetup", typeid(CButton_JobType), none},
        {"CHK_T013_ApplicationZoom", typeid(CCheckBox_ApplicationZoom), none},
        {"CLI_T013_BOOKLET", typeid(CClickIconCtrl_Booklet), offsets(8, 8)},
        {"CLI_T013_COLORMODE", typeid(CClickIconCtrl), offsets(9, 9)},
        {"CMB_T013_Booklet", typeid(CComboBox_Booklet), none},
        {"CMB_T013_DualColorHue", typeid(CIconicComboBox_DualColorHue), none},
        {"CMB_T013_ImageOrder", typeid(CIconicComboBox_ImageOrder), none},
        {"CMB_T013_ImageOrder_Orsky", typeid(CIconicComboBox_ImageOrder), none},
        {"CMB_T013_JobType", typeid(CComboBox_JobType), none},
        {"CMB_T013_OutputPaperSize", typeid(CComboBox_PaperSizeKVL), none},
        {"CMB_T013_PaperSize", typeid(CComboBox_PaperSizeKVL), none},
        {"CMB_T013_SelectFavoriteName", typeid(CComboBox_SelectFavoriteName), none},
        {"CMB_T013_SelectFavoriteName_Orsky", typeid(CComboBox_SelectFavoriteName_Orsky), none},
        {"EDT_T013_SpecifyZoomValue", typeid(CEditBox_ApplicationZoom), none},
        {"SPN_T013_Copies", typeid(CSpinEditBox_Copies), none},
        {"SPN_T013_Copies_Orsky", typeid(CSpinEditBox_Copies_Orsky), none},
        {"TXT_T013_PaperSizeZoomInfo", typeid(CStaticText_ZoomInfo_AdvancePaperSelection), text(0)},
        {"BMP_T014_wmPreviewBitmap", typeid(CBitmapCtrl_WatermarkPreview), none},
        {"BTN_T014_Defaults", typeid(CButton_DefaultT014), none},
        {"BTN_T014_DeleteWatermark", typeid(CButton_DelWM), none},
        {"BTN_T014_EditWatermark", typeid(CButton_EditWM), none},
        {"BTN_T014_NewWatermark", typeid(CButton_NewWM), none},
        {"BTN_T014_OpenQuenliaSettings", typeid(CButton_OpenQuenliaSettings), none},
        {"BTN_T014_RegisterForm", typeid(CButton_OpenRegisterForm), none},
        {"EDT_T014_FormOverlayName", typeid(CEditBox_FormOverlayName), none},
        {"LST_T014_Watermark", typeid(CListBox_WaterMark), none},
        {"BMP_T016_FinishingBitmap", typeid(CFinishingBitmap), none},
        {"BTN_T016_InvokeEWS", typeid(CButton_PrinterStatus), none},
        {"BTN_T016_OpenStapleOrPunch", typeid(CButton_DOT), button},
        {"CLI_T016_BOOKLET", typeid(CClickIconCtrl_Booklet), offsets(8, 8)},
        {"CLI_T016_COLORMODE", typeid(CClickIconCtrl), offsets(9, 9)},
        {"CMB_T016_InputBin", typeid(CComboBox_InputBinAndPaperInfo), trays(true)},
        {"CMB_T016_SelectFavoriteName_Orsky", typeid(CComboBox_SelectFavoriteName_Orsky), none},
        {"TXT_T016_OutputBin", typeid(CStaticText_OutputBin), text(0)},
        {"TXT_T016_PaperSizeZoomInfo", typeid(CStaticText_ZoomInfo_AdvancePaperSelection), text(0)},
        {"BMP_T017_Contrast", typeid(CBitmapCtrl_Lightness), none},
        {"BMP_T017_ImageSettingsPreview", typeid(CBitmapCtrl_ImageSettingsPreview), none},
        {"BMP_T017_Lightness", typeid(CBitmapCtrl_Lightness), none},
        {"LST_T017_DualColorHue", typeid(CListBox_DualColorHue), none},
        {"LST_T017_ImageType", typeid(CListBox_ImageType), none},
        {"SPN_T017_Contrast", typeid(CSpinEditBox_Density), none},
        {"SPN_T017_Lightness", typeid(CSpinEditBox_Density), none},
        {"SPN_T017_Saturation", typeid(CSpinEditBox_Density), none},
        {"BMP_T018_FinishingBitmap", typeid(CFinishingBitmap), none},
        {"CHK_T018_EnablePerfectBinding", typeid(CCheckBox_PerfectBinding), none},
        {"BTN_C002_Defaults", typeid(CButton_DefaultProFile), button},
        {"BTN_C002_InputImage", typeid(CButton_BrowseProFile), button},
        {"BTN_C002_Pro_BrowseMonitor", typeid(CButton_BrowseProFile), button},
        {"CMB_C002_PRO_INPUTIMAGE", typeid(CComboBox_ProFile), none},
        {"CMB_C002_PRO_MONITOR", typeid(CComboBox_ProFile), none},
        {"RBN_C002_ProFileSettings", typeid(CRadioButtons_ProFileSettings), tag(3)},
        {"BMP_C008_CutMethodBitmap", typeid(CBitmapCtrl_CutMethod), none},
        {"CMB_C008_BodyPaperSize", typeid(CComboBox_PerfectBindingPaperSize), none},
        {"CMB_C008_CutMethod", typeid(CComboBox_CutMethod), none},
        {"CMB_C008_FinishingSize", typeid(CComboBox_PerfectBindingPaperSize), none},
        {"RBN_C008_Units", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_C008_FinishingSizeLength", typeid(CSpinEditBox_FinishingSizeLength), none},
        {"SPN_C008_FinishingSizeWidth", typeid(CSpinEditBox_FinishingSizeWidth), none},
        {"CMB_C009_CoverPaperSize", typeid(CComboBox_PerfectBindingPaperSize), none},
        {"LST_C010_PerfectBindingSettingSummary", typeid(CListBox_PB_Summary), none},
        {"SPN_C011_FinishingSizeShift_Fore", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C011_FinishingSizeShift_Fore_TopBind", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C011_FinishingSizeShift_HeadTail", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C011_FinishingSizeShift_HeadTail_TopBind", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C012_ImagePositionShift_Height", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C012_ImagePositionShift_Width", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C013_TrimAngleShift_Fore", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C013_TrimAngleShift_Head", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C013_TrimAngleShift_Head_TopBind", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C013_TrimAngleShift_Tail", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C013_TrimAngleShift_Tail_TopBind", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C014_TrimPositionShift_HeadTail", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C014_TrimPositionShift_HeadTail_TopBind", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C015_CoverPositionShift_Horizontal", typeid(CSpinEditBox_PerfectBinding), none},
        {"SPN_C015_CoverPositionShift_Vertical", typeid(CSpinEditBox_PerfectBinding), none},
        {"BTN_D001_Defaults", typeid(CButton_DefaultAccounting), button},
        {"CMB_D001_AccountingSystem", typeid(CComboBox_AccountingSystem), none},
        {"CMB_D001_SpecifyJobOwnerName", typeid(CComboBox_SpecifyJobOwnerName), none},
        {"EDT_D001_AccountID", typeid(CEditBoxSBCS), none},
        {"EDT_D001_BillingID", typeid(CEditBox_BillingID), none},
        {"EDT_D001_BillingIDPassword", typeid(CEditBox_BillingIDPassword), none},
        {"EDT_D001_DomainID", typeid(CEditBoxSBCS), none},
        {"EDT_D001_JobOwnerName", typeid(CEditBox_JobOwnerName_Init), none},
        {"EDT_D001_JobOwnerNamePassword", typeid(CEditBox_JobOwnerNamePassword), none},
        {"EDT_D002_RetrieveDocName", typeid(CEditBoxMBCS_DocName), none},
        {"EDT_D002_SecurePrintPasscode", typeid(CEditBox_SecurePrintPasscode), none},
        {"EDT_D002_SecurePrintUserID", typeid(CEditBox_SecurePrintUserID), none},
        {"EDT_D003_RetrieveDocName", typeid(CEditBoxMBCS_DocName), none},
        {"EDT_D003_SecurePrintUserID", typeid(CEditBox_SecurePrintUserID), none},
        {"EDT_D004_RetrieveDocName", typeid(CEditBoxMBCS_DocName), none},
        {"EDT_D005_MailboxNumber", typeid(CEditBox_MailBoxNumber), none},
        {"EDT_D005_MailboxPassword", typeid(CEditBox_MailboxPassword), none},
        {"EDT_D005_RetrieveDocName", typeid(CEditBoxMBCS_DocName), none},
        {"CMB_D007_PaperSize", typeid(CComboBox_PaperSize), none},
        {"EDT_D007_PaperSummary", typeid(CEditBox_PaperSummary), none},
        {"TXT_D007_ZoomInfo", typeid(CStaticText_ZoomInfo_AdvancePaperSelection), text(0)},
        {"CMB_D008_BackCoverTray", typeid(CComboBox_InputBinAndPaperInfo), trays(true)},
        {"CMB_D008_FrontCoverTray", typeid(CComboBox_InputBinAndPaperInfo), trays(true)},
        {"CMB_D008_SeparatorTray", typeid(CComboBox_InputBinAndPaperInfo), trays(true)},
        {"EDT_D008_SeparatorLocations", typeid(CEditBox_SeparatorLocations), none},
        {"BTN_D009_Defaults", typeid(CButton_TransparencySeparators_Default), button},
        {"CMB_D009_OHPPaperTray", typeid(CComboBox_InputBinAndPaperInfo), trays(false)},
        {"EDT_D009_PaperSummary", typeid(CEditBox_PaperSummary), none},
        {"BMP_D010_MixBitmap", typeid(CBitmapCtrl_MixBitmap), none},
        {"TXT_D010_MixPageSize", typeid(CStaticText_MixPageSize), text(3)},
        {"TXT_D010_MixSizeInfo", typeid(CStaticText_MixPageInfo), text(0)},
        {"RBN_D014_FoldingType", typeid(CRadioButtons_FoldingType), tag(3)},
        {"RBN_D014_Units", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D014_TrimWidth", typeid(CSpinEditBox_TrimWidth), decimal(1, 10, true)},
        {"TXT_D014_BIFOLDMULTIPLETITLE", typeid(CStaticTextTitle_FoldingType), text(3)},
        {"TXT_D014_BIFOLDSINGLETITLE", typeid(CStaticTextTitle_FoldingType), text(3)},
        {"TXT_D014_CTRIFOLDSINGLETITLE", typeid(CStaticTextTitle_FoldingType), text(3)},
        {"TXT_D014_TrimmingSize", typeid(CStaticText_TrimmingSize), text(0)},
        {"TXT_D014_UnitTrimWidth", typeid(CStaticText_Units), text(0)},
        {"TXT_D014_ZTRIFOLDSINGLETITLE", typeid(CStaticTextTitle_FoldingType), text(3)},
        {"BMP_D016_BookletFinishingBitmap", typeid(CBitmapCtrl_NupBooklet), none},
        {"EDT_D016_SheetsPerSubsets", typeid(CEditBox_SheetsPerSubsets), none},
        {"RBN_D016_BookletFinishing", typeid(CRadioButtons_BookletFinishing), tag(3)},
        {"RBN_D016_Divide", typeid(CRadioButtons_Divide), tag(3)},
        {"SPN_D016_CenterMarginWidth", typeid(CSpinEditBox_CenterMarginWidth), decimal(0, 10, true)},
        {"BTN_D018_DeleteSetting", typeid(CButton_DeleteSetting),
         all({favorite<CButton_DeleteSetting>(), button})},
        {"BTN_D018_SaveSetting", typeid(CButton_FavoriteOk_PS), button},
        {"CMB_D018_SaveSettingName", typeid(CEditComboBox_Favorite_PS),
         favorite<CEditComboBox_Favorite_PS>()},
        {"BTN_D019_DeleteSetting", typeid(CButton_DeleteSetting),
         all({favorite<CButton_DeleteSetting>(), button})},
        {"CMB_D019_LoadSettingName", typeid(CComboBox_Favorite_PS), favorite<CComboBox_Favorite_PS>()},
        {"CMB_D022_CMYKColorCorrection", typeid(CComboBox_RGBColorCorrection), none},
        {"CMB_D022_RGBColorCorrection", typeid(CComboBox_RGBColorCorrection), none},
        {"BMP_D023_INDICATOR", typeid(CBitmapCtrl_Indicator), none},
        {"SPN_D023_HighDensity", typeid(CSpinEditBox_Density), none},
        {"SPN_D023_LowDensity", typeid(CSpinEditBox_Density), none},
        {"SPN_D023_MiddleDensity", typeid(CSpinEditBox_Density), none},
        {"SPN_D024_LeftRightShift", typeid(CSpinEditBox_Decimal), decimal(1, 10, true)},
        {"SPN_D024_UpDownShift", typeid(CSpinEditBox_Decimal), decimal(1, 10, true)},
        {"BMP_D025_BookletFinishingBitmap", typeid(CBitmapCtrl_NupBooklet), none},
        {"EDT_D025_SheetsPerSubsets", typeid(CEditBox_SheetsPerSubsets), none},
        {"RBN_D025_BookletFinishing", typeid(CRadioButtons_BookletFinishing), tag(3)},
        {"RBN_D025_Divide", typeid(CRadioButtons_Divide), tag(3)},
        {"SPN_D025_CenterMarginWidth", typeid(CSpinEditBox_CenterMarginWidth), decimal(0, 10, true)},
        {"BMP_D026_wmPreviewBitmap", typeid(CBitmapCtrl_WatermarkPreview), none},
        {"BTN_D026_Defaults", typeid(CButton_DefaultWatermark), button},
        {"BTN_D026_wmOpenSelectBitmap", typeid(CButton_OpenSelectBitmap), button},
        {"BTN_D026_wmOpenStampColor", typeid(CButton_OpenStampColor), button},
        {"BTN_D026_wmOpenStampFont", typeid(CButton_OpenStampFont), button},
        {"EDT_D026_wmName", typeid(CEditBox_WmName), none},
        {"EDT_D026_wmText", typeid(CEditBox_WmName), none},
        {"RBN_D026_wmPosition", typeid(CRadioButtons_WmPosition), tag(3)},
        {"RBN_D026_wmUnits", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D026_wmHorizontal", typeid(CSpinEditBox_Decimal), decimal(0, 10, true)},
        {"SPN_D026_wmVertical", typeid(CSpinEditBox_Decimal), decimal(0, 10, true)},
        {"RBN_D028_Units", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D028_MarginShiftSide1", typeid(CSpinEditBox_Decimal), decimal(0, 10, true)},
        {"SPN_D028_MarginShiftSide2", typeid(CSpinEditBox_Decimal), decimal(0, 10, true)},
        {"TXT_D028_MarginShiftSide1_Units", typeid(CStaticText_Units), text(0)},
        {"TXT_D028_MarginShiftSide2_Units", typeid(CStaticText_Units), text(0)},
        {"BMP_D029_CORPORATELOGO", typeid(CBitmapCtrl_CorporationLogo), none},
        {"BTN_D029_ExecuteWebSite", typeid(CButton_ExecuteWebSite), button},
        {"TXT_D029_AboutModelName", typeid(CStaticText_VersionInfo), text(0)},
        {"TXT_D029_CommentInfo", typeid(CStaticText_VersionInfo), text(0)},
        {"TXT_D029_CopyRightInfo", typeid(CStaticText_VersionInfo), text(0)},
        {"TXT_D029_LogEnabler", typeid(CStaticText_VersionInfo), text(0)},
        {"TXT_D029_VersionInfo", typeid(CStaticText_VersionInfo), text(0)},
        {"BTN_D030_OK", typeid(CButton_EnterUserDetailsOk), button},
        {"EDT_D030_AccountID_Popup", typeid(CEditBox_AccountID_Popup), none},
        {"EDT_D030_BillingIDPassword_Popup", typeid(CEditBox_BillingIDPassword), none},
        {"EDT_D030_BillingID_Popup", typeid(CEditBox_BillingID_Popup), none},
        {"EDT_D030_DomainID_Popup", typeid(CEditBox_DomainID_Popup), none},
        {"EDT_D030_JobOwnerNamePassword_Popup", typeid(CEditBox_JobOwnerNamePassword), none},
        {"EDT_D030_JobOwnerName_Popup", typeid(CEditBox_JobOwnerName_Popup), none},
        {"RBN_D034_CustomPageUnits", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D034_CustomPageLength", typeid(CSpinEditBox_Decimal), decimal(1, 10, true)},
        {"SPN_D034_CustomPageWidth", typeid(CSpinEditBox_Decimal), decimal(1, 10, true)},
        {"TXT_D034_UNITCUSTOMPAGELENGTH", typeid(CStaticText_Units), text(0)},
        {"TXT_D034_UNITCUSTOMPAGEWIDTH", typeid(CStaticText_Units), text(0)},
        {"BTN_D035_BackCoverSelectPaper", typeid(CButton_SPSelectPaper),
         summary("DLG_D035_AddCovers", "EDT_D035_BackCoverPaperSummary")},
        {"BTN_D035_CoverSelectPaper", typeid(CButton_SPSelectPaper),
         summary("DLG_D035_AddCovers", "EDT_D035_CoverPaperSummary")},
        {"BTN_D035_Defaults", typeid(CButton_DefaultSPPaper), button},
        {"CMB_D035_CoverOptions", typeid(CComboBox_CoverOptions), none},
        {"EDT_D035_BackCoverPaperSummary", typeid(CEditBox_SPPaperSummary), none},
        {"EDT_D035_CoverPaperSummary", typeid(CEditBox_SPPaperSummary), none},
        {"EDT_D035_JobSettingReferenceSummary", typeid(CEditBox_SPPaperSummary), none},
        {"BTN_D036_Defaults", typeid(CButton_DefaultSPPaper), button},
        {"BTN_D036_InsertSelectPaper", typeid(CButton_SPSelectPaper),
         summary(kDisplay, "EDT_D036_InsertPaperSummary")},
        {"BTN_D036_OK", typeid(CButton_AddSPPages), button},
        {"CMB_D036_InsertOptions", typeid(CComboBox_InsertOptions), none},
        {"EDT_D036_InsertPages", typeid(CEditBox_Pages), none},
        {"EDT_D036_InsertPaperSummary", typeid(CEditBox_SPPaperSummary), none},
        {"EDT_D036_JobSettingReferenceSummary", typeid(CEditBox_SPPaperSummary), none},
        {"BMP_D037_ExceptionDuplex", typeid(CSelectOptionBitmap_NoChange), none},
        {"BTN_D037_Defaults", typeid(CButton_DefaultSPPaper), button},
        {"BTN_D037_ExceptionSelectPaper", typeid(CButton_SPSelectPaper),
         summary("DLG_D037_AddExceptions", "EDT_D037_ExceptionPaperSummary")},
        {"BTN_D037_OK", typeid(CButton_AddSPPages), button},
        {"CMB_D037_ExceptionDuplex", typeid(CComboBox_NoChange), none},
        {"EDT_D037_ExceptionPages", typeid(CEditBox_Pages), none},
        {"EDT_D037_ExceptionPaperSummary", typeid(CEditBox_SPPaperSummary), none},
        {"EDT_D037_JobSettingReferenceSummary", typeid(CEditBox_SPPaperSummary), none},
        {"BTN_D039_Defaults", typeid(CButton_DefaultSPPaper), button},
        {"BTN_D039_Defaults2nd", typeid(CButton_DefaultSPPaper), button},
        {"CMB_D039_SPPaperColor", typeid(CComboBox_NoChange), none},
        {"CMB_D039_SPPaperColor2nd", typeid(CComboBox_NoChange), none},
        {"CMB_D039_SPPaperSize", typeid(CComboBox_NoChange), none},
        {"CMB_D039_SPPaperSize2nd", typeid(CComboBox_NoChange), none},
        {"CMB_D039_SPPaperType", typeid(CComboBox_NoChange), none},
        {"CMB_D039_SPPaperType2nd", typeid(CComboBox_NoChange), none},
        {"EDT_D039_SPPaperSummary", typeid(CEditBox_SPPaperSummary), none},
        {"EDT_D039_SPPaperSummary2nd", typeid(CEditBox_SPPaperSummary), none},
        {"RBN_D040_CustomPageUnits", typeid(CRadioButtons_Units), tag(3)},
        {"RBN_D040_CustomPageUnits2nd", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D040_CustomPageLength", typeid(CSpinEditBox_Decimal), decimal(1, 10, true)},
        {"SPN_D040_CustomPageLength2nd", typeid(CSpinEditBox_Decimal), decimal(1, 10, true)},
        {"SPN_D040_CustomPageWidth", typeid(CSpinEditBox_Decimal), decimal(1, 10, true)},
        {"SPN_D040_CustomPageWidth2nd", typeid(CSpinEditBox_Decimal), decimal(1, 10, true)},
        {"TXT_D040_CustomPageLength_Unit", typeid(CStaticText_Units), text(0)},
        {"TXT_D040_CustomPageLength_Unit2nd", typeid(CStaticText_Units), text(0)},
        {"TXT_D040_CustomPageWidth_Unit", typeid(CStaticText_Units), text(0)},
        {"TXT_D040_CustomPageWidth_Unit2nd", typeid(CStaticText_Units), text(0)},
        {"BMP_D045_AddCovers", typeid(CActionBitmap_Covers), none},
        {"BMP_D045_AddExceptions", typeid(CActionBitmap_Exceptions), none},
        {"BMP_D045_AddInserts", typeid(CActionBitmap_Inserts), none},
        {"BTN_D045_AddCovers", typeid(CButton_SP_AddCovers), none},
        {"BTN_D045_AddExceptions", typeid(CButton_SP_AddExceptions), none},
        {"BTN_D045_AddInserts", typeid(CButton_SP_AddInserts), none},
        {"BTN_D045_DecreasePageOrder", typeid(CButton_SP_Move), direction(1)},
        {"BTN_D045_IncreasePageOrder", typeid(CButton_SP_Move), direction(0)},
        {"BTN_D045_SpecialPagesDelete", typeid(CButton_SP_Delete), none},
        {"BTN_D045_SpecialPagesDeleteAll", typeid(CButton_SP_DeleteAll), none},
        {"BTN_D045_SpecialPagesEdit", typeid(CButton_SP_Edit), none},
        {"BTN_D045_SpecialPagesHelp", typeid(CButton_SP_Help), none},
        {"BTN_D045_SpecialPagesUndo", typeid(CButton_SP_Undo), none},
        {"LST_D045_SpecialPagesSummary", typeid(CListView_SP_Summary), none},
        {"BTN_D047_Browse", typeid(CButton_BrowseForm), none},
        {"EDT_D047_Folder", typeid(CEditBox_FormFolder), none},
        {"EDT_D047_FormName", typeid(CEditBox_FormName), none},
        {"BTN_D048_FavoriteDelete", typeid(CButton_FavoriteDelete),
         all({keeps<CButton_FavoriteDelete>(), button})},
        {"BTN_D048_FavoriteDown", typeid(CButton_FavoriteDown), all({keeps<CButton_FavoriteDown>(), button})},
        {"BTN_D048_FavoriteFileRead", typeid(CButton_FavoriteFileRead),
         all({keeps<CButton_FavoriteFileRead>(), button})},
        {"BTN_D048_FavoriteFileSave", typeid(CButton_OpenFavoriteFileSave),
         all({keeps<CButton_OpenFavoriteFileSave>(), button})},
        {"BTN_D048_FavoriteUp", typeid(CButton_FavoriteUp), all({keeps<CButton_FavoriteUp>(), button})},
        {"EDT_D048_FavoriteCommentEdit", typeid(CEditBox_CommentEdit), keeps<CEditBox_CommentEdit>()},
        {"EDT_D048_FavoriteNameEdit", typeid(CEditBox_SettingName), keeps<CEditBox_SettingName>()},
        {"LST_D048_FavoriteList", typeid(CListBox_FavoriteList), keeps<CListBox_FavoriteList>()},
        {"TV_D048_FavoriteTreeView", typeid(CTreeView_Favorite), all({keeps<CTreeView_Favorite>(), tag(3)})},
        {"BMP_D049_Contrast", typeid(CBitmapCtrl_Lightness), none},
        {"BMP_D049_ImageSettingsPreview", typeid(CBitmapCtrl_ImageSettingsPreview), none},
        {"BMP_D049_Lightness", typeid(CBitmapCtrl_Lightness), none},
        {"BMP_D049_Saturation", typeid(CBitmapCtrl_Lightness), none},
        {"SPN_D049_Contrast", typeid(CSpinEditBox_Density), none},
        {"SPN_D049_Lightness", typeid(CSpinEditBox_Density), none},
        {"SPN_D049_Saturation", typeid(CSpinEditBox_Density), none},
        {"BMP_D052_CustomFormPreview", typeid(CBitmapCtrl_CustomFormPreview), none},
        {"BTN_D052_Cancel", typeid(CButton_CustomFormCancel), button},
        {"BTN_D052_DeleteCustomForm", typeid(CButton_DeleteCustomForm), button},
        {"BTN_D052_OK", typeid(CButton_CustomFormOK), button},
        {"BTN_D052_SaveCustomForm", typeid(CButton_SaveCustomForm), button},
        {"CHK_D052_AddCustomForm", typeid(CCheckBox_AddCustomForm), none},
        {"CHK_D052_ShareCustomForm", typeid(CCheckBox_ShareCustomForm), none},
        {"CMB_D052_PaperType_CustomForm", typeid(CComboBox_PaperType_CustomForm), none},
        {"EDT_D052_CustomFormName", typeid(CEditBox_CustomFormName), none},
        {"LST_D052_CustomFormListView", typeid(CListView_FormList), tag(3)},
        {"RBN_D052_CustomFormUnits", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D052_CustomFormLength", typeid(CSpinEditBox_Decimal_CustomForm), decimal(1, 10, true)},
        {"SPN_D052_CustomFormWidth", typeid(CSpinEditBox_Decimal_CustomForm), decimal(1, 10, true)},
        {"TXT_D052_CustomFormInfo", typeid(CStaticText_FormInfo), text(0)},
        {"TXT_D052_CustomFormSizeInfo", typeid(CStaticText_FormSizeInfo), text(0)},
        {"TXT_D052_UNITCUSTOMFORMLENGTH", typeid(CStaticText_Units), text(0)},
        {"TXT_D052_UNITCUSTOMFORMWIDTH", typeid(CStaticText_Units), text(0)},
        {"BTN_D053_Browse", typeid(CButton_BrowseForm), none},
        {"EDT_D053_Folder", typeid(CEditBox_FormFolder), none},
        {"EDT_D053_FormOverlayName", typeid(CEditBox_FormOverlayName), none},
        {"CMB_D054_FontSetupNotAppFontSize", typeid(CEditComboBox_FontSize), none},
        {"CHK_D056_HFFontBold", typeid(CCheckBox_HFFontBoldItalic), none},
        {"CHK_D056_HFFontItalic", typeid(CCheckBox_HFFontBoldItalic), none},
        {"CMB_D056_HFFont", typeid(CComboBox_HFFont), none},
        {"CMB_D056_HFFontColor", typeid(CComboBox_HFFontColor), none},
        {"CMB_D056_HFFontSize", typeid(CEditComboBox_HFFontSize), none},
        {"LST_D056_HFPrintedItems", typeid(CListBox_HFPrintedItems), none},
        {"RBN_D056_HFPosition", typeid(CRadioButtons_HFPosition), none},
        {"CMB_D058_SaveSettingName", typeid(CEditComboBox_Favoriate_PCLKVL), none},
        {"EDT_D058_FavoriteCommentSave", typeid(CEditBox_CommentSave), none},
        {"CHK_D059_BookletTrim", typeid(CCheckBox_TrimWidth), none},
        {"RBN_D059_Units", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D059_TrimWidth", typeid(CSpinEditBox_TrimWidth), decimal(1, 10, true)},
        {"TXT_D059_DisplayTrimWidth", typeid(CStaticText_DisplayTrimWidth), text(0)},
        {"TXT_D059_UnitTrimWidth", typeid(CStaticText_Units), text(0)},
        {"BMP_D060_FinishingBitmap", typeid(CFinishingBitmap), none},
        {"CMB_D060_OHPPaperTray", typeid(CComboBox_InputBinAndPaperInfo), trays(false)},
        {"TXT_D060_PaperSizeZoomInfo", typeid(CStaticText_ZoomInfo_AdvancePaperSelection), text(0)},
        {"BMP_D061_FinishingBitmap", typeid(CFinishingBitmap), none},
        {"CMB_D061_PosterMode", typeid(CIconicComboBox_PosterMode), none},
        {"RBN_D061_Divide", typeid(CRadioButtons_Divide), tag(3)},
        {"RBN_D061_PageLayout", typeid(CRadioButtons_PageLayoutKVL), tag(3)},
        {"RBN_D061_Units", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D061_CenterMarginWidth", typeid(CSpinEditBox_Decimal), decimal(0, 10, true)},
        {"SPN_D061_CreepSize", typeid(CSpinEditBox_Decimal), decimal(2, 100, true)},
        {"SPN_D061_SheetsPerSubsets", typeid(CSpinEditBox_SheetsPerSubsets), none},
        {"SPN_D061_TrimWidth", typeid(CSpinEditBox_TrimWidth), decimal(1, 10, true)},
        {"TXT_D061_CenterMarginInfo", typeid(CStaticText_CenterMarginInfo), text(0)},
        {"TXT_D061_CenterMarginsUnit", typeid(CStaticText_Units), text(0)},
        {"TXT_D061_PaperSizeZoomInfo", typeid(CStaticText_ZoomInfo_AdvancePaperSelection), text(0)},
        {"TXT_D061_TrimmingSize", typeid(CStaticText_TrimmingSize), text(0)},
        {"TXT_D061_UnitTrimWidth", typeid(CStaticText_Units), text(0)},
        {"CMB_D066_InputBin", typeid(CComboBox_InputBinAndPaperInfo), trays(true)},
        {"CMB_D071_MarginsPaperSize", typeid(CComboBox_MarginsPaperSize), none},
        {"LST_D071_MarginsEntryList", typeid(CListBox_MarginsEntry), none},
        {"RBN_D071_Units", typeid(CRadioButtons_Units), tag(3)},
        {"SPN_D071_MarginsEntry_Bottom", typeid(CSpinEditBox_MarginBottom), none},
        {"SPN_D071_MarginsEntry_Left", typeid(CSpinEditBox_MarginLeft), none},
        {"SPN_D071_MarginsEntry_Right", typeid(CSpinEditBox_MarginRight), none},
        {"SPN_D071_MarginsEntry_Top", typeid(CSpinEditBox_MarginTop), none},
        {"TXT_D071_UnitMargins_Bottom", typeid(CStaticText_Units), text(0)},
        {"TXT_D071_UnitMargins_Left", typeid(CStaticText_Units), text(0)},
        {"TXT_D071_UnitMargins_Right", typeid(CStaticText_Units), text(0)},
        {"TXT_D071_UnitMargins_Top", typeid(CStaticText_Units), text(0)},
        {"SPN_D074_ScaleHorizontal", typeid(CSpinEditBox_Decimal), decimal(2, 100, false)},
        {"SPN_D074_ScaleVertical", typeid(CSpinEditBox_Decimal), decimal(2, 100, false)},
        {"SPN_D078_CreepSize", typeid(CSpinEditBox_Decimal), decimal(2, 100, true)},
    };
}

// Walks through the whole table: it lays out all row names at once, then makes each control with a
// favourites context and compares first the class and then the values. The same context goes to
// rows that do not care for it, which shows that it does not disturb them.
TEST_F(CNamedControlTableTest, EveryRowMakesItsClassWithItsValues)
{
    // Kept in a local variable because the rows are walked twice, once to gather the names for the
    // layout and once to make the controls.
    const std::vector<CRow> rows = TableRows();
    std::vector<std::string> names;
    // The layout has to hold the names before the first Make call, so they are gathered in a pass
    // of their own.
    for (const CRow& row : rows) names.push_back(row.name);
    // These two names match rows of the table except for case: the first differs in its prefix,
    // the second in its last word. They are laid out as entries of their own next to the right
    // spellings, so that the check at the end finds a list box for them and not merely an unknown
    // name.
    names.push_back("cmb_T013_JobType");
    names.push_back("SPN_T013_COPIES");
    // One call for the whole set. Every control below is then made from the same dialog, with the
    // right and the wrong spellings side by side.
    Layout(names);
    // Stands outside the loop so that it outlives the controls made inside it, some of which hold
    // pointers into it. The number 1001 comes back as the control id of its UI info, which the
    // ownership test further down reads again.
    CDspFavoriteInfo favorites(&model.data, 1001, nullptr);
    for (const CRow& row : rows) {
        // Adds the name to the message of each failure in this pass. The checks are shared
        // lambdas, so without it a failure would point to the same source line for dozens of rows.
        SCOPED_TRACE(row.name);
        // Declared before the macro because ASSERT_NO_THROW runs its statement in a block of its
        // own, and a variable declared in there would be gone on the next line.
        std::unique_ptr<CCtrlBase> made;
        // An exception in a constructor is reported here under the name of its row. As an ASSERT
        // it ends the test, so the rows after it are not tried in that run.
        ASSERT_NO_THROW(made = Make(row.name, &favorites));
        // Has to be fatal, because the check below dereferences the pointer.
        ASSERT_NE(made, nullptr);
        // Not fatal, so a wrong class is reported with the row's name and the check still runs. If
        // that check then casts to the expected class, it throws std::bad_cast, which GoogleTest
        // by default reports as a failure that ends the test. The first message is thus the one to
        // read.
        EXPECT_EQ(TypeOf(made), row.type);
        // The context must be the same address that Make received, since keeps() compares it with
        // the pointer stored in the control and favorite() reads the expected values from it.
        row.check(*made, &favorites);
    }
    // Both spellings are in the layout as list boxes, so a lookup that ignored case would give
    // CComboBox_JobType and CSpinEditBox_Copies here. The expected CListBox shows that the name
    // was compared exactly and that the creator went on to the class of the entry's kind.
    for (const char* other : {"cmb_T013_JobType", "SPN_T013_COPIES"})
        EXPECT_EQ(TypeOf(Make(other, &favorites)), std::type_index(typeid(CListBox)))
            << other << ": another case";
}

// Two groups of favourites names react differently to a null context. The five names of D018 and
// D019 are passed over, and the creator falls back to the list box class. The three D048 names
// tried here still give their own class. Code that makes the former without a context therefore
// gets a working but generic control, not an error.
TEST_F(CNamedControlTableTest, TheFavouritesDialogsNamesNeedTheirContextTheEditDialogsDoNot)
{
    // BTN_D018_SaveSetting belongs here although its row in the table checks no favourites values,
    // only the plain button ones. Its need for a context can be seen in this test alone.
    const char* const saveAndLoad[] = {"BTN_D018_DeleteSetting", "BTN_D018_SaveSetting",
                                       "CMB_D018_SaveSettingName", "BTN_D019_DeleteSetting",
                                       "CMB_D019_LoadSettingName"};
    // One button, one edit box and one tree stand for the D048 group. Their rows in the table use
    // keeps(), so with a real context they store it, and here they are made with none.
    const char* const edit[] = {"BTN_D048_FavoriteUp", "EDT_D048_FavoriteNameEdit",
                                "TV_D048_FavoriteTreeView"};
    // Both groups go into one layout as list boxes. The vector turns the literals into
    // std::string, which is what Layout takes.
    std::vector<std::string> names(std::begin(saveAndLoad), std::end(saveAndLoad));
    names.insert(names.end(), std::begin(edit), std::end(edit));
    Layout(names);
    // The loop uses EXPECT, so one run reports each of the five names that does not fall back. The
    // control is a temporary here and is deleted at the end of the statement, after its type has
    // been read.
    for (const char* name : saveAndLoad)
        EXPECT_EQ(TypeOf(Make(name, nullptr)), std::type_index(typeid(CListBox)))
            << name << ": the kind's class";
    // If the named row were skipped, this would be CListBox, as in the loop above. Getting the
    // button class proves that the row was used without a context.
    EXPECT_EQ(TypeOf(Make("BTN_D048_FavoriteUp", nullptr)), std::type_index(typeid(CButton_FavoriteUp)));
    EXPECT_EQ(TypeOf(Make("EDT_D048_FavoriteNameEdit", nullptr)),
              std::type_index(typeid(CEditBox_SettingName)));
    // Held in a variable, unlike the two before it, because its stored context is read after its
    // class has been checked.
    const std::unique_ptr<CCtrlBase> tree = Make("TV_D048_FavoriteTreeView", nullptr);
    // Fatal because the cast on the next line would throw for any other class and hide the plain
    // mismatch message.
    ASSERT_EQ(TypeOf(tree), std::type_index(typeid(CTreeView_Favorite)));
    // The null context is stored as it came and is not replaced by some default, so code in this
    // class that uses the context has to expect null.
    EXPECT_EQ(dynamic_cast<CTreeView_Favorite&>(*tree).ControlContext(), nullptr);
}

// A dialog's library that lists the graphics tab's Defaults button with a class of its own.
class CDefaultsOfADialog final : public CButton
{
public:
    using CButton::CButton;
};
// The maker function that a table row points to: it unpacks the request and passes its fields to
// the constructor that the class inherits from CButton. The result converts to a pointer to the
// base class, which gives every maker the same signature.
std::unique_ptr<CCtrlBase> MakeDefaultsOfADialog(const CNamedControlRequest& r)
{
    // The order of the arguments is that of CButton's own constructor, because the class adds none
    // of its own and only inherits them.
    return std::make_unique<CDefaultsOfADialog>(r.owner, r.data, r.dialogWindow, r.controlName,
                                                r.displayName);
}
// Uses the same name as a row that RegisterSheetParts has already brought in. The clash is
// intended: with two makers for one name, the class of the result tells which was chosen.
constexpr CNamedControlRow kDialogDefaultsRows[] = {{"BTN_T005_Defaults", &MakeDefaultsOfADialog}};
// Registration takes the address of this group, so it lives at namespace scope, where it outlasts
// the test that registers it. The group is placed as that of dialog 24, while the name it lists is
// the one that the graphics tab's group also makes.
const CNamedControlGroup kDialogDefaults{NamedGroupOfDialog(24), kDialogDefaultsRows};

// Settles what happens when two groups list one name. The dialog's group is registered last, after
// SetUp has brought in the libraries, and yet the graphics tab's class is the one made. A dialog
// library therefore cannot replace this button by registering its own row for it.
TEST_F(CNamedControlTableTest, TheGraphicsTabsGroupMakesItsDefaultsButtonBeforeADialogsGroup)
{
    // No context is needed for this name, and the layout entry is a list box as usual. There are
    // thus three possible results: the tab's class, the dialog's class, or CListBox if neither
    // group were used.
    Layout({"BTN_T005_Defaults"});
    // Adds the competing group for this test alone. It stays registered beyond the fixture's life
    // until it is removed by the call at the end.
    RegisterNamedControls(&kDialogDefaults);
    // Must stay an EXPECT. An ASSERT would leave the test on a mismatch and skip the call that
    // takes the group out again, and the tests that run later in the process would still see it.
    EXPECT_EQ(TypeOf(Make("BTN_T005_Defaults", nullptr)),
              std::type_index(typeid(CButton_PrintPosition_Default)));
    // Takes the same address as the registration, so the group is identified by the object and not
    // by its contents.
    UnregisterNamedControls(&kDialogDefaults);
}

// One name leads to three classes, chosen by two settings at the moment the control is made. The
// pattern is decisive: Second gives the _Second class with either PDLKind. Only with First does
// PDLKind count, where KVL gives the _KVL class and PCL the plain one.
TEST_F(CNamedControlTableTest, TheMixedSizePictureIsChosenByTwoSettingsWhenItIsMade)
{
    // The layout is loaded once for the four cases. What changes between them is the pair of
    // options, which the choice reads anew each time a control is made.
    Layout({"BMP_D010_MixBitmap"});
    // One combination of the two settings together with the class it must lead to. The pointers
    // refer to literals, and they are used both as option values and as the text of the trace.
    struct CCase
    {
        const char* pattern;
        const char* pdl;
        // Compared with the exact dynamic type, so a picture of a derived class would not pass for
        // the expected one.
        std::type_index type;
    };
    // All four combinations are listed, so the two Second rows prove that PDLKind is ignored
    // there. Leaving one of them out would let a dependence on PDLKind slip through for that
    // pattern.
    const CCase cases[] = {
        {"Second", "KVL", typeid(CBitmapCtrl_MixBitmap_Second)},
        {"Second", "PCL", typeid(CBitmapCtrl_MixBitmap_Second)},
        {"First", "KVL", typeid(CBitmapCtrl_MixBitmap_KVL)},
        {"First", "PCL", typeid(CBitmapCtrl_MixBitmap)},
    };
    for (const CCase& c : cases) {
        // Names the pair in each failure, for example "First KVL", since the four passes share
        // their source lines.
        SCOPED_TRACE(std::string(c.pattern) + " " + c.pdl);
        // Both options are set at the start of every pass, because the end of the previous pass
        // has put them back to First and PCL. They must be set before Make, which is where the
        // class is chosen.
        t.options["pfsst_MixSizeSettingPattern"] = c.pattern;
        t.options["PDLKind"] = c.pdl;
        // Kept in a variable so that the same object can be looked at again after the options have
        // changed. A second call of Make would choose afresh and could give another class.
        const std::unique_ptr<CCtrlBase> made = Make("BMP_D010_MixBitmap", nullptr);
        EXPECT_EQ(TypeOf(made), c.type);
        // A later change of the settings leaves the picture already made as it is.
        t.options["pfsst_MixSizeSettingPattern"] = "First";
        // For the first three cases this pair differs from the one the picture was made with. In
        // the last case it is the same pair, so nothing changes there.
        t.options["PDLKind"] = "PCL";
        EXPECT_EQ(TypeOf(made), c.type);
    }
}

// The class tree: each class on the base the table's construction contract names.
TEST(NamedControlClassTree, EveryClassStandsOnItsBase)
{
    // One line of the class tree. The two strings only serve the failure message and are not tied
    // to the types in the expression, so the three parts of a line have to be kept in step by
    // hand.
    struct CEdge
    {
        const char* name;
        const char* base;
        // Worked out by the compiler, which needs the full definition of the derived class for it.
        // That is why the test includes the headers of so many control libraries. The value is
        // true for an indirect base as well, so putting a new class between two of the listed ones
        // does not break a line.
        bool derives;
    };
    // Longer chains are covered link by link. CSpinEditBox_FinishingSizeLength stands on
    // CSpinEditBox_FinishingSize, that on CSpinEditBox_PerfectBinding, then CSpinEditBox_Decimal,
    // CEditBox_Decimal, CEditBox_Value and CEditBox. The name is no guide to the base:
    // CSpinEditBox_Decimal is listed on CEditBox_Decimal and not on CSpinEditBox, and
    // CComboBox_Favorite_PS stands on CEditComboBox_Favorite_PS. The menu classes are listed here
    // too, although the named rows contain none of them.
    const CEdge edges[] = {
        {"CActionBitmap_BidiLink", "CActionBitmap", std::is_base_of_v<CActionBitmap, CActionBitmap_BidiLink>},
        {"CActionBitmap_Corporation", "CActionBitmap",
         std::is_base_of_v<CActionBitmap, CActionBitmap_Corporation>},
        {"CBitmapCtrl_CorporationLogo", "CBitmapCtrl",
         std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_CorporationLogo>},
        {"CBitmapCtrl_Favorites", "CBitmapCtrl", std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_Favorites>},
        {"CBitmapCtrl_FinisherSummaryA", "CBitmapCtrl",
         std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_FinisherSummaryA>},
        {"CBitmapCtrl_FinisherSummaryB", "CBitmapCtrl",
         std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_FinisherSummaryB>},
        {"CBitmapCtrl_OutputColor", "CSelectOptionBitmap",
         std::is_base_of_v<CSelectOptionBitmap, CBitmapCtrl_OutputColor>},
        {"CButton_BrowseProFile", "CButton", std::is_base_of_v<CButton, CButton_BrowseProFile>},
        {"CButton_DefaultPaperOutput", "CButton", std::is_base_of_v<CButton, CButton_DefaultPaperOutput>},
        {"CButton_ExecuteWebSite", "CButton", std::is_base_of_v<CButton, CButton_ExecuteWebSite>},
        {"CButton_OpenEditSetting", "CButton", std::is_base_of_v<CButton, CButton_OpenEditSetting>},
        {"CButton_OpenLoadSetting", "CButton", std::is_base_of_v<CButton, CButton_OpenLoadSetting>},
        {"CButton_OpenSaveSetting", "CButton", std::is_base_of_v<CButton, CButton_OpenSaveSetting>},
        {"CButton_SelectPaper", "CButtonSummary", std::is_base_of_v<CButtonSummary, CButton_SelectPaper>},
        {"CComboBox_OutputColor", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_OutputColor>},
        {"CComboBox_OutputMethod", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_OutputMethod>},
        {"CComboBox_ProFile", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_ProFile>},
        {"CRadioButtons_ProFileSettings", "CRadioButtons",
         std::is_base_of_v<CRadioButtons, CRadioButtons_ProFileSettings>},
        {"CStaticText_Favorites", "CStaticTextTitle",
         std::is_base_of_v<CStaticTextTitle, CStaticText_Favorites>},
        {"CStaticText_MixPageSize", "CStaticText", std::is_base_of_v<CStaticText, CStaticText_MixPageSize>},
        {"CStaticText_VersionInfo", "CStaticText", std::is_base_of_v<CStaticText, CStaticText_VersionInfo>},
        {"CMenuAction_MixedSizeSettings", "CMenuAction",
         std::is_base_of_v<CMenuAction, CMenuAction_MixedSizeSettings>},
        {"CMenuAction_SeparatorsCovers", "CMenuAction",
         std::is_base_of_v<CMenuAction, CMenuAction_SeparatorsCovers>},
        {"CMenuAction_TransparencySeparators", "CMenuAction",
         std::is_base_of_v<CMenuAction, CMenuAction_TransparencySeparators>},
        {"CMenuItems_InputBin", "CMenuItems", std::is_base_of_v<CMenuItems, CMenuItems_InputBin>},
        {"CMenuItems_PaperSize", "CMenuItems", std::is_base_of_v<CMenuItems, CMenuItems_PaperSize>},
        {"CBitmapCtrl_CustomFormPreview", "CBitmapCtrl",
         std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_CustomFormPreview>},
        {"CBitmapCtrl_MixBitmap", "CBitmapCtrl", std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_MixBitmap>},
        {"CBitmapCtrl_MixBitmap_Second", "CBitmapCtrl",
         std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_MixBitmap_Second>},
        {"CBitmapCtrl_WatermarkPreview", "CBitmapCtrl",
         std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_WatermarkPreview>},
        {"CButton_CustomFormCancel", "CButton", std::is_base_of_v<CButton, CButton_CustomFormCancel>},
        {"CButton_CustomFormOK", "CButton", std::is_base_of_v<CButton, CButton_CustomFormOK>},
        {"CButton_DefaultAccounting", "CButton", std::is_base_of_v<CButton, CButton_DefaultAccounting>},
        {"CButton_DefaultLayoutWatermark", "CButton",
         std::is_base_of_v<CButton, CButton_DefaultLayoutWatermark>},
        {"CButton_DefaultWatermark", "CButton", std::is_base_of_v<CButton, CButton_DefaultWatermark>},
        {"CButton_DeleteCustomForm", "CButton", std::is_base_of_v<CButton, CButton_DeleteCustomForm>},
        {"CButton_EnterUserDetailsOk", "CButton", std::is_base_of_v<CButton, CButton_EnterUserDetailsOk>},
        {"CButton_OpenBookletFinishing", "CButton", std::is_base_of_v<CButton, CButton_OpenBookletFinishing>},
        {"CButton_OpenSelectBitmap", "CButton", std::is_base_of_v<CButton, CButton_OpenSelectBitmap>},
        {"CButton_OpenStampColor", "CButton", std::is_base_of_v<CButton, CButton_OpenStampColor>},
        {"CButton_OpenStampFont", "CButton", std::is_base_of_v<CButton, CButton_OpenStampFont>},
        {"CButton_SaveCustomForm", "CButton", std::is_base_of_v<CButton, CButton_SaveCustomForm>},
        {"CButton_TransparencySeparators_Default", "CButton",
         std::is_base_of_v<CButton, CButton_TransparencySeparators_Default>},
        {"CCheckBox_AddCustomForm", "CCheckBox", std::is_base_of_v<CCheckBox, CCheckBox_AddCustomForm>},
        {"CCheckBox_ShareCustomForm", "CCheckBox", std::is_base_of_v<CCheckBox, CCheckBox_ShareCustomForm>},
        {"CCheckBox_TrimWidth", "CCheckBox", std::is_base_of_v<CCheckBox, CCheckBox_TrimWidth>},
        {"CComboBox_AccountingSystem", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_AccountingSystem>},
        {"CComboBox_ImageOrder", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_ImageOrder>},
        {"CComboBox_PaperType_CustomForm", "CComboBox",
         std::is_base_of_v<CComboBox, CComboBox_PaperType_CustomForm>},
        {"CComboBox_SpecifyJobOwnerName", "CComboBox",
         std::is_base_of_v<CComboBox, CComboBox_SpecifyJobOwnerName>},
        {"CEditComboBox_Favoriate_PCLKVL", "CEditComboBox_Favorite",
         std::is_base_of_v<CEditComboBox_Favorite, CEditComboBox_Favoriate_PCLKVL>},
        {"CIconicComboBox_ImageOrder", "CIconicComboBox",
         std::is_base_of_v<CIconicComboBox, CIconicComboBox_ImageOrder>},
        {"CListView_FormList", "CListView", std::is_base_of_v<CListView, CListView_FormList>},
        {"CEditBox_AccountID_Popup", "CEditBoxSBCS",
         std::is_base_of_v<CEditBoxSBCS, CEditBox_AccountID_Popup>},
        {"CEditBox_BillingIDPassword", "CEditBoxSBCS",
         std::is_base_of_v<CEditBoxSBCS, CEditBox_BillingIDPassword>},
        {"CEditBox_DomainID_Popup", "CEditBoxSBCS", std::is_base_of_v<CEditBoxSBCS, CEditBox_DomainID_Popup>},
        {"CEditBox_JobOwnerNamePassword", "CEditBoxSBCS",
         std::is_base_of_v<CEditBoxSBCS, CEditBox_JobOwnerNamePassword>},
        {"CEditBox_MailboxPassword", "CEditBoxSBCS",
         std::is_base_of_v<CEditBoxSBCS, CEditBox_MailboxPassword>},
        {"CEditBox_SecurePrintPasscode", "CEditBoxSBCS",
         std::is_base_of_v<CEditBoxSBCS, CEditBox_SecurePrintPasscode>},
        {"CEditBox_SeparatorLocations", "CEditBoxSBCS",
         std::is_base_of_v<CEditBoxSBCS, CEditBox_SeparatorLocations>},
        {"CEditBoxMBCS_DocName", "CEditBoxMBCS", std::is_base_of_v<CEditBoxMBCS, CEditBoxMBCS_DocName>},
        {"CEditBox_CustomFormName", "CEditBoxMBCS", std::is_base_of_v<CEditBoxMBCS, CEditBox_CustomFormName>},
        {"CEditBox_WmName", "CEditBoxMBCS", std::is_base_of_v<CEditBoxMBCS, CEditBox_WmName>},
        {"CEditBox_CommentSave", "CEditBoxMBCS", std::is_base_of_v<CEditBoxMBCS, CEditBox_CommentSave>},
        {"CEditBox_SecurePrintUserID", "CEditBoxMBCS_UserID",
         std::is_base_of_v<CEditBoxMBCS_UserID, CEditBox_SecurePrintUserID>},
        {"CEditBox_BillingID", "CEditBoxMBCS_UserID",
         std::is_base_of_v<CEditBoxMBCS_UserID, CEditBox_BillingID>},
        {"CEditBox_BillingID_Popup", "CEditBox_BillingID",
         std::is_base_of_v<CEditBox_BillingID, CEditBox_BillingID_Popup>},
        {"CEditBox_JobOwnerName", "CEditBoxMBCS",
         std::is_base_of_v<CEditBoxMBCS, CEditBox_JobOwnerName>},
        {"CEditBox_JobOwnerName_Popup", "CEditBox_JobOwnerName",
         std::is_base_of_v<CEditBox_JobOwnerName, CEditBox_JobOwnerName_Popup>},
        {"CEditBox_JobOwnerName_Init", "CEditBox_JobOwnerName",
         std::is_base_of_v<CEditBox_JobOwnerName, CEditBox_JobOwnerName_Init>},
        {"CEditBox_SheetsPerSubsets", "CEditBox_Value",
         std::is_base_of_v<CEditBox_Value, CEditBox_SheetsPerSubsets>},
        {"CRadioButtons_PageLayout", "CRadioButtons",
         std::is_base_of_v<CRadioButtons, CRadioButtons_PageLayout>},
        {"CRadioButtons_WmPosition", "CRadioButtons",
         std::is_base_of_v<CRadioButtons, CRadioButtons_WmPosition>},
        {"CRadioButtons_BookletFinishing", "CRadioButtons",
         std::is_base_of_v<CRadioButtons, CRadioButtons_BookletFinishing>},
        {"CRadioButtons_Divide", "CRadioButtons", std::is_base_of_v<CRadioButtons, CRadioButtons_Divide>},
        {"CRadioButtons_FoldingType", "CRadioButtons",
         std::is_base_of_v<CRadioButtons, CRadioButtons_FoldingType>},
        {"CSpinEditBox_CenterMarginWidth", "CSpinEditBox_Decimal",
         std::is_base_of_v<CSpinEditBox_Decimal, CSpinEditBox_CenterMarginWidth>},
        {"CSpinEditBox_TrimWidth", "CSpinEditBox_Decimal",
         std::is_base_of_v<CSpinEditBox_Decimal, CSpinEditBox_TrimWidth>},
        {"CSpinEditBox_Decimal_CustomForm", "CSpinEditBox_Decimal",
         std::is_base_of_v<CSpinEditBox_Decimal, CSpinEditBox_Decimal_CustomForm>},
        {"CStaticText_DisplayTrimWidth", "CStaticText",
         std::is_base_of_v<CStaticText, CStaticText_DisplayTrimWidth>},
        {"CStaticText_TrimmingSize", "CStaticText", std::is_base_of_v<CStaticText, CStaticText_TrimmingSize>},
        {"CStaticText_FormInfo", "CStaticText", std::is_base_of_v<CStaticText, CStaticText_FormInfo>},
        {"CStaticText_FormSizeInfo", "CStaticText", std::is_base_of_v<CStaticText, CStaticText_FormSizeInfo>},
        {"CStaticText_MixPageInfo", "CStaticText", std::is_base_of_v<CStaticText, CStaticText_MixPageInfo>},
        {"CStaticTextTitle_FoldingType", "CStaticTextTitle",
         std::is_base_of_v<CStaticTextTitle, CStaticTextTitle_FoldingType>},
        {"CMenuAction_EditWM", "CMenuAction", std::is_base_of_v<CMenuAction, CMenuAction_EditWM>},
        {"CMenuAction_NewWM", "CMenuAction", std::is_base_of_v<CMenuAction, CMenuAction_NewWM>},
        {"CMenuAction_DelWM", "CMenuAction", std::is_base_of_v<CMenuAction, CMenuAction_DelWM>},
        {"CMenuItems_Watermark", "CMenuItems", std::is_base_of_v<CMenuItems, CMenuItems_Watermark>},
        {"CButton_AddSPPages", "CButton", std::is_base_of_v<CButton, CButton_AddSPPages>},
        {"CButton_DefaultSPPaper", "CButton", std::is_base_of_v<CButton, CButton_DefaultSPPaper>},
        {"CButton_SPSelectPaper", "CButtonSummary", std::is_base_of_v<CButtonSummary, CButton_SPSelectPaper>},
        {"CComboBox_CoverOptions", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_CoverOptions>},
        {"CComboBox_InsertOptions", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_InsertOptions>},
        {"CComboBox_NoChange", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_NoChange>},
        {"CEditBox_Pages", "CEditBox", std::is_base_of_v<CEditBox, CEditBox_Pages>},
        {"CSelectOptionBitmap_NoChange", "CSelectOptionBitmap",
         std::is_base_of_v<CSelectOptionBitmap, CSelectOptionBitmap_NoChange>},
        {"CMenu_SPSelectPaper", "CMenu", std::is_base_of_v<CMenu, CMenu_SPSelectPaper>},
        {"CMenuAction_SPNoChange", "CMenuAction", std::is_base_of_v<CMenuAction, CMenuAction_SPNoChange>},
        {"CMenuAction_SPTray8Inserter", "CMenuAction",
         std::is_base_of_v<CMenuAction, CMenuAction_SPTray8Inserter>},
        {"CMenuItems_SPPaper", "CMenuItems", std::is_base_of_v<CMenuItems, CMenuItems_SPPaper>},
        {"CMenuItems_SPPaperInDevice", "CMenuItems_PaperInDevice",
         std::is_base_of_v<CMenuItems_PaperInDevice, CMenuItems_SPPaperInDevice>},
        {"CComboBox_SelectFavoriteName", "CComboBox",
         std::is_base_of_v<CComboBox, CComboBox_SelectFavoriteName>},
        {"CComboBox_SelectFavoriteName_Orsky", "CComboBox_SelectFavoriteName",
         std::is_base_of_v<CComboBox_SelectFavoriteName, CComboBox_SelectFavoriteName_Orsky>},
        {"CButton_DeleteSetting", "CButton", std::is_base_of_v<CButton, CButton_DeleteSetting>},
        {"CButton_FavoriteOk_PS", "CButton", std::is_base_of_v<CButton, CButton_FavoriteOk_PS>},
        {"CButton_FavoriteUp", "CButton", std::is_base_of_v<CButton, CButton_FavoriteUp>},
        {"CButton_FavoriteDown", "CButton", std::is_base_of_v<CButton, CButton_FavoriteDown>},
        {"CButton_FavoriteDelete", "CButton", std::is_base_of_v<CButton, CButton_FavoriteDelete>},
        {"CButton_FavoriteFileRead", "CButton", std::is_base_of_v<CButton, CButton_FavoriteFileRead>},
        {"CButton_OpenFavoriteFileSave", "CButton", std::is_base_of_v<CButton, CButton_OpenFavoriteFileSave>},
        {"CEditComboBox_Favorite_PS", "CEditComboBox_Favorite",
         std::is_base_of_v<CEditComboBox_Favorite, CEditComboBox_Favorite_PS>},
        {"CComboBox_Favorite_PS", "CEditComboBox_Favorite_PS",
         std::is_base_of_v<CEditComboBox_Favorite_PS, CComboBox_Favorite_PS>},
        {"CEditBox_CommentEdit", "CEditBoxMBCS", std::is_base_of_v<CEditBoxMBCS, CEditBox_CommentEdit>},
        {"CEditBox_SettingName", "CEditBoxMBCS", std::is_base_of_v<CEditBoxMBCS, CEditBox_SettingName>},
        {"CListBox_FavoriteList", "CListBox", std::is_base_of_v<CListBox, CListBox_FavoriteList>},
        {"CTreeView_Favorite", "CTreeView", std::is_base_of_v<CTreeView, CTreeView_Favorite>},
        {"CSpinEditBox_Copies_Orsky", "CSpinEditBox_Copies",
         std::is_base_of_v<CSpinEditBox_Copies, CSpinEditBox_Copies_Orsky>},
        {"CListBox_DualColorHue", "CIconicListBox", std::is_base_of_v<CIconicListBox, CListBox_DualColorHue>},
        {"CListBox_ImageType", "CIconicListBox", std::is_base_of_v<CIconicListBox, CListBox_ImageType>},
        {"CListBox_MarginsEntry", "CListBox", std::is_base_of_v<CListBox, CListBox_MarginsEntry>},
        {"CButton_FaxExeTool", "CButton_DOT", std::is_base_of_v<CButton_DOT, CButton_FaxExeTool>},
        {"CButton_JobType", "CButton_DOT", std::is_base_of_v<CButton_DOT, CButton_JobType>},
        {"CButton_SP_Edit", "CButton_DOT", std::is_base_of_v<CButton_DOT, CButton_SP_Edit>},
        {"CButton_DOT", "CButton", std::is_base_of_v<CButton, CButton_DOT>},
        {"CBitmapCtrl_MixBitmap_KVL", "CFinishingBitmap",
         std::is_base_of_v<CFinishingBitmap, CBitmapCtrl_MixBitmap_KVL>},
        {"CFinishingBitmap", "CBitmapCtrl", std::is_base_of_v<CBitmapCtrl, CFinishingBitmap>},
        {"CBitmapCtrl_CutMethod", "CBitmapCtrl_PerfectBinding",
         std::is_base_of_v<CBitmapCtrl_PerfectBinding, CBitmapCtrl_CutMethod>},
        {"CBitmapCtrl_PerfectBinding", "CBitmapCtrl",
         std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_PerfectBinding>},
        {"CSpinEditBox_Copies", "CSpinEditBox", std::is_base_of_v<CSpinEditBox, CSpinEditBox_Copies>},
        {"CSpinEditBox", "CEditBox_Value", std::is_base_of_v<CEditBox_Value, CSpinEditBox>},
        {"CSpinEditBox_Decimal", "CEditBox_Decimal",
         std::is_base_of_v<CEditBox_Decimal, CSpinEditBox_Decimal>},
        {"CEditBox_Decimal", "CEditBox_Value", std::is_base_of_v<CEditBox_Value, CEditBox_Decimal>},
        {"CEditBox_Value", "CEditBox", std::is_base_of_v<CEditBox, CEditBox_Value>},
        {"CStaticText_OutputBin", "CStaticTextDescription",
         std::is_base_of_v<CStaticTextDescription, CStaticText_OutputBin>},
        {"CStaticTextDescription", "CStaticText", std::is_base_of_v<CStaticText, CStaticTextDescription>},
        {"CComboBox_Booklet", "CIconicComboBox", std::is_base_of_v<CIconicComboBox, CComboBox_Booklet>},
        {"CIconicComboBox_PosterMode", "CIconicComboBox",
         std::is_base_of_v<CIconicComboBox, CIconicComboBox_PosterMode>},
        {"CIconicComboBox_DualColorHue", "CIconicComboBox",
         std::is_base_of_v<CIconicComboBox, CIconicComboBox_DualColorHue>},
        {"CIconicComboBox", "CComboBox", std::is_base_of_v<CComboBox, CIconicComboBox>},
        {"CClickIconCtrl_Booklet", "CClickIconCtrl",
         std::is_base_of_v<CClickIconCtrl, CClickIconCtrl_Booklet>},
        {"CClickIconCtrl", "CIconCtrl", std::is_base_of_v<CIconCtrl, CClickIconCtrl>},
        {"CEditComboBox_FontSize", "CEditComboBox", std::is_base_of_v<CEditComboBox, CEditComboBox_FontSize>},
        {"CEditComboBox_HFFontSize", "CEditComboBox",
         std::is_base_of_v<CEditComboBox, CEditComboBox_HFFontSize>},
        {"CEditComboBox_Favorite", "CEditComboBox", std::is_base_of_v<CEditComboBox, CEditComboBox_Favorite>},
        {"CEditComboBox", "CComboBox", std::is_base_of_v<CComboBox, CEditComboBox>},
        {"CSpinEditBox_FinishingSizeLength", "CSpinEditBox_FinishingSize",
         std::is_base_of_v<CSpinEditBox_FinishingSize, CSpinEditBox_FinishingSizeLength>},
        {"CSpinEditBox_FinishingSize", "CSpinEditBox_PerfectBinding",
         std::is_base_of_v<CSpinEditBox_PerfectBinding, CSpinEditBox_FinishingSize>},
        {"CSpinEditBox_PerfectBinding", "CSpinEditBox_Decimal",
         std::is_base_of_v<CSpinEditBox_Decimal, CSpinEditBox_PerfectBinding>},
        {"CSpinEditBox_MarginLeft", "CSpinEditBox_PrintMargins",
         std::is_base_of_v<CSpinEditBox_PrintMargins, CSpinEditBox_MarginLeft>},
        {"CSpinEditBox_PrintMargins", "CSpinEditBox_Decimal",
         std::is_base_of_v<CSpinEditBox_Decimal, CSpinEditBox_PrintMargins>},
        {"CSpinEditBox_Density", "CSpinEditBox", std::is_base_of_v<CSpinEditBox, CSpinEditBox_Density>},
        {"CSpinEditBox_SheetsPerSubsets", "CSpinEditBox",
         std::is_base_of_v<CSpinEditBox, CSpinEditBox_SheetsPerSubsets>},
        {"CTreeView", "CNodeItem", std::is_base_of_v<CNodeItem, CTreeView>},
        {"CNodeItem", "CCtrlBase", std::is_base_of_v<CCtrlBase, CNodeItem>},
        {"CIconicListBox", "CListBox", std::is_base_of_v<CListBox, CIconicListBox>},
        {"CListView_SP_Summary", "CListView", std::is_base_of_v<CListView, CListView_SP_Summary>},
        {"CSliderCtrl_AppZoomValue", "CSliderCtrl", std::is_base_of_v<CSliderCtrl, CSliderCtrl_AppZoomValue>},
        {"CActionBitmap_Covers", "CActionBitmap", std::is_base_of_v<CActionBitmap, CActionBitmap_Covers>},
        {"CActionBitmap", "CClickBitmap", std::is_base_of_v<CClickBitmap, CActionBitmap>},
        {"CSelectOptionBitmap", "CClickBitmap", std::is_base_of_v<CClickBitmap, CSelectOptionBitmap>},
        {"CClickBitmap", "CBitmapCtrl", std::is_base_of_v<CBitmapCtrl, CClickBitmap>},
        {"CBitmapCtrl_NupBooklet", "CBitmapCtrl", std::is_base_of_v<CBitmapCtrl, CBitmapCtrl_NupBooklet>},
        {"CButtonSummary", "CButton", std::is_base_of_v<CButton, CButtonSummary>},
        {"CEditBox_PaperSummary", "CEditBox_Summary",
         std::is_base_of_v<CEditBox_Summary, CEditBox_PaperSummary>},
        {"CEditBox_Summary", "CEditBox", std::is_base_of_v<CEditBox, CEditBox_Summary>},
        {"CEditBoxSBCS", "CEditBox", std::is_base_of_v<CEditBox, CEditBoxSBCS>},
        {"CEditBoxMBCS", "CEditBox", std::is_base_of_v<CEditBox, CEditBoxMBCS>},
        {"CEditBox_FormName", "CEditBoxSBCS", std::is_base_of_v<CEditBoxSBCS, CEditBox_FormName>},
        {"CEditBox_FormFolder", "CEditBoxMBCS", std::is_base_of_v<CEditBoxMBCS, CEditBox_FormFolder>},
        {"CStaticText_Units", "CStaticText", std::is_base_of_v<CStaticText, CStaticText_Units>},
        {"CStaticTextTitle", "CStaticText", std::is_base_of_v<CStaticText, CStaticTextTitle>},
        {"CRadioButtons_Units", "CRadioButtons", std::is_base_of_v<CRadioButtons, CRadioButtons_Units>},
        {"CRadioButtons_withGroupBox", "CRadioButtons",
         std::is_base_of_v<CRadioButtons, CRadioButtons_withGroupBox>},
        {"CRadioButtons_BiDirectionalCommunication", "CRadioButtons_Option",
         std::is_base_of_v<CRadioButtons_Option, CRadioButtons_BiDirectionalCommunication>},
        {"CRadioButtons_Option", "CRadioButtons", std::is_base_of_v<CRadioButtons, CRadioButtons_Option>},
        {"CButton_FaxExeTool", "CButton_DOT", std::is_base_of_v<CButton_DOT, CButton_FaxExeTool>},
        {"CButton_PrintPosition_Default", "CButton", std::is_base_of_v<CButton, CButton_PrintPosition_Default>},
        {"CSpinEditBox_CreepMarginSize", "CSpinEditBox_Decimal",
         std::is_base_of_v<CSpinEditBox_Decimal, CSpinEditBox_CreepMarginSize>},
        {"CMenuItems_PaperInDevice", "CMenuItems", std::is_base_of_v<CMenuItems, CMenuItems_PaperInDevice>},
        {"CMenuItems", "CMenuEntry", std::is_base_of_v<CMenuEntry, CMenuItems>},
        {"CMenuAction", "CMenuEntry", std::is_base_of_v<CMenuEntry, CMenuAction>},
        {"CMenu", "CMenuEntry", std::is_base_of_v<CMenuEntry, CMenu>},
        {"CMenuEntry", "CCtrlBase", std::is_base_of_v<CCtrlBase, CMenuEntry>},
        {"CButton_NewWM", "CButton", std::is_base_of_v<CButton, CButton_NewWM>},
        {"CButton_OpenQuenliaSettings", "CButton", std::is_base_of_v<CButton, CButton_OpenQuenliaSettings>},
        {"CCheckBox_HFFontBoldItalic", "CCheckBox", std::is_base_of_v<CCheckBox, CCheckBox_HFFontBoldItalic>},
        {"CListBox_HFPrintedItems", "CListBox", std::is_base_of_v<CListBox, CListBox_HFPrintedItems>},
        {"CRadioButtons_HFPosition", "CRadioButtons",
         std::is_base_of_v<CRadioButtons, CRadioButtons_HFPosition>},
        {"CComboBox_HFFont", "CComboBox", std::is_base_of_v<CComboBox, CComboBox_HFFont>},
    };
    // With EXPECT one run names every line that does not hold. The message reads, for example,
    // "CMenu on CMenuEntry", since the bare value would only say that something was false.
    for (const CEdge& edge : edges) EXPECT_TRUE(edge.derives) << edge.name << " on " << edge.base;
    // States what must not hold, which the lines above cannot express, and does so when the test
    // is compiled. The list puts the KVL picture on CFinishingBitmap, so code that casts a
    // mixed-size picture to CBitmapCtrl_MixBitmap does not reach the KVL one.
    static_assert(!std::is_base_of_v<CBitmapCtrl_MixBitmap, CBitmapCtrl_MixBitmap_KVL>,
                  "the KVL picture is a finishing picture, not the plain mixed-size one");
}

// Deletes controls and then looks at what they worked with. Things a control merely uses, such as
// the watermark list, the favourites' UI info and the form manager, must survive it, while things
// it made for itself go with it. Most of the proof lies in the scopes: each control dies at a
// closing brace, and the lines after that brace read the shared object again.
TEST_F(CNamedControlTableTest, ControlsDeleteWhatTheyOwnAndLeaveWhatTheyKeep)
{
    // Lays out the names for all the blocks below in one go, since the blocks share one model.
    Layout({"BTN_T014_NewWatermark", "BTN_T014_OpenQuenliaSettings", "BTN_D018_DeleteSetting",
            "BTN_D052_SaveCustomForm", "BTN_T012_FaxExeTool", "LST_T017_ImageType", "LST_T017_DualColorHue",
            "BTN_D026_wmOpenStampFont"});
    // Fetched before the button exists, so the list is known to have been there first and the
    // button cannot be the one that brought it into being.
    CWaterMarkList* const watermarks = CWaterMarkList::GetInstance(&model.data);
    {
        // The inner block ends the button's life before the list is looked at again. No context is
        // needed for this name.
        const std::unique_ptr<CCtrlBase> made = Make("BTN_T014_NewWatermark", nullptr);
        // Makes sure that the object deleted at the end of the block is the button in question.
        // With a fallback list box the lines after the block would prove nothing.
        ASSERT_EQ(TypeOf(made), std::type_index(typeid(CButton_NewWM)));
    }
    // An equal address alone would not show that the list is still alive, as a deleted object may
    // leave its old pointer behind. The GetCount call that follows therefore reads through the old
    // pointer, and its result does not matter.
    EXPECT_EQ(CWaterMarkList::GetInstance(&model.data), watermarks);
    (void)watermarks->GetCount();
    // The marking handler, the fax proxy: owned, so deleted with their buttons (the leak checker
    // of the sanitizer run finds one that is not).
    for (const char* owner : {"BTN_T014_OpenQuenliaSettings", "BTN_T012_FaxExeTool"}) {
        // Not const, unlike the other controls in this test, because reset() below changes the
        // pointer.
        std::unique_ptr<CCtrlBase> made = Make(owner, nullptr);
        // A null pointer would make the reset below do nothing, and the loop would pass without
        // having deleted a control.
        ASSERT_NE(made, nullptr) << owner;
        // Runs the button's destructor here. No expectation follows, so in a run without a leak
        // checker this loop shows only that making and deleting the two buttons does no visible
        // harm.
        made.reset();
    }
    {
        // The context stands one scope further out than the button, so the button is deleted first
        // and the context can still be examined. The reverse order would leave the button with
        // pointers to a dead object.
        CDspFavoriteInfo favorites(&model.data, 1001, nullptr);
        {
            // Made with a context because this name falls back to a list box without one, as the
            // favourites test shows.
            const std::unique_ptr<CCtrlBase> made = Make("BTN_D018_DeleteSetting", &favorites);
            ASSERT_EQ(TypeOf(made), std::type_index(typeid(CButton_DeleteSetting)));
            // A button made from the context alone has no override of its own, so none is left for
            // it to delete at the end of this block.
            EXPECT_EQ(dynamic_cast<CButton_DeleteSetting&>(*made).ConstraintOverride(), nullptr);
        }
        // Still the dialog's, and whole.
        ASSERT_NE(favorites.UIInfo(), nullptr);
        // Reads the number given to the context above, after the button is gone. Had the button
        // deleted the UI info, this would read a dead object. Getting 1001 back shows that its
        // contents are still in place.
        EXPECT_EQ(favorites.UIInfo()->GetControlId(), 1001);
    }
    {
        // Another shared object, this time one that the button looks up by itself, since nothing
        // about forms is passed to Make.
        const std::unique_ptr<CCtrlBase> made = Make("BTN_D052_SaveCustomForm", nullptr);
        ASSERT_EQ(TypeOf(made), std::type_index(typeid(CButton_SaveCustomForm)));
        // Compares addresses: the button uses the one shared manager and not a manager of its own.
        // If it deleted that in its destructor, it would take it away from every other user.
        EXPECT_EQ(dynamic_cast<CButton_SaveCustomForm&>(*made).FormManager(), CForm::GetInstance(nullptr));
    }
    // Asked again after the button's block has ended, to show that deleting the button has not
    // taken the manager away.
    EXPECT_NE(CForm::GetInstance(nullptr), nullptr);
    {
        // Its own probe of the screen, made with it.
        const std::unique_ptr<CCtrlBase> made = Make("BTN_D026_wmOpenStampFont", nullptr);
        // Fatal, because the cast to a reference in the next line would throw for another class.
        ASSERT_EQ(TypeOf(made), std::type_index(typeid(CButton_OpenStampFont)));
        // A pointer into the button, which owns the probe. It may be used only within this block,
        // while the button is alive.
        const GDIInfo* screen = dynamic_cast<CButton_OpenStampFont&>(*made).ScreenInfo();
        // Shows that the probe is already there after construction, with no window created and no
        // click handled. It has to be fatal, as the next lines read through the pointer.
        ASSERT_NE(screen, nullptr);
        // The resolution depends on the machine that runs the test, so the expected value comes
        // from a fresh probe and not from a fixed number. For the vertical direction it is enough
        // that the value is positive, which a probe that was never filled would not give if it
        // held zero.
        EXPECT_EQ(screen->LogPixelsX(), GDIInfo().LogPixelsX());
        EXPECT_GT(screen->LogPixelsY(), 0);
    }
}

// The two lists get their drawing measures in their constructors, so the values can be read right
// after Make. This test calls no create step, and a change that moved the values into such a step
// would fail here.
TEST_F(CNamedControlTableTest, TheIconicListsHoldTheirDrawingConstantsBeforeTheirCreateStep)
{
    Layout({"LST_T017_ImageType", "LST_T017_DualColorHue"});
    // The expected icon number and the four measures of one list. The types follow the widths used
    // by the class, and the braces below compile without a narrowing error because the numbers are
    // constants that fit them.
    struct CCase
    {
        const char* name;
        DWORD icon;
        // The order of these four has to match the order of the numbers in the two cases, which
        // are set by position. Swapping two of them here would still compile, since they share one
        // type.
        WORD size, height, textLeft, iconLeft;
    };
    // The numbers belong together. In both cases the item height is the icon size plus 2: 36 and
    // 38, 32 and 34. Icon left plus icon size stays below text left: 18 + 36 = 54 against 57 for
    // the image types, and 12 + 32 = 44 against 53 for the hues. If an icon size is changed, the
    // height and the text position should be looked at with it.
    const CCase cases[] = {{"LST_T017_ImageType", 22142, 36, 38, 57, 18},
                           {"LST_T017_DualColorHue", 28242, 32, 34, 53, 12}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Owns the control for the length of the pass, and the list pointer below is just another
        // view of the same object.
        const std::unique_ptr<CCtrlBase> made = Make(c.name, nullptr);
        // The pointer form of the cast gives null both when nothing was made and when the control
        // is of another kind, such as the plain CListBox of the fallback. A reference cast would
        // throw instead.
        auto* list = dynamic_cast<CIconicListBox*>(made.get());
        // Catches both of those cases at once. Since it is fatal, the second list is not tried
        // when the first one fails here.
        ASSERT_NE(list, nullptr);
        // The five comparisons are not fatal, so one run shows every measure that differs, with
        // the name of the list from the trace.
        EXPECT_EQ(list->DefaultIconId(), c.icon);
        EXPECT_EQ(list->IconSize(), c.size);
        EXPECT_EQ(list->ItemHeight(), c.height);
        EXPECT_EQ(list->TextLeft(), c.textLeft);
        EXPECT_EQ(list->IconLeft(), c.iconLeft);
    }
}

} // namespace
} // namespace Zqpf
