#include "ui/featurectrls/specialpages/sp_summary_controls.h"

#include "ui/controls/display/CDspTab.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/testhelpers/dialog_stand_in.h"
#include "ui/controls/testhelpers/fields_dialog.h"
#include "ui/controls/testhelpers/sp_records.h"

#include "platform/controls/commctrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Zqpf {
namespace {

// SetLastAction takes a pointer; the by-value parameter gives it an address, so that tests can
// pass plain codes such as 3 or 7.
void SetSheetLastAction(INT action)
{
    GetSheetSPDisplayInfo()->SetLastAction(&action);
}

// The two list ids must equal the "RESDLL.Layouts.600" and ".650" resources in Layout, which is
// how an entry finds its window.
constexpr int kSummaryListId = 600;
constexpr int kDialogListId = 650;
// Counts up from 601 to 610 (kHelp), clear of both list ids. The same numbers go into the layout
// text and into the windows' ids, so the order may change but the values must stay unique.
enum ButtonId : int
{
    kEdit = 601,
    kDelete,
    kDeleteAll,
    kUp,
    kDown,
    kUndo,
    kAddCovers,
    kAddInserts,
    kAddExceptions,
    kHelp,
};

// Ties a button's layout entry to the feature it shows and to its window id.
struct CButtonRow
{
    const char* entry;
    const char* feature;
    int id;
};
// Layout, the options and feature names in SetUp, and the button windows are all made from this
// table. A button added here still needs its own line in OpenAll.
const CButtonRow kButtons[] = {
    {"BTN_T010_SpecialPagesEdit", "SpecialPagesEdit", kEdit},
    {"BTN_T010_SpecialPagesDelete", "SpecialPagesDelete", kDelete},
    {"BTN_T010_SpecialPagesDeleteAll", "SpecialPagesDeleteAll", kDeleteAll},
    {"BTN_T010_IncreasePageOrder", "IncreasePageOrder", kUp},
    {"BTN_T010_DecreasePageOrder", "DecreasePageOrder", kDown},
    {"BTN_T010_SpecialPagesUndo", "SpecialPagesUndo", kUndo},
    {"BTN_T010_AddCovers", "AddCovers", kAddCovers},
    {"BTN_T010_AddInserts", "AddInserts", kAddInserts},
    {"BTN_T010_AddExceptions", "AddExceptions", kAddExceptions},
    {"BTN_T010_SpecialPagesHelp", "SpecialPagesHelp", kHelp},
};

// Builds the rules text: the base fields layout, one tab with both list boxes and a push button
// for each table row, then the three dialogs as empty blocks. The row of kUp, for example, gives
// "*Resource: RESDLL.Layouts.604".
std::string Layout()
{
    std::string text = plvtest::kFieldsLayout + R"(
*Tab: TAB_T010_SpecialPages
{
    *ListBox: LST_T010_SpecialPagesSummary
    {
        *Resource: RESDLL.Layouts.600
        *Feature: SpecialPagesSummary
    }
    *ListBox: LST_D045_SpecialPagesSummary
    {
        *Resource: RESDLL.Layouts.650
        *Feature: SpecialPagesSummary
    }
)";
    // The tab's block is still open here, so the buttons become its children; the first brace of
    // the returned tail closes it.
    for (const CButtonRow& b : kButtons)
        text += std::string("    *PushButton: ") + b.entry + "\n    {\n        *Resource: RESDLL.Layouts." +
                std::to_string(b.id) + "\n        *Feature: " + b.feature + "\n    }\n";
    return text + "}\n*Dialog: DLG_D035_AddCovers\n{\n}\n*Dialog: DLG_D036_AddInserts\n{\n}\n"
                  "*Dialog: DLG_D037_AddExceptions\n{\n}\n";
}

// The special-pages dialogs as the user ends them: the answer and what was open meanwhile.
struct COpened
{
    std::string name;
    // The list's mode while the dialog was open. It has to be caught at that moment, since the
    // mode is back at none once the button's handler returns.
    INT pending;
};
std::vector<COpened>& Opened()
{
    static std::vector<COpened> opened;
    return opened;
}
INT_PTR& DialogAnswer()
{
    static INT_PTR answer = IDOK;
    return answer;
}
// Whether the dialog changed the list before it ended.
bool& DialogChangesList()
{
    static bool changes = false;
    return changes;
}

// Shows no window: Open logs the call, marks the list modified if the test asks for it, and
// returns the prepared answer, so no user or message loop is needed.
class CAnsweredDialog : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    INT_PTR Open() override
    {
        Opened().push_back({GetName(), GetSheetSPDisplayInfo()->GetMode()});
        // Sets just the modified mark and leaves the entries alone; that mark is how the handlers
        // tell a changed list from an unchanged one.
        if (DialogChangesList()) GetSheetSPDisplayInfo()->SetModified(true);
        return DialogAnswer();
    }
};

