// Every tab, page and dialog of the sample printer's layout shown as the main job shows it, in
// process: the listing, the picture, and the settings left as they were.

#include "host/show_dialog.h"

#include "host/sample_printer.h"
#include "host/sample_settings.h"

#include "framework/foundation/strings.h"
#include "framework/model/layout/CLayoutHandler.h"

#include "models/sample_model.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/gdi.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace plvhost {
namespace {

// The tabs, pages and dialogs the layout's sheets name, from the layout itself.
std::vector<std::string> LayoutDisplays()
{
    CSampleSettings model;
    std::string error;
    EXPECT_TRUE(model.Open(false, &error)) << error;
    Zqpf::CLayoutHandler layout;
    // The layout reads through the model's description and manager, so the model is declared first
    // and destroyed last.
    layout.Initialize(model.Description(), &model.Manager());
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Zqpf::CLayoutHierarchyRecord& record : layout.GetHierarchy()) {
        // Kinds 1 to 4 are what this suite counts as displays; menus, controls and everything else
        // the hierarchy names are left out. The set is asked only for those kinds, and a display
        // named twice stays at the place of its first record, so the order is the layout's own.
        const INT kind = layout.GetLayoutTypeID(record.name);
        if (kind >= 1 && kind <= 4 && seen.insert(record.name).second) names.push_back(record.name);
    }
    return names;
}

// Every "-> Feature = value" of a listing, and the option its list shows selected.
struct CListed
{
    // The text between " = " and the next " | ", or to the end of the line. An empty option stands
    // here as a pair of quotes, and a secret as "(hidden)".
    std::string value;
    // The keyword alone, without its quoted text; empty when the control has no options line or
    // the line marks nothing.
    std::string selected;
};
// Works line by line and remembers the feature of the last control line, since an options line
// belongs to the control above it and does not name the feature itself. When two controls show one
// feature, the later line's value replaces the earlier one, while the selected option stays until
// another list marks one.
std::map<std::string, CListed> Listed(const CShowDialogResult& result)
{
    std::map<std::string, CListed> listed;
    std::string feature;
    for (const std::string& line : result.lines) {
        if (line.rfind("    options: ", 0) == 0) {
            const size_t open = line.find('[');
            // The keyword runs from the bracket to the first space after it: from [A4 "A4 (210 x
            // 297 mm)"] it takes A4.
            if (open != std::string::npos && !feature.empty())
                listed[feature].selected = line.substr(open + 1, line.find(' ', open) - open - 1);
            continue;
        }
        // Forgotten before the line is examined, so that the options below a line without an arrow
        // are not credited to the feature before it.
        feature.clear();
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const size_t equals = line.find(" = ", arrow);
        // The 4 and the 3 step over " -> " and " = ". From "SPN_T001_Copies CSpinEditBox -> Copies
        // = 1 | text ..." come the feature Copies and the value 1. A line that ends after its
        // value has no " | " to find; the length then becomes huge and substr stops at the end of
        // the line.
        feature = line.substr(arrow + 4, equals - arrow - 4);
        listed[feature].value = line.substr(equals + 3, line.find(" | ", equals) - equals - 3);
    }
    return listed;
}

