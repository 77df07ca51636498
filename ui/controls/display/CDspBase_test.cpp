/*
 * Checks a display against a small layout and a real host window: how it reads its item, takes in
 * controls, routes messages, finds a control, validates, sets the focus and frees pending work.
 * The fixture builds one display with two probe controls that write the hooks they reach into a
 * shared log, and the tests compare the display's answers and that log with what is expected. The
 * log and the option table keep their contents between the steps of a test, so a step clears the
 * log before the call it wants to see.
 */
#include "ui/controls/display/CDspBase.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/controls/commctrl.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/htmlhelp.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The resource numbers 101 to 103 and the title number 201 are also the ids of the child windows
// that SetUp makes, which is how an entry and its window belong together. PRB_Gone names a feature
// that SetUp never adds to the model, so it serves as the entry that must be refused.
const std::string kLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_T
{
    *Resource: RESDLL.Layouts.900
    *HelpTopic: tab.htm
    *ComboBox: PRB_A
    {
        *Resource: RESDLL.Layouts.101
        *Title: RESDLL.Layouts.201
        *Feature: Staple
    }
    *ComboBox: PRB_B
    {
        *Resource: RESDLL.Layouts.102
        *Feature: Punch
    }
    *ComboBox: PRB_Gone
    {
        *Resource: RESDLL.Layouts.103
        *Feature: Gone
    }
}
)";

// A control that tells which of its hooks a message reached and answers 7.
class CProbe final : public CCtrlBase
{
public:
    CProbe(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, std::vector<std::string>* log)
        : CCtrlBase(owner, data, dialog, name, 0), m_log(log)
    {
    }
    // A test sets these two through the fixture's probe pointers; with the defaults a probe is
    // checked whether its display is current or not, and passes.
    bool currentOnly = false;
    bool valid = true;

// The answer 7 is not one the display gives by itself in these tests, so a result shows whether
// the hook's answer was passed on (7) or replaced (0, as for WM_COMMAND).
#define PLV_HOOK(hook)                                                                                                  \
    LRESULT hook(CMsgInfo&) override                                                                                    \
    {                                                                                                                   \
        m_log->push_back(GetName() + " " #hook);                                                                        \
        return 7;                                                                                                       \
    }
    PLV_HOOK(OnCommand)
    PLV_HOOK(OnHScroll)
    PLV_HOOK(OnGetToolTipText)
    PLV_HOOK(OnDateTimeChange)
    PLV_HOOK(OnDeltaPos)
    PLV_HOOK(OnDrawItem)
    PLV_HOOK(OnCtlColorStatic)
    PLV_HOOK(OnClick)
    PLV_HOOK(OnDoubleClick)
    PLV_HOOK(OnItemChanged)
    PLV_HOOK(OnListKeyDown)
    PLV_HOOK(ShowContextMenu)
    PLV_HOOK(HandleHelpKey)
    PLV_HOOK(RefreshBeforeFocus)
#undef PLV_HOOK
    LRESULT SyncFromFeature(CMsgInfo& message) override
    {
        // The base still does its own update, but its answer is dropped. The two probes answer 1
        // and 4 so that the display's 5 proves that both answers count: the first alone would give
        // 1 and the last alone 4.
        m_log->push_back(GetName() + " SyncFromFeature");
        CCtrlBase::SyncFromFeature(message);
        return GetName() == "PRB_A" ? 1 : 4;
    }
    bool ValidateOnlyWhenCurrent() override { return currentOnly; }
    bool Validate() override
    {
        // Logged before the answer is given, so a failing check shows up in the log too.
        m_log->push_back(GetName() + " Validate");
        return valid;
    }

private:
    // Borrowed from the fixture, and shared by its probes so that the order of calls across
    // controls can be compared.
    std::vector<std::string>* m_log;
};

// Create makes no page and no window; the tests give the display a window through AttachWindow
// instead.
class CTestDisplay final : public CDspBasic
{
public:
    using CDspBasic::CDspBasic;
    INT_PTR Create() override { return 0; }
};

class CDspBasicTest : public ::testing::Test
{
protected:
    // The order matters: the features and the layout go into the model first, because the display
    // reads its item TAB_T from there and AddControl refuses a control whose feature is not known.
    void SetUp() override
    {
        t.Feature("Staple", {"None", "Left"});
        t.featureNames["Staple"] = u"&Staple";
        t.Feature("Punch", {"Off", "On"});
        t.featureNames["Punch"] = u"&Punch";
        for (int id : {101, 102, 103}) m_items[id] = host.Child(u"Edit", u"", 0, 10, id - 90, 80, 10, id);
        m_items[201] = host.Child(u"Static", u"label", 0, 100, 10, 80, 10, 201);
        model.Rules(kLayout);
        display = std::make_unique<CTestDisplay>(&m_info, &model.data, "TAB_T", true);
        display->AttachWindow(host.window);
        for (const char* name : {"PRB_A", "PRB_B"}) {
            auto probe = std::make_unique<CProbe>(&m_info, &model.data, host.window, name, &log);
            // The pointer is taken before the move below, after which the display owns the probe
            // and this list only looks at it.
            probes.push_back(probe.get());
            // A refused probe is destroyed at once and would leave a dangling pointer in the list,
            // so the set-up stops here.
            ASSERT_TRUE(display->AddControl(std::move(probe)));
        }
    }

