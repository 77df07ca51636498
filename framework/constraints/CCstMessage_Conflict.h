#pragma once
// The constraint messages about conflicting settings: a (feature, option) pair (F, O, see
// GetConflictFeatureNames) heads them and paragraph 4106 names each further pair of a list.
// When the heading pair must not be named, nothing is shown and the answer is false (0 for
// _25). "True if confirmed" means the answer was IDOK or IDYES; a failed box is a refusal.
//
//   _07   ConfirmChange (F, O, pairs): refusal; each pair's feature named once  warning
//   _07_forNullUserID   ShowMessage (F, O): secure print without a user ID      warning
//   _08   ShowMessage (F, O, causes, changes): Yes and No, shown plainly
//   _08_WithCheck   as _08, shown with the "don't show again" check box
//   _118  ShowMessage (F, O, unused, changes): Yes and No with the check box
//   _16   Show, ShowMessage (caption, text, pairs), ConfirmChange: a report    warning
//   _25   ShowMessage (caption, text, F, O, pairs), ShowDefault                 warning
//   _26, _34, _35   a _25 or _16 with their own texts (poster conflicts)
//   _42_forNullMailboxNumber, _42_forNullDocName   a mailbox job without its number or name

#include "framework/constraints/CCstMessage.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

namespace Zqpf {

class CCstMessage_07 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    // 4011, 4012 {F, O}; 4106 for each pair whose feature was not named before. The refusal
    // of the NotAllow action.
    bool ConfirmChange(const std::string& feature, const std::string& option,
                       const CFeatureOptionPairs& pairs) override;
};

class CCstMessage_07_forNullUserID : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    // 4011, 4012 {F, O}; 4106 {N("SecurePrintUserID"), text 4040}.
    virtual bool ShowMessage(const std::string& feature, const std::string& option);
};

// A confirmation of the changes that a change brings (the SelectionChange and Selection
// actions). Its style is kept in the message (Yes and No unless given).
class CCstMessage_08 : public CCstMessage
{
public:
    CCstMessage_08(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, UINT style = CMessage::kYesNo);
    // 4013, 4014 {F, O}; 4106 for each cause about another feature; 4015; 4106 for each
    // change about another feature; before Windows Vista a last empty line. ShowBox shows it.
    virtual bool ShowMessage(const std::string& feature, const std::string& option,
                             const CFeatureOptionPairs& causes, const CFeatureOptionPairs& changes);
    // Shows the composed box: plainly here.
    virtual int ShowBox(CMessage& message);

    UINT GetStyle() const { return m_style; }

protected:
    // The box with the check box of the printer (its identifier names the stored choice),
    // plainly when the printer has no identifier or the customisation fixes "WarningDisplaying"
    // to "Show". A box that the user answered with the check box ticked sets
    // "WarningDisplaying" to "NotShow"; a suppressed box answers IDOK at once.
    int ShowWithCheckBox(CMessage& message);
    // Before Windows Vista the check box would touch the text: one empty line more.
    static void AddLastLine(CMessage& message);

    UINT m_style;
};

class CCstMessage_08_WithCheck : public CCstMessage_08
{
public:
    using CCstMessage_08::CCstMessage_08;
    void GetDisplayName(const std::string& feature, std::u16string& text) override;
    int ShowBox(CMessage& message) override;
};

// The confirmation with the check box, in its own words.
class CCstMessage_118 : public CCstMessage_08_WithCheck
{
public:
    using CCstMessage_08_WithCheck::CCstMessage_08_WithCheck;
    // 4170, 4171; 4106 for each pair of `changes` about another feature; before Vista a last
    // empty line; with the check box. `option` and `unused` are not read.
    bool ShowMessage(const std::string& feature, const std::string& option, const CFeatureOptionPairs& unused,
                     const CFeatureOptionPairs& changes) override;
};

// A report of the changes made (the Change action). Owns its own list of pairs.
class CCstMessage_16 : public CCstMessage
{
public:
    CCstMessage_16(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, CFeatureOptionPairs pairs = {});
    // ShowMessage (4127, 4128, the message's own pairs).
    int Show() override;
    // ShowMessage (4127, 4128) with the pairs that differ from (feature, option); always true.
    bool ConfirmChange(const std::string& feature, const std::string& option,
                       const CFeatureOptionPairs& pairs) override;
    void GetDisplayName(const std::string& feature, std::u16string& text) override;
    // caption; text; 4106 per pair. The answer.
    virtual int ShowMessage(UINT caption, UINT text, const CFeatureOptionPairs& pairs);

private:
    CFeatureOptionPairs m_pairs;
};

class CCstMessage_25 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    // caption; text {F, O}; 4106 per pair. The answer, 0 when the pair must not be named.
    virtual int ShowMessage(UINT caption, UINT text, const std::string& feature, const std::string& option,
                            const CFeatureOptionPairs& pairs);
    // ShowMessage (4129, 4132, ...).
    virtual int ShowDefault(const std::string& feature, const std::string& option,
                            const CFeatureOptionPairs& pairs);
};

// A _25 with 4133 and 4134, built from this message's context: its answer, -1 when it cannot
// be made.
class CCstMessage_26 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    virtual int ShowMessage(const std::string& feature, const std::string& option,
                            const CFeatureOptionPairs& pairs);
};

// A _16 with the given texts and pairs, built from this message's context: its answer, -1
// when it cannot be made.
template <UINT Caption, UINT Text> class CCstMessage_InnerReport : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    virtual int ShowMessage(const CFeatureOptionPairs& pairs)
    {
        std::unique_ptr<CCstMessage_16> inner(
            new (std::nothrow) CCstMessage_16(GetDataMgr(), GetModuleNames(), GetOwnerWindow()));
        return inner ? inner->ShowMessage(Caption, Text, pairs) : -1;
    }
};

using CCstMessage_34 = CCstMessage_InnerReport<4135, 4136>;
using CCstMessage_35 = CCstMessage_InnerReport<4137, 4138>;

class CCstMessage_42_forNullMailboxNumber : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    // 4038, 4039 {F, O}; 4106 {N("MailboxNumber"), text 4041}.
    virtual bool ShowMessage(const std::string& feature, const std::string& option);
};

class CCstMessage_42_forNullDocName : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    // 4038, 4039 {text `textId`, N(feature) of the variant "CMB_D005_RetrieveDocType"};
    // 4106 {N("RetrieveDocName") of the variant "EDT_D005_RetrieveDocName", text 4042}.
    virtual bool ShowMessage(UINT textId, const std::string& feature);
};

} // namespace Zqpf
