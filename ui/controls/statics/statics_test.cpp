/*
 * Exercises the static controls against real windows and a table-driven settings model. The
 * fixture creates one window for each control id of the layout and fills the table; each test then
 * loads the layout, with extra rules where it needs them, builds a control and compares window
 * text, control state and stored options. Input comes either from simulated user actions or from
 * messages handed straight to the control. The rules must be loaded before the control is created.
 */
#include "ui/controls/statics/CIconCtrl.h"
#include "ui/controls/statics/CSliderCtrl.h"
#include "ui/controls/statics/CStaticText.h"
#include "ui/controls/base/CToolTip.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/controls/commctrl.h"
#include "platform/dialogs/user_input.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;

// The numbers after "RESDLL.Layouts." are dialog item ids and must match the windows that SetUp
// creates. Four items share the feature Staple, so one option change can be seen by several kinds
// of control.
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
    *StaticText: TXT_Units
    {
        *Resource: RESDLL.Layouts.101
        *Feature: Units
    }
    *StaticTextDescription: TXT_Desc
    {
        *Resource: RESDLL.Layouts.102
        *Feature: Staple
    }
    *StaticTextTitle: TXT_Title
    {
        *Resource: RESDLL.Layouts.103
        *Feature: Staple
    }
    *Slider: SLD_Zoom
    {
        *Resource: RESDLL.Layouts.104
        *Title: RESDLL.Layouts.204
        *Feature: Zoom
    }
    *DateTime: DTP_Start
    {
        *Resource: RESDLL.Layouts.105
        *Feature: StartTime
    }
    *ClickIcon: ICN_Staple
    {
        *Resource: RESDLL.Layouts.106
        *Feature: Staple
    }
    *StaticControl: FRM_Staple
    {
        *Resource: RESDLL.Layouts.107
        *Feature: Staple
    }
}
)";

class CStaticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Pica" is an option for which CStaticText_Units has no name; it is there to test the
        // blank text.
        t.Feature("Units", {"Millimeter", "Inches", "Point", "Pica"});
        t.Feature("Staple", {"None", "Left", "Right", "Both"});
        t.featureNames["Staple"] = u"&Staple";
        // Only Left gets a description, so a switch from None to Left has to change the text.
        t.optionAttributes[{"Staple", "Left", "*Description:"}] = {"One staple at the left"};
        // An image is one value, "library=id"; two values are no image.
        t.optionAttributes[{"Staple", "None", "*Icon:"}] = {"ICONS=300"};
        t.optionAttributes[{"Staple", "Left", "*Icon:"}] = {"ICONS=301", "extra"};
        t.featureAttributes[{"Zoom", "*MaxValue:"}] = {"400"};
        t.featureAttributes[{"Zoom", "*MinValue:"}] = {"25"};
        // With the start value 100, one page forward gives 150, and the maximum of 400 is a value
        // the page test can start from to hit the limit.
        t.featureAttributes[{"Zoom", "*Frequency:"}] = {"50"};
        t.options["Zoom"] = "100";
        t.featureNames["Zoom"] = u"Zoom";
        // 6143 is 23 × 256 + 255, which leaves room for the latest time of day, 23:59, stored as
        // 5947.
        t.featureAttributes[{"StartTime", "*MaxValue:"}] = {"6143"};
        t.options["StartTime"] = "0";
        t.featureNames["StartTime"] = u"Start";
        // String 3 is the suffix that the tests expect behind a feature's caption, as in "Zoom
        // (on)".
        model.data.strings = {{13093, u"mm"}, {13094, u"inch"}, {35235, u"pt"}, {3, u" (on)"}};
        for (int id : {101, 102, 103, 107}) m_items[id] = host.Child(u"Static", u"", 0, 10, id - 90, 80, 10, id);
        m_items[104] = host.Child(TRACKBAR_CLASSW, u"", TBS_HORZ, 10, 150, 200, 30, 104);
        m_items[204] = host.Child(u"Static", u"", 0, 220, 150, 80, 10, 204);
        m_items[105] = host.Child(DATETIMEPICK_CLASSW, u"", DTS_TIMEFORMAT, 10, 200, 120, 24, 105);
        // Without SS_NOTIFY a static window is transparent to the mouse, and the moves and clicks
        // would not reach the icon.
        m_items[106] = host.Child(u"Static", u"", SS_NOTIFY, 10, 240, 40, 40, 106);
        // A neighbour of the icon that gives the pointer somewhere to go when it leaves.
        m_other = host.Child(u"Static", u"", 0, 300, 300, 40, 40, 199);
    }

    // Builds a control without a tool tip and runs its first refresh. Arguments after the name go
    // on to the constructor, such as the display name and tag of a text or the icon offsets. The
    // caller owns the result.
    template <typename T, typename... Args> std::unique_ptr<T> Ready(const std::string& name, Args... args)
    {
        auto control = std::make_unique<T>(&m_info, &model.data, host.window, name, args...);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(control->InitControl(nullptr));
        CMsgInfo message(WM_INITDIALOG, 0, 0, host.window);
        control->RefreshBeforeFocus(message);
        return control;
    }
    static std::u16string TextOf(HWND window)
    {
        WCHAR text[128] = {};
        GetWindowTextW(window, text, 128);
        return text;
    }
    // Counts the settings-changed messages waiting for the window and removes them, so a call also
    // clears the queue for the next count.
    static int Notices(HWND window)
    {
        int n = 0;
        MSG msg;
        while (PeekMessageW(&msg, window, kMsgSettingsChanged, kMsgSettingsChanged, PM_REMOVE)) ++n;
        return n;
    }

    plvtest::CControlHost host;
    plvtest::CControlsModel model;
    // Refers into model and therefore has to be declared after it.
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    std::map<int, HWND> m_items;
    HWND m_other = nullptr;
};