    // Calls the display directly and not through the window's message queue, so the returned value
    // is the display's own answer.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        CMsgInfo record(message, wParam, lParam, host.window);
        return display->HandleMessage(record);
    }

    plvtest::CControlHost host;
    plvtest::CControlsModel model;
    // A reference into the model, so it has to be declared after it.
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    std::map<int, HWND> m_items;
    // Declared after the host, the model and the owner's record, so it is destroyed before them
    // and never outlives what it points to.
    std::unique_ptr<CTestDisplay> display;
    std::vector<CProbe*> probes;
    std::vector<std::string> log;
};

TEST_F(CDspBasicTest, ReadsItsItemAndHoldsItsControls)
{
    EXPECT_EQ(display->GetResourceId(), 900u);
    EXPECT_EQ(display->HelpTopic(), "tab.htm");
    EXPECT_TRUE(display->ToolTip().Window()) << "the dialog's tool tip";
    // A dialog window holds its display.
    CDialogTemplate empty;
    // A template without controls is enough, since only the dialog window itself is looked at.
    empty.style = WS_POPUP;
    empty.cx = 100;
    empty.cy = 50;
    const std::vector<BYTE> bytes = PlvWriteDialogTemplate(empty);
    // A real dialog is needed because DWLP_USER lies in the extra bytes that only dialog windows
    // have. The procedure answers FALSE to all messages and stores nothing, so what is found in
    // that slot was put there by AttachWindow.
    const HWND dialog = CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_TRUE(dialog);
    CTestDisplay other(&m_info, &model.data, "TAB_T", true);
    other.AttachWindow(dialog);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), reinterpret_cast<LONG_PTR>(&other));
    EXPECT_EQ(other.GetHwnd(), dialog);
    // Destroyed while the display still exists, so the window never holds the address of a dead
    // one.
    DestroyWindow(dialog);
    // A control whose feature the model lacks is dropped at once.
    EXPECT_FALSE(display->AddControl(std::make_unique<CProbe>(&m_info, &model.data, host.window, "PRB_Gone", &log)));
    // The refused probe left nothing behind: the count is still that of the two probes from SetUp.
    EXPECT_EQ(display->Controls().size(), 2u);
    // The factory makes a combo box of each entry in layout order; the one whose feature the
    // model lacks is dropped again.
    display->CreateControls();
    // CreateControls adds to what the display already holds: two probes plus the combo boxes of
    // PRB_A and PRB_B make four, with the new ones at 2 and 3. The check must stop the test on
    // failure, because the loop reads those two places.
    ASSERT_EQ(display->Controls().size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(typeid(*display->Controls()[i]), typeid(CComboBox));
        EXPECT_EQ(display->Controls()[i]->GetName(), i == 2 ? "PRB_A" : "PRB_B");
    }
}

