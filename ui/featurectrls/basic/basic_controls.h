#pragma once
// The Basic tab's controls with rules of their own: the application zoom (its value box and
// its check box), the job type and the number of copies. Each is a framework control with one
// or two operations replaced:
//   - the zoom value is read-only while the page layout fixes the zoom (application zoom off
//     with one page per sheet and no poster, or off with a poster); with application zoom off
//     every text passes; a committed value is checked against the poster's papers;
//   - ticking application zoom sets the zoom to "100" and moves the focus to its value;
//   - sample printing cannot be chosen, nor the copies brought down to 1 under it (messages 106
//     and 07); the refused choice or step leaves the model as it was. A typed "1" is refused
//     like a value outside the range, an equal text such as "01" is not;
//   - the second layout's copies box centres its text vertically and does not react to typing.
// Made by the named-control table (RegisterFeatureControls). One UI thread.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/lists/CCheckBox.h"

namespace Zqpf {

class CEditBox_ApplicationZoom : public CEditBox_Value
{
public:
    using CEditBox_Value::CEditBox_Value;

    void Update(BYTE flags, bool valueChanged) override;
    LRESULT OnKillFocus(CMsgInfo& message) override;
    bool IsInvalidValue(const std::u16string& text) override;

    // "ApplicationZoom" "Off", "MultipleUp" "None" and "PageLayout" "None".
    bool IsZoomFixedByLayout();
    // "ApplicationZoom" "Off" and "PageLayout" "Poster".
    bool IsZoomFixedByPoster();
};

class CCheckBox_ApplicationZoom : public CCheckBox
{
public:
    using CCheckBox::CCheckBox;

    LRESULT OnCommand(CMsgInfo& message) override;
};

class CComboBox_JobType : public CComboBox
{
public:
    using CComboBox::CComboBox;

    LRESULT OnSelChange(CMsgInfo& message) override;
};

class CSpinEditBox_Copies : public CSpinEditBox
{
public:
    using CSpinEditBox::CSpinEditBox;

    LRESULT OnDeltaPos(CMsgInfo& message) override;
    bool IsInvalidValue(const std::u16string& text) override;
    void ShowInputError() override;
    // A refused text's report: the sample-print refusal for a "1", else the range.
    void ShowRangeError() override;

    // "JobType" "SamplePrint" and the box's text exactly "1".
    bool IsSamplePrintWithOneCopy();

private:
    void ShowOneCopyRefusal();
};

// The copies box of the Basic tab's second layout: its text stands in the middle of the box's
// height, and typing leaves the model alone until the box is left or stepped (the box's own
// reaction to each typed character does not run).
class CSpinEditBox_Copies_Orsky : public CSpinEditBox_Copies
{
public:
    using CSpinEditBox_Copies::CSpinEditBox_Copies;

    bool InitControl(CToolTip* toolTip) override;
    LRESULT OnTextUpdate(CMsgInfo& message) override;
};

// The job type's setup button: its dialog opens behind the job-type command (which, on Cancel,
// turns a job type whose needed setting is still missing into a normal print) while the job type
// is protected: the customised or the administrator's default "SamplePrint" or "SecurePrint" is
// also the current one. Otherwise behind the plain dialog command. A dialog that cannot be made,
// or a button without "*Action:", opens nothing.
class CButton_JobType : public CButton_DOT
{
public:
    using CButton_DOT::CButton_DOT;

    void OpenActionDialog(const std::string& dialog) override;
};

} // namespace Zqpf