TEST_F(CStaticsTest, UnitTextsFollowUnits)
{
    model.Rules(kLayout);
    struct CCase
    {
        const char* units; // null: "Units" does not read
        const char16_t* text;
    };
    // The last two cases end in the same blank text by different ways: "Pica" is read but has no
    // name, while null removes the option so that the read fails.
    const CCase cases[] = {{"Millimeter", u"mm"}, {"Inches", u"inch"}, {"Point", u"pt"}, {"Pica", u""}, {nullptr, u""}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.units ? c.units : "unreadable");
        if (c.units)
            t.options["Units"] = c.units;
        else
            t.options.erase("Units");
        // Old text in the item shows that the blank cases really write an empty string and do not
        // just leave the item alone.
        SetWindowTextW(m_items[101], u"stale");
        // The control is destroyed at the end of this statement; the text it wrote stays in the
        // window.
        Ready<CStaticText_Units>("TXT_Units", std::string("TAB_T"), 0);
        EXPECT_EQ(TextOf(m_items[101]), c.text);
    }
}

TEST_F(CStaticsTest, ADescriptionShowsTheCurrentOptionsText)
{
    model.Rules(kLayout);
    const auto text = Ready<CStaticTextDescription>("TXT_Desc", std::string("TAB_T"), 0);
    EXPECT_EQ(TextOf(m_items[102]), u"") << "None has no description";
    t.options["Staple"] = "Left";
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, host.window);
    // The new description differs from the stored empty one, which raises the flag that makes the
    // sync rewrite the text.
    text->SyncFromFeature(changed);
    EXPECT_EQ(TextOf(m_items[102]), u"One staple at the left");

    // A title carries its suffix and is its own title.
    const auto title = Ready<CStaticTextTitle>("TXT_Title", std::string("TAB_T"), 3);
    EXPECT_EQ(title->GetTitleId(), 103);
    EXPECT_EQ(TextOf(m_items[103]), u"&Staple (on)");
}

TEST_F(CStaticsTest, AStaticFrameFollowsTheStateOnly)
{
    // The rule names the feature without an option, and the frame is expected to vanish while None
    // is selected.
    model.Rules(kLayout + RuleSet("Hide", {"LIST(Staple,HIDE,NONE,)"}));
    SetWindowTextW(m_items[107], u"frame");
    Ready<CStaticControl>("FRM_Staple");
    EXPECT_FALSE(IsWindowVisible(m_items[107]));
    EXPECT_EQ(TextOf(m_items[107]), u"frame") << "its text is never written";
}

