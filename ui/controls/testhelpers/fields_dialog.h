/*
 * A fixture owns a settings model, an open dialog and the controls under test, and the dialog's
 * procedure is a plain function that can't reach the fixture. The two meet in process-wide
 * statics: Routed lists the controls that may get messages, and NoticeCount tallies the change
 * notices. SetUp fills the tables and creates the window, a test then gives the model its rules
 * and opens controls by name, and input to the window travels through FieldsProc to the listed
 * controls whose id matches. TearDown empties the list before the window goes.
 */
#pragma once
// Test support for the fields and buttons of a dialog: the dialog of the test resource script's
// template 930 (number and text fields, up-down buddies, Defaults, Cancel and other buttons),
// open over a table-made model, whose procedure hands each control its notifications and counts
// the settings-changed notices, as a display would.

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plvtest {

// SetUp doesn't load this text. It takes effect when a test passes it to the model's Rules or
// SharedRules, which belongs after the tables are filled. The names dialog appends its own block,
// so each top-level block here must stay closed.
inline const std::string kFieldsLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_Fields
{
    *HelpTopic: fields.htm
    *EditBox: EDT_Copies
    {
        *Resource: RESDLL.Layouts.101
        *Feature: Copies
    }
    *EditBox: EDT_Width
    {
        *Resource: RESDLL.Layouts.102
        *Title: RESDLL.Layouts.111
        *Feature: Width
    }
    *SpinEditBox: SPN_Count
    {
        *Resource: RESDLL.Layouts.103
        *SubResource: RESDLL.Layouts.203
        *Feature: Count
    }
    *SpinEditBox: SPN_Margin
    {
        *Resource: RESDLL.Layouts.104
        *SubResource: RESDLL.Layouts.204
        *Feature: Margin
    }
    *EditBox: EDT_User
    {
        *Resource: RESDLL.Layouts.105
        *Feature: UserName
    }
    *EditBox: EDT_Comment
    {
        *Resource: RESDLL.Layouts.106
        *Feature: Comment
    }
    *EditBox: EDT_Other
    {
        *Resource: RESDLL.Layouts.107
        *Feature: Other
    }
    *PushButton: BTN_Defaults
    {
        *Resource: RESDLL.Layouts.3110
        *Feature: Defaults
    }
    *PushButton: BTN_Cancel
    {
        *Resource: RESDLL.Layouts.2
        *Feature: Cancel
    }
    *PushButton: BTN_OK
    {
        *Resource: RESDLL.Layouts.1
        *Feature: OK
    }
    *PushButton: BTN_Help
    {
        *Resource: RESDLL.Layouts.120
        *Feature: Help
    }
    *PushButton: BTN_Open
    {
        *Resource: RESDLL.Layouts.121
        *Feature: OpenThing
    }
    *PushButton: BTN_Versions
    {
        *Resource: RESDLL.Layouts.122
        *Feature: OpenVersions
    }
    *PushButton: BTN_Odd
    {
        *Resource: RESDLL.Layouts.123
        *Feature: Odd
    }
    *PushButton: BTN_All
    {
        *Resource: RESDLL.Layouts.124
        *Feature: DefaultAll
    }
    *ComboBox: CMB_Staple
    {
        *Resource: RESDLL.Layouts.130
        *Feature: Staple
    }
    *RadioButtons: RBN_Mode
    {
        *Resource: RESDLL.Layouts.140
        *Feature: Mode
        *HelpTopic: mode.htm
        *RadioButton: RBN_Mode_A
        {
            *Resource: RESDLL.Layouts.141
            *HelpTopic: a.htm
        }
        *RadioButton: RBN_Mode_B
        {
            *Resource: RESDLL.Layouts.142
        }
        *RadioButton: RBN_Mode_C
        {
            *Resource: RESDLL.Layouts.143
        }
    }
    *CheckBox: CHK_Duplex
    {
        *Resource: RESDLL.Layouts.150
        *Feature: Duplex
    }
}
*Tab: TAB_Other
{
    *ComboBox: CMB_Toner
    {
        *Resource: RESDLL.Layouts.109
        *Feature: Toner
    }
}
*% The dialogs that the actions of the tests' options and pictures name.
*Dialog: DLG_Staples
{
}
*Dialog: DLG_Covers
{
}
)";

inline constexpr INT32 kFieldMax = std::numeric_limits<INT32>::max();
inline constexpr INT32 kFieldMin = std::numeric_limits<INT32>::min();

// The controls of the open dialog, which its procedure hands their notifications.
inline std::vector<Zqpf::CCtrlBase*>& Routed()
{
    // Non-owning pointers, shared by every dialog that uses FieldsProc. An entry is valid only
    // while the fixture's `made` holds its control.
    static std::vector<Zqpf::CCtrlBase*> controls;
    return controls;
}
inline int& NoticeCount()
{
    // Lives as long as the process, so SetUp sets it back to zero for each test.
    static int count = 0;
    return count;
}