// The factory handed to CDialogStandIn; it passes the request's owner, data, name and permission
// on unchanged, so that the logged name is the one the control asked for.
std::unique_ptr<CDspDlg> MakeAnsweredDialog(const CDisplayRequest& r)
{
    return std::make_unique<CAnsweredDialog>(r.owner, r.data, r.name, r.permission);
}

class CSPSummaryTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        CFieldsDialogTest::SetUp();
        plvtest::AddSpecialPageFeatures(t);
        t.options["SpecialPagesSummary"] = "";
        t.featureNames["SpecialPagesSummary"] = u"Special pages";
        for (const CButtonRow& b : kButtons) {
            t.options[b.feature] = "";
            t.featureNames[b.feature] = Utf8ToWString(b.feature);
        }
        // These actions supply the dialog names that the three add buttons, and the insert
        // picture, open.
        t.featureAttributes[{"AddCovers", "*Action:"}] = {"OpenDialog", "DLG_D035_AddCovers"};
        t.featureAttributes[{"AddInserts", "*Action:"}] = {"OpenDialog", "DLG_D036_AddInserts"};
        t.featureAttributes[{"AddExceptions", "*Action:"}] = {"OpenDialog", "DLG_D037_AddExceptions"};
        // The expected cell texts rest on these strings: "Front" and "Insert" are cells as they
        // stand, and "x" comes before the count in "x2".
        model.data.strings = {{54432, u"Pages"}, {54433, u"Kind"},   {54434, u"Paper"},
                              {54435, u"Front"}, {54436, u"Back"},   {54437, u"Cover"},
                              {54438, u"x"},     {54439, u"Insert"}, {54440, u"Exception"}};
        // Expected paper texts such as "Tab2(1)" carry these brackets.
        t.featureNames["Parentheses_Left"] = u"(";
        t.featureNames["Parentheses_Right"] = u")";
        model.Rules(Layout());
        // Made without WS_TABSTOP, unlike the buttons below, so that a test finding the style on
        // the list knows the control has put it there.
        list =
            CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE, 5, 5, 300, 120, dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSummaryListId)), nullptr, nullptr);
        dialogList =
            CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE, 5, 130, 300, 40, dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDialogListId)), nullptr, nullptr);
        // Buttons 14 high at a step of 15 do not overlap, which matters to the test that reads
        // pixels from one of them.
        int y = 5;
        for (const CButtonRow& b : kButtons) {
            CreateWindowExW(0, u"Button", Utf8ToWString(b.feature).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP, 320, y, 80, 14, dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), nullptr, nullptr);
            y += 15;
        }
        // From here on, state that a former test may have left behind is put back.
        GetSheetSPDisplayInfo()->Clear();
        CButton_SP_Move::MoveFocusFlag() = false;
        Opened().clear();
        DialogAnswer() = IDOK;
        DialogChangesList() = false;
        // While this object lives, the three dialog names make CAnsweredDialog; TearDown drops it
        // first.
        m_dialogs.emplace(
            std::vector<std::string>{"DLG_D035_AddCovers", "DLG_D036_AddInserts", "DLG_D037_AddExceptions"},
            &MakeAnsweredDialog);
        PlvSetMessageBoxHook(nullptr);
    }
    void TearDown() override
    {
        m_dialogs.reset();
        CFieldsDialogTest::TearDown();
        // The list belongs to the sheet and not to the fixture, so it is emptied again for
        // whatever test runs next.
        GetSheetSPDisplayInfo()->Clear();
    }
    // The settings hold `bytes`; the list is loaded from them as the tab loads it.
    void Load(const plvtest::CSPBytes& bytes)
    {
        t.featureData["SpecialPagesSummary"] = bytes.Bytes();
        // A failed ASSERT_TRUE leaves Load only; the calling test goes on with its next line.
        ASSERT_TRUE(SP()->LoadFromSettings(&model.data));
    }
    // Opens the tab's list and the ten buttons; the dialog's list view (650) is left to the one
    // test that needs it. Nothing is refreshed yet, so a test calls Sync before it looks at the
    // windows.
    void OpenAll()
    {
        view = Open<CListView_SP_Summary>("LST_T010_SpecialPagesSummary");
        edit = Open<CButton_SP_Edit>("BTN_T010_SpecialPagesEdit", std::string("TAB_T010_SpecialPages"));
        remove = Open<CButton_SP_Delete>("BTN_T010_SpecialPagesDelete", std::string("TAB_T010_SpecialPages"));
        removeAll = Open<CButton_SP_DeleteAll>("BTN_T010_SpecialPagesDeleteAll",
                                               std::string("TAB_T010_SpecialPages"));
        // The last argument is the direction: 0 moves towards the first row, 1 towards the last.
        up = Open<CButton_SP_Move>("BTN_T010_IncreasePageOrder", std::string("TAB_T010_SpecialPages"), 0);
        down = Open<CButton_SP_Move>("BTN_T010_DecreasePageOrder", std::string("TAB_T010_SpecialPages"), 1);
        undo = Open<CButton_SP_Undo>("BTN_T010_SpecialPagesUndo", std::string("TAB_T010_SpecialPages"));
        covers = Open<CButton_SP_AddCovers>("BTN_T010_AddCovers", std::string("TAB_T010_SpecialPages"));
        inserts = Open<CButton_SP_AddInserts>("BTN_T010_AddInserts", std::string("TAB_T010_SpecialPages"));
        exceptions =
            Open<CButton_SP_AddExceptions>("BTN_T010_AddExceptions", std::string("TAB_T010_SpecialPages"));
        help = Open<CButton_SP_Help>("BTN_T010_SpecialPagesHelp", std::string("TAB_T010_SpecialPages"));
    }
    // Every control re-reads the settings, as after the settings-changed notice.
    void Sync()
    {
        for (const std::unique_ptr<CCtrlBase>& control : made) {
            // Each control gets a fresh record, so that nothing one of them writes into it reaches
            // the next.
            CMsgInfo record(kMsgSettingsChanged, 0, 0, dialog);
            control->SyncFromFeature(record);
        }
    }
    CSP_ListViewDisplayInfo* SP() { return GetSheetSPDisplayInfo(); }
    // Reads the text from the window itself. The buffer starts zeroed, so a cell that gives no
    // text reads as empty.
    std::u16string Cell(HWND window, int row, int column)
    {
        WCHAR text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(window, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    int Rows(HWND window) { return static_cast<int>(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0)); }
    // The selection as the window shows it. Selection() below gives the entries' side; the two can
    // differ until a refresh.
    bool RowSelected(int row)
    {
        return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
                LVIS_SELECTED) != 0;
    }
    // Sets the entries' states directly and leaves the window's rows alone, so a Sync must follow
    // before RowSelected agrees. Earlier states are overwritten with 0 first; the row numbers must
    // exist in the list.
    void SelectRows(std::initializer_list<size_t> rows)
    {
        for (const auto& e : SP()->GetElements()) e->SetState(0);
        for (size_t row : rows) SP()->GetElement(row)->SetState(CSPElement::kSelected);
    }
    // The entries' states in list order, 2 for a selected one: {2, 0, 2} means the first and third
    // of three.
    std::vector<INT> Selection()
    {
        std::vector<INT> states;
        for (const auto& e : SP()->GetElements()) states.push_back(e->GetState());
        return states;
    }
    // Calls the handler directly with a high word of 0, which is BN_CLICKED. A disabled window
    // does not stop it, so a test can also press a button the user could not.
    LRESULT Press(CCtrlBase* button)
    {
        CMsgInfo record(WM_COMMAND, static_cast<WPARAM>(button->GetControlId()),
                        reinterpret_cast<LPARAM>(button->GetControlWindow()), dialog);
        return button->OnCommand(record);
    }
    // The stored list is the list's packed form.
    bool StoredIsList()
    {
        // Compares size and contents, so an old entry or a wrong order in the setting fails as
        // surely as a missing one.
        UINT32 size = 0;
        const BYTE* packed = SP()->GetSummaryData(&size);
        return t.featureData["SpecialPagesSummary"] == std::vector<BYTE>(packed, packed + size);
    }

    HWND list = nullptr;
    HWND dialogList = nullptr;
    // This and the button pointers below are set by OpenAll but owned by `made`; they must not be
    // used after CloseControls.
    CListView_SP_Summary* view = nullptr;
    CButton_SP_Edit* edit = nullptr;
    CButton_SP_Delete* remove = nullptr;
    CButton_SP_DeleteAll* removeAll = nullptr;
    CButton_SP_Move* up = nullptr;
    CButton_SP_Move* down = nullptr;
    CButton_SP_Undo* undo = nullptr;
    CButton_SP_AddCovers* covers = nullptr;
    CButton_SP_AddInserts* inserts = nullptr;
    CButton_SP_AddExceptions* exceptions = nullptr;
    CButton_SP_Help* help = nullptr;
    std::optional<plvtest::CDialogStandIn> m_dialogs;
};