TEST_F(CDspBasicTest, EachMessageReachesItsHandlerAndAnswersAsTheDialogMust)
{
    const HWND a = m_items[101];
    // The record is zeroed apart from code and idFrom, so the sender's window is null and a
    // control can be found by idFrom alone. The table shares ownership of the record, which keeps
    // it alive while the raw pointer travels as lParam.
    const auto notify = [&](UINT code, UINT_PTR from) {
        auto header = std::make_shared<NMHDR>();
        header->code = code;
        header->idFrom = from;
        return header;
    };
    // The control id in the record stays 0, so only the window handle can lead to PRB_A.
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.hItemHandle = a;
    struct CCase
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        std::shared_ptr<NMHDR> header; // the lParam of WM_NOTIFY
        LPARAM lParam;
        std::vector<std::string> reached;
        LRESULT result;
    };
    // The expected answers fall into groups: command and scroll give 0 although the hook said 7,
    // drawing, colours, notifications, help and context menu pass the 7 on, and a settings or
    // palette change combines 1 and 4 to 5. The tip text carries a window handle in idFrom instead
    // of an id. Code -5 is sent with PRB_A's own id 101, so its empty log shows that the code
    // decides. The label 201 leads to PRB_A because it is that entry's title.
    const CCase cases[] = {
        {"command", WM_COMMAND, MAKEWPARAM(101, EN_CHANGE), nullptr, reinterpret_cast<LPARAM>(a), {"PRB_A OnCommand"}, 0},
        {"scroll", WM_HSCROLL, TB_ENDTRACK, nullptr, reinterpret_cast<LPARAM>(a), {"PRB_A OnHScroll"}, 0},
        {"draw", WM_DRAWITEM, 102, nullptr, 0, {"PRB_B OnDrawItem"}, 7},
        {"static colours", WM_CTLCOLORSTATIC, 0, nullptr, reinterpret_cast<LPARAM>(a), {"PRB_A OnCtlColorStatic"}, 7},
        {"click", WM_NOTIFY, 0, notify(NM_CLICK, 102), 0, {"PRB_B OnClick"}, 7},
        {"double click", WM_NOTIFY, 0, notify(NM_DBLCLK, 102), 0, {"PRB_B OnDoubleClick"}, 7},
        {"list change", WM_NOTIFY, 0, notify(LVN_ITEMCHANGED, 101), 0, {"PRB_A OnItemChanged"}, 7},
        {"list key", WM_NOTIFY, 0, notify(LVN_KEYDOWN, 101), 0, {"PRB_A OnListKeyDown"}, 7},
        {"tip text", WM_NOTIFY, 0, notify(TTN_GETDISPINFOW, reinterpret_cast<UINT_PTR>(a)), 0, {"PRB_A OnGetToolTipText"}, 7},
        {"up-down", WM_NOTIFY, 0, notify(UDN_DELTAPOS, 102), 0, {"PRB_B OnDeltaPos"}, 7},
        {"date-time", WM_NOTIFY, 0, notify(DTN_DATETIMECHANGE, 102), 0, {"PRB_B OnDateTimeChange"}, 7},
        {"another notification", WM_NOTIFY, 0, notify(static_cast<UINT>(-5), 101), 0, {}, 0},
        {"a notification without its record", WM_NOTIFY, 0, nullptr, 0, {}, 0},
        {"help", WM_HELP, 0, nullptr, reinterpret_cast<LPARAM>(&help), {"PRB_A HandleHelpKey"}, 7},
        {"context menu", WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_items[102]), nullptr, 0,
         {"PRB_B ShowContextMenu"}, 7},
        {"context menu on a label", WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_items[201]), nullptr, 0,
         {"PRB_A ShowContextMenu"}, 7},
        {"settings changed", kMsgSettingsChanged, 0, nullptr, 0, {"PRB_A SyncFromFeature", "PRB_B SyncFromFeature"}, 5},
        {"palette changed", WM_PALETTECHANGED, 0, nullptr, 0, {"PRB_A SyncFromFeature", "PRB_B SyncFromFeature"}, 5},
        {"hot key", kMsgHotKey, 0, nullptr, 0, {}, 0},
        {"destroy", WM_DESTROY, 0, nullptr, 0, {}, 0},
        {"any other", WM_TIMER, 1, nullptr, 0, {}, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // A row of WM_NOTIFY with no header gives lParam 0, which is the case of a notification
        // without its record.
        const LPARAM lParam = c.message == WM_NOTIFY ? reinterpret_cast<LPARAM>(c.header.get()) : c.lParam;
        EXPECT_EQ(Send(c.message, c.wParam, lParam), c.result);
        EXPECT_EQ(log, c.reached);
    }
    // The hot key message reaches no logged hook, so its effect is checked here: the letters after
    // the ampersands of "&Staple" and "&Punch", in the order of the controls.
    EXPECT_EQ(t.options["HotKeyTable"], "SP") << "the hot key rebuilt the table from every control";
}