// Compares only at the beginning of each line, so a test may give as much of a line as it wants to
// fix and leave the rest open, such as a position or a translated text.
bool HasLine(const CShowDialogResult& result, const std::string& start)
{
    for (const std::string& line : result.lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

// Every window below `parent`, depth first.
void ForEachChild(HWND parent, const std::function<void(HWND)>& visit)
{
    // The next sibling is asked for after the visit, so a visitor must not destroy or reorder the
    // windows it is given. Hidden windows are visited too; callers filter them.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        visit(child);
        ForEachChild(child, visit);
    }
}

// The first visible window with this id, or null. A control that exists but is hidden, itself or
// through a parent, counts as not found. The walk cannot be stopped early, so the test of found
// keeps later matches from replacing the first.
HWND FindItem(HWND top, int id)
{
    HWND found = nullptr;
    ForEachChild(top, [&](HWND child) {
        if (!found && GetDlgCtrlID(child) == id && IsWindowVisible(child)) found = child;
    });
    return found;
}

// The texts of the shown labels, check boxes and radio buttons that do not fit their control,
// measured in the control's font as it draws them.
std::vector<std::string> CutTexts(HWND top)
{
    std::vector<std::string> cut;
    ForEachChild(top, [&](HWND child) {
        if (!IsWindowVisible(child)) return;
        WCHAR name[32] = {};
        GetClassNameW(child, name, 32);
        const std::u16string cls = reinterpret_cast<const char16_t*>(name);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        RECT room{};
        GetClientRect(child, &room);
        // Buttons and the static types that never wrap are measured on one line; for these a text
        // too long shows as too much width.
        UINT format = DT_SINGLELINE;
        if (cls == u"Static") {
            const DWORD type = style & SS_TYPEMASK;
            // Icons, bitmaps, frames and owner-drawn statics have no text of their own to measure.
            if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE &&
                type != SS_LEFTNOWORDWRAP)
                return;
            // Plain left, centred and right labels wrap at their width, so a text too long for
            // them shows as too much height instead. A label with SS_CENTERIMAGE is drawn on a
            // single line and keeps the one-line measure.
            if (type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP && !(style & SS_CENTERIMAGE)) format = DT_WORDBREAK;
            // Without this flag an ampersand is taken as the mark of an access key and adds no
            // width, which is also how a label without SS_NOPREFIX draws it.
            if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        } else if (cls == u"Button") {
            // Only the buttons with a mark beside their text are measured; push buttons and group
            // boxes are passed over.
            const DWORD type = style & BS_TYPEMASK;
            if (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON &&
                type != BS_3STATE && type != BS_AUTO3STATE)
                return;
            // A check box 100 pixels wide therefore has 83 left for its text.
            room.left += 13 + 4; // the mark and its gap
        } else {
            return;
        }
        WCHAR text[512] = {};
        if (GetWindowTextW(child, text, 512) <= 0) return;
        const HDC dc = GetDC(child);
        // A fresh device context holds the system font, whose widths would say nothing about the
        // control. The old font goes back in before the context is released.
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
        // The width given is where wrapped text breaks; DT_CALCRECT then draws nothing and writes
        // the size the text needs into the same rectangle.
        RECT need{0, 0, room.right - room.left, 0};
        DrawTextW(dc, text, -1, &need, format | DT_CALCRECT | DT_EXPANDTABS);
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        // The rectangle starts at 0, 0, so its right and bottom are the size needed. A label of 80
        // x 13 whose text wraps to two lines of 13 needs a height of 26 and is reported; an exact
        // fit is not.
        if (need.right > room.right - room.left || need.bottom > room.bottom - room.top)
            cut.push_back(Zqpf::WStringToUtf8(reinterpret_cast<const char16_t*>(text)) + " needs " +
                          std::to_string(need.right) + " x " + std::to_string(need.bottom) + ", has " +
                          std::to_string(room.right - room.left) + " x " + std::to_string(room.bottom - room.top));
    });
    return cut;
}

// The rendered pixels of `window`, with a rectangle of a child window in them.
struct CPicture
{
    PlvWindowPicture pixels;
    // The window's place on the screen, borders included, when the picture was taken; its corner
    // is the picture's origin.
    RECT frame{};

    // Pixels and frame are read one after the other and belong together, so the window must not
    // move between this and the later calls of ClientOf.
    explicit CPicture(HWND window)
    {
        EXPECT_TRUE(PlvRenderWindow(window, &pixels));
        GetWindowRect(window, &frame);
    }
    // Goes from the child's client area to the screen and from there to the picture. With the
    // window at (100, 50), a control whose client area starts at (130, 90) on the screen starts at
    // (30, 40) in the picture. The child must lie in the window that was rendered.
    RECT ClientOf(HWND child) const
    {
        RECT r{};
        GetClientRect(child, &r);
        // The rectangle is handed over as its two corner points, hence the 2.
        MapWindowPoints(child, nullptr, reinterpret_cast<POINT*>(&r), 2);
        OffsetRect(&r, -frame.left, -frame.top);
        return r;
    }
    // The number of pixels in r that pass the test. The right and bottom edges are not part of it,
    // and whatever lies outside the picture is skipped, so a control reaching over the edge is
    // counted only as far as it was rendered.
    int Count(const RECT& r, const std::function<bool(DWORD)>& is) const
    {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min(static_cast<LONG>(pixels.height), r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min(static_cast<LONG>(pixels.width), r.right); ++x)
                n += is(pixels.At(x, y));
        return n;
    }
};