TEST_F(CSPSummaryTest, RowsFilledWholeAndInPlaceAfterAMove)
{
    plvtest::CSPBytes bytes;
    // The two inserts share page 3 and differ in their count, so "x2" or "x5" tells which of them
    // stands in a row; sharing the page is also what lets them change places.
    bytes.Cover(1, 1).Insert(3, 2).Insert(3, 5).Exception(5, 7);
    Load(bytes);
    OpenAll();
    Sync();
    ASSERT_EQ(Rows(list), 4);
    EXPECT_EQ(Cell(list, 0, 0), u"Front");
    EXPECT_EQ(Cell(list, 1, 0), u"3");
    EXPECT_EQ(Cell(list, 1, 1), u"Insert");
    EXPECT_EQ(Cell(list, 1, 2), u"x2; SPPaperSize A4, SPPaperColor White, SPPaperType Plain");
    EXPECT_EQ(Cell(list, 3, 0), u"5-7");
    EXPECT_TRUE(RowSelected(0)) << "the loaded list selects its first entry";
    EXPECT_FALSE(SP()->IsModified()) << "shown";
    // The window was made without this style; the refresh adds it because the list has entries.
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_TABSTOP);

    // The second insert goes up: the rows are rewritten where they stand.
    SelectRows({2});
    Sync();
    EXPECT_TRUE(IsWindowEnabled(Item(kUp)));
    Press(up);
    EXPECT_EQ(SP()->GetLastAction(), CSP_ListViewDisplayInfo::kOpMove);
    EXPECT_TRUE(StoredIsList());
    Sync();
    ASSERT_EQ(Rows(list), 4);
    // The insert with count 5 has come up from row 2 to row 1, and the selection has gone with it
    // instead of staying at the old row number.
    EXPECT_EQ(Cell(list, 1, 2), u"x5; SPPaperSize A4, SPPaperColor White, SPPaperType Plain");
    EXPECT_TRUE(RowSelected(1));
    EXPECT_FALSE(RowSelected(2));
}