TEST_F(CDspBasicTest, TheEarlierControlWinsAndTriesItsWindowBeforeItsId)
{
    const HWND a = m_items[101];
    const HWND b = m_items[102];
    struct CCase
    {
        const char* name;
        WORD id;
        HWND window;
        const char* found; // null: none
    };
    // The walk asks one control for its window and then its id before it goes on to the next. With
    // id 101 and B's window, A fails on the window but matches on the id, so B is never asked.
    // Window 103 belongs to no control that the display holds, and neither does id 555.
    const CCase cases[] = {
        {"A's window with B's id", 102, a, "PRB_A"},
        {"B's window with A's id: A's id comes before B's window", 101, b, "PRB_A"},
        {"B by window alone", 0, b, "PRB_B"},
        {"B by id alone", 102, nullptr, "PRB_B"},
        {"nobody's", 555, m_items[103], nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMsgInfo message(WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(c.window), host.window);
        CCtrlBase* found = display->FindControl(message);
        // A null result is turned into a word, so that a missing control fails as a readable
        // difference and not as a crash.
        EXPECT_EQ(found ? found->GetName() : std::string("none"), c.found ? c.found : "none");
    }
    // A notification without its record concerns no id and no window.
    const CMsgInfo empty(WM_NOTIFY, 0, 0, host.window);
    EXPECT_EQ(display->FindControl(empty), nullptr);
}

TEST_F(CDspBasicTest, ValidationFocusAndToolTips)
{
    // Probe 1 is PRB_B, the second in the walk.
    probes[1]->currentOnly = true;
    // Not the current display: the control that is checked only when current is skipped.
    t.options["CurrentDisplay"] = "TAB_Other";
    log.clear();
    EXPECT_TRUE(display->Validate());
    EXPECT_EQ(log, (std::vector<std::string>{"PRB_A Validate"}));
    t.options["CurrentDisplay"] = "TAB_T";
    log.clear();
    // The display is current now, so PRB_B would be checked as well; that it is missing from the
    // log can only come from PRB_A's failure.
    probes[0]->valid = false;
    EXPECT_FALSE(display->Validate());
    EXPECT_EQ(log, (std::vector<std::string>{"PRB_A Validate"})) << "the first failure stops the walk";

    CMsgInfo init(WM_INITDIALOG, 0, 0, host.window);
    log.clear();
    // The answer goes back to WM_INITDIALOG, where nonzero lets the dialog manager choose the
    // focus and 0 says that it has been set. Both controls are refreshed even when no item is to
    // get the focus.
    EXPECT_EQ(display->SetInitialFocus(init), 1) << "no initial-focus item";
    EXPECT_EQ(log, (std::vector<std::string>{"PRB_A RefreshBeforeFocus", "PRB_B RefreshBeforeFocus"}));
    display->SetInitialFocusItem("PRB_B");
    EXPECT_EQ(display->SetInitialFocus(init), 0);
    EXPECT_EQ(GetFocus(), m_items[102]);

    struct CCase
    {
        const char* value; // null: not set
        bool use;
    };
    // Only the value "Off" turns the tips off; an empty value and a missing one both leave them
    // on.
    for (const CCase& c : {CCase{"Off", false}, CCase{"On", true}, CCase{"", true}, CCase{nullptr, true}}) {
        // The null case has to erase the option, or it would see the empty string left by the case
        // before it.
        if (c.value)
            t.options["pfsst_UseToolTip"] = c.value;
        else
            t.options.erase("pfsst_UseToolTip");
        EXPECT_EQ(display->UseToolTip(), c.use) << (c.value ? c.value : "unset");
    }
}

// Pending work runs later; the display deletes what is left of it.
TEST_F(CDspBasicTest, PendingWorkGoesWithTheDisplay)
{
    // Counts its living objects through the constructor and the destructor, so the test sees
    // deletion without touching an item that is gone.
    struct CItem final : CPendingItem
    {
        explicit CItem(int* alive) : alive(alive) { ++*alive; }
        ~CItem() override { --*alive; }
        LRESULT Run() override { return 1; }
        int* alive;
    };
    int alive = 0;
    display->AddPending(std::make_unique<CItem>(&alive));
    display->AddPending(std::make_unique<CItem>(&alive));
    EXPECT_EQ(alive, 2);
    // Both items go without having been run.
    display->DeleteChildren();
    EXPECT_EQ(alive, 0);
    display->AddPending(std::make_unique<CItem>(&alive));
    // The display is destroyed inside the test because the last item points to the local counter,
    // which ends before the fixture does.
    display.reset();
    EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace Zqpf