// Each of the three colour bytes must be below 96: a grey of 60 is dark, a grey of 96 is not. The
// top byte is ignored.
bool IsDark(DWORD p)
{
    return (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
}

TEST(ShowDialogTest, EveryTabPageAndDialogOfTheSampleLayoutShows)
{
    const std::vector<std::string> names = LayoutDisplays();
    // The loop below could not notice a display that fell out of the hierarchy, so the number is
    // fixed first. A display added to the sample layout changes it.
    ASSERT_EQ(names.size(), 33u) << "ten tabs, twenty-two dialogs and the About page";
    const std::filesystem::path folder = std::filesystem::path(plvtest::Root()) / "pictures";
    std::filesystem::create_directories(folder);

    // A second view of the settings, opened before the showings and read directly from the model.
    // As each showing is cancelled, its values hold for all the displays, and a listing that
    // differs points to the display and not to the settings.
    CSampleSettings current;
    std::string error;
    ASSERT_TRUE(current.Open(false, &error)) << error;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string png = (folder / (name + ".png")).string();
        CShowDialogResult result;
        ASSERT_TRUE(ShowDialog(name, png, &result, &error)) << error;
        EXPECT_NE(result.heading.find(name), std::string::npos);
        EXPECT_FALSE(result.lines.empty()) << "every display of the sample has controls";
        // Runs the pngcheck program, which must be installed: a shell that cannot find it returns
        // a non-zero status too and fails the expectation.
        EXPECT_EQ(std::system(("pngcheck -q '" + png + "' >/dev/null").c_str()), 0) << "a valid picture";
        // The showing runs in this process, so the partial file beside the picture would carry
        // this process's id.
        EXPECT_FALSE(std::filesystem::exists(png + ".partial-" + std::to_string(GetCurrentProcessId())));
        // Every option a list offers has its name.
        for (const std::string& line : result.lines)
            EXPECT_EQ(line.find("\"unknown\""), std::string::npos) << line;
        // What each list shows selected is the feature's current option, as --features shows it;
        // the custom paper form dialog fills its own working values as it opens.
        for (const auto& [feature, listed] : Listed(result)) {
            SCOPED_TRACE(feature);
            std::string option;
            // These stand in place of a value and cannot be compared with an option.
            if (listed.value == "(hidden)" || listed.value == "(no value)") continue;
            if (name == "DLG_D052_CustomForm" && feature.find("CustomForm") != std::string::npos) continue;
            ASSERT_EQ(current.Manager().GetOptionString(feature, option), S_OK);
            // A main tab's favourites list, with no favourite chosen yet, chooses the default one.
            if (feature == "FavoriteCurrentSelName" && option.empty() && name == "TAB_T013_Basic") option = "Standard";
            EXPECT_EQ(listed.value, option.empty() ? "\"\"" : option);
            // An edit box or a button lists no options, and a list may mark none; only a marked
            // option is compared.
            if (!listed.selected.empty()) {
                EXPECT_EQ(listed.selected, option);
            }
        }
    }
}

TEST(ShowDialogTest, TheBasicTabListsEachControlWithItsClass)
{
    CShowDialogResult result;
    std::string error;
    ASSERT_TRUE(ShowDialog("TAB_T001_Basic", "", &result, &error)) << error;
    EXPECT_EQ(result.heading, "Tab TAB_T001_Basic \"Basic\" of the printer \"PLV Aurora C4530 MFP\"");
    // Each start fixes the layout name, the class made for it and the feature it is bound to.
    // Those that end after the equals sign leave the current option open.
    for (const char* start : {"GRP_T001_Paper CStaticTextWithGroup -> PaperGroupTitle",
                              "CMB_T001_PaperSize CComboBox -> PaperSize = A4 | text ",
                              "RBS_T001_Orientation CRadioButtons -> Orientation = ",
                              "SPN_T001_Copies CSpinEditBox -> Copies = 1 | text \"1\" | shown",
                              "CMB_T001_MultipleUp CIconicComboBox -> MultipleUp = "})
        EXPECT_TRUE(HasLine(result, start)) << start;
}

TEST(ShowDialogTest, ASecretShowsHiddenAndTheButtonsHaveTheirActions)
{
    CShowDialogResult result;
    std::string error;
    ASSERT_TRUE(ShowDialog("DLG_D002_SecurePrint", "", &result, &error)) << error;
    // Value and window text are both masked, as either would give the passcode away.
    EXPECT_TRUE(HasLine(result, "EDT_D002_SecurePrintPasscode CEditBox_SecurePrintPasscode -> SecurePrintPasscode = (hidden) | text (hidden)"));
    // A button is bound to an action in place of a feature, so the name after the arrow has no
    // value to show.
    EXPECT_TRUE(HasLine(result, "BTN_D002_OK CButton -> OK = (no value) | text \"OK\" | shown"));
    EXPECT_TRUE(HasLine(result, "BTN_D002_Cancel CButton -> Cancel = (no value) | text \"Cancel\" | shown"));
    ASSERT_TRUE(ShowDialog("TAB_T020_JobControl", "", &result, &error)) << error;
    EXPECT_TRUE(HasLine(result, "BTN_T020_SecurePrint CButton -> OpenSecurePrint = (no value) | text \"Secure Print...\""));
}