TEST_F(CSPSummaryTest, RowTipNamesTheRowUnderThePointer)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(3).Exception(5, 7);
    Load(bytes);
    OpenAll();
    Sync();
    // LVM_GETITEMRECT reads the wanted part from `left` and then overwrites the structure with the
    // rectangle, so `left` must be set before the call.
    RECT row{};
    row.left = 0; // the whole row
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
    // The hit test takes the pointer relative to the list's window rectangle.
    RECT window{};
    GetWindowRect(list, &window);
    SetCursorPos(window.left + row.left + 5, window.top + row.top + 2);
    NMTTDISPINFOW tip{};
    // The request goes to the list window, whose replaced window procedure answers it: 0 with a
    // text set, 1 when no row lies under the pointer.
    tip.hdr.code = TTN_GETDISPINFOW;
    tip.hdr.hwndFrom = list;
    EXPECT_EQ(SendMessageW(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip)), 0);
    ASSERT_NE(tip.lpszText, nullptr);
    EXPECT_EQ(std::u16string(tip.lpszText),
              u"Pages 5-7;  Exception;  SPPaperSize A4, SPPaperColor White, SPPaperType Plain");
    // Two rows fill only the upper part of the 120-pixel list, so a point 3 pixels above its lower
    // edge hits none.
    SetCursorPos(window.left + 5, window.bottom - 3); // below the rows
    EXPECT_EQ(SendMessageW(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip)), 1);
    CMsgInfo record(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip), dialog);
    EXPECT_EQ(view->OnGetToolTipText(record), 1) << "the dialog's tool tip gives none";
}

TEST_F(CSPSummaryTest, ClicksAndSelectionKeysTakeTheRowsSelection)
{
    plvtest::CSPBytes bytes;
    // The two covers whose second argument is 3 are the linked pair; the insert between them shows
    // that the link passes over other entries.
    bytes.Cover(1, 3).Insert(3).Cover(2, 3);
    Load(bytes);
    OpenAll();
    Sync();
    // A click on the back cover's row: both covers of "Both" become selected.
    LVITEMW state{};
    // The mask limits the messages below to the selected bit, so the rows' other states stay as
    // they are.
    state.stateMask = LVIS_SELECTED;
    for (int i = 0; i < 3; ++i) {
        state.state = i == 2 ? LVIS_SELECTED : 0;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
    }
    CMsgInfo click(WM_NOTIFY, 0, 0, dialog);
    EXPECT_EQ(view->OnClick(click), 1);
    // Row 0 was switched off in the window, so its 2 can only come from the link to the back
    // cover.
    EXPECT_EQ(Selection(), (std::vector<INT>{2, 0, 2}));
    Sync();
    EXPECT_TRUE(RowSelected(0)) << "the front cover's row shows the linked selection";

    struct CCase
    {
        WORD key;
        bool taken;
    };
    const CCase keys[] = {
        {VK_LEFT, false}, {VK_RIGHT, false}, {VK_DOWN, true}, {VK_SPACE, true}, {VK_HOME, true}};
    for (const CCase& k : keys) {
        SCOPED_TRACE(k.key);
        // Each key starts with the entries at {2, 0, 2} and the rows in step; the rows alone are
        // then moved to the insert.
        SelectRows({0, 2});
        Sync();
        // The list view moved its selection to the insert.
        for (int i = 0; i < 3; ++i) {
            state.state = i == 1 ? LVIS_SELECTED : 0;
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
        }
        NMLVKEYDOWN down{};
        down.hdr.code = LVN_KEYDOWN;
        down.wVKey = k.key;
        CMsgInfo record(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&down), dialog);
        EXPECT_EQ(view->OnListKeyDown(record), 1);
        // After a marking key this refresh reads the rows into the entries, giving {0, 2, 0}.
        // After Left or Right the entries keep {2, 0, 2}, although the window's selection had
        // moved.
        Sync();
        EXPECT_EQ(Selection(), k.taken ? (std::vector<INT>{0, 2, 0}) : (std::vector<INT>{2, 0, 2}));
    }
}

