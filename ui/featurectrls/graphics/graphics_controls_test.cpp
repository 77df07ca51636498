/*
 * Exercises the controls of the graphics tab and its dialogs against child windows of a test
 * dialog, with settings, limits, names and rules supplied by a test model. A fixture test fills
 * the model's table, loads layout and rules, opens its controls, then changes options and syncs,
 * and reads the outcome from the windows, the log of writes or the message box records. Options
 * stay in the table from one case to the next, so the loops reset what an earlier case left
 * behind. The tests of the picture codes and of the palette arithmetic need no dialog and build
 * their input in place.
 */
#include "ui/featurectrls/graphics/CBitmapCtrl_ImageSettingsPreview.h"
#include "ui/featurectrls/graphics/CBitmapCtrl_Indicator.h"
#include "ui/featurectrls/graphics/graphics_tab_controls.h"
#include "ui/featurectrls/graphics/image_settings_palette.h"
#include "ui/featurectrls/graphics/image_type_controls.h"

#include "ui/controls/edits/CEditBox_Summary.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using CGraphicsSettings = std::map<std::string, std::string>;

// The layout ties control names to the dialog items and features that the tests use. The
// toner-save label is bound to TonerSaveTitle, the title feature of the check box and not that of
// the combo box, and the zoom and toner tests depend on this choice.
std::string GraphicsLayout()
{
    // The raw text leaves the DLG_Graphics block open, so that the marker bitmaps can still be
    // added to it; the return statement closes it.
    std::string text = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_Graphics
{
    *ListBox: LST_T009_RGBColorCorrection
    {
        *Resource: RESDLL.Layouts.250
        *Feature: RGBColorCorrection
    }
    *ComboBox: CMB_D022_RGBColorCorrection
    {
        *Resource: RESDLL.Layouts.251
        *Title: RESDLL.Layouts.252
        *Feature: RGBColorCorrection
    }
    *CheckBox: CHK_T005_TonerSave
    {
        *Resource: RESDLL.Layouts.253
        *Feature: TonerSave
    }
    *ComboBox: CMB_T005_TonerSave
    {
        *Resource: RESDLL.Layouts.254
        *Feature: TonerSaveMode
    }
    *StaticText: TXT_T005_TonerSave
    {
        *Resource: RESDLL.Layouts.255
        *Feature: TonerSaveTitle
    }
    *Slider: SLD_T005_AppZoomValue
    {
        *Resource: RESDLL.Layouts.260
        *Feature: AppZoomValue
    }
    *EditBox: EDT_T005_AppZoomValue
    {
        *Resource: RESDLL.Layouts.256
        *Feature: AppZoomValue
    }
    *EditBox: EDT_T005_ImageShiftSummary
    {
        *Resource: RESDLL.Layouts.257
        *Feature: PrintPosition
    }
    *SpinEditBox: SPN_D023_LowDensity
    {
        *Resource: RESDLL.Layouts.258
        *SubResource: RESDLL.Layouts.259
        *Feature: LowDensity_Cyan
    }
    *Bitmap: BMP_D023_INDICATOR
    {
        *Resource: RESDLL.Layouts.210
        *Feature: TargetColor
    }
    *PushButton: BTN_T011_Defaults
    {
        *Resource: RESDLL.Layouts.240
        *Feature: Defaults
    }
    *PushButton: BTN_C002_Defaults
    {
        *Resource: RESDLL.Layouts.240
        *Feature: Defaults
    }
    *Bitmap: BMP_D049_ImageSettingsPreview
    {
        *Resource: RESDLL.Layouts.261
        *Feature: ElementSettingsMode
    }
)";
    // Marker ids run on by row and then by level: Low_M3 is 211, Low_P3 is 217, Mid_M3 is 218,
    // High_M3 is 225 and High_P3 is 231. The dialog template must number its items in the same
    // order, since the chart finds its cells through these ids.
    int id = 211;
    for (const char* row : {"Low", "Mid", "High"})
        for (const char* level : {"M3", "M2", "M1", "Standard", "P1", "P2", "P3"})
            text += std::string("    *Bitmap: BMP_D023_") + row + "_" + level + "\n    {\n        *Resource: RESDLL.Layouts." +
                    std::to_string(id++) + "\n    }\n";
    return text + "}\n";
}