TEST_F(CStaticsTest, SliderPagesAreWrittenDirectlyAndThumbMovesPassTheEngine)
{
    // 150 is refused by the rules; a page step that lands on it is still written.
    model.Rules(kLayout + RuleSet("No150", {"LIST(Zoom.150,NOTALLOW,NONE,)"}) +
                RuleSet("No300", {"LIST(Zoom.300,NOTALLOW,NONE,)"}));
    const auto slider = Ready<CSliderCtrl>("SLD_Zoom");
    const HWND bar = m_items[104];
    // Range and position equal the feature's own numbers because the slider maps values to
    // positions one to one.
    EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 400);
    EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), 25);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPAGESIZE, 0, 0), 50);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(slider->GetFrequency(), 50);
    EXPECT_EQ(TextOf(m_items[204]), u"Zoom (on)") << "the title with the suffix of string 3";

    // The track bar tells its dialog; the dialog hands the scroll to the slider.
    host.answer = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
        if (message != WM_HSCROLL) return false;
        CMsgInfo record(message, wParam, lParam, host.window);
        *answer = slider->OnHScroll(record);
        return true;
    };
    // From 100 the step lands on 150, the very value that the first rule refuses.
    PlvUserPageTrackBar(bar, true);
    EXPECT_EQ(t.options["Zoom"], "150") << "a page step bypasses the engine";
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 150);

    // The thumb let go at 300: the engine refuses it and nothing is announced.
    SendMessageW(bar, TBM_SETPOS, TRUE, 300);
    // TBM_SETPOS moves the thumb without telling the parent, so the end of the scroll is handed
    // over by hand. The slider takes the 300 from the bar, not from this message.
    CMsgInfo refused(WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(bar), host.window);
    EXPECT_EQ(slider->OnHScroll(refused), 0);
    EXPECT_EQ(t.options["Zoom"], "150");
    EXPECT_FALSE(refused.settingsChanged);
    // The user drags it elsewhere: the engine lets it through.
    PlvUserDragThumb(bar, 250);
    // Where the drag ends depends on the bar's pixels, so the test reads the position instead of
    // expecting exactly 250. It must differ from 150 to prove that the thumb moved.
    const LRESULT dropped = SendMessageW(bar, TBM_GETPOS, 0, 0);
    EXPECT_NE(dropped, 150);
    EXPECT_EQ(t.options["Zoom"], std::to_string(dropped));
    // A page back is announced to the dialog.
    CMsgInfo back(WM_HSCROLL, TB_PAGEUP, reinterpret_cast<LPARAM>(bar), host.window);
    EXPECT_EQ(slider->OnHScroll(back), 1);
    // Holds only if the drop landed at 75 or above; lower down, the step would stop at the minimum
    // of 25.
    EXPECT_EQ(t.options["Zoom"], std::to_string(dropped - 50));
    EXPECT_TRUE(back.settingsChanged);

    // At the maximum a page step changes nothing and writes nothing.
    t.options["Zoom"] = "400";
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, host.window);
    // Brings the thumb to the value that was put into the table behind the slider's back.
    slider->SyncFromFeature(changed);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 400);
    // Forgets the earlier writes, so that the check below covers this page step alone. The step
    // computes min(400 + 50, 400) = 400, the value already stored.
    t.writes.clear();
    CMsgInfo page(WM_HSCROLL, TB_PAGEDOWN, reinterpret_cast<LPARAM>(bar), host.window);
    EXPECT_EQ(slider->OnHScroll(page), 0);
    EXPECT_TRUE(t.writes.empty());
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 400);
    EXPECT_FALSE(page.settingsChanged);
    // The handler refers to the local slider, which is gone before the host, so it must not stay
    // installed.
    host.answer = nullptr;
}

TEST_F(CStaticsTest, ATimeOfDayIsStoredAsHourAndMinute)
{
    model.Rules(kLayout);
    const auto picker = Ready<CTimeCtrl>("DTP_Start");
    SYSTEMTIME time{};
    // The picker needs a valid date to accept the time, but only hour and minute reach the
    // feature.
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 1;
    time.wHour = 17;
    time.wMinute = 5;
    ASSERT_TRUE(SendMessageW(m_items[105], DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)));
    CMsgInfo change(WM_NOTIFY, 0, 0, host.window);
    EXPECT_EQ(picker->OnDateTimeChange(change), 1);
    EXPECT_EQ(t.options["StartTime"], "4357");
    EXPECT_FALSE(change.settingsChanged) << "no notice";

    // Read back: the model's 8:30 shows in the picker.
    t.options["StartTime"] = std::to_string(8 * 256 + 30);
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, host.window);
    // The stored 2078 splits into 8 and 30. The picker showed 17:05 until now, so the values below
    // cannot be left over.
    picker->SyncFromFeature(changed);
    SYSTEMTIME shown{};
    SendMessageW(m_items[105], DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wHour, 8);
    EXPECT_EQ(shown.wMinute, 30);
    EXPECT_TRUE(picker->IsControlWindow(m_items[105]));
}