TEST_F(CSPSummaryTest, ButtonStatesFollowTheList)
{
    struct CCase
    {
        const char* name;
        plvtest::CSPBytes bytes;
        std::initializer_list<size_t> selected;
        // The operation code put in place before the refresh; it decides Undo: 0 and 7 leave it
        // disabled, 5 enables it.
        INT lastOperation;
        // Edit, Delete, DeleteAll, Up, Down, Undo, AddInserts, AddExceptions.
        std::vector<bool> enabled;
    };
    // The limit of 250 counts by kind: 250 inserts close AddInserts but leave AddExceptions open,
    // and the other way round. The inserts share page 1, so the first can still move down; the
    // exceptions have a page each and move neither way.
    plvtest::CSPBytes full, fullExceptions, three;
    for (int i = 0; i < 250; ++i) full.Insert(1);
    for (int i = 0; i < 250; ++i) fullExceptions.Exception(i + 1, i + 1);
    three.Cover(1, 1).Insert(3).Exception(5, 5);
    const CCase cases[] = {
        {"empty", {}, {}, 0, {false, false, false, false, false, false, true, true}},
        // Only inserts of one page change places: the insert between a cover and an exception
        // moves neither way.
        {"one kind selected", three, {1}, 0, {true, true, true, false, false, false, true, true}},
        {"first row selected", three, {0}, 0, {true, true, true, false, false, false, true, true}},
        {"mixed", three, {1, 2}, 0, {false, true, true, false, false, false, true, true}},
        {"nothing selected", three, {}, 0, {false, false, true, false, false, false, true, true}},
        {"250 inserts", full, {0}, 0, {true, true, true, false, true, false, false, true}},
        {"250 exceptions", fullExceptions, {0}, 0, {true, true, true, false, false, false, true, false}},
        {"undo possible", three, {1}, 5, {true, true, true, false, false, true, true, true}},
        {"nothing to undo after an undo", three, {1}, 7, {true, true, true, false, false, false, true, true}},
    };
    // Must keep the order of `enabled`, since one index runs through both.
    const int ids[] = {kEdit, kDelete, kDeleteAll, kUp, kDown, kUndo, kAddInserts, kAddExceptions};
    OpenAll();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        SP()->Clear();
        Load(c.bytes);
        SelectRows(c.selected);
        SetSheetLastAction(c.lastOperation);
        Sync();
        for (size_t i = 0; i < std::size(ids); ++i) {
            SCOPED_TRACE(ids[i]);
            EXPECT_EQ(IsWindowEnabled(Item(ids[i])) != FALSE, c.enabled[i]);
        }
        // Ties the list's tab stop to its having entries; the "empty" case is the one that expects
        // it gone.
        EXPECT_EQ((GetWindowLongPtrW(list, GWL_STYLE) & WS_TABSTOP) != 0, SP()->HasElements());
    }
}

TEST_F(CSPSummaryTest, DeletesAskFirstAndStoreTheListOnYesOnly)
{
    struct CCase
    {
        const char* name;
        bool all;
        int answer;
        size_t left;
        // The last action expected afterwards: 5 or 6 on Yes, 0 on No. The third case expects 0
        // although the second left 5, so this also relies on Clear and Load putting the code back.
        INT code;
        std::u16string caption;
    };
    const CCase cases[] = {
        {"delete, No", false, IDNO, 3, 0, u"Delete Special Pages"},
        {"delete, Yes", false, IDYES, 2, 5, u"Delete Special Pages"},
        {"delete all, No", true, IDNO, 3, 0, u"Delete All Special Pages"},
        {"delete all, Yes", true, IDYES, 0, 6, u"Delete All Special Pages"},
    };
    OpenAll();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CSPBytes bytes;
        bytes.Insert(2).Insert(3).Exception(5, 5);
        SP()->Clear();
        Load(bytes);
        // Taken after Load, so a No can be checked byte for byte.
        const std::vector<BYTE> before = t.featureData["SpecialPagesSummary"];
        Sync();
        const size_t boxes = PlvMessageBoxRecords().size();
        // The box is answered inside Press, so the answer must be queued before it.
        PlvQueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(Press(c.all ? static_cast<CCtrlBase*>(removeAll) : remove), 1);
        // `boxes` was counted before the press, so just this case's captions are compared. Delete
        // takes the first entry, which Load selected, and leaves 2 of 3.
        ASSERT_EQ(plvtest::Captions(boxes), std::vector<std::u16string>{c.caption});
        // The low four bits hold the button set; the mask drops the icon and default-button flags.
        EXPECT_EQ(PlvMessageBoxRecords().back().type & 0xF, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(SP()->GetElementCount(), c.left);
        EXPECT_EQ(SP()->GetLastAction(), c.code);
        if (c.code)
            EXPECT_TRUE(StoredIsList());
        else
            EXPECT_EQ(t.featureData["SpecialPagesSummary"], before) << "nothing stored";
        // The pressed button has the focus after either answer.
        EXPECT_EQ(GetFocus(), Item(c.all ? kDeleteAll : kDelete));
    }
}