TEST(ShowDialogTest, TheAdvancedTabShowsItsTreeOfItems)
{
    CShowDialogResult result;
    std::string error;
    ASSERT_TRUE(ShowDialog("TAB_T007_Advanced", "", &result, &error)) << error;
    EXPECT_EQ(result.heading, "Tab TAB_T007_Advanced \"Advanced\" of the printer \"PLV Aurora C4530 MFP\"");
    // Items of the tree are listed by their shown name, without layout name and class, and
    // indented two spaces for each level: Paper Size stands one level below Paper/Output.
    const std::vector<std::string> expected = {
        "  Paper/Output | shown",
        "    Paper Size -> PaperSize = A4 | shows \"A4 (210 x 297 mm)\" | shown",
        "    Collate -> Collate = On | shows \"On\" | shown",
        "  Color Mode -> OutputColor = Auto | shows \"Auto Color\" | extension check box TonerSave = Off | shown",
        "  Sheet Marks -> SheetMarks = Off | shows \"Off\" | shown",
        "  Sheets per Subset -> SheetsPerSubsets = 5 | shown",
        "  Secure Print -> OpenSecurePrint = (no value) | button | shown",
        "  Help -> Help = (no value) | button | shown",
        "  Defaults -> Defaults = (no value) | button | shown",
    };
    // Stops the test before the range below could run past the end of a short listing.
    ASSERT_GE(result.lines.size(), expected.size());
    // The 9 is the number of rows in expected and has to change with them. These rows must open
    // the listing in exactly this order; the ones after them are looked for anywhere.
    EXPECT_EQ(std::vector<std::string>(result.lines.begin(), result.lines.begin() + 9), expected);
    for (const char* start : {"  Document Options | shown",
                              "    Copies -> Copies = 1 | shown",
                              "    Offset Stacking -> OffsetStacking = None | shows \"",
                              "    Paper Tray Selection -> PaperTraySelectionMethod = Driver | shows \"Printer Driver Settings\" | shown",
                              "BTN_T007_Versions CButton_Advanced -> OpenVersions = (no value) | text \"Versions\" | shown | at (7, ",
                              "BTN_T007_Defaults CButton_Advanced -> Defaults = (no value) | text \"Defaults\" | shown | at (",
                              "BTN_T007_Help CButton_Advanced -> Help = (no value) | text \"Help\" | shown | at ("})
        EXPECT_TRUE(HasLine(result, start)) << start;
    for (const char* hidden : {"RESDLL", "PageRegion"})
        for (const std::string& line : result.lines)
            if (line.find("-> " + std::string(hidden) + " =") != std::string::npos)
                EXPECT_NE(line.find("| hidden"), std::string::npos) << line;
}

TEST(ShowDialogTest, TheAdvancedTabsVersionsButtonOpensTheAboutDialog)
{
    CShowDialogResult result;
    std::string error;
    // A click carries no value, so that part of the action is empty. What the action did is
    // appended to the same lines as the listing, where the checks below find it.
    ASSERT_TRUE(ShowDialog("TAB_T007_Advanced", "", &result, &error, {{CUserAction::Click, "BTN_T007_Versions", {}}}))
        << error;
    EXPECT_TRUE(HasLine(result, "Action --click BTN_T007_Versions"));
    EXPECT_TRUE(HasLine(result, "Dialog \"About\" opened"));
}

TEST(ShowDialogTest, EveryTextOfTheSampleFitsItsControlAtEachScreenResolution)
{
    const std::vector<std::string> names = LayoutDisplays();
    for (const char* dpi : {"96", "144"}) {
        // Set before the showing, so that the display is laid out and its fonts are chosen at this
        // resolution.
        PlvSetSetting("ScreenDpi", dpi);
        for (const std::string& name : names) {
            SCOPED_TRACE(name + " at " + dpi + " dpi");
            CShowDialogResult result;
            std::string error;
            // Starts with an entry that only the callback replaces: if the window were never
            // examined, the comparison below would fail and not pass on an empty list.
            std::vector<std::string> cut{"(not looked at)"};
            ASSERT_TRUE(ShowDialog(name, "", &result, &error, {}, false, [&](HWND window) { cut = CutTexts(window); })) << error;
            EXPECT_EQ(cut, std::vector<std::string>{});
        }
    }
    // The loop ends with 144, which would otherwise stay set after this test.
    PlvSetSetting("ScreenDpi", "96");
}