TEST_F(CStaticsTest, AClickableIconThroughTheUsersMovesPressesAndReleases)
{
    // With Right dimmed and Both hidden, only None and Left can be chosen, which makes a click
    // switch between these two.
    model.Rules(kLayout + RuleSet("Dim", {"LIST(Staple.Right,DIMOUT,NONE,)"}) +
                RuleSet("Hide", {"LIST(Staple.Both,HIDE,NONE,)"}));
    // Declared before the icon, which is given a plain pointer to it, so that it is destroyed
    // after the icon.
    CToolTip tip;
    ASSERT_TRUE(tip.Create(host.window, 0));
    auto icon = std::make_unique<CClickIconCtrl>(&m_info, &model.data, host.window, "ICN_Staple", 8, 8);
    ASSERT_TRUE(icon->InitControl(&tip));
    CMsgInfo init(WM_INITDIALOG, 0, 0, host.window);
    icon->RefreshBeforeFocus(init);
    const HWND window = m_items[106];
    EXPECT_EQ(icon->FrameIconId(), kFrameIconNormal);
    EXPECT_EQ(icon->IconId(), 300) << "None's icon";
    // The caption loses its ampersand and gains the suffix; the option's name follows with nothing
    // in between.
    EXPECT_EQ(icon->ToolTipText(), u"Staple (on)Staple None");
    // With the class style gone, the second of two quick presses arrives as an ordinary button
    // press and not as a double click, so it counts as a click of its own.
    EXPECT_EQ(GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS, 0u);

    PlvUserMove(window, POINT{20, 20});
    EXPECT_EQ(icon->State(), CClickIconCtrl::kHot);
    EXPECT_EQ(icon->FrameIconId(), kFrameIconHot);

    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(icon->State(), CClickIconCtrl::kPressed);
    EXPECT_EQ(icon->FrameIconId(), kFrameIconPressed);
    // The offset of 8 given to the constructor plus the one pixel of the pressed state.
    EXPECT_EQ(icon->GetIconPos().x, 9) << "the icon sinks one pixel";
    // Empties the queue, so that the single notice counted below belongs to the release.
    Notices(host.window);
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(icon->State(), CClickIconCtrl::kReleased);
    EXPECT_EQ(t.options["Staple"], "Left") << "the next option, through the engine";
    EXPECT_EQ(Notices(host.window), 1);
    // Notices has taken the message out of the queue, so the icon is refreshed by hand.
    icon->SyncFromFeature(init);
    EXPECT_EQ(icon->IconId(), 0) << "Left's \"*Icon:\" has three values: no icon";

    // From Left the dimmed Right and the hidden Both are passed over: back to None.
    PlvUserClick(window, POINT{20, 20});
    EXPECT_EQ(t.options["Staple"], "None");

    PlvUserMove(m_other, POINT{5, 5});
    EXPECT_EQ(icon->State(), CClickIconCtrl::kNormal) << "the pointer left";
    EXPECT_EQ(icon->FrameIconId(), kFrameIconNormal);

    // The window gets its procedure back when the control goes.
    icon.reset();
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0);
}

TEST_F(CStaticsTest, AClickableIconWithoutAnotherChoiceKeepsItsOption)
{
    // Each option but None is closed in its own way: Right is dimmed, Left not allowed, Both
    // hidden. The search for a next option has to pass over all three.
    model.Rules(kLayout + RuleSet("R", {"LIST(Staple.Right,DIMOUT,NONE,)"}) +
                RuleSet("L", {"LIST(Staple.Left,NOTALLOW,NONE,)"}) + RuleSet("B", {"LIST(Staple.Both,HIDE,NONE,)"}));
    const auto icon = Ready<CClickIconCtrl>("ICN_Staple", 8, 8);
    PlvUserClick(m_items[106], POINT{20, 20});
    EXPECT_EQ(t.options["Staple"], "None");
    // Checked besides the option itself, since writing None over None would leave the same value
    // but still count as a write.
    EXPECT_TRUE(t.writes.empty());
}

} // namespace
} // namespace Zqpf