TEST_F(CSPSummaryTest, UndoTakesTheFocusWhenTheListWasEmptiedAndHelpOnceAfterIt)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(2);
    Load(bytes);
    OpenAll();
    Sync();
    // The focus starts on a button that neither rule names, so each change of focus below must
    // come from the control under test.
    SetFocus(Item(kEdit));
    PlvQueueMessageBoxAnswer(IDYES);
    Press(remove);
    Sync();
    EXPECT_FALSE(SP()->HasElements());
    EXPECT_EQ(GetFocus(), Item(kUndo)) << "the last entry went";
    // Undo returns 0, where the delete buttons return 1.
    EXPECT_EQ(Press(undo), 0);
    EXPECT_EQ(SP()->GetLastAction(), CSP_ListViewDisplayInfo::kOpUndo);
    EXPECT_TRUE(StoredIsList());
    Sync();
    EXPECT_EQ(SP()->GetElementCount(), 1u);
    EXPECT_EQ(GetFocus(), Item(kHelp)) << "after the undo";
    // The last operation is still the undo, so it is Help's own memory of having taken the focus
    // that leaves it on Edit now.
    SetFocus(Item(kEdit));
    Sync();
    EXPECT_EQ(GetFocus(), Item(kEdit)) << "once only";
}

TEST_F(CSPSummaryTest, MovingIntoTheFirstRowHandsTheFocusToTheOtherButton)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(3).Insert(3);
    Load(bytes);
    OpenAll();
    SelectRows({1});
    // With row 1 selected this refresh enables the up button, so that it can take the focus on the
    // next line.
    Sync();
    SetFocus(Item(kUp));
    EXPECT_EQ(Press(up), 0);
    // Up finds it can go no further and is disabled; Down takes the focus and the flag drops, so a
    // later refresh does not pull the focus again.
    Sync();
    EXPECT_FALSE(IsWindowEnabled(Item(kUp))) << "the selection is in the first row";
    EXPECT_EQ(GetFocus(), Item(kDown));
    EXPECT_FALSE(CButton_SP_Move::MoveFocusFlag());
    // 0 is also the answer of a move that was made, so the proof is the next check: the selected
    // entry is still the first.
    EXPECT_EQ(Press(up), 0) << "a move that cannot be made does nothing";
    EXPECT_EQ(SP()->GetElement(0)->GetState(), CSPElement::kSelected);
}

TEST_F(CSPSummaryTest, TheMoveButtonDrawsItsArrowOrTheDisabledOne)
{
    // The library name and the bitmap id; the name is looked up in the libraries set on the next
    // line.
    t.featureAttributes[{"IncreasePageOrder", "*Bitmap:"}] = {"Layout", "300"};
    model.data.libraries["Layout"] = u"L.DLL";
    plvtest::CSPBytes bytes;
    bytes.Insert(3).Insert(3);
    Load(bytes);
    OpenAll();
    // The arrow's blue (disabled) or green (enabled) corner lies at the left of the centred
    // picture; its magenta stays the button's own face.
    const auto pixel = [this](int x, int y) {
        // The test pumps no messages after Sync, so the arrow must be on the window by the time
        // Sync returns.
        const HWND button = Item(kUp);
        const HDC dc = GetDC(button);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(button, dc);
        return colour;
    };
    RECT client{};
    GetClientRect(Item(kUp), &client);
    // Centres a 40 by 20 picture. In the 80 by 14 button, left is 20 and top is -3, so the top is
    // clamped to 0 below and the pixels read are (25, 2) and (45, 2).
    const int left = (client.right - 40) / 2, top = (client.bottom - 20) / 2;
    struct CCase
    {
        const char* name;
        std::initializer_list<size_t> rows;
        COLORREF arrow;
    };
    const CCase cases[] = {{"cannot move", {0}, RGB(0, 0, 255)}, {"can move", {1}, RGB(0, 255, 0)}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectRows(c.rows);
        Sync();
        EXPECT_EQ(pixel(left + 5, std::max(top, 0) + 2), c.arrow);
        EXPECT_NE(pixel(left + 25, std::max(top, 0) + 2), RGB(255, 0, 255)) << "magenta is transparent";
    }
    // Without a "*Bitmap:" nothing is drawn, but the button still follows the list.
    EXPECT_FALSE(down->RepaintBitmap());
}

