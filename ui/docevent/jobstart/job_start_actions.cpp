// The actions of STARTDOCPOST once the spooler job exists: the form-registration check, the
// job-information record, the job monitor, the accounting web page and the string-code checks
// of two user texts (the render data between them is CDocEvent.cpp's).

#include "ui/docevent/jobstart/print_time_context.h"
#include "ui/docevent/object/CDocEvent.h"
#include "ui/docevent/object/private_escapes.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/description/CResourceHandler.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/job_monitor.h"
#include "framework/foundation/strings.h"
#include "framework/jobheader/CCheckStringCode.h"
#include "framework/jobheader/CJobMonitorClient.h"
#include "framework/jobheader/accounting_checks.h"

#include "platform/message_box.h"
#include "platform/printer_dc.h"
#include "platform/shell_execute.h"
#include "platform/spooler.h"

#include <cstring>
#include <string_view>

namespace Zqpf {

namespace {

constexpr UINT kMailboxSeparatorText = 26100;
// Both bits must be set where this mask is tested, so a local printer that is merely shared out,
// with no network bit, does not match.
constexpr DWORD kShared = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

// A setting is outside input to the shell's "open", which would as gladly run a program or open
// a file: only an absolute web address is handed on, one without blanks or control characters.
bool IsWebPageAddress(std::u16string_view url)
{
    size_t rest = 0;
    if (StartsWithNoCase(url, u"https://"))
        rest = 8;
    else if (StartsWithNoCase(url, u"http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == u'/' || url[rest] == u'?' || url[rest] == u'#') return false;
    for (char16_t c : url)
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return false;
    return true;
}

// Printer data that cannot be read counts as not shared, and CheckFormRegistrationJob then lets
// the job through without a message. Testing the job first spares other jobs the spooler query.
bool CDocEvent::IsFormJobThroughSharedConnection()
{
    if (m_jobInfo.GetItemString(CJobInfo::JobType) != "Form" || m_jobState != kJobRenderedLater) return false;
    CPrinterInfo info(m_printer, 5);
    return info.Update() && info.GetInfo5() && (info.GetInfo5()->Attributes & kShared) == kShared;
}

// True lets the job go on. With PCL the job is refused whatever the user answers to message 104;
// otherwise the user may go on past message 44, and the driver escape then decides. An unreadable
// PDLKind refuses too.
bool CDocEvent::CheckFormRegistrationJob()
{
    if (!IsFormJobThroughSharedConnection()) return true;
    CPrintTimeContext context(&m_model, m_description);
    std::string language;
    if (m_model.GetOptionString("PDLKind", language) != S_OK) return false;
    if (language == "PCL") {
        CCstMessage_104 message(context.DataManager(), context.StringLibraries(), context.Owner());
        (void)message.Show();
        return false;
    }
    CCstMessage_44 message(context.DataManager(), context.StringLibraries(), context.Owner());
    if (message.Show() == IDCANCEL) return false;
    const INT32 one = 1;
    // ExtEscape gives 0 for an escape the driver does not support and a negative value on an
    // error, so just a positive answer lets the job go on.
    return ExtEscape(m_dc, KVLESC_DISABLEFORMFILE, sizeof one, reinterpret_cast<LPCSTR>(&one), 0, nullptr) > 0;
}

// Touches the accounting record on both sides of Collect: the tool's flag goes in before it, the
// tool's credentials after it into a record read anew, so they are laid over what Collect leaves
// there. Failures of single items are passed over and the answer is true regardless.
bool CDocEvent::AssembleJobInfo(DWORD jobId)
{
    accounting::Record record{};
    if (m_toolCredentials && m_jobInfo.GetBinaryItem(record)) {
        // The other flag bits are kept. LaunchAccountingWebPage goes by kFromTool to take the user
        // from kSettingsJobOwnerName, the field filled from the credentials below.
        DWORD flags = accounting::ReadFlags(record) | accounting::kFromTool;
        std::memcpy(record.data() + accounting::kFlagsOffset, &flags, sizeof flags);
        (void)m_jobInfo.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size());
    }
    (void)SetOutputDestinationItem();
    (void)m_jobInfo.SetItemData(CJobInfo::JobId, &jobId, sizeof jobId);
    (void)m_jobInfo.Collect(m_printer);
    if (m_toolCredentials && m_jobInfo.GetBinaryItem(record)) {
        (void)accounting::WriteText(record, accounting::kSettingsJobOwnerName, m_credentials.userId);
        (void)accounting::WriteText(record, accounting::kSettingsAccountId, m_credentials.accountId);
        (void)accounting::WriteText(record, accounting::kSettingsJobOwnerPassword, m_credentials.password);
        (void)accounting::WriteText(record, accounting::kSettingsDomainId, m_credentials.domain);
        (void)accounting::WriteText(record, accounting::kSettingsBillingId, u"");
        (void)accounting::WriteText(record, accounting::kSettingsBillingPassword, u"");
        (void)m_jobInfo.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size());
    }
    return true;
}

// Builds the destination text by job type and stores it even when empty. For a mailbox it joins
// display name, separator and number, skipping a part that cannot be read: "Box", "-" and "12"
// would give "Box-12".
bool CDocEvent::SetOutputDestinationItem()
{
    const std::string jobType = m_jobInfo.GetItemString(CJobInfo::JobType);
    std::u16string destination;
    if (jobType == "SaveToMailBox") {
        std::u16string name;
        if (m_model.GetFeatureDisplayNameW("MailboxNumber", name)) destination = RemoveMnemonic(name);
        CPrintTimeContext context(&m_model, m_description);
        std::u16string separator;
        if (context.Resources() && context.Resources()->GetString(m_description, kMailboxSeparatorText, separator))
            destination += separator;
        std::u16string number;
        if (m_model.GetOptionW("MailboxNumber", number) == S_OK) destination += number;
    } else if (jobType == "Form") {
        if (m_model.GetOptionW("FormName", destination) != S_OK) destination.clear();
    } else {
        const char* feature = "OutputBin";
        // The two kinds keep the destination under different features. In the second branch the
        // tray setting leaves the destination text alone and just adds the DefaultOutputMethod
        // item.
        if (m_coreKind == 1) {
            feature = "OutputMethod";
        } else {
            std::string tray;
            if (m_model.GetOptionString("MailboxTray", tray) == S_OK && tray == "True") (void)SetMailboxTrayItem();
        }
        std::string option;
        // An option without a display name leaves the text empty, so its internal name is not
        // stored as the destination.
        if (m_model.GetOptionString(feature, option) == S_OK &&
            !m_model.GetOptionDisplayNameW(feature, option, destination))
            destination.clear();
    }
    (void)m_jobInfo.SetItemW(CJobInfo::JobDestination, destination);
    return true;
}

// Takes OutputMethod from the user's default settings for the printer (level 9), not from the
// job's own in m_model. Without such defaults no item is set, which is no failure.
bool CDocEvent::SetMailboxTrayItem()
{
    CPrinterInfo info(m_printer, 9);
    if (!info.Update() || !info.GetInfo9() || !info.GetInfo9()->pDevMode) return true;
    const DEVMODEW* source = info.GetInfo9()->pDevMode;
    // Driver data follows the public part of a DEVMODE, so both sizes count: 220 and 1000 make
    // 1220 bytes. Copying dmSize alone would cut off the driver's settings.
    const size_t size = size_t(source->dmSize) + source->dmDriverExtra;
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(source), reinterpret_cast<const BYTE*>(source) + size);
    const char* option = nullptr;
    if (m_model.GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(copy.data()), DWORD(copy.size()), "OutputMethod",
                                     &option) == S_OK &&
        option)
        (void)m_jobInfo.SetItemW(CJobInfo::DefaultOutputMethod, Utf8ToWString(option));
    return true;
}

