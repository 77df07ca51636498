#pragma once
// The paper-size combo boxes that open the custom-size dialog, the zoom information and the
// mailbox number.
//   - Picking "SpecifySize" in a paper-size box runs its action (the custom-size dialog) when
//     the rules would let "PaperSize" take it with a change of at most a selection change
//     (action 3); otherwise, and for every other option, the ordinary pick runs. Its row shows
//     the custom width and length (tenths of a millimetre, in whole millimetres) in the text
//     of "SpecifySize", whose two text places are filled by hand.
//   - The zoom information tells how the page is scaled: the plug-in text 13501 when the page
//     layout decides it (more than one page per sheet, or a booklet), else the zoom of the paper
//     onto the target paper as "<n>%"; on the KVL language the paper names first (without their
//     bracketed sizes; 13500 before the output paper's name unless it is "SameAsPaperSize") and
//     the zoom in the number place of 13502 (the application's zoom while it is on).
//   - The mailbox number shows 0 as an empty box and takes digits only; a number outside the
//     range (also one too long for 32 bits) is refused and its last digit dropped.

#include "ui/featurectrls/poster/CCstHandler_Poster.h"

#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/statics/CStaticText.h"

#include <memory>

namespace Zqpf {

class CDspInfo_PaperSize : public CDspInfo_Select
{
public:
    using CDspInfo_Select::CDspInfo_Select;

    const std::u16string& GetOptionDisplayName(INT index) const override;

private:
    mutable std::u16string m_specifySize;
};

class CComboBox_PaperSize : public CComboBox
{
public:
    using CComboBox::CComboBox;

    bool InitControl(CToolTip* toolTip) override;
    LRESULT OnSelChange(CMsgInfo& message) override;
};

// Bound through the poster handler, so that a paper change is checked against the poster.
class CComboBox_PaperSizeKVL : public CComboBox
{
public:
    using CComboBox::CComboBox;
    ~CComboBox_PaperSizeKVL() override;

    bool InitControl(CToolTip* toolTip) override;
    LRESULT OnSelChange(CMsgInfo& message) override;

private:
    std::unique_ptr<CCstHandler_Poster> m_handler;
};

class CStaticText_ZoomInfo_AdvancePaperSelection : public CStaticText
{
public:
    using CStaticText::CStaticText;

    LRESULT SyncFromFeature(CMsgInfo& message) override;
    LRESULT OnGetToolTipText(CMsgInfo& message) override;
    bool UseToolTip() override;

    const std::u16string& ZoomText() const { return m_zoomText; }

private:
    bool IsZoomSetByLayout();
    void BuildGeneralText();
    void BuildKvlText();

    std::u16string m_zoomText;
};

class CEditBox_MailBoxNumber : public CEditBox_Value
{
public:
    using CEditBox_Value::CEditBox_Value;

    void SetEditText(const std::u16string& text) override;
    bool IsInvalidValue(const std::u16string& text) override;
};

// The mailbox password of the job-type dialog: a refused text is reported as a password shorter
// than the printer's fewest pass-code digits ("MinDigitPasscode"; a text that is no number counts
// as 0), with the box's setting named (message 55).
class CEditBox_MailboxPassword : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    ~CEditBox_MailboxPassword() override;

    void ShowInputError() override;
};

// The display name without its bracketed remark: cut before the first "(" and without the
// blanks before it (a name of blanks only keeps them); a name without "(" stays whole.
std::u16string ShortenPaperName(const std::u16string& name);

} // namespace Zqpf