// TRUE on WM_INITDIALOG lets the system set the first focus, and FALSE leaves other messages to
// the default dialog handling.
INT_PTR GraphicsProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Owns the dialog, the model and the controls opened on it. Tests call Rules before Open, because
// a control looks up its layout entry by name, and call Sync after they change options.
class CGraphicsControlsTest : public ::testing::Test
{
protected:
    // A fatal failure in here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        t.Feature("RGBColorCorrection", {"Perceptual", "Saturation"});
        t.Feature("GraphicsMode", {"General", "Expert"});
        t.Feature("TonerSave", {"Off", "On"});
        t.Feature("TonerSaveMode", {"Off", "Low", "High"});
        t.Feature("TonerSaveTitle", {});
        t.Feature("TargetColor", {"Cyan", "Magenta", "Yellow", "Black"});
        t.Feature("ElementSettingsMode", {"All", "Separate"});
        // Zoom starts at 100 within 25 to 400 and the cyan low density at 0 within -3 to 3. The
        // zoom cases take 150 as valid and 999 as invalid on the strength of these limits, and the
        // density message quotes its own.
        t.options["AppZoomValue"] = "100";
        t.featureAttributes[{"AppZoomValue", "*MinValue:"}] = {"25"};
        t.featureAttributes[{"AppZoomValue", "*MaxValue:"}] = {"400"};
        t.featureNames["AppZoomValue"] = u"Zoom";
        t.options["LowDensity_Cyan"] = "0";
        t.featureAttributes[{"LowDensity_Cyan", "*MinValue:"}] = {"-3"};
        t.featureAttributes[{"LowDensity_Cyan", "*MaxValue:"}] = {"3"};
        t.options["PrintPosition"] = "Center";
        t.options["CurrentDisplay"] = "TAB_T005_Graphics";
        model.data.libraries["String"] = u"S.DLL";
        model.data.libraries["Layout"] = u"L.DLL";
        // The template with id 950 is taken from the test program's own resources and must hold
        // the items that the layout names.
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(950), nullptr, &GraphicsProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        // The controls hold the dialog handle, so they go before the window does.
        made.clear();
        DestroyWindow(dialog);
    }
    // Extra rules follow the layout in one text, so a test that calls this again has to pass the
    // complete set it wants.
    void Rules(const std::string& rules = {}) { model.Rules(GraphicsLayout() + rules); }
    // Builds a control and takes it through the start-up steps in order: construction,
    // InitControl, then a refresh with WM_INITDIALOG. The fixture keeps ownership in made, so the
    // returned pointer is valid until made is cleared.
    template <typename T, typename... Args> T* Open(const std::string& name, Args... args)
    {
        auto control = std::make_unique<T>(&info, &model.data, dialog, name, args...);
        control->InitControl(nullptr);
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        control->RefreshBeforeFocus(init);
        T* raw = control.get();
        made.push_back(std::move(control));
        return raw;
    }
    // The model is refreshed before the controls, so that they read the states that follow from
    // the options just set. Controls are synced in the order in which they were opened.
    void Sync()
    {
        model.Refresh();
        CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
        for (const auto& control : made) control->SyncFromFeature(changed);
    }
    HWND Item(int id) { return GetDlgItem(dialog, id); }
    // Reads the style bit of the item itself. IsWindowVisible would also depend on the dialog
    // being visible and could report a shown item as hidden.
    bool Shown(int id) { return (GetWindowLongPtrW(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }

    plvtest::CControlsModel model;
    // A short name for the model's table; it refers to model and so has to be declared after it.
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND dialog = nullptr;
    // Declared last and therefore destroyed first, while the info, model and handle given to the
    // controls still exist.
    std::vector<std::unique_ptr<CCtrlBase>> made;
};

// Checks both the code worked out from the settings and the bitmap looked up with it. The page
// language matters to the lookup as well: a colour photo in high resolution has code 138 under PS
// and PCL alike, but bitmap 59033 under the first and 59068 under the second.
TEST(ImageTypePreviewTest, BuildsItsCodeAndFindsItsBitmap)
{
    struct CCase
    {
        const char* name;
        const char* pdl;
        CGraphicsSettings settings;
        INT code;
        // 0 when the code is -1 and there is no picture to show.
        INT id;
    };
    const CGraphicsSettings grey = {{"OutputColor", "Gray"}};
    // Cases with settings that should be ignored carry them on purpose. High quality under
    // CMSAdjustment still has to give 640, and CMSAdjustment under PostScript has to give 128, as
    // if it were not set.
    const CCase cases[] = {
        {"grey, standard, PostScript", "PS", {{"OutputColor", "Gray"}, {"ImageQuality", "Standard"}}, 0, 59029},
        {"grey, high resolution, PCL", "PCL", {{"OutputColor", "Gray"}, {"ImageQuality", "HighResolution"}}, 2, 59030},
        {"grey, half speed, KVL", "KVL", {{"OutputColor", "Gray"}, {"ImageQuality", "HalfSpeed"}}, 4, 59031},
        {"colour photo, PostScript", "PS", {{"OutputColor", "Auto"}, {"ImageType", "Photo"}, {"ImageQuality", "HighResolution"}},
         138, 59033},
        {"colour photo, PCL", "PCL", {{"OutputColor", "Auto"}, {"ImageType", "Photo"}, {"ImageQuality", "HighResolution"}},
         138, 59068},
        {"colour POP, high speed, KVL", "KVL", {{"OutputColor", "Auto"}, {"ImageType", "POP"}, {"ImageQuality", "HighSpeed"}},
         169, 59069},
        {"expert saturation, high quality, PostScript", "PS",
         {{"OutputColor", "Auto"}, {"GraphicsMode", "Expert"}, {"RGBColorCorrection", "Saturation"},
          {"ImageQuality", "HighQuality"}},
         203, 59049},
        {"expert perceptual, PostScript", "PS", {{"OutputColor", "Auto"}, {"GraphicsMode", "Expert"}}, 192, 59038},
        {"an expert mode means nothing to PCL", "PCL",
         {{"OutputColor", "Auto"}, {"GraphicsMode", "Expert"}, {"ImageType", "Web"}}, 152, 59078},
        {"colour management, any quality, PCL", "PCL",
         {{"OutputColor", "Auto"}, {"ImageAdjustmentMode", "CMSAdjustment"}, {"ImageQuality", "HighQuality"}}, 640, 59053},
        {"ICM adjustment, KVL", "KVL", {{"OutputColor", "Auto"}, {"ImageAdjustmentMode", "ICMAdjustment"}}, 384, 59054},
        {"complementary colours, PCL", "PCL",
         {{"OutputColor", "Auto"}, {"ImageAdjustmentMode", "ComplementaryColorConversion"}}, 896, 59055},
        {"adjustment modes mean nothing to PostScript", "PS",
         {{"OutputColor", "Auto"}, {"ImageAdjustmentMode", "CMSAdjustment"}}, 128, 59026},
        {"an unknown image type counts as standard", "PCL",
         {{"OutputColor", "Auto"}, {"ImageType", "Fancy"}, {"ImageQuality", "HighSpeed"}}, 129, 59063},
        {"another page language has no pictures", "XPS", grey, -1, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case keeps settings of an earlier one from leaking in.
        plvtest::CControlsModel model;
        // No rules are loaded in this test, so the table is attached to the data manager by hand.
        model.data.SetDeviceModelMgr(&model.table);
        model.table.options = c.settings;
        model.table.options["PDLKind"] = c.pdl;
        EXPECT_EQ(ImageTypeCode(&model.data, c.pdl), c.code);
        CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
        // The preview works out its id from the settings alone, so no dialog is needed and the
        // handle is null.
        CBitmapCtrl_ImageTypePreview picture(&info, &model.data, nullptr, "BMP_T009_ImageTypePreview");
        EXPECT_EQ(picture.GetBitmapId(), c.id);
        EXPECT_TRUE(picture.NeedsRedraw(false, false));
    }
    EXPECT_EQ(MakeImageTypeBitmaps(true).size(), 58u);
    // The table keeps the page language it was filled for.
    plvtest::CControlsModel model;
    model.data.SetDeviceModelMgr(&model.table);
    // These are the settings of the colour photo cases above. The control is built while the
    // language is PS, and after the switch to PCL it must still answer 59033, although a control
    // built under PCL answers 59068.
    model.table.options = {{"PDLKind", "PS"}, {"OutputColor", "Auto"}, {"ImageType", "Photo"}, {"ImageQuality", "HighResolution"}};
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CBitmapCtrl_ImageTypePreview picture(&info, &model.data, nullptr, "BMP_T009_ImageTypePreview");
    model.table.options["PDLKind"] = "PCL";
    EXPECT_EQ(picture.GetBitmapId(), 59033);
}

// In the general mode the list disappears while the combo box and its title stay visible but
// disabled. Items 251 and 252 are the combo box's Resource and Title entries in the layout.
TEST_F(CGraphicsControlsTest, TheGeneralModeHidesTheListsAndDimsTheCombos)
{
    t.options["GraphicsMode"] = "General";
    Rules();
    Open<CListBox_GraphicsMode>("LST_T009_RGBColorCorrection");
    Open<CComboBox_RGBColorCorrection>("CMB_D022_RGBColorCorrection");
    Sync();
    EXPECT_FALSE(Shown(250)) << "the list is hidden";
    EXPECT_TRUE(Shown(251));
    EXPECT_FALSE(Enabled(251)) << "the combo box is shown but disabled";
    EXPECT_TRUE(Shown(252));
    EXPECT_FALSE(Enabled(252)) << "and its title";
    // The same controls are synced again, which shows that the hiding and dimming are undone and
    // not just left out at the start.
    t.options["GraphicsMode"] = "Expert";
    Sync();
    EXPECT_TRUE(Shown(250));
    EXPECT_TRUE(Enabled(250));
    EXPECT_TRUE(Enabled(251));
    // In the expert mode the rules decide again.
    t.options["GraphicsMode"] = "Expert";
    // A dimming rule on the feature now has to show through: the list stays visible because of the
    // expert mode and is disabled because of the rule. The list is opened anew under the new
    // rules.
    Rules(plvtest::RuleSet("Dim", {"LIST(RGBColorCorrection,DIMOUT,NONE,)"}));
    made.clear();
    Open<CListBox_GraphicsMode>("LST_T009_RGBColorCorrection");
    Sync();
    EXPECT_TRUE(Shown(250));
    EXPECT_FALSE(Enabled(250));
}

// Both buttons must write an empty string to the two profile settings, the monitor one first,
// ahead of whatever else the default action writes.
TEST_F(CGraphicsControlsTest, TheDefaultsButtonsClearBothColourProfiles)
{
    t.options["Defaults"] = "";
    t.featureAttributes[{"Defaults", "*Action:"}] = {"Default"};
    Rules();
    t.options["MonitorICCSetting"] = "monitor.icm";
    t.options["InputImageICCSetting"] = "input.icm";
    for (int button = 0; button < 2; ++button) {
        SCOPED_TRACE(button);
        // The log is emptied so that entries 0 and 1 belong to the button under test.
        t.writes.clear();
        std::unique_ptr<CButton> defaults;
        if (button == 0)
            defaults = std::make_unique<CButton_DefaultColor>(&info, &model.data, dialog, "BTN_T011_Defaults", "DLG_Graphics");
        else
            defaults = std::make_unique<CButton_DefaultProFile>(&info, &model.data, dialog, "BTN_C002_Defaults", "DLG_Graphics");
        // The button is neither initialised nor handed to the fixture; its default action needs
        // just the model and the names.
        defaults->ExecuteDefault();
        // Further writes may follow, so the size is a lower bound. The check is fatal because the
        // next lines index the log.
        ASSERT_GE(t.writes.size(), 2u);
        EXPECT_EQ(t.writes[0], (std::pair<std::string, std::string>{"MonitorICCSetting", ""}));
        EXPECT_EQ(t.writes[1], (std::pair<std::string, std::string>{"InputImageICCSetting", ""}));
    }
}

// Shifts are stored in tenths of a millimetre: 123 reads 12.3mm, and in inches 127 is 127 / 254 =
// 0.50. The line break appears only between two lines, and the title loses its mnemonic mark.
TEST_F(CGraphicsControlsTest, TheImageShiftSummaryShowsThePositionInItsUnits)
{
    Rules();
    t.featureNames["PrintPositionTitle"] = u"Print &Position";
    t.featureNames["AdjustPrintPosition"] = u"Shift";
    t.Feature("SpecifyPrintPosition", {"Center", "TopLeft"});
    t.optionNames[{"SpecifyPrintPosition", "Center"}] = u"Centre";
    struct CCase
    {
        const char* name;
        const char* units;
        const char* position;
        const char* x;
        const char* y;
        bool specify;
        std::u16string text;
    };
    // In the last case both shifts are 10, yet the text is empty: shifts count only while
    // PrintPosition is Adjust.
    const CCase cases[] = {
        {"millimetres", "Millimeter", "Adjust", "123", "-5", true, u"Print Position: Centre\r\nShift: X:12.3mm, Y:-0.5mm"},
        {"zero", "Millimeter", "Adjust", "0", "0", false, u"Shift: X:0.0mm, Y:0.0mm"},
        {"inches", "Inches", "Adjust", "-254", "127", false, u"Shift: X:-1.00\", Y:0.50\""},
        {"no adjustment and no position", "Millimeter", "Center", "10", "10", false, u""},
    };
    auto* summary = Open<CEditBox_ImageShiftSummary>("EDT_T005_ImageShiftSummary");
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.featureAttributes[{"Units", "DefaultOption"}] = {c.units};
        t.options["PrintPosition"] = c.position;
        t.options["LeftRightShift"] = c.x;
        t.options["UpDownShift"] = c.y;
        // The option has to be absent, not empty, for the position line to drop out, and an
        // earlier case may have set it.
        if (c.specify)
            t.options["SpecifyPrintPosition"] = "Center";
        else
            t.options.erase("SpecifyPrintPosition");
        CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
        // The field is synced directly, without a refresh of the model, since the summary is built
        // from options and names and not from rules.
        EXPECT_EQ(summary->SyncFromFeature(changed), 1);
        WCHAR text[256] = {};
        GetWindowTextW(Item(257), text, 256);
        EXPECT_EQ(std::u16string(text), c.text);
    }
    // The second argument chooses inches by itself. The units left by the last case are
    // millimetres, and 127 still comes out as 0.50.
    EXPECT_EQ(summary->FormatLength(127, true), u"0.50");
    EXPECT_EQ(summary->FormatLength(-5, false), u"-0.5");
}

// Display states that a control passes on to other items: the slider to the items around it, the
// toner-save controls to their shared label.
TEST_F(CGraphicsControlsTest, TheZoomSliderAndTheTonerSaveLabelFollowTheirControls)
{
    // Dimming and hiding are both used so that the label shows whose state it took: hidden would
    // come from the combo box, disabled from the check box.
    Rules(plvtest::RuleSet("Dim", {"LIST(AppZoomValue,DIMOUT,NONE,)", "LIST(TonerSave,DIMOUT,NONE,)",
                                   "LIST(TonerSaveMode,HIDE,NONE,)"}));
    Open<CSliderCtrl_AppZoomValue>("SLD_T005_AppZoomValue");
    Sync();
    // These items have no entry in the layout and are reached by their dialog ids, so their
    // dimming can come only from the slider.
    for (int id = kAppZoomFirstItemId; id <= kAppZoomLastItemId; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Shown(id));
        EXPECT_FALSE(Enabled(id));
    }
    EXPECT_FALSE(Enabled(260));
    // The label is bound to the check box's title: the combo box leaves it alone.
    Open<CComboBox_TonerSave>("CMB_T005_TonerSave");
    Sync();
    EXPECT_FALSE(Shown(254));
    EXPECT_TRUE(Shown(255)) << "a label bound to another title keeps its own state";
    // Opened after the combo box has been checked on its own; had it been there earlier, its state
    // on the label would have blurred that check.
    Open<CCheckBox_TonerSave>("CHK_T005_TonerSave");
    Sync();
    EXPECT_FALSE(Enabled(253));
    EXPECT_FALSE(Enabled(255)) << "the label follows the check box";
}