// Just a form job in PCL is left out; when PDLKind cannot be read the job counts as monitored.
bool CDocEvent::IsMonitoredJob()
{
    std::string language;
    return !(m_model.GetOptionString("PDLKind", language) == S_OK && language == "PCL" &&
             m_jobInfo.GetItemString(CJobInfo::JobType) == "Form");
}

void CDocEvent::StartJobMonitor()
{
    if (!IsCapSupport(&m_model, "CapSupport_DOCMON")) return;
    // Opened only to learn whether the job monitor is available, and released at once; the sending
    // below goes through CJobMonitorClient.
    HANDLE client = JobMonitorInitialize(0);
    if (!client) return;
    JobMonitorUninitialize(client);
    if (!IsMonitoredJob()) return;
    std::string use;
    if (m_model.GetOptionString("UseDocumentMonitor", use) != S_OK || use != "On") return;
    CJobMonitorClient monitor;
    monitor.Init();
    // Nothing is sent unless Open succeeds, but Close runs in either case.
    if (monitor.Open(&m_jobInfo, &m_model)) monitor.Send();
    monitor.Close();
}

// True means the shell accepted the page; a setting that rules it out, an unusable address and a
// failed start all answer false.
bool CDocEvent::LaunchAccountingWebPage()
{
    std::string launch;
    if (m_started || m_model.GetOptionString("LaunchWebBrowser", launch) != S_OK || launch != "On") return false;
    std::string system, selection;
    if (m_model.GetOptionString("AccountingSystem", system) != S_OK || system == "None") return false;
    if (m_model.GetOptionString("AccountIDSelection", selection) != S_OK || selection == "BillingID") return false;
    std::u16string address;
    if (m_model.GetOptionW("SpecifyURL", address) != S_OK) return false;
    std::u16string user;
    accounting::Record record{};
    // No readable record gives flags 0 and so the job's UserName. Otherwise the pop-up's name wins
    // over the one from the tool or the settings, even if both flags are set.
    const DWORD flags = m_jobInfo.GetBinaryItem(record) ? accounting::ReadFlags(record) : 0;
    if (flags & accounting::kPopupValues)
        user = accounting::ReadText(record, accounting::kPopupJobOwnerName);
    else if (flags & (accounting::kFromTool | accounting::kOwnerNameEntered))
        user = accounting::ReadText(record, accounting::kSettingsJobOwnerName);
    else if (!m_jobInfo.GetItemW(CJobInfo::UserName, user, 2 * 1024))
        user.clear();
    if (user.empty() || user == u"UnknownUser") return false;
    if (!IsWebPageAddress(address)) return false;
    const std::u16string url = address + u"?zqid=" + Utf8ToWString(UrlEncode(WStringToUtf8(user)));
    // ShellExecuteW returns no real handle: values above 32 mean success, lower ones are error
    // codes.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", url.c_str(), nullptr, nullptr, SW_SHOW)) > 32;
}

// A setting that cannot be read fails the check just as a refused text does.
bool CDocEvent::CheckSettingStringCode(const std::string& setting)
{
    std::u16string text;
    if (m_model.GetOptionW(setting, text) != S_OK) return false;
    return CCheckStringCode(&m_model, setting).Check(text, false);
}

} // namespace Zqpf