// The special-page dialogs' labels and summary lines read the names of their features, so that no
// shown text falls back to the name of a feature without one.
TEST(ShowDialogTest, TheSpecialPageDialogsNameEveryLabelAndSummaryLine)
{
    for (const char* name : {"DLG_D035_AddCovers", "DLG_D036_AddInserts", "DLG_D037_AddExceptions",
                             "DLG_D039_SPAdvancedPaperSelection"}) {
        SCOPED_TRACE(name);
        CShowDialogResult result;
        std::string error;
        std::vector<std::string> unnamed{"(not looked at)"};
        ASSERT_TRUE(ShowDialog(name, "", &result, &error, {}, false, [&](HWND window) {
            // Removes the placeholder entry, which shows that the callback ran, and leaves room
            // for real findings only.
            unnamed.clear();
            ForEachChild(window, [&](HWND child) {
                if (!IsWindowVisible(child)) return;
                WCHAR text[1024] = {};
                if (GetWindowTextW(child, text, 1024) <= 0) return;
                const std::string shown = Zqpf::WStringToUtf8(reinterpret_cast<const char16_t*>(text));
                // Reads the windows themselves, so labels and summary lines are covered as well as
                // the options of lists.
                if (shown.find("unknown") != std::string::npos) unnamed.push_back(shown);
            });
        })) << error;
        EXPECT_EQ(unnamed, std::vector<std::string>{});
    }
}