TEST_F(CSPSummaryTest, ANewNumberInSequenceRewritesTabPaperRowsOnly)
{
    plvtest::CSPBytes bytes;
    // The first insert's stock is shown as "Tab2" with the sequence number after it; the second
    // insert's stock has no such number.
    bytes.Insert(2, 1, 12).Insert(3, 1, 1);
    Load(bytes);
    OpenAll();
    Sync();
    EXPECT_EQ(Cell(list, 0, 2), u"x1; SPPaperSize A4, SPPaperColor White, SPPaperType Tab2(1)");
    // Mark both rows' paper texts to see which are written again.
    for (int row = 0; row < 2; ++row) {
        LVITEMW item{};
        item.iSubItem = 2;
        std::u16string mark = u"old";
        item.pszText = mark.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    // The option changes and the list does not, so row 0 goes from "Tab2(1)" to "Tab2(4)" without
    // a refill that would also wipe the mark in row 1.
    t.options["NumberInSequence"] = "4";
    Sync();
    EXPECT_EQ(Cell(list, 0, 2), u"x1; SPPaperSize A4, SPPaperColor White, SPPaperType Tab2(4)");
    EXPECT_EQ(Cell(list, 1, 2), u"old") << "no tab stock";
}

TEST_F(CSPSummaryTest, DoubleClickAndEditOpenTheDialogOfTheSelectionsKind)
{
    plvtest::CSPBytes bytes;
    bytes.Cover(1, 1).Insert(3).Exception(5, 5);
    Load(bytes);
    OpenAll();
    struct CCase
    {
        const char* name;
        std::initializer_list<size_t> rows;
        INT_PTR answer;
        bool changes;
        const char* dialog; // none opened when empty
        INT last;
    };
    // Both ways of opening run through the same rows. OK records 4 (edit); Cancel and a mixed
    // selection leave the 3 set beforehand.
    const CCase cases[] = {
        {"cover, OK", {0}, IDOK, false, "DLG_D035_AddCovers", 4},
        {"insert, Cancel", {1}, IDCANCEL, false, "DLG_D036_AddInserts", 3},
        {"exception, OK", {2}, IDOK, false, "DLG_D037_AddExceptions", 4},
        {"mixed: nothing", {0, 1}, IDOK, false, "", 3},
    };
    for (const bool byButton : {false, true}) {
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byButton ? " (Edit)" : " (double click)"));
            // No Sync follows: the kind is taken from the entries' states and not from the
            // window's rows.
            SelectRows(c.rows);
            SetSheetLastAction(3);
            Opened().clear();
            DialogAnswer() = c.answer;
            DialogChangesList() = byButton; // Edit records 4 only for a list the dialog changed
            CMsgInfo record(WM_NOTIFY, 0, 0, dialog);
            EXPECT_EQ(byButton ? Press(edit) : view->OnDoubleClick(record), 1);
            if (*c.dialog) {
                ASSERT_EQ(Opened().size(), 1u);
                EXPECT_EQ(Opened()[0].name, c.dialog);
                EXPECT_EQ(Opened()[0].pending, CSP_ListViewDisplayInfo::kOpEdit);
            } else {
                EXPECT_TRUE(Opened().empty());
            }
            EXPECT_EQ(SP()->GetLastAction(), c.last);
            EXPECT_EQ(SP()->GetMode(), CSP_ListViewDisplayInfo::kOpNone);
        }
    }
    // An Edit whose dialog changed nothing keeps the last operation.
    SelectRows({1});
    SetSheetLastAction(3);
    // The dialogs opened by Edit above left the list marked as modified; without this reset the
    // press would count as a change and record 4.
    SP()->SetModified(false);
    DialogAnswer() = IDOK;
    DialogChangesList() = false;
    Press(edit);
    EXPECT_EQ(SP()->GetLastAction(), 3);
}