// The same text is tried on and off the graphics tab. On another tab 999 passes without a message
// and the stored 100 remains; on the graphics tab it is refused with one message and 100 remains
// as well.
TEST_F(CGraphicsControlsTest, TheZoomFieldChecksItsTextOnlyOnTheGraphicsTab)
{
    Rules();
    auto* field = Open<CEditBox_AppZoomValue>("EDT_T005_AppZoomValue");
    struct CCase
    {
        const char* name;
        const char* display;
        const char16_t* text;
        bool valid;
        const char* stored;
        size_t messages;
    };
    const CCase cases[] = {
        {"another tab accepts and stores nothing", "TAB_T013_Basic", u"150", true, "100", 0},
        {"another tab, out of range", "TAB_T013_Basic", u"999", true, "100", 0},
        {"the graphics tab stores", "TAB_T005_Graphics", u"150", true, "150", 0},
        {"the graphics tab refuses", "TAB_T005_Graphics", u"999", false, "100", 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case stores 150, so the start value is put back before each one.
        t.options["AppZoomValue"] = "100";
        t.options["CurrentDisplay"] = c.display;
        SetDlgItemTextW(dialog, 256, c.text);
        // The records pile up over the run, so the test compares the growth in their number and
        // not the number itself.
        const size_t boxes = PlvMessageBoxRecords().size();
        EXPECT_EQ(field->Validate(), c.valid);
        EXPECT_EQ(t.options["AppZoomValue"], c.stored);
        EXPECT_EQ(PlvMessageBoxRecords().size() - boxes, c.messages);
    }
}

// Covers the label cutting by itself and then within the complete range message.
TEST_F(CGraphicsControlsTest, TheDensityFieldNamesTheFirstLineOfItsLabel)
{
    struct CCase
    {
        const char16_t* label;
        const char16_t* cut;
    };
    // Only leading spaces are removed. The second label is cut in front of its placeholder and
    // keeps the space before it, and a label of nothing but spaces becomes empty.
    const CCase cases[] = {
        {u"  &Low density\nlighter  darker", u"Low density"},
        {u"Low %s density\nmore", u"Low "},
        {u"Plain", u"Plain"},
        {u"   ", u""},
    };
    for (const CCase& c : cases) EXPECT_EQ(DensityRangeLabel(c.label), c.cut);
    Rules();
    // The label loses its mnemonic mark, its second line, the leading space and the placeholder,
    // which leaves "Low density " with the space at its end. That is why the expected message has
    // a space before the full stop.
    t.featureNames["LowDensity_Cyan"] = u" Lo&w density %s\n(-3 to 3)";
    auto* field = Open<CSpinEditBox_Density>("SPN_D023_LowDensity");
    const size_t boxes = PlvMessageBoxRecords().size();
    field->ShowRangeError();
    // Fatal, because back() on an empty list of records would be undefined.
    ASSERT_EQ(PlvMessageBoxRecords().size(), boxes + 1);
    EXPECT_EQ(PlvMessageBoxRecords().back().text, u"Enter a value from -3 to 3 for Low density .");
}

// Reads pixels of the painted chart. The cells lie row after row with seven levels in each, so the
// cell for row 1 and level 2 is number 9.
TEST_F(CGraphicsControlsTest, TheDensityChartFillsItsCellsInTheTargetColour)
{
    Rules();
    auto* chart = Open<CBitmapCtrl_Indicator>("BMP_D023_INDICATOR");
    // auto makes a copy here, so the comparison at the end of the test sets the chart's present
    // cells against those read at the start.
    const auto cells = chart->Cells();
    // Guards against markers that were not found or have no size, with which the pixel checks
    // would mean nothing.
    ASSERT_GT(cells[20].right, cells[0].left);
    struct CCase
    {
        const char* name;
        const char* target;
        INT low, middle, high;
        // Names the options that feed the rows and the fill colour expected. It differs from
        // target in the last case, where Green is not known and the yellow densities are used.
        const char* colour; // of the rows
    };
    const CCase cases[] = {
        {"cyan", "Cyan", -3, 0, 3, "Cyan"},
        {"magenta beyond the range", "Magenta", -4, 2, 9, "Magenta"},
        {"black", "Black", 1, -1, -2, "Black"},
        {"an unknown colour is yellow", "Green", 0, 0, 0, "Yellow"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["TargetColor"] = c.target;
        const INT values[3] = {c.low, c.middle, c.high};
        const char* const areas[3] = {"LowDensity_", "MiddleDensity_", "HighDensity_"};
        for (int row = 0; row < 3; ++row) t.options[std::string(areas[row]) + c.colour] = std::to_string(values[row]);
        CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
        EXPECT_EQ(chart->SyncFromFeature(changed), 1);
        // Paints at once what the sync invalidated; otherwise the pixels read below could be those
        // of the case before.
        UpdateWindow(Item(210));
        const HDC dc = GetDC(Item(210));
        for (int row = 0; row < 3; ++row)
            for (int level = 0; level < 7; ++level) {
                SCOPED_TRACE(row * 7 + level);
                const RECT& cell = cells[row * 7 + level];
                // Value -3 fills the first cell alone, 0 fills four and 3 fills all seven. Values
                // beyond the range need no clamping in this formula: -4 gives level <= -1 and so
                // no cell, 9 gives level <= 12 and so the full row.
                const bool filled = level <= values[row] + 3;
                // The middle of the cell keeps clear of the black border, which is checked at the
                // corner.
                const COLORREF inside = GetPixel(dc, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
                EXPECT_EQ(inside, filled ? IndicatorRowColor(c.colour, row) : RGB(255, 255, 255));
                EXPECT_EQ(GetPixel(dc, cell.left, cell.top), RGB(0, 0, 0)) << "the cell's border";
            }
        ReleaseDC(Item(210), dc);
    }
    // The cells are read once: a marker that moves later changes nothing.
    MoveWindow(Item(211), 0, 0, 5, 5, FALSE);
    // Item 211 is the marker of cell 0. Even a repeated start-up refresh must not read its new
    // place.
    CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
    EXPECT_EQ(chart->RefreshBeforeFocus(init), 1);
    EXPECT_TRUE(EqualRect(&chart->Cells()[0], &cells[0]));
}

// --- the image-settings sample ----------------------------------------------------------------

std::vector<BYTE> PackedDib(LONG width, LONG height, WORD bits, DWORD colours, size_t tableEntries, size_t pixelBytes)
{
    // The colour count in the header and the number of table entries that really follow are
    // separate arguments, so a case can make the header claim more than the bytes hold. Table and
    // pixels are left as zeros.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biClrUsed = colours;
    std::vector<BYTE> bytes(sizeof(header) + tableEntries * 4 + pixelBytes);
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

// An adjustable sample has 8 bits, a full table of 256 colours and complete pixel rows. Other
// sound formats come back as kOther, and anything whose header promises more than is there, or
// contradicts itself, as kDamaged.
TEST(ImageSettingsPaletteTest, ReadsOnlyDibsThatHoldWhatTheySay)
{
    struct CCase
    {
        const char* name;
        std::vector<BYTE> bytes;
        CPaletteDibKind kind;
    };
    std::vector<BYTE> shortHeader = PackedDib(4, 2, 8, 256, 256, 16);
    // Cuts the header before the colour count at offset 32, so a field read fails.
    shortHeader.resize(30);
    std::vector<BYTE> bigHeader = PackedDib(4, 2, 8, 256, 256, 16);
    // Makes the header size 65535, while the resource has 40 + 1024 + 16 = 1080 bytes.
    bigHeader[0] = 0xFF;
    bigHeader[1] = 0xFF;
    // Rows are padded to four bytes: width 4 needs 4 bytes a row and width 5 needs 8. Two rows of
    // width 5 therefore take 16 bytes, and the case with 10 is damaged although it holds 5 bytes
    // for each row.
    const CCase cases[] = {
        {"a sound 8-bit sample", PackedDib(4, 2, 8, 256, 256, 8), CPaletteDibKind::kAdjustable},
        {"8 bits without a colour count", PackedDib(5, 2, 8, 0, 256, 16), CPaletteDibKind::kAdjustable},
        {"24 bits", PackedDib(4, 2, 24, 0, 0, 24), CPaletteDibKind::kOther},
        {"8 bits of 16 colours", PackedDib(4, 2, 8, 16, 16, 8), CPaletteDibKind::kOther},
        {"a short resource", shortHeader, CPaletteDibKind::kDamaged},
        {"a header larger than the resource", bigHeader, CPaletteDibKind::kDamaged},
        {"a lying colour count", PackedDib(4, 2, 8, 4096, 256, 8), CPaletteDibKind::kDamaged},
        {"256 colours of 4 bits", PackedDib(4, 2, 4, 256, 256, 8), CPaletteDibKind::kDamaged},
        {"a colour table cut short", PackedDib(4, 2, 8, 256, 100, 0), CPaletteDibKind::kDamaged},
        {"too many lines", PackedDib(4, 3, 8, 256, 256, 8), CPaletteDibKind::kDamaged},
        {"rows rounded up to whole DWORDs", PackedDib(5, 2, 8, 256, 256, 10), CPaletteDibKind::kDamaged},
        {"a negative height", PackedDib(4, -2, 8, 256, 256, 8), CPaletteDibKind::kDamaged},
        {"a huge width", PackedDib(0x7FFFFFFF, 0x7FFFFFFF, 8, 256, 256, 8), CPaletteDibKind::kDamaged},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPaletteDib dib;
        EXPECT_EQ(ReadPaletteDib(c.bytes, dib), c.kind);
        if (c.kind == CPaletteDibKind::kAdjustable) {
            // 1064 is the header of 40 bytes plus the table of 256 * 4. The sum comes to the bytes
            // after it, 8 and 16 in the two adjustable cases.
            EXPECT_EQ(dib.pixels.size(), 8u + (c.bytes.size() - 1064 - 8));
        }
    }
}

// Expected colours are exact, so they also pin down the rounding. For contrast 100, red is 200 *
// 1.09 + 150 * 0.177 + 100 * 0.033 = 247.85; the scaling by 257 / 256 lifts it to 248.8, cut to
// 248, and the offset -77 gives 171.
TEST(ImageSettingsPaletteTest, AdjustsTheColourTableBySettings)
{
    struct CCase
    {
        const char* name;
        SHORT lightness, saturation, contrast;
        bool monochrome;
        RGBQUAD first, last; // entries 2 and 3 after the adjustment (blue, green, red)
    };
    const RGBQUAD kFirst{100, 150, 200, 0}; // red 200, green 150, blue 100
    const RGBQUAD kLast{180, 120, 60, 0};
    // In the monochrome case the grey of the first colour is ((100 + 200) * 85 + 150 * 86) >> 8 =
    // 150, with no matrix involved because the settings are 0.
    const CCase cases[] = {
        {"all 0 in colour leaves the table", 0, 0, 0, false, kFirst, kLast},
        {"contrast 100: gain 1.3, offset -77", 0, 0, 100, false, {71, 120, 171, 0}, {136, 75, 15, 0}},
        {"lightness 50", 50, 0, 0, false, {125, 174, 225, 0}, {205, 144, 85, 0}},
        {"saturation 100", 0, 100, 0, false, {40, 138, 241, 0}, {252, 129, 11, 0}},
        {"saturation -100", 0, -100, 0, false, {130, 154, 180, 0}, {144, 114, 84, 0}},
        {"all three", -100, 50, -50, false, {34, 107, 185, 0}, {188, 96, 7, 0}},
        {"lightness clamped to 100", 200, 0, 0, false, {150, 199, 250, 0}, {230, 169, 110, 0}},
        {"monochrome with all 0 greys", 0, 0, 0, true, {150, 150, 150, 0}, {120, 120, 120, 0}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<RGBQUAD, kPaletteColours> colours{};
        // Entries 1 and 4 hold the same colours as their neighbours but lie just outside the
        // range, so an error of one at either end shows.
        colours[1] = kFirst;
        colours[2] = kFirst;
        colours[3] = kLast;
        colours[4] = kLast;
        CColourRange range;
        range.first = 2;
        range.last = 3;
        range.lightness = c.lightness;
        range.saturation = c.saturation;
        range.contrast = c.contrast;
        AdjustColourRange(colours, range, c.monochrome);
        const auto same = [](const RGBQUAD& a, const RGBQUAD& b) {
            return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
        };
        EXPECT_TRUE(same(colours[2], c.first)) << int(colours[2].rgbRed) << "," << int(colours[2].rgbGreen) << ","
                                               << int(colours[2].rgbBlue);
        EXPECT_TRUE(same(colours[3], c.last)) << int(colours[3].rgbRed) << "," << int(colours[3].rgbGreen) << ","
                                              << int(colours[3].rgbBlue);
        EXPECT_TRUE(same(colours[1], kFirst) && same(colours[4], kLast)) << "outside the range";
    }
    const std::array<INT32, 12> matrix = MakeColourMatrix(0, 0, 100);
    // The offset is (1 - 1.3) * 255 = -76.5, and the shift rounds it down to -77. The factor below
    // is 0.3 * 1.3 + 0.7 = 1.09, times 65536 and cut to a whole number.
    EXPECT_EQ(matrix[9] >> 16, -77);
    EXPECT_EQ(matrix[0], 71434) << "red from red: 0.3 g + 0.7 m";
}

// Follows the settings from the options through to the pixels of the loaded bitmap. The sample's
// pixels use palette entries at the edges of the adjusted ranges: with text contrast alone, 98 and
// 113 change while 97 and 114 do not, and 128 stays red throughout.
TEST_F(CGraphicsControlsTest, TheSampleIsMadeWithItsAdjustedColours)
{
    Rules();
    auto* sample = Open<CBitmapCtrl_ImageSettingsPreview>("BMP_D049_ImageSettingsPreview");
    struct CCase
    {
        const char* name;
        CGraphicsSettings settings;
        // Pixels of the sample (colours 0, 2, 97, 98 over 113, 114, 127, 128).
        std::vector<COLORREF> pixels;
    };
    const CCase cases[] = {
        {"all settings 0", {{"ElementSettingsMode", "All"}},
         {RGB(0, 0, 0), RGB(200, 150, 100), RGB(10, 20, 30), RGB(60, 120, 180), RGB(250, 5, 5), RGB(5, 250, 5),
          RGB(90, 90, 200), RGB(255, 0, 0)}},
        {"contrast of the whole page", {{"ElementSettingsMode", "All"}, {"ContrastAll", "100"}},
         {RGB(0, 0, 0), RGB(171, 120, 71), RGB(0, 0, 0), RGB(15, 75, 136), RGB(197, 0, 0), RGB(0, 216, 0),
          RGB(44, 43, 154), RGB(255, 0, 0)}},
        {"contrast of the text only", {{"ElementSettingsMode", "Separate"}, {"ContrastText", "100"}},
         {RGB(0, 0, 0), RGB(200, 150, 100), RGB(10, 20, 30), RGB(15, 75, 136), RGB(197, 0, 0), RGB(5, 250, 5),
          RGB(90, 90, 200), RGB(255, 0, 0)}},
        {"grey output ignores saturation", {{"ElementSettingsMode", "All"}, {"OutputColor", "Gray"}, {"SaturationAll", "100"}},
         {RGB(0, 0, 0), RGB(150, 150, 150), RGB(20, 20, 20), RGB(120, 120, 120), RGB(86, 86, 86), RGB(87, 87, 87),
          RGB(126, 126, 126), RGB(255, 0, 0)}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [feature, option] : c.settings) t.options[feature] = option;
        const HBITMAP bitmap = sample->LoadBitmapImage(GetModuleHandleW(nullptr), 27101);
        ASSERT_NE(bitmap, nullptr);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, bitmap);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(GetPixel(dc, i % 4, i / 4), c.pixels[i]) << i;
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one goes back first. The test owns the returned bitmap and deletes it.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
        // Settings are removed, not set to 0, so the next case starts from absent options.
        for (const auto& [feature, option] : c.settings) t.options.erase(feature);
    }
    // A 24-bit sample is loaded as it is, whatever the settings.
    t.options["ElementSettingsMode"] = "All";
    // Under this contrast the 8-bit sample turns the same colour into 171, 120, 71, so an
    // unchanged pixel shows that the adjustment was passed over.
    t.options["ContrastAll"] = "100";
    const HBITMAP plain = sample->LoadBitmapImage(GetModuleHandleW(nullptr), 27102);
    ASSERT_NE(plain, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, plain);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 150, 100));
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(plain);
    EXPECT_EQ(sample->LoadBitmapImage(GetModuleHandleW(nullptr), 27199), nullptr) << "no such sample";
}

} // namespace
} // namespace Zqpf
