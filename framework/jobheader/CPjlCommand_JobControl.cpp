/*
 * Builds the PJL lines that open, describe and close a print or fax job. Each item turns options
 * of the device model (m_model) and entries of the job's record (m_jobInfo) into text and appends
 * it to the string it is given. The job kind and the PDL kind steer which lines appear. The
 * accounting items follow one path: leave when accounting is off, take a usable override first,
 * then the settings or pop-up half of the accounting record. Appending nothing is a normal result,
 * so the order of the header depends only on the order in which the items are run.
 */
#include "framework/jobheader/CPjlCommand_JobControl.h"

#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/jobheader/CCheckStringCode.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"
#include "platform/sync.h"

#include <cstdio>
#include <list>

namespace Zqpf {

namespace {

// Rooms of the texts the items read, in bytes of their wide form.
constexpr size_t kHostNameRoom = 32;  // 15 characters and the NUL
// Two bytes a character, so (256 + 1) * 2 = 514.
constexpr size_t kUserNameRoom = 514; // 256 characters and the NUL
// By the same count, 130 bytes hold 64 characters and the NUL.
constexpr size_t kOwnerOverrideRoom = 130;
// Room for 260 characters and the NUL: 261 * 2 = 522.
constexpr size_t kLoginOverrideRoom = 522;

// The first "*MaxLength:" value of an option of "PJLInfo"; false when it cannot be read.
bool ReadPjlInfoLimit(IDeviceModelMgr* model, const char* option, WORD& limit)
{
    // On false `limit` keeps its old value, so callers must leave before using it.
    std::list<std::string> values;
    if (!model || model->GetOptionAttributeString("PJLInfo", option, "*MaxLength:", values) != S_OK ||
        values.empty())
        return false;
    const DWORD value = StringToULong(values.front());
    // Clamped before the cast, because a plain narrowing would wrap: 65536 would become a limit of
    // 0, while here it becomes 65535.
    limit = static_cast<WORD>(value > 0xFFFF ? 0xFFFF : value);
    return true;
}

// A record field chosen by the pop-up flag.
std::u16string RecordText(const accounting::Record& record, bool popup, AccountingField popupField,
                          AccountingField settingsField)
{
    return accounting::ReadText(record, popup ? popupField : settingsField);
}

} // namespace

void CPjlCommand_UEL::Append(std::string& text)
{
    // Appended directly and not through WriteLine, since a line end must not follow the sequence.
    text.append(kUniversalExitLanguage);
}

void CPjlCommand_EOJ::Append(std::string& text)
{
    WriteLine(text, "@PJL EOJ");
}

void CPjlCommand_JOBMODE::Append(std::string& text)
{
    WriteLine(text, GetJobKind() == JobKind::Fax ? "@PJL JOB MODE=DIRECTFAX" : "@PJL JOB MODE=PRINTER");
}

void CPjlCommand_ENTERLANGUAGE::Append(std::string& text)
{
    // Any other PDL kind falls to the default and gets no line.
    switch (GetPdlKind()) {
    case kPdlPostScript:
        WriteLine(text, "@PJL ENTER LANGUAGE=POSTSCRIPT");
        break;
    case kPdlPcl:
        WriteLine(text, "@PJL ENTER LANGUAGE=PCLXL");
        break;
    case kPdlKvl:
        WriteLine(text, "@PJL ENTER LANGUAGE=KVL");
        break;
    default:
        break;
    }
}

void CPjlCommand_JCID::Append(std::string& text)
{
    // The option is tried both when the monitor gives no id and when its id cannot be written, so
    // at most one of the two sources succeeds.
    if (!FromDocumentMonitor(text)) FromJobIdOption(text);
}

bool CPjlCommand_JCID::FromDocumentMonitor(std::string& text)
{
    std::string monitor;
    // Any readable value except "Off" counts as on; an unreadable option counts as off.
    if (!ReadOption("UseDocumentMonitor", monitor) || monitor == "Off" || !m_jobInfo) return false;
    const std::string client = m_jobInfo->GetItemString(CJobInfo::ClientJobId);
    return !client.empty() && WriteJobClientId(text, client);
}

bool CPjlCommand_JCID::FromJobIdOption(std::string& text)
{
    std::string id;
    if (!ReadOption("JobID", id) || id.empty()) return false;
    return WriteJobClientId(text, id);
}

bool CPjlCommand_JCID::WriteJobClientId(std::string& text, const std::string& value)
{
    return WriteAttribute(text, "JCID", value);
}

void CPjlCommand_JOBATTR::Append(std::string& text)
{
    if (!m_jobInfo) return;
    WriteRawAttribute(text, m_jobInfo->GetItemString(CJobInfo::JobOwnerAttribute));
}

void CPjlCommand_CNAM::Append(std::string& text)
{
    std::u16string host;
    // A failed read clears the text, so a partly filled host cannot go further. The empty host
    // then ends in the replacement at the bottom.
    if (m_jobInfo && !m_jobInfo->GetItemW(CJobInfo::HostName, host, kHostNameRoom)) host.clear();
    WORD limit = 0;
    // Without a limit the item writes nothing, not even the replacement.
    if (!ReadPjlInfoLimit(m_model, "CNAM", limit)) return;
    // Must come before CheckLimitedString, which measures against the limit held under
    // kLimitHostName.
    SetLimitMax(kLimitHostName, limit);
    INT code = 0;
    // The tests run from left to right and stop at the first refusal. Writing is the last of them,
    // so a value that passes the checks but cannot be written also gets the replacement.
    if (IsPjlSafeValueW(host) && CheckLimitedString(kLimitHostName, host, code) &&
        CCheckStringCode(m_model, "PJLInfo", "CNAM").Check(host, false) &&
        WriteAttributeW(text, "CNAM", host))
        return;
    WriteAttribute(text, "CNAM", CJobInfo::kUnknownHost);
}

void CPjlCommand_NLPP::Append(std::string& text)
{
    // Tested ahead of the poster setting, so a form job with a poster layout still reports one
    // page.
    if (GetJobKind() == JobKind::Form) {
        WriteAttribute(text, "NLPP", "1");
        return;
    }
    // A PostScript poster job skips this block and is reported by its pages per sheet.
    if (GetPdlKind() == kPdlPcl || GetPdlKind() == kPdlKvl) {
        if (IsOptionValue("PageLayout", "Poster")) {
            // The value is P and the number of tiles, so "1x4" and "2x2" both give P4.
            static constexpr struct
            {
                std::string_view mode;
                std::string_view value;
            } kPoster[] = {{"1x2", "P2"}, {"1x3", "P3"}, {"1x4", "P4"},
                           {"2x2", "P4"}, {"3x3", "P9"}, {"4x4", "P16"}};
            std::string mode;
            if (!ReadOption("PosterMode", mode)) return;
            // The modes in the table differ, so at most one row writes. A mode outside it, such as
            // "2x3", writes nothing, and the return below keeps the pages-per-sheet line from
            // standing in for it.
            for (const auto& row : kPoster)
                if (mode == row.mode) WriteAttribute(text, "NLPP", row.value);
            return;
        }
    }
    // Stays 0 when there is no record or no such item, which gives "1" below; 4 gives "N4".
    WORD pages = 0;
    if (m_jobInfo) m_jobInfo->GetItemWord(CJobInfo::PagesPerSheet, pages);
    WriteAttribute(text, "NLPP", pages >= 2 ? "N" + std::to_string(pages) : std::string("1"));
}

void CPjlCommand_JOAU::Append(std::string& text)
{
    if (!IsAccountingEnabled()) return;
    std::u16string owner;
    // An override skips the limit, the character check and the billing choice below; only
    // GetUsableOverride and the writer judge it.
    if (GetUsableOverride(CJobInfo::JobOwnerNameOverride, kOwnerOverrideRoom, owner)) {
        WriteAttributeW(text, "JOAU", owner);
        return;
    }
    const accounting::Record record = GetAccountingRecord();
    const DWORD flags = accounting::ReadFlags(record);
    bool fromUserName = false;
    // Chooses the source of the owner: the pop-up field, the settings field when the top flag bit
    // or kOwnerNameEntered is set, else the user name. The signed cast makes the test for bit 31 a
    // test for a negative number.
    if (UsesSecondAccountSet()) {
        owner = accounting::ReadText(record, accounting::kPopupJobOwnerName);
    } else if (static_cast<INT32>(flags) < 0 || (flags & accounting::kOwnerNameEntered)) {
        owner = accounting::ReadText(record, accounting::kSettingsJobOwnerName);
    } else {
        // Remembered because an unsuitable user name is treated differently from an unsuitable
        // entered owner further down.
        fromUserName = true;
        if (m_jobInfo && !m_jobInfo->GetItemW(CJobInfo::UserName, owner, kUserNameRoom)) owner.clear();
    }
    WORD limit = 0;
    // As with the host name, a missing limit drops the line whatever the owner is.
    if (!ReadPjlInfoLimit(m_model, "JOAU", limit)) return;
    SetLimitMax(kLimitJobOwnerName, limit);
    std::string selection;
    ReadOption("AccountIDSelection", selection);
    const bool billing = selection == "BillingID";

    INT code = 0;
    const bool fits = IsPjlSafeValueW(owner) && CheckLimitedString(kLimitJobOwnerName, owner, code);
    // Widened character by character so that it can be compared with the wide owner and written by
    // the same call.
    const std::u16string unknown(CJobInfo::kUnknownUser.begin(), CJobInfo::kUnknownUser.end());
    // A user name that does not fit, or is already the unknown user, leaves the line out. With
    // "BillingID" selected, a fitting user name is replaced by the unknown user.
    if (fromUserName) {
        if (!fits || owner == unknown) return;
        WriteAttributeW(text, "JOAU", billing ? unknown : owner);
        return;
    }
    // An entered or pop-up owner does get a line in each case: its own text when every check and
    // the write succeed, else the unknown user. Selecting "BillingID" forces the replacement too.
    if (fits && !billing && CCheckStringCode(m_model, "PJLInfo", "JOAU").Check(owner, false) &&
        WriteAttributeW(text, "JOAU", owner))
        return;
    WriteAttributeW(text, "JOAU", unknown);
}

void CPjlCommand_JOEP::Append(std::string& text)
{
    if (!IsAccountingEnabled()) return;
    std::u16string password;
    if (GetUsableOverride(CJobInfo::JobOwnerPasswordOverride, kOwnerOverrideRoom, password)) {
        WriteAttributeW(text, "JOEP", password);
        return;
    }
    // The attribute is still sent, but empty, which differs from the missing line when accounting
    // is off.
    if (IsOptionValue("AccountIDSelection", "BillingID")) {
        WriteAttribute(text, "JOEP", "");
        return;
    }
    // A value that cannot stand in a PJL line is sent as an empty attribute, so the line itself
    // stays.
    WriteAttributeWOrEmpty(text, "JOEP",
                           RecordText(GetAccountingRecord(), UsesSecondAccountSet(),
                                      accounting::kPopupJobOwnerPassword,
                                      accounting::kSettingsJobOwnerPassword));
}

void CPjlCommand_DAID::Append(std::string& text)
{
    if (!IsAccountingEnabled()) return;
    std::u16string id;
    if (GetUsableOverride(CJobInfo::DepartmentIdOverride, kOwnerOverrideRoom, id)) {
        WriteAttributeW(text, "DAID", id);
        return;
    }
    // Same order as for JOEP: an override wins over the billing choice, and the billing choice
    // over the record.
    if (IsOptionValue("AccountIDSelection", "BillingID")) {
        WriteAttribute(text, "DAID", "");
        return;
    }
    WriteAttributeWOrEmpty(text, "DAID",
                           RecordText(GetAccountingRecord(), UsesSecondAccountSet(),
                                      accounting::kPopupAccountId, accounting::kSettingsAccountId));
}

void CPjlCommand_ACID::Append(std::string& text)
{
    if (!IsAccountingEnabled() || !UsesAccountId() || GetJobKind() == JobKind::Fax) return;
    const accounting::Record record = GetAccountingRecord();
    const bool popup = UsesSecondAccountSet();
    // Read before the overrides, because a non-empty billing id in the record decides below
    // whether the record supplies either line.
    const std::u16string billingId =
        RecordText(record, popup, accounting::kPopupBillingId, accounting::kSettingsBillingId);
    std::u16string value;
    if (GetUsableOverride(CJobInfo::AccountIdOverride, kOwnerOverrideRoom, value)) {
        WriteAttributeW(text, "ACID", value);
    } else if (!billingId.empty()) {
        WriteAttributeW(text, "ACID", billingId);
    }
    // Judged apart from the id: an overridden id can go with the record's password, and the
    // reverse. `value` is reused, but read only after a successful call has filled it.
    if (GetUsableOverride(CJobInfo::AccountPasswordOverride, kOwnerOverrideRoom, value)) {
        WriteAttributeW(text, "ACEP", value);
    } else if (!billingId.empty()) {
        WriteAttributeWOrEmpty(text, "ACEP",
                               RecordText(record, popup, accounting::kPopupBillingPassword,
                                          accounting::kSettingsBillingPassword));
    }
}

std::string FormatDelayedPrintTime(const SYSTEMTIME& now, INT setting)
{
    // For example 0x0B1E gives hour 0x0B = 11 and minute 0x1E = 30.
    const int hour = (setting >> 8) & 0xFF;
    const int minute = setting & 0xFF;
    // Starts as today, so the date stays today's if a conversion below fails.
    SYSTEMTIME day = now;
    // Compared in whole minutes and strictly: 08:00 set at 08:00 is today, at 09:30 (480 < 570)
    // tomorrow.
    if (hour * 60 + minute < now.wHour * 60 + now.wMinute) {
        // Tomorrow: a day later on the local calendar (the hour and minute are set below).
        FILETIME ft{};
        if (SystemTimeToFileTime(&now, &ft)) {
            // FILETIME counts 100 ns units, so a day is 86400 * 10,000,000 of them. The high half
            // is widened before the shift, or its bits would be lost. Going through this count
            // lets the system carry over ends of months, leap days and years.
            const UINT64 units =
                (static_cast<UINT64>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) + 86400ull * 10000000ull;
            ft.dwLowDateTime = static_cast<DWORD>(units);
            ft.dwHighDateTime = static_cast<DWORD>(units >> 32);
            FileTimeToSystemTime(&ft, &day);
        }
    }
    char buffer[32];
    // The usual text is 16 characters; even the largest field values need only 25, so the buffer
    // is not cut short.
    std::snprintf(buffer, sizeof buffer, "%4d:%02d:%02d:%02d:%02d", day.wYear, day.wMonth, day.wDay, hour,
                  minute);
    return buffer;
}

void CPjlCommand_HOLD::Append(std::string& text)
{
    switch (GetJobKind()) {
    case JobKind::SecurePrint: {
        // Written with or without a pass code; only the two lines after it depend on the code.
        WriteSetLine(text, "HOLD", "STORE", false);
        // The job's record keeps the pass code in the printable scrambled form the header sends.
        const std::string passcode = m_jobInfo ? m_jobInfo->GetItemString(CJobInfo::SecurePrintPasscode) : "";
        if (!passcode.empty()) {
            WriteSetLine(text, "HOLDTYPE", "PRIVATE", false);
            WriteSetLine(text, "HOLDENCRYPTKEY", passcode, true);
        }
        break;
    }
    case JobKind::SamplePrint:
        WriteSetLine(text, "HOLD", "PROOF", false);
        break;
    case JobKind::DelayedPrint: {
        INT setting = 0;
        // A delayed job has no HOLD line, so without a readable time it adds nothing.
        if (!m_model || m_model->GetOptionInt("DelayedPrintTime", setting) != S_OK) break;
        SYSTEMTIME now{};
        GetLocalTime(&now);
        WriteAttribute(text, "PRTM", FormatDelayedPrintTime(now, setting));
        break;
    }
    case JobKind::SaveToMailBox: {
        WriteSetLine(text, "HOLD", "BOXSTORE", false);
        std::string value;
        if (ReadOption("MailboxPassword", value) && !value.empty()) {
            WriteSetLine(text, "HOLDTYPE", "PRIVATE", false);
            // Scrambled here because the option holds the plain password, unlike the pass code of
            // a secure job. The last argument puts the value in quotes.
            WriteSetLine(text, "BOXENCRYPTKEY", EncryptString(value), true);
        }
        // Independent of the password; `value` is overwritten and used only if this read succeeds.
        if (ReadOption("MailboxNumber", value) && !value.empty())
            WriteSetLine(text, "BOXNUMBER", value, false);
        break;
    }
    default:
        break;
    }
}

void CPjlCommand_USERNAME::Append(std::string& text)
{
    const JobKind kind = GetJobKind();
    if ((kind != JobKind::SecurePrint && kind != JobKind::SamplePrint) || !m_jobInfo) return;
    const std::string user = m_jobInfo->GetItemString(CJobInfo::SecurePrintUserID);
    // Quoted, since a user id may contain blanks.
    if (!user.empty()) WriteSetLine(text, "USERNAME", user, true);
}

void CPjlCommand_BANR::Append(std::string& text)
{
    // The job kind is settled before the option is read, so the forced "OFF" does not need
    // "BannerSheet" to be readable. Sample jobs go on to the option.
    switch (GetJobKind()) {
    case JobKind::SecurePrint:
    case JobKind::DelayedPrint:
    case JobKind::SaveToMailBox:
        WriteAttribute(text, "BANR", "OFF");
        return;
    case JobKind::Fax:
    case JobKind::Form:
        return;
    default:
        break;
    }
    std::string banner;
    if (!ReadOption("BannerSheet", banner)) return;
    if (banner == "Printer") {
        WriteAttribute(text, "BANR", "DEVICE");
    } else if (banner == "StartPage") {
        WriteAttribute(text, "BANR", "START");
    } else if (banner == "None") {
        WriteAttribute(text, "BANR", "OFF");
    }
}

void CPjlCommand_JCRQ::Append(std::string& text)
{
    if (!m_jobInfo) return;
    const std::string address = m_jobInfo->GetItemString(CJobInfo::EMailAddress);
    if (!address.empty()) WriteAttribute(text, "JCRQ", address);
}

void CPjlCommand_TABS::Append(std::string& text)
{
    const JobKind kind = GetJobKind();
    if (kind == JobKind::Fax || kind == JobKind::Form) return;
    std::string shift;
    if (!ReadOption("TabMarginShift", shift)) return;
    // Any other readable value means a shift, whose amount comes from the second option; if that
    // cannot be read there is no line.
    if (shift == "NoShift") {
        WriteAttribute(text, "TABS", "OFF");
        return;
    }
    INT value = 0;
    if (m_model && m_model->GetOptionInt("TabMarginShiftValue", value) == S_OK)
        WriteAttribute(text, "TABS", std::to_string(value));
}

void CPjlCommand_FARE::Append(std::string& text)
{
    if (GetJobKind() != JobKind::Fax) return;
    // "Standard" and "Fine" share the resolution 200 and are told apart by the FARE value alone.
    static constexpr struct
    {
        std::string_view option, resolution, fare;
    } kResolutions[] = {{"Standard", "200", "NORMAL"},
                        {"Fine", "200", "FINE"},
                        {"Superfine400dpi", "400", "SUPERFINE"},
                        {"Superfine600dpi", "600", "ULTRAFINE"}};
    // One variable serves all three options and the results of the reads are ignored. This works
    // because the value names tested for the three options do not overlap, so a leftover from one
    // matches nothing in the next.
    std::string option;
    ReadOption("FaxResolution", option);
    for (const auto& row : kResolutions) {
        if (option == row.option) {
            WriteSetLine(text, "RESOLUTION", row.resolution, false);
            WriteAttribute(text, "FARE", row.fare);
        }
    }
    ReadOption("FaxPrintReport", option);
    if (option == "Always") {
        WriteAttribute(text, "TRRE", "ON");
    } else if (option == "OnError") {
        WriteAttribute(text, "TRRE", "ONERROR");
    } else if (option == "NoReport") {
        WriteAttribute(text, "TRRE", "OFF");
    }
    ReadOption("FaxSendMarker", option);
    if (option == "On") {
        WriteAttribute(text, "TXHE", "ON");
    } else if (option == "Off") {
        WriteAttribute(text, "TXHE", "OFF");
    }

    // The fax destination lines are prepared PJL commands. Each that ends in LF is written with
    // the job's line end; one that is no PJL command, holds a control character or leaves a
    // quoted text open would end the header's line elsewhere, so it is not written.
    if (!m_jobInfo) return;
    const std::string commands = m_jobInfo->GetItemString(CJobInfo::FaxCommands);
    size_t start = 0;
    // Text after the last LF is not reached by the loop and so is dropped.
    for (size_t lf = commands.find('\n'); lf != std::string::npos; lf = commands.find('\n', start)) {
        const std::string_view line(commands.data() + start, lf - start);
        // Moved on before the checks, so the `continue` for a refused line still advances.
        start = lf + 1;
        size_t quotes = 0;
        bool controls = false;
        for (const char c : line) {
            quotes += c == '"';
            // Without the cast, bytes from 0x80 up could be negative where char is signed and
            // would count as control characters.
            controls = controls || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        }
        if (!line.starts_with("@PJL") || controls || quotes % 2 != 0) continue;
        WriteLine(text, line);
    }
}

void CPjlCommand_LUNA::Append(std::string& text)
{
    std::u16string login;
    // Needs no accounting, unlike the owner's override. An override that is not usable falls
    // through to the user name.
    if (GetUsableOverride(CJobInfo::LoginUserOverride, kLoginOverrideRoom, login)) {
        WriteAttributeW(text, "LUNA", login);
        return;
    }
    if (!m_jobInfo) return;
    const std::string user = m_jobInfo->GetItemString(CJobInfo::UserName);
    if (user.empty()) return;
    // Only a name of blanks is replaced; an empty one has already left without a line.
    WriteAttribute(text, "LUNA", IsBlankMbcsString(user, 0) == kBlankText ? CJobInfo::kUnknownUser : user);
}

} // namespace Zqpf