inline INT_PTR FieldsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message == Zqpf::kMsgSettingsChanged) {
        ++NoticeCount();
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // No stop at the first match: two controls bound to one window, as CMB_Size and
        // CMB_Favorite are to 131 in the names layout, both get the command. A handler must not
        // open or close controls here, since that changes the list during the loop.
        for (Zqpf::CCtrlBase* control : Routed()) {
            if (!control->IsControlId(LOWORD(wParam))) continue;
            Zqpf::CMsgInfo record(message, wParam, lParam, dialog);
            control->OnCommand(record);
        }
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        for (Zqpf::CCtrlBase* control : Routed()) {
            if (!control->IsControlId(static_cast<int>(wParam))) continue;
            Zqpf::CMsgInfo record(message, wParam, lParam, dialog);
            // Unlike a command, a draw request is answered by the first control with the id, and
            // its result becomes the procedure's answer.
            return control->OnDrawItem(record) ? TRUE : FALSE;
        }
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        for (Zqpf::CCtrlBase* control : Routed()) {
            // `idFrom` is the id of the up-down control that sent the notice, not of the edit
            // field beside it, so the control must recognise that id too.
            if (header->code != UDN_DELTAPOS || !control->IsControlId(static_cast<int>(header->idFrom))) continue;
            Zqpf::CMsgInfo record(message, wParam, lParam, dialog);
            // A dialog procedure's return value only says that the message was handled. The answer
            // to the notification goes through DWLP_MSGRESULT, where nonzero stops the up-down
            // control from moving its position.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, control->OnDeltaPos(record));
            return TRUE;
        }
    }
    return FALSE;
}

// The captions of the message boxes shown since `from` boxes.
inline std::vector<std::u16string> Captions(size_t from)
{
    std::vector<std::u16string> out;
    const std::vector<PlvMessageBoxRecord> records = PlvMessageBoxRecords();
    // `from` is the number of records before the step under test: with 2 earlier boxes and 3
    // records now, only record 2 is returned. With no new box the result is empty.
    for (size_t i = from; i < records.size(); ++i) out.push_back(records[i].caption);
    return out;
}

// The texts of the message boxes shown since `from` boxes.
inline std::vector<std::u16string> MessagesSince(size_t from)
{
    std::vector<std::u16string> out;
    const std::vector<PlvMessageBoxRecord> records = PlvMessageBoxRecords();
    // Same indexing as Captions, so entry n of both results belongs to the same box.
    for (size_t i = from; i < records.size(); ++i) out.push_back(records[i].text);
    return out;
}

class CFieldsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Integer("Copies", 1, 500, 1);
        Integer("Width", 0, 4320, 254);
        Integer("Count", 1, 9999, 5);
        Integer("Margin", 0, 500, 50);
        // Must follow Integer("Width", ...), which sets the display name to the bare feature name
        // and would overwrite this one.
        t.featureNames["Width"] = u"&Width %s";
        t.featureNames["InputRange"] = u"(%s to %s %s) 100%";
        t.featureNames["Units_Millimeter"] = u"mm";
        t.featureNames["Units_Inches"] = u"in";
        t.featureNames["Units_Points"] = u"pt";
        Text("UserName", 8);
        Text("Comment", 5);
        Text("Other", 20);
        // The three text fields differ on purpose of coverage: UserName has this attribute alone,
        // Comment also has the next one, and Other has neither.
        for (const char* feature : {"UserName", "Comment"}) t.featureAttributes[{feature, "*MinMaxSb:"}] = {"20,7E"};
        t.featureAttributes[{"Comment", "*MinMaxDb:"}] = {"81,40,FC,FC"};
        t.Feature("pfsst_FeatureSet", {"ZQ"});
        t.optionAttributes[{"pfsst_FeatureSet", "ZQ", "*CodePage:"}] = {"932"};
        // The buttons' pseudo features with their actions ("Help" has one it must never run), and two
        // settings that the defaults reset: Staple on this dialog, Toner on another tab.
        for (const char* button : {"Defaults", "Cancel", "OK", "Help", "OpenThing", "OpenVersions", "Odd", "DefaultAll"}) {
            t.options[button] = "";
            t.featureNames[button] = Zqpf::Utf8ToWString(button);
        }
        // The first value is the action and a second one, where present, its target. TAB_Other is
        // described in kFieldsLayout, DLG_Versions is not. Cancel and OK get no action attribute.
        t.featureAttributes[{"Defaults", "*Action:"}] = {"Default"};
        t.featureAttributes[{"DefaultAll", "*Action:"}] = {"DefaultAll"};
        t.featureAttributes[{"Help", "*Action:"}] = {"DefaultAll"};
        t.featureAttributes[{"OpenThing", "*Action:"}] = {"OpenDialog", "TAB_Other"};
        t.featureAttributes[{"OpenVersions", "*Action:"}] = {"OpenDialog", "DLG_Versions"};
        t.featureAttributes[{"Odd", "*Action:"}] = {"Frobnicate"};
        for (const auto& [feature, options] :
             std::vector<std::pair<std::string, std::vector<std::string>>>{{"Staple", {"None", "Left", "Right", "Both"}}, {"Toner", {"Normal", "Save"}}}) {
            t.Feature(feature, options);
            // Feature() has just made the first option current. Moving to the last one makes a
            // reset visible: Staple stands at Both with default None, Toner at Save with default
            // Normal.
            t.options[feature] = options.back();
            t.featureAttributes[{feature, "DefaultOption"}] = {options.front()};
            t.featureAttributes[{feature, "*OEMDataType:"}] = {"PRINTERDATA"};
        }
        t.Feature("Mode", {"A", "B", "C"});
        t.Feature("Duplex", {"Off", "On"});
        t.options["Units"] = "Millimeter";
        t.options["DecimalComma"] = ",";
        // The file name only has to exist: CControlsDataMgr ignores it and loads strings from the
        // test program, but without an entry GetDefaultResourceDLL reports failure.
        model.data.libraries["String"] = u"S.DLL";
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(930), nullptr, &FieldsProc, 0);
        ASSERT_NE(dialog, nullptr);
        // Reset after the window is created, so that notices sent during creation don't count.
        NoticeCount() = 0;
    }
    void TearDown() override
    {
        // Controls go while their window still exists, and messages sent by its destruction then
        // find no control to reach.
        CloseControls();
        DestroyWindow(dialog);
        // The hook is process-wide, and would otherwise stay in force for the next test.
        PlvSetMessageBoxHook(nullptr);
    }

    // Limits and value are stored as decimal text, the form GetOptionInt parses. Nothing checks
    // that `value` lies within the limits.
    void Integer(const std::string& feature, INT32 minimum, INT32 maximum, INT32 value)
    {
        t.featureAttributes[{feature, "*MinValue:"}] = {std::to_string(minimum)};
        t.featureAttributes[{feature, "*MaxValue:"}] = {std::to_string(maximum)};
        t.options[feature] = std::to_string(value);
        t.featureNames[feature] = Zqpf::Utf8ToWString(feature);
    }
    void Text(const std::string& feature, INT32 maximum)
    {
        t.featureAttributes[{feature, "*MaxLength:"}] = {std::to_string(maximum)};
        t.featureAttributes[{feature, "*MinLength:"}] = {"0"};
        t.options[feature] = "";
        t.featureNames[feature] = Zqpf::Utf8ToWString(feature);
    }
    // A control bound and shown, as its display opens it, and handed its notifications.
    template <typename T, typename... Args> T* Open(const std::string& name, Args... args)
    {
        // The control binds to whatever `dialog` holds at this moment, which is how OpenName
        // redirects it by swapping the handles.
        auto control = std::make_unique<T>(&info, &model.data, dialog, name, args...);
        EXPECT_TRUE(control->InitControl(nullptr));
        Zqpf::CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        control->RefreshBeforeFocus(init);
        T* raw = control.get();
        made.push_back(std::move(control));
        // Listed only after it is initialised and refreshed, so notifications caused by filling
        // its window don't come back to it through FieldsProc.
        Routed().push_back(raw);
        return raw;
    }
    // The controls go (their windows stay), as when a display is left for another.
    void CloseControls()
    {
        // The list is emptied first, so that it never holds a pointer to a destroyed control.
        Routed().clear();
        made.clear();
    }
    HWND Item(int id) { return GetDlgItem(dialog, id); }
    std::u16string TextOf(int id)
    {
        // Longer text is cut to 255 characters and the terminating null.
        WCHAR text[256] = {};
        GetDlgItemTextW(dialog, id, text, 256);
        return text;
    }
    // The user replaces a field's text and tabs on.
    void Retype(int id, std::u16string_view text)
    {
        SetFocus(Item(id));
        // Selects the whole text, so that typing replaces it. Empty text types nothing, hence the
        // delete key for that case.
        SendMessageW(Item(id), EM_SETSEL, 0, -1);
        if (text.empty())
            PlvUserKey(VK_DELETE);
        else
            PlvUserType(text);
        // Leaving the field matters: the control also sees the loss of focus, not just the changed
        // text.
        PlvUserTab();
    }
    CControlsModel model;
    // Bound to `model`, which must therefore be declared first.
    CControlsTable& t = model.table;
    Zqpf::CSystemUIInfo info{nullptr, nullptr, nullptr, Zqpf::CSystemUIInfo::kDocumentSheet};
    HWND dialog = nullptr;
    // Declared after `model` and `info`, whose addresses the controls were given, so it is
    // destroyed before them.
    std::vector<std::unique_ptr<Zqpf::CCtrlBase>> made;
    int& notices = NoticeCount();
};

} // namespace plvtest