TEST_F(CSPSummaryTest, AddButtonsRecordTheirOperation)
{
    OpenAll();
    struct CCase
    {
        const char* name;
        CCtrlBase* button;
        INT_PTR answer;
        bool changes;
        INT last;
    };
    // Covers record their code (1) only when the dialog changed the list; inserts (2) and
    // exceptions (3) do so on any OK. Cancel keeps the 7 even when the list was changed.
    const CCase cases[] = {
        {"covers unchanged", covers, IDOK, false, 7},
        {"covers changed", covers, IDOK, true, 1},
        {"inserts unchanged still count", inserts, IDOK, false, 2},
        {"exceptions cancelled", exceptions, IDCANCEL, true, 7},
        {"exceptions", exceptions, IDOK, false, 3},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is the code of none of the add buttons, so finding it afterwards means nothing was
        // recorded.
        SetSheetLastAction(7);
        SP()->SetModified(false);
        DialogAnswer() = c.answer;
        DialogChangesList() = c.changes;
        Opened().clear();
        Press(c.button);
        ASSERT_EQ(Opened().size(), 1u);
        EXPECT_EQ(SP()->GetLastAction(), c.last);
        EXPECT_EQ(SP()->GetMode(), 0);
    }
}

TEST_F(CSPSummaryTest, TheTabAndTheDialogShowOneListThatOutlivesTheDialog)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(2).Exception(5, 6);
    Load(bytes);
    OpenAll();
    Sync();
    EXPECT_EQ(Rows(list), 2);
    // The special-pages dialog opens over the tab and shows the same list.
    auto shown =
        std::make_unique<CListView_SP_Summary>(&info, &model.data, dialog, "LST_D045_SpecialPagesSummary");
    // This view is not in `made`, so Sync does not reach it; the test initialises and refreshes it
    // by hand.
    ASSERT_TRUE(shown->InitControl(nullptr));
    CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
    shown->SyncFromFeature(init);
    EXPECT_EQ(Rows(dialogList), 2);
    // An edit in the dialog: the insert goes; the dialog shows it first, then closes.
    SelectRows({0});
    PlvQueueMessageBoxAnswer(IDYES);
    Press(remove);
    // The dialog's view is refreshed first on purpose: each view keeps the revision it last
    // showed, so this must not hide the change from the tab's view.
    shown->SyncFromFeature(init);
    EXPECT_EQ(Rows(dialogList), 1);
    // One view over the list goes while the tab's view still lives, so the list must stay.
    shown.reset();
    Sync();
    EXPECT_EQ(SP()->GetElementCount(), 1u) << "the tab's list keeps the edit";
    EXPECT_EQ(Rows(list), 1) << "and shows it, though the dialog's view took the change first";
    EXPECT_EQ(SP()->GetLastAction(), CSP_ListViewDisplayInfo::kOpDelete);
    // The last view goes: the list is emptied.
    CloseControls();
    EXPECT_FALSE(SP()->HasElements());
    EXPECT_EQ(SP()->GetLastAction(), 0);
}

TEST_F(CSPSummaryTest, ViewsOnTwoThreadsNeverEmptyTheListUnderALivingView)
{
    plvtest::CSPBytes bytes;
    bytes.Insert(2);
    Load(bytes);
    OpenAll();
    Sync();
    // Compared along with the count at the end, to catch a change that leaves the number of
    // entries the same.
    const UINT64 revision = SP()->GetRevision();
    // Two more sheets' threads open and close their views over the same list meanwhile: the
    // tab's view lives throughout, so the list is never emptied.
    const auto churn = [] {
        for (int i = 0; i < 20000; ++i) {
            // Without owner, data or window there is just construction and destruction, which is
            // where a view joins and leaves the count of views over the list. The tab's view keeps
            // that count above zero through all 40000 rounds.
            const CListView_SP_Summary view(nullptr, nullptr, nullptr, "LST_Elsewhere");
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    first.join();
    second.join();
    EXPECT_EQ(SP()->GetRevision(), revision);
    EXPECT_EQ(SP()->GetElementCount(), 1u);
    CloseControls();
    EXPECT_FALSE(SP()->HasElements()) << "the last view still empties it";
}

TEST_F(CSPSummaryTest, PicturesOfInsertsAndExceptionsTakeClicksWhileThereIsRoom)
{
    t.featureAttributes[{"AddInserts", "*Action:"}] = {"OpenDialog", "DLG_D036_AddInserts"};
    plvtest::CSPBytes full;
    for (int i = 0; i < 250; ++i) full.Insert(1);
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room);
        SP()->Clear();
        Load(room ? plvtest::CSPBytes().Insert(1) : full);
        // A local picture over the same entry as the button, so it opens the dialog named by the
        // same "*Action:".
        CActionBitmap_Inserts picture(&info, &model.data, dialog, "BTN_T010_AddInserts");
        picture.InitControl(nullptr);
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        picture.RefreshBeforeFocus(init);
        Opened().clear();
        CMsgInfo click(WM_LBUTTONUP, 0, 0, dialog);
        // The click counts as handled with or without room; what differs is whether a dialog was
        // opened, 1 or 0.
        EXPECT_TRUE(picture.OnClicked(click));
        EXPECT_EQ(Opened().size(), room ? 1u : 0u);
    }
}

} // namespace
} // namespace Zqpf