// A group box has the same window class as push buttons and check boxes; only the type in the low
// style bits tells it apart. The type is a number in those bits and not a flag, so it is compared
// whole after masking.
bool IsGroupBox(HWND window)
{
    WCHAR name[32] = {};
    GetClassNameW(window, name, 32);
    return std::u16string(reinterpret_cast<const char16_t*>(name)) == u"Button" &&
           (GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

TEST(ShowDialogTest, TheBasicTabsDrawTheirControlsAsClassicControls)
{
    struct CCase
    {
        const char* tab;
        int copies;  // the copies field
        int arrows;  // its up-down control
        int iconic;  // the picture combo box (pages per sheet, page order)
    };
    for (const CCase& c :
         {CCase{"TAB_T001_Basic", 1121, 1122, 1141}, CCase{"TAB_T013_Basic", 2106, 2111, 2108}}) {
        SCOPED_TRACE(c.tab);
        CShowDialogResult result;
        std::string error;
        // An ASSERT that fails inside the callback leaves only the callback; the showing is still
        // completed and the failure is recorded.
        ASSERT_TRUE(ShowDialog(c.tab, "", &result, &error, {}, false, [&](HWND window) {
            const CPicture picture(window);
            // The page is reached through a field known to lie on it, which limits the checks to
            // the tab and leaves out the sheet's own buttons.
            const HWND page = GetParent(FindItem(window, c.copies));
            ASSERT_NE(page, nullptr);
            // No two controls overlap (a group box frames the controls inside it).
            std::vector<std::pair<HWND, RECT>> placed;
            ForEachChild(page, [&](HWND child) {
                // The walk goes into the controls too, but the edit field inside a combo box
                // naturally covers its parent, so only direct children of the page are compared.
                if (GetParent(child) != page || !IsWindowVisible(child) || IsGroupBox(child)) return;
                RECT r{};
                GetWindowRect(child, &r);
                for (const auto& [other, at] : placed) {
                    RECT both{};
                    // Each control is compared with all those placed before it, so every pair is
                    // tested once. Controls that merely touch are fine, because a rectangle's
                    // right and bottom edges lie outside it.
                    EXPECT_FALSE(IntersectRect(&both, &r, &at))
                        << GetDlgCtrlID(child) << " overlaps " << GetDlgCtrlID(other);
                }
                placed.emplace_back(child, r);
            });
            // The copies field has its arrows beside it, inside the row, and drawn.
            const HWND field = FindItem(window, c.copies), arrows = FindItem(window, c.arrows);
            ASSERT_NE(arrows, nullptr) << "no up-down control";
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), field);
            RECT f{}, a{};
            GetWindowRect(field, &f);
            GetWindowRect(arrows, &a);
            EXPECT_EQ(a.top, f.top);
            EXPECT_EQ(a.bottom, f.bottom);
            // With the field ending at 100, the arrows may begin anywhere from 98 to 102.
            EXPECT_LE(std::abs(a.left - f.right), 2) << "right beside the field";
            // Position and size alone would also pass for an up-down control that draws nothing.
            EXPECT_GT(picture.Count(picture.ClientOf(arrows), IsDark), 6) << "the arrows";
            // The picture combo box shows the selected option's picture between the state mark and
            // the text: the grey outline of its sheet or pages.
            const HWND iconic = FindItem(window, c.iconic);
            ASSERT_NE(iconic, nullptr);
            RECT column = picture.ClientOf(iconic);
            // The right edge is derived from the old left edge, so it must be set before left
            // moves. A combo box starting at 10 is examined from column 26 up to, but not
            // including, 57.
            column.right = column.left + 47;
            column.left += 16;
            // Only this exact grey is counted; the black of a text or mark does not pass for the
            // picture.
            EXPECT_GT(picture.Count(column, [](DWORD p) { return p == RGB(60, 60, 60); }), 30)
                << "the option's picture";
            // Every label, radio button and check box lies on the dialog's one face colour.
            const DWORD face = GetSysColor(COLOR_3DFACE);
            ForEachChild(page, [&](HWND child) {
                WCHAR name[32] = {};
                GetClassNameW(child, name, 32);
                const std::u16string cls = reinterpret_cast<const char16_t*>(name);
                if (!IsWindowVisible(child) || IsGroupBox(child) || (cls != u"Static" && cls != u"Button")) return;
                // A push button draws its own edges, so its corner is not expected to have the
                // face colour.
                if (cls == u"Button" && (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON) return;
                if (GetDlgCtrlID(child) == 2100) return; // the finishing preview
                const RECT r = picture.ClientOf(child);
                // The last pixel inside the client area, since right and bottom lie just outside.
                // A label that filled its background with another colour would show it here.
                EXPECT_EQ(picture.pixels.At(r.right - 1, r.bottom - 1), face) << GetDlgCtrlID(child);
            });
        })) << error;
    }
}

TEST(ShowDialogTest, TheFinishingNoteShowsWhatTheInstalledFinisherDoes)
{
    CShowDialogResult result;
    std::string error;
    int ink = 0;
    ASSERT_TRUE(ShowDialog("TAB_T002_Finishing", "", &result, &error, {}, false, [&](HWND window) {
        const HWND note = FindItem(window, 1230);
        ASSERT_NE(note, nullptr);
        const CPicture picture(window);
        // The listing reads the window's text, which is there even when nothing is painted; the
        // dark pixels show that the note really appears.
        ink = picture.Count(picture.ClientOf(note), IsDark);
    })) << error;
    EXPECT_TRUE(HasLine(result, "TXT_T002_FinishingNote CStaticTextDescription -> StapleInMenu = Off | text \"Stapling "
                                "and punching follow the installed finisher.\" | shown"));
    EXPECT_GT(ink, 100) << "the note is drawn";
}

TEST(ShowDialogTest, TheSampleShowsItsJobTypeAndBothBasicTabsHaveTitlesOfTheirOwn)
{
    CShowDialogResult first, second;
    std::string error;
    ASSERT_TRUE(ShowDialog("TAB_T001_Basic", "", &first, &error)) << error;
    ASSERT_TRUE(ShowDialog("TAB_T013_Basic", "", &second, &error)) << error;
    EXPECT_EQ(first.heading, "Tab TAB_T001_Basic \"Basic\" of the printer \"PLV Aurora C4530 MFP\"");
    EXPECT_EQ(second.heading, "Tab TAB_T013_Basic \"Quick Setup\" of the printer \"PLV Aurora C4530 MFP\"");
    EXPECT_TRUE(HasLine(second, "CMB_T013_JobType CComboBox_JobType -> JobType = NormalPrint | text \"Normal Print\" | shown"));
}

// The administrator hides the job type in the installed configuration file: the next start of
// the main job keeps that file (a fresh machine gets the build's own), and the Quick Setup tab
// shows no job type: its combo box is hidden and its white field is gone from the picture.
TEST(ShowDialogTest, TheAdministratorsHidingOfTheJobTypeTakesItOffTheTab)
{
    // The configuration file read next is there only once the printer is installed.
    ASSERT_TRUE(EnsureSamplePrinter());
    const std::string installed = InstalledDriverFile(u"AURC4530.cfg").host;
    std::string text = plvtest::ReadHostFile(installed);
    // The edit below starts from this text, and the comparison after the restart means something
    // only if the file began as the driver's own.
    ASSERT_EQ(text, plvtest::ReadHostFile(plvmodels::StagedSampleModelFolder() + "/AURC4530.cfg"))
        << "a fresh machine has the driver's own configuration file";
    struct CSeen
    {
        bool visible = false;
        int white = 0;
    };
    // Used before and after the edit. It reports through pointers because a function with an
    // ASSERT in it must return nothing, and its callers wrap it in ASSERT_NO_FATAL_FAILURE because
    // a failed ASSERT ends only the function it stands in.
    const auto show = [](CShowDialogResult* result, CSeen* seen) {
        std::string error;
        ASSERT_TRUE(ShowDialog("TAB_T013_Basic", "", result, &error, {}, false, [&](HWND window) {
            HWND combo = nullptr;
            ForEachChild(window, [&](HWND child) {
                // Searched for without regard to visibility: FindItem would return null for the
                // hidden combo box of the second showing.
                if (!combo && GetDlgCtrlID(child) == 2104) combo = child;
            });
            ASSERT_NE(combo, nullptr);
            seen->visible = IsWindowVisible(combo);
            const CPicture picture(window);
            // Counted at the combo box's place whether it is visible or not, so the two showings
            // can be compared.
            seen->white = picture.Count(picture.ClientOf(combo), [](DWORD p) { return p == RGB(255, 255, 255); });
        })) << error;
    };
    CShowDialogResult result;
    CSeen seen;
    ASSERT_NO_FATAL_FAILURE(show(&result, &seen));
    EXPECT_TRUE(seen.visible);
    EXPECT_GT(seen.white, 200) << "the combo box's field";

    const std::string section = "[PLV_Aurora_C4530_MFP]\r\n";
    const size_t at = text.find(section);
    ASSERT_NE(at, std::string::npos);
    // Inserted directly after the section's header line, so the key belongs to this printer's
    // section whatever follows it in the file.
    text.insert(at + section.size(), "JobType.display=hide\r\n");
    plvtest::WriteHostFile(installed, text);
    // Comes after the file is written: the state held from the first showing is dropped, and the
    // next showing has to read the edited file.
    PlvResetProcessState(); // the next start of the main job
    ASSERT_NO_FATAL_FAILURE(show(&result, &seen));
    EXPECT_EQ(plvtest::ReadHostFile(installed), text) << "the administrator's file was replaced";
    // Hiding affects only the display: the feature keeps its value and its line in the listing,
    // and just the state changes.
    EXPECT_TRUE(HasLine(result, "CMB_T013_JobType CComboBox_JobType -> JobType = NormalPrint | text \"Normal Print\" | hidden"));
    EXPECT_FALSE(seen.visible);
    EXPECT_EQ(seen.white, 0) << "the hidden combo box is drawn";
}

// The user's own default DEVMODE of the sample printer with some values set, for the showings of
// one test; the one before it is kept again at the end.
class CUserSettings
{
public:
    // Takes a copy of the whole DEVMODE first, then sets the values in the order given and stores
    // the result, so that the settings models opened after this one start from it. A constructor
    // cannot use ASSERT, so failures are recorded and it carries on.
    explicit CUserSettings(const std::vector<std::pair<std::string, std::string>>& values)
    {
        std::string error;
        EXPECT_TRUE(m_sample.Open(false, &error)) << error;
        // All DevmodeSize bytes are copied, as a driver's own data lies behind the public
        // structure and would be lost with a copy of DEVMODEW alone.
        m_before.assign(reinterpret_cast<const BYTE*>(m_sample.Devmode()),
                        reinterpret_cast<const BYTE*>(m_sample.Devmode()) + m_sample.DevmodeSize());
        for (const auto& [feature, option] : values)
            EXPECT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature;
        Keep(m_sample.Devmode());
    }
    // Runs also when an ASSERT leaves the test early. The printer is still open here, because
    // members are destroyed only after this body.
    ~CUserSettings() { Keep(reinterpret_cast<DEVMODEW*>(m_before.data())); }

private:
    void Keep(DEVMODEW* devmode)
    {
        // Level 9 is the current user's default, apart from the printer-wide one of level 8. Its
        // structure holds nothing but the pointer to the DEVMODE.
        PRINTER_INFO_9W info{devmode};
        EXPECT_TRUE(SetPrinterW(m_sample.Printer(), 9, reinterpret_cast<LPBYTE>(&info), 0));
    }

    CSampleSettings m_sample;
    std::vector<BYTE> m_before;
};

TEST(ShowDialogTest, TheFinishingPreviewShowsThePagesStaplesAndHolesSet)
{
    // Must stand before the showing and live until the test ends, since its destructor brings the
    // earlier settings back.
    CUserSettings settings({{"StapleInMenu", "Staple2"}, {"MultipleUp", "2Up"}, {"PunchHoleInMenu", "2Hole"}});
    CShowDialogResult result;
    std::string error;
    int staple = 0, holes = 0, pages = 0, numbers = 0;
    ASSERT_TRUE(ShowDialog("TAB_T013_Basic", "", &result, &error, {}, false, [&](HWND window) {
        const HWND preview = FindItem(window, 2100);
        ASSERT_NE(preview, nullptr);
        const CPicture picture(window);
        const RECT r = picture.ClientOf(preview);
        // Two pages on a lying sheet, two staples along its top edge and two holes below them.
        const auto part = [&](int left, int top, int right, int bottom) {
            // Coordinates are counted from the preview's own corner. With the preview at (20,
            // 100), the staples' part runs from (125, 127) to (195, 134) in the picture.
            return RECT{r.left + left, r.top + top, r.left + right, r.top + bottom};
        };
        staple = picture.Count(part(105, 27, 175, 34), [](DWORD p) { return p == RGB(96, 96, 96); });
        // This part and the staples' one overlap, in columns 120 to 159 and rows 29 to 33; the
        // exact greys, 96 and 128, keep the two counts apart.
        holes = picture.Count(part(120, 29, 160, 39), [](DWORD p) { return p == RGB(128, 128, 128); });
        pages = picture.Count(part(96, 36, 182, 98), [](DWORD p) { return p == RGB(250, 250, 250); });
        // The same area as the paper's count: the near-white pixels are the pages and the black
        // ones the numbers printed on them.
        numbers = picture.Count(part(96, 36, 182, 98), [](DWORD p) { return p == RGB(0, 0, 0); });
    })) << error;
    EXPECT_TRUE(HasLine(result, "CMB_T013_ImageOrder CIconicComboBox_ImageOrder -> ImageOrder = Regular_Horz"));
    EXPECT_GT(staple, 30) << "the staples";
    EXPECT_GT(holes, 20) << "the holes";
    EXPECT_GT(pages, 2000) << "the pages' paper";
    EXPECT_GT(numbers, 10) << "the pages' numbers";
}

TEST(ShowDialogTest, TheCustomSizeDialogWritesTheUsersDecimalSeparator)
{
    struct CCase
    {
        const char* locale;
        const char* width;
        const char* separator;
    };
    // The sizes are shown in the units of the user's locale: inches in the United States.
    for (const CCase& c : {CCase{"en-US", "8.27", "."}, CCase{"de-DE", "210,0", ","}}) {
        SCOPED_TRACE(c.locale);
        // Set before the showing, because the separator is taken when the display opens.
        PlvSetSetting("UserLocale", c.locale);
        CShowDialogResult result;
        std::string error;
        ASSERT_TRUE(ShowDialog("DLG_D034_SpecifyPaperSize", "", &result, &error)) << error;
        EXPECT_TRUE(HasLine(result, std::string("SPN_D034_CustomPageWidth CSpinEditBox_Decimal -> CustomPageWidth = 2100 | "
                                                "text \"") + c.width + "\" | shown"));
        EXPECT_TRUE(HasLine(result, std::string("Decimal separator of the fields: \"") + c.separator + "\""));
    }
    PlvSetSetting("UserLocale", "");
}

TEST(ShowDialogTest, OnlyTabsPagesAndDialogsOfTheLayoutAreShown)
{
    struct CCase
    {
        const char* name;
        const char* error;
    };
    // Two kinds of refusal: a name the layout does not hold, where the lower-case one shows that
    // letter case counts, and a name it does hold but as a control or a menu.
    const CCase cases[] = {
        {"TAB_T001_Nothing", "the layout of the sample printer holds no item \"TAB_T001_Nothing\""},
        {"tab_t001_basic", "the layout of the sample printer holds no item \"tab_t001_basic\""},
        {"CMB_T001_PaperSize", "\"CMB_T001_PaperSize\" is no tab, page or dialog of the layout"},
        {"MNU_T002_FinishingPresets", "\"MNU_T002_FinishingPresets\" is no tab, page or dialog of the layout"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CShowDialogResult result;
        std::string error;
        EXPECT_FALSE(ShowDialog(c.name, "", &result, &error));
        // Only the beginning of the message is fixed, so it may go on with more detail.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

} // namespace
} // namespace plvhost
