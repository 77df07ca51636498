/*
 * Composes and shows the boxes about conflicting settings. Most methods take the same path: get
 * the inserts of the heading pair, stop without a box if it cannot be named, then load the
 * caption, add the paragraphs in reading order and show the result. The confirmation classes end
 * in the virtual ShowBox, where a subclass replaces the plain box by the one with a check box.
 * That path reads the user's stored choice back from the registry and passes it on to the data
 * manager.
 */
#include "framework/constraints/CCstMessage_Conflict.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/message_box.h"

#include <set>

namespace Zqpf {

namespace {

// The predicate keeps a reference to `feature`, so it must not outlive the caller's string; here
// it is used up within the AddPairs call. Options are not compared: with PaperSize as the feature,
// (PaperSize, A4) is left out and (Staple, Off) kept.
auto OtherFeature(const std::string& feature)
{
    return [&feature](const CFeatureOptionPair& pair) { return pair.feature != feature; };
}

} // namespace

bool CCstMessage_07::ConfirmChange(const std::string& feature, const std::string& option,
                                   const CFeatureOptionPairs& pairs)
{
    std::vector<std::u16string> head;
    if (!GetConflictFeatureNames(feature, option, head)) return false;
    CMessage message = NewMessage(CMessage::kWarning);
    message.LoadCaption(4011);
    message.AddResourceText(4012, head);
    // insert().second is true only for a feature not yet in the set, so (Staple, Off), (Staple,
    // On), (Duplex, On) give lines for the first and third pair. The set starts without the
    // heading's feature, so a pair about that one still gets a line.
    std::set<std::string> named;
    AddPairs(message, pairs,
             [&named](const CFeatureOptionPair& pair) { return named.insert(pair.feature).second; });
    return CMessage::IsConsent(message.Show());
}

bool CCstMessage_07_forNullUserID::ShowMessage(const std::string& feature, const std::string& option)
{
    std::vector<std::u16string> head;
    if (!GetConflictFeatureNames(feature, option, head)) return false;
    CMessage message = NewMessage(CMessage::kWarning);
    message.LoadCaption(4011);
    message.AddResourceText(4012, head);
    // Added directly and not through GetConflictFeatureNames, so the list of features never named
    // does not suppress this line. A loaded text takes the place of an option's name.
    message.AddResourceText(kPairLine, {Name("SecurePrintUserID"), LoadText(4040)});
    return CMessage::IsConsent(message.Show());
}

CCstMessage_08::CCstMessage_08(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, UINT style)
    : CCstMessage(dataMgr, std::move(moduleNames), owner), m_style(style)
{
}

bool CCstMessage_08::ShowMessage(const std::string& feature, const std::string& option,
                                 const CFeatureOptionPairs& causes, const CFeatureOptionPairs& changes)
{
    std::vector<std::u16string> head;
    if (!GetConflictFeatureNames(feature, option, head)) return false;
    CMessage message = NewMessage(m_style);
    message.LoadCaption(4013);
    message.AddResourceText(4014, head);
    AddPairs(message, causes, OtherFeature(feature));
    // Divides the causes from the changes, and is added even when one of the lists yields no
    // lines.
    message.AddResourceText(4015);
    AddPairs(message, changes, OtherFeature(feature));
    AddLastLine(message);
    return CMessage::IsConsent(ShowBox(message));
}

int CCstMessage_08::ShowBox(CMessage& message)
{
    return message.Show();
}

void CCstMessage_08::AddLastLine(CMessage& message)
{
    if (!IsVistaOrLater()) message.AddText(u"\n\n");
}

int CCstMessage_08::ShowWithCheckBox(CMessage& message)
{
    IDataMgr& dataMgr = GetDataMgr();
    std::u16string printerId;
    const HANDLE printer = dataMgr.GetContext();
    // The order of the tests matters: GetPrinterID is called only with a handle, and the
    // identifier is looked at only after it succeeded. It must not be empty because it names the
    // stored choice.
    if (!printer || !GetPrinterID(printer, &printerId) || printerId.empty()) return message.Show();
    if (CCustomizeInfo(dataMgr.GetDeviceModelMgr()).IsFixedToOption("WarningDisplaying", "Show"))
        return message.Show();

    // A Yes and No box that is shown answers IDYES or IDNO, so IDOK can stand for a suppressed
    // one. With a style that has an OK button the two cases would look alike, and a tick given
    // together with OK would not reach "WarningDisplaying".
    const int answer = message.ShowWithCheck(IDOK, printerId);
    if (answer != IDOK) {
        // The box was shown: a value under the printer's identifier means the user ticked it.
        std::u16string stored;
        // Looks under the same name that ShowWithCheck was given. The button does not matter: a
        // ticked No sets "NotShow" just as a ticked Yes does.
        if (CCurrentUserRegAccess(kDontShowAgainKey).GetString(printerId, stored))
            dataMgr.SetOptionString("WarningDisplaying", "NotShow");
    }
    return answer;
}

// GetConflictFeatureNames takes the feature text from this virtual method, so the override affects
// the heading as well as the 4106 lines.
void CCstMessage_08_WithCheck::GetDisplayName(const std::string& feature, std::u16string& text)
{
    GetWatermarkDisplayName(feature, text);
}

int CCstMessage_08_WithCheck::ShowBox(CMessage& message)
{
    return ShowWithCheckBox(message);
}

// Does not call GetConflictFeatureNames for the heading, so the box appears even for a feature
// that must not be named. `feature` serves only to filter the changes.
bool CCstMessage_118::ShowMessage(const std::string& feature, const std::string&, const CFeatureOptionPairs&,
                                  const CFeatureOptionPairs& changes)
{
    CMessage message = NewMessage(m_style);
    message.LoadCaption(4170);
    message.AddResourceText(4171);
    AddPairs(message, changes, OtherFeature(feature));
    AddLastLine(message);
    return CMessage::IsConsent(ShowBox(message));
}

CCstMessage_16::CCstMessage_16(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner,
                               CFeatureOptionPairs pairs)
    : CCstMessage(dataMgr, std::move(moduleNames), owner), m_pairs(std::move(pairs))
{
}

int CCstMessage_16::Show()
{
    return ShowMessage(4127, 4128, m_pairs);
}

bool CCstMessage_16::ConfirmChange(const std::string& feature, const std::string& option,
                                   const CFeatureOptionPairs& pairs)
{
    CFeatureOptionPairs others;
    // A pair is dropped only when both parts match: after a change to (PaperSize, A3) that pair
    // goes, but (PaperSize, A4) stays. The box is shown even if no pair is left.
    for (const CFeatureOptionPair& pair : pairs)
        if (pair.feature != feature || pair.option != option) others.push_back(pair);
    ShowMessage(4127, 4128, others);
    return true;
}

void CCstMessage_16::GetDisplayName(const std::string& feature, std::u16string& text)
{
    GetWatermarkDisplayName(feature, text);
}

int CCstMessage_16::ShowMessage(UINT caption, UINT text, const CFeatureOptionPairs& pairs)
{
    CMessage message = NewMessage(CMessage::kWarning);
    message.LoadCaption(caption);
    message.AddResourceText(text);
    AddPairs(message, pairs, [](const CFeatureOptionPair&) { return true; });
    return message.Show();
}

int CCstMessage_25::ShowMessage(UINT caption, UINT text, const std::string& feature,
                                const std::string& option, const CFeatureOptionPairs& pairs)
{
    std::vector<std::u16string> head;
    // 0 is no button's identifier, so a caller can tell this case from an answer.
    if (!GetConflictFeatureNames(feature, option, head)) return 0;
    CMessage message = NewMessage(CMessage::kWarning);
    message.LoadCaption(caption);
    message.AddResourceText(text, head);
    AddPairs(message, pairs, [](const CFeatureOptionPair&) { return true; });
    return message.Show();
}

int CCstMessage_25::ShowDefault(const std::string& feature, const std::string& option,
                                const CFeatureOptionPairs& pairs)
{
    return ShowMessage(4129, 4132, feature, option, pairs);
}

int CCstMessage_26::ShowMessage(const std::string& feature, const std::string& option,
                                const CFeatureOptionPairs& pairs)
{
    // The inner message is an object of its own: it takes over this message's context, but an
    // override such as GetDisplayName in a subclass of this one would not reach it. It is freed on
    // return, after the box has closed.
    std::unique_ptr<CCstMessage_25> inner(
        new (std::nothrow) CCstMessage_25(GetDataMgr(), GetModuleNames(), GetOwnerWindow()));
    return inner ? inner->ShowMessage(4133, 4134, feature, option, pairs) : -1;
}

bool CCstMessage_42_forNullMailboxNumber::ShowMessage(const std::string& feature, const std::string& option)
{
    std::vector<std::u16string> head;
    if (!GetConflictFeatureNames(feature, option, head)) return false;
    CMessage message = NewMessage(CMessage::kWarning);
    message.LoadCaption(4038);
    message.AddResourceText(4039, head);
    message.AddResourceText(kPairLine, {Name("MailboxNumber"), LoadText(4041)});
    return CMessage::IsConsent(message.Show());
}

bool CCstMessage_42_forNullDocName::ShowMessage(UINT textId, const std::string& feature)
{
    // There is no heading pair to test here, so the box is composed whatever the feature is. The
    // keys passed to NameForKey select the wording of the display names.
    CMessage message = NewMessage(CMessage::kWarning);
    message.LoadCaption(4038);
    message.AddResourceText(4039, {LoadText(textId), NameForKey(feature, "CMB_D005_RetrieveDocType")});
    message.AddResourceText(kPairLine,
                            {NameForKey("RetrieveDocName", "EDT_D005_RetrieveDocName"), LoadText(4042)});
    return CMessage::IsConsent(message.Show());
}

} // namespace Zqpf
