#pragma once
// Two controls of the poster/booklet dialog with rules of their own:
//   - the centre-margin information names the most sheets a folded and stapled subset may have
//     (the display text of "CenterMarginInfo" with its first "%s" filled by the display name of
//     the "MaxBookletNumber" option; empty when that cannot be read);
//   - the sheets-per-subset box, once a number is committed that puts more sheets into a folded
//     and stapled subset than the device folds, asks whether to drop fold-and-staple (message
//     08): yes sets "BookletFinishing" and "FoldingType" to "Off", no puts the former number
//     back. Its caption never carries a suffix.

#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/statics/CStaticText.h"

namespace Zqpf {

class CStaticText_CenterMarginInfo : public CStaticText
{
public:
    using CStaticText::CStaticText;

    LRESULT SyncFromFeature(CMsgInfo& message) override;
};

class CSpinEditBox_SheetsPerSubsets : public CSpinEditBox
{
public:
    using CSpinEditBox::CSpinEditBox;

    LRESULT OnKillFocus(CMsgInfo& message) override;
    std::u16string GetDisplayText() override;
};

} // namespace Zqpf
