/*
 * Keeps the facts of one print job in a single flat buffer: a size field, a table of descriptors,
 * then one fixed slot for each item of kItems. Values enter the slots through SetItemData, which
 * checks the length and marks the item as set, and the getters treat an unmarked item as absent.
 * Collect fills the items from the spooler, the system, the model's options and the job-owner
 * source; the job id should be stored before it is called. Serialize packs the set items into a
 * compact block, and Deserialize checks such a block completely before it stores anything. Texts
 * are kept in UTF-8 or ANSI by m_utf8, so that mode must not change between storing a text and
 * reading it.
 */
#include "framework/jobheader/CJobInfo.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/CSpoolJobInfo.h"
#include "framework/foundation/local_address.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/foundation/text_helpers.h"
#include "framework/jobheader/job_owner_source.h"
#include "framework/jobheader/job_texts.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/outside/document_helpers.h"

#include "platform/byte_reader.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <cstring>
#include <new>

namespace Zqpf {

namespace {

// `size` is the capacity of the slot in bytes; for a text it includes the closing NUL, so an item
// of 257 holds at most 256 bytes of text.
struct ItemSpec
{
    UINT type;
    UINT size;
};

// The fixed item table, by id (index 0 is the empty descriptor).
constexpr std::array<ItemSpec, CJobInfo::kDescriptorCount> kItems = {{
    {0, 0},                       // 0
    {CJobInfo::TypeInt32, 4},     // JobId
    {CJobInfo::TypeText, 1045},   // DocumentName
    {CJobInfo::TypeText, 1025},   // UserName
    {CJobInfo::TypeText, 1025},   // PrinterName
    {CJobInfo::TypeText, 61},     // HostName
    {CJobInfo::TypeText, 161},    // HostAddress
    {CJobInfo::TypeText, 1041},   // PortName
    {CJobInfo::TypeInt16, 2},     // PagesPerSheet
    {CJobInfo::TypeInt16, 2},     // reserved
    {CJobInfo::TypeText, 513},    // ClientJobId
    {CJobInfo::TypeText, 321},    // JobDestination
    {CJobInfo::TypeText, 257},    // JobOwnerName
    {CJobInfo::TypeText, 257},    // JobOwnerPassword
    {CJobInfo::TypeText, 257},    // JobOwnerFromDll
    {CJobInfo::TypeText, 257},    // JobOwnerAttribute
    {CJobInfo::TypeBinary, 2092}, // AccountingRecord
    {CJobInfo::TypeText, 257},    // JobType
    {CJobInfo::TypeText, 257},    // SecurePrintUserID
    {CJobInfo::TypeText, 257},    // SecurePrintPasscode
    {CJobInfo::TypeText, 257},    // reserved
    {CJobInfo::TypeText, 513},    // EMailAddress
    {CJobInfo::TypeText, 102848}, // FaxCommands
    {CJobInfo::TypeText, 129},    // FaxMonitorLine1
    {CJobInfo::TypeText, 129},    // FaxMonitorLine2
    {CJobInfo::TypeText, 321},    // DefaultOutputMethod
    {CJobInfo::TypeInt16, 2},     // OverrideFlags
    {CJobInfo::TypeText, 257},    // JobOwnerNameOverride
    {CJobInfo::TypeText, 257},    // JobOwnerPasswordOverride
    {CJobInfo::TypeText, 257},    // AccountIdOverride
    {CJobInfo::TypeText, 257},    // AccountPasswordOverride
    {CJobInfo::TypeText, 257},    // DepartmentIdOverride
    {CJobInfo::TypeText, 1041},   // LoginUserOverride
    {CJobInfo::TypeText, 1041},   // AccountNameOverride
}};

// Offsets are running sums counted from kValuesOffset, so changing one size moves every later
// slot. Entry 0 takes no room: JobId starts at 0, DocumentName at 4 and UserName at 4 + 1045 =
// 1049.
constexpr std::array<size_t, CJobInfo::kDescriptorCount> MakeOffsets()
{
    std::array<size_t, CJobInfo::kDescriptorCount> offsets{};
    size_t running = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        offsets[i] = running;
        running += kItems[i].size;
    }
    return offsets;
}
constexpr auto kOffsets = MakeOffsets();

constexpr size_t ValuesSize()
{
    size_t total = 0;
    for (const ItemSpec& item : kItems) total += item.size;
    return total;
}
// These pin the layout at build time, so an edit of the item table cannot shift it unnoticed. The
// slots take 116657 bytes and 4 more follow them: 684 + 116657 + 4 = 117345.
static_assert(CJobInfo::kValuesOffset == 684);
static_assert(CJobInfo::kValuesOffset + ValuesSize() + 4 == 688 + ValuesSize());
static_assert(688 + ValuesSize() == 117345);
static_assert(kItems[CJobInfo::AccountingRecord].size == accounting::kRecordSize);

constexpr size_t kSetFlagOffset = 16; // within a descriptor

// Id 0 is refused because it names the empty descriptor; the upper bound keeps the table lookups
// inside their arrays.
bool KnownId(UINT id)
{
    return id >= 1 && id < CJobInfo::kDescriptorCount;
}

// Writes the low byte first and one byte at a time, so `p` needs no alignment, which matters for
// entries that follow texts of odd length. The buffer size 117345 (0x1CA61) becomes 61 CA 01 00.
void Put32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}
// Each byte is widened to DWORD before its shift; as a plain int, a top byte of 80 or more would
// be shifted into the sign bit.
DWORD Get32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

// A document name of the spooler cut for its item: characters in UTF-8 mode, bytes of whole
// characters in ANSI mode.
constexpr size_t kDocumentNameUnits = 261;
constexpr size_t kDocumentNameAnsiBytes = 260;

// Pages per sheet by "MultipleUp".
WORD PagesPerSheetOf(const std::string& option)
{
    static constexpr struct
    {
        const char* option;
        WORD pages;
    } kTable[] = {{"None", 1}, {"2Up", 2}, {"4Up", 4},   {"6Up", 6},
                  {"8Up", 8},  {"9Up", 9}, {"16Up", 16}, {"32Up", 32}};
    for (const auto& row : kTable)
        if (option == row.option) return row.pages;
    // An option name outside the table counts as one page per sheet. The comparison is exact,
    // including case.
    return 1;
}

// A password field's value: the printable scrambled form of the option text, widened.
std::u16string ScrambledField(const std::string& option)
{
    const std::string printable = EncryptString(option);
    return std::u16string(printable.begin(), printable.end());
}

// The job's record travels in the spooled document and in the job-information file, and waits
// there for the renderer: its secrets (the job owner's password, the secure print pass code)
// are kept in the printable scrambled form, as the settings keep them, which is also the form
// the job header sends. A text that has no such form in its item is not kept.
void SetScrambledItem(CJobInfo& info, UINT id, std::u16string_view text)
{
    // The text is stored plain first so that SetItemW brings it into the item's own encoding; the
    // scrambling then works on exactly those bytes. If the text does not fit, the item keeps its
    // earlier value.
    if (!info.SetItemW(id, text)) return;
    const std::string scrambled = EncryptString(info.GetItemString(id));
    // Storing the scrambled form clears the whole slot first, so nothing of the plain text stays
    // behind it. If there is no scrambled form or it is too long, the empty text replaces the
    // plain one.
    if (scrambled.empty() || !info.SetItemData(id, scrambled.c_str(), scrambled.size() + 1))
        (void)info.SetItemData(id, "", 1);
}

} // namespace

const size_t CJobInfo::kBufferSize = 688 + ValuesSize();

namespace accounting {

// Reads up to the first NUL or the end of the field, so a field filled to its last unit is still
// read correctly. `units` counts 16-bit characters, stored low byte first.
std::u16string ReadText(const Record& record, AccountingField field)
{
    std::u16string text;
    for (size_t i = 0; i < field.units; ++i) {
        const size_t at = field.offset + 2 * i;
        const char16_t c = static_cast<char16_t>(record[at] | record[at + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

bool WriteText(Record& record, AccountingField field, std::u16string_view text)
{
    BYTE* start = record.data() + field.offset;
    // Cleared before the length test, so a text that is too long leaves the field empty rather
    // than with its old value. One unit is kept for the NUL: a field of 10 units takes at most 9
    // characters.
    std::memset(start, 0, 2 * field.units);
    if (text.size() + 1 > field.units) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        start[2 * i] = static_cast<BYTE>(text[i]);
        start[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
    return true;
}

DWORD ReadFlags(const Record& record)
{
    return Get32(record.data() + kFlagsOffset);
}

} // namespace accounting

// The allocation may fail without an exception. m_buffer is then null, setters return false and
// items read as unset, so the object stays usable but empty.
CJobInfo::CJobInfo()
    : m_buffer(new (std::nothrow) BYTE[kBufferSize]),
      m_jobOwnerLibrary(std::make_unique<CJobOwnerLibrarySource>()), m_jobOwnerSource(m_jobOwnerLibrary.get())
{
    Reset();
}

CJobInfo::~CJobInfo() = default;

// Checks neither the id nor the buffer; the callers must have done both.
BYTE* CJobInfo::Slot(UINT id) const
{
    return m_buffer.get() + kValuesOffset + kOffsets[id];
}

bool CJobInfo::IsSet(UINT id) const
{
    return m_buffer && KnownId(id) && m_buffer[4 + kDescriptorSize * id + kSetFlagOffset] != 0;
}

void CJobInfo::MarkSet(UINT id)
{
    m_buffer[4 + kDescriptorSize * id + kSetFlagOffset] = 1;
}

// Puts the buffer into its starting state. Only the buffer is touched: the data blocks, the text
// mode, the model and the job-owner source stay as they are.
void CJobInfo::Reset()
{
    if (!m_buffer) return;
    // Zeroing also clears the set flags, so every item is absent until it is stored again.
    std::memset(m_buffer.get(), 0, kBufferSize);
    Put32(m_buffer.get(), static_cast<DWORD>(kBufferSize));
    for (UINT id = 1; id < kDescriptorCount; ++id) {
        // A descriptor holds id, type, size and offset as four 32-bit numbers, followed by the set
        // flag at byte 16. The flag stays 0 here.
        BYTE* d = m_buffer.get() + 4 + kDescriptorSize * id;
        Put32(d, id);
        Put32(d + 4, kItems[id].type);
        Put32(d + 8, kItems[id].size);
        Put32(d + 12, static_cast<DWORD>(kOffsets[id]));
    }
    const accounting::Record zeros{};
    // Storing the zeros marks the accounting record as set, so it is serialized even when nothing
    // fills it.
    SetItemData(AccountingRecord, zeros.data(), zeros.size());
    // The placeholders go in first and are replaced only when the system gives a name, so neither
    // item is left unset if a lookup fails.
    SetItemString(UserName, kUnknownUser);
    SetItemString(HostName, kUnknownHost);
    std::u16string user;
    if (GetCurrentUserName(user) && !user.empty()) SetItemW(UserName, user);
    // Room for the 15 characters of a NetBIOS name and its NUL. On success `size` comes back
    // without the NUL, so it can serve as the length of the view.
    WCHAR computer[16] = {};
    DWORD size = 16;
    if (GetComputerNameW(computer, &size) && size > 0)
        SetItemW(HostName, std::u16string_view(computer, size));
}

// Gives 0 for an unset item, the full slot size for numbers and the record, and the length with
// its NUL for a text. "abc" gives 4, and a text set to empty gives 1, which tells it apart from an
// unset one.
size_t CJobInfo::GetItemSize(UINT id) const
{
    if (!IsSet(id)) return 0;
    if (kItems[id].type != TypeText) return kItems[id].size;
    // SetItemData keeps a NUL inside every text slot.
    return ::strnlen(reinterpret_cast<const char*>(Slot(id)), kItems[id].size) + 1;
}

UINT CJobInfo::GetItemType(UINT id) const
{
    return KnownId(id) ? kItems[id].type : 0;
}

// An unset item, an item of another type and an empty text all come back as an empty string;
// GetItemSize separates the first from the last.
std::string CJobInfo::GetItemString(UINT id) const
{
    if (!IsSet(id) || kItems[id].type != TypeText) return {};
    const char* slot = reinterpret_cast<const char*>(Slot(id));
    return std::string(slot, ::strnlen(slot, kItems[id].size));
}

// On false `value` is left untouched, so callers give it a default beforehand; GetItemDword
// behaves alike.
bool CJobInfo::GetItemWord(UINT id, WORD& value) const
{
    if (!IsSet(id) || kItems[id].type != TypeInt16) return false;
    const BYTE* p = Slot(id);
    value = static_cast<WORD>(p[0] | p[1] << 8);
    return true;
}

bool CJobInfo::GetItemDword(UINT id, DWORD& value) const
{
    if (!IsSet(id) || kItems[id].type != TypeInt32) return false;
    value = Get32(Slot(id));
    return true;
}

// The one way into a slot. A refused value changes nothing, and a shorter one is padded with
// zeros, which also ends a text that came without a NUL. `data` must not point into the slot
// itself, as the slot is cleared before the copy.
bool CJobInfo::SetItemData(UINT id, const void* data, size_t length)
{
    if (!m_buffer || !data || !KnownId(id) || length > kItems[id].size) return false;
    const ItemSpec& item = kItems[id];
    // A text that fills the slot must bring its own NUL, because no padding is left to end it.
    if (item.type == TypeText && length == item.size && !std::memchr(data, 0, length)) return false;
    BYTE* slot = Slot(id);
    std::memset(slot, 0, item.size);
    std::memcpy(slot, data, length);
    MarkSet(id);
    return true;
}

// The text is cut at its first NUL. In UTF-8 mode it is taken as ANSI and converted, and an empty
// result for a text that was not empty counts as failure.
bool CJobInfo::SetItemString(UINT id, std::string_view text)
{
    if (GetItemType(id) != TypeText) return false;
    const auto nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::string stored(text);
    if (m_utf8 && !text.empty()) {
        stored = AnsiToUtf8(text);
        if (stored.empty()) return false;
    }
    return SetItemData(id, stored.c_str(), stored.size() + 1);
}

bool CJobInfo::SetItemW(UINT id, std::u16string_view text)
{
    if (GetItemType(id) != TypeText) return false;
    std::string stored;
    if (!ConvertToCodePage(text, m_utf8 ? CP_UTF8 : CP_ACP, stored, nullptr)) return false;
    if (stored.size() + 1 > kItems[id].size) return false;
    return SetItemData(id, stored.c_str(), stored.size() + 1);
}

// `bufferBytes` is the size of the caller's buffer, which must have room for the NUL too. ANSI
// mode asks for two bytes for each stored byte before converting: "abc" needs 2 * 4 = 8, and a
// double-byte character is counted twice. UTF-8 mode converts first and measures the result. On
// failure `text` is empty.
bool CJobInfo::GetItemW(UINT id, std::u16string& text, size_t bufferBytes) const
{
    text.clear();
    if (GetItemType(id) != TypeText) return false;
    const std::string stored = GetItemString(id);
    if (!m_utf8) {
        if (bufferBytes < 2 * GetItemSize(id)) return false;
        if (stored.empty()) return true;
        text = AnsiToWString(stored);
        return !text.empty();
    }
    // An unset item succeeds with an empty text whatever the buffer; one set to empty needs the
    // two bytes of a NUL.
    if (stored.empty()) return bufferBytes >= 2 || !IsSet(id);
    std::u16string wide = Utf8ToWString(stored);
    if (wide.empty() || 2 * (wide.size() + 1) > bufferBytes) return false;
    text = std::move(wide);
    return true;
}

bool CJobInfo::GetBinaryItem(accounting::Record& record) const
{
    if (!m_buffer || GetItemSize(AccountingRecord) > record.size()) return false;
    std::memcpy(record.data(), Slot(AccountingRecord), record.size());
    return true;
}

// Answers whether an override is in force, not whether its text could be read. The bits of
// OverrideFlags follow the order of the ids from JobOwnerNameOverride on, so AccountIdOverride,
// the third, is bit 2 (0x04).
bool CJobInfo::GetOverrideItemW(UINT id, std::u16string& text, size_t bufferBytes) const
{
    text.clear();
    if (id < JobOwnerNameOverride || id > AccountNameOverride) return false;
    WORD flags = 0;
    if (!GetItemWord(OverrideFlags, flags) || flags == 0) return false;
    const WORD bit = static_cast<WORD>(1u << (id - JobOwnerNameOverride));
    if ((flags & bit) == 0) return false;
    // The top bit of the record's flags, seen as a negative number, switches off the overrides up
    // to DepartmentIdOverride. The login user and account name overrides are not affected by it.
    if (id <= DepartmentIdOverride) {
        accounting::Record record{};
        GetBinaryItem(record);
        if (static_cast<INT32>(accounting::ReadFlags(record)) < 0) return false;
    }
    GetItemW(id, text, bufferBytes); // allowed even when the text does not fit
    return true;
}

// False without a model too, so a job without one simply keeps its defaults.
bool CJobInfo::ReadOption(const char* feature, std::string& value) const
{
    return m_model && m_model->GetOptionString(feature, value) == S_OK;
}

bool CJobInfo::ReadOptionW(const char* feature, std::u16string& value) const
{
    return m_model && m_model->GetOptionW(feature, value) == S_OK;
}

// Each source is optional: a failed lookup leaves its item as it was or sets a placeholder, and
// the result is true in any case.
bool CJobInfo::Collect(HANDLE printer)
{
    CPrinterInfo info(printer, 5);
    if (info.Update() && info.GetInfo5()) {
        const PRINTER_INFO_5W* five = info.GetInfo5();
        if (five->pPortName) SetItemW(PortName, five->pPortName);
        if (five->pPrinterName) SetItemW(PrinterName, five->pPrinterName);
    }

    DWORD jobId = 0;
    GetItemDword(JobId, jobId);
    // The job id stored by the caller picks the spooler's job; without one it is 0. The user and
    // host taken here are set again by the steps below, so the position of this call decides which
    // source wins.
    CollectFromSpoolJob(printer, jobId);
    SetItemData(JobId, &jobId, sizeof jobId);

    // The job's user is who the spooler ran it for; the process user is who prints. A service
    // running as the system account prints for the machine's logon user.
    std::u16string user;
    bool named = GetCurrentUserName(user) && !user.empty() && !PlvEqualsNoCase(user, u"SYSTEM");
    // The logon user is also the fallback when the process user cannot be read or is empty.
    if (!named) {
        user.clear();
        named = GetWinlogonDefaultUserName(user);
    }
    if (named && !user.empty() && !IsBlankString(user))
        SetItemW(UserName, user);
    else
        SetItemString(UserName, kUnknownUser);

    WCHAR computer[16] = {};
    DWORD size = 16;
    if (GetComputerNameW(computer, &size) && size > 0 && !IsBlankString(std::u16string_view(computer, size)))
        SetItemW(HostName, std::u16string_view(computer, size));
    else
        SetItemString(HostName, kUnknownHost);

    std::string quenlia;
    if (ReadOption("Quenlia", quenlia) && quenlia == "On") {
        char address[41] = {};
        WORD error = 0;
        // The IPv6 address is asked for only when there is no IPv4 one. With the option off or
        // unreadable HostAddress is left alone.
        if (GetLocalIPv4Address(address, &error) || GetLocalIPv6Address(address, &error))
            SetItemString(HostAddress, address);
    }

    std::string multipleUp;
    if (ReadOption("MultipleUp", multipleUp)) {
        const WORD pages = PagesPerSheetOf(multipleUp);
        SetItemData(PagesPerSheet, &pages, sizeof pages);
    }

    CollectJobSettings();
    SetJobOwnerFromDll();
    return true;
}

// Returns false before it changes any item when the spooler has no information on the job.
bool CJobInfo::CollectFromSpoolJob(HANDLE printer, DWORD jobId)
{
    CSpoolJobInfo job(printer, jobId, 2);
    if (!job.Update() || !job.GetInfo2()) return false;
    const JOB_INFO_2W* two = job.GetInfo2();
    if (two->pDocument) {
        std::u16string document(two->pDocument);
        RemoveAppNameFromDocName(m_model, document);
        if (m_utf8) {
            // The cut keeps the name within its item: 261 UTF-16 units make at most 783 bytes of
            // UTF-8, well below the slot's 1045.
            TruncateString(document, static_cast<int>(kDocumentNameUnits), false);
            SetItemW(DocumentName, document);
        } else {
            std::string ansi;
            if (ConvertToCodePage(document, CP_ACP, ansi, nullptr)) {
                // The cut is made inside the string's own storage, so the resize that follows must
                // bring the string's length back in line with the new NUL.
                TruncateDbcsString(static_cast<WORD>(kDocumentNameAnsiBytes), ansi.data());
                ansi.resize(std::strlen(ansi.c_str()));
                SetItemData(DocumentName, ansi.c_str(), ansi.size() + 1);
            }
        }
    }
    if (two->pUserName) SetItemW(UserName, two->pUserName);
    if (two->pMachineName) {
        std::u16string_view machine(two->pMachineName);
        // Removes the two leading backslashes of a name such as "\\HOST"; a name without them is
        // taken as it is.
        if (machine.starts_with(u"\\\\")) machine.remove_prefix(2);
        SetItemW(HostName, machine);
    }
    return true;
}

void CJobInfo::CollectJobSettings()
{
    std::string mode;
    // Index 0 stands for the user's set of settings, 1 for the administrator's. Anything but a
    // readable "User" selects the administrator's set.
    const int index = ReadOption("AccountMode", mode) && mode == "User" ? 0 : 1;
    CollectAccountRecord(index);

    std::u16string value;
    if (ReadOptionW(index == 0 ? "JobOwnerName_User" : "JobOwnerName_Admin", value))
        SetItemW(JobOwnerName, value);
    value.clear();
    if (ReadOptionW(index == 0 ? "JobOwnerNamePassword_User" : "JobOwnerNamePassword_Admin", value))
        SetScrambledItem(*this, JobOwnerPassword, value);

    // A job type stored before Collect is kept; the option, or "NormalPrint" without one, only
    // fills a gap.
    if (GetItemString(JobType).empty()) {
        std::string jobType;
        if (!ReadOption("JobType", jobType)) jobType = "NormalPrint";
        SetItemString(JobType, jobType);
    }
    value.clear();
    if (ReadOptionW("SecurePrintUserID", value)) SetItemW(SecurePrintUserID, value);
    value.clear();
    if (ReadOptionW("SecurePrintPasscode", value)) SetScrambledItem(*this, SecurePrintPasscode, value);
    std::string notify;
    value.clear();
    // The address is taken only while notification is on; otherwise the item is not touched.
    if (ReadOption("MailNotify", notify) && notify == "On" && ReadOptionW("EMailAddress", value))
        SetItemW(EMailAddress, value);
}

// Works on a copy of the stored record and changes only fields whose option can be read, so other
// contents survive. The suffix selects the set of settings: index 0 reads "JobOwnerName_User", 1
// reads "JobOwnerName_Admin".
void CJobInfo::CollectAccountRecord(int index)
{
    accounting::Record record{};
    if (!GetBinaryItem(record)) return;
    const std::string suffix = index == 0 ? "_User" : "_Admin";

    const auto text = [&](const std::string& feature, AccountingField field) {
        std::u16string value;
        if (m_model && m_model->GetOptionW(feature, value) == S_OK)
            accounting::WriteText(record, field, value);
    };
    // Stores the scrambled form, which must fit the field as a whole; if it is too long, WriteText
    // leaves the field empty.
    const auto password = [&](const std::string& feature, AccountingField field) {
        std::string value;
        if (m_model && m_model->GetOptionString(feature, value) == S_OK)
            accounting::WriteText(record, field, ScrambledField(value));
    };
    const auto is = [&](const std::string& feature, std::string_view expected) {
        std::string value;
        return m_model && m_model->GetOptionString(feature, value) == S_OK && value == expected;
    };

    text("JobOwnerName" + suffix, accounting::kSettingsJobOwnerName);
    text("DomainID" + suffix, accounting::kSettingsDomainId);
    text("AccountID" + suffix, accounting::kSettingsAccountId);
    password("JobOwnerNamePassword" + suffix, accounting::kSettingsJobOwnerPassword);
    text("BillingID" + suffix, accounting::kSettingsBillingId);
    password("BillingIDPassword" + suffix, accounting::kSettingsBillingPassword);

    // Bits are only added: a flag already in the record stays set even when its option is now off.
    DWORD flags = accounting::ReadFlags(record);
    if (is("AccountPopup" + suffix, "On")) flags |= accounting::kPopupValues;
    if (is("SpecifyJobOwnerName" + suffix, "EnterName")) flags |= accounting::kOwnerNameEntered;
    Put32(record.data() + accounting::kFlagsOffset, flags);

    std::string specify;
    if (m_model && m_model->GetOptionString("AccountSpecify", specify) == S_OK) {
        // Only the popup fields of the chosen kind are written; those of the other kind keep what
        // the record held.
        if (specify == "JobOwner") {
            text("AccountID_Popup", accounting::kPopupAccountId);
            password("JobOwnerNamePassword_Popup", accounting::kPopupJobOwnerPassword);
            text("JobOwnerName_Popup", accounting::kPopupJobOwnerName);
            text("DomainID_Popup", accounting::kPopupDomainId);
        } else if (specify == "BillingID") {
            text("BillingID_Popup", accounting::kPopupBillingId);
            password("BillingIDPassword_Popup", accounting::kPopupBillingPassword);
        }
    }
    // Puts the finished copy back in one step; until here the buffer still holds the old record.
    SetItemData(AccountingRecord, record.data(), record.size());
}

// Each text is stored only if the source delivers it, with the slot size passed along as the
// limit. Release comes last, after both requests.
void CJobInfo::SetJobOwnerFromDll()
{
    if (!m_jobOwnerSource) return;
    std::string owner;
    if (m_jobOwnerSource->GetJobOwnerText(m_model, owner, kItems[JobOwnerFromDll].size))
        SetItemString(JobOwnerFromDll, owner);
    std::string attribute;
    if (m_jobOwnerSource->GetJobOwnerAttribute(m_model, attribute, kItems[JobOwnerAttribute].size))
        SetItemString(JobOwnerAttribute, attribute);
    m_jobOwnerSource->Release();
}

// Counts the block header plus, for each set item, an entry header and the used bytes. Id 0 is
// never set and adds nothing.
size_t CJobInfo::GetSerializedSize() const
{
    size_t total = kSerialHeaderSize;
    for (UINT id = 0; id < kDescriptorCount; ++id) {
        const size_t size = GetItemSize(id);
        if (size != 0) total += size + kSerialEntryHeaderSize;
    }
    return total;
}

// Returns the bytes written, or 0 with `out` untouched when the buffer is missing or `capacity` is
// too small. Entries go out in ascending id order, which Deserialize insists on, and texts take
// only their used length.
size_t CJobInfo::Serialize(BYTE* out, size_t capacity) const
{
    if (!m_buffer || !out) return 0;
    const size_t total = GetSerializedSize();
    if (capacity < total) return 0;
    DWORD count = 0;
    BYTE* p = out + kSerialHeaderSize;
    for (UINT id = 1; id < kDescriptorCount; ++id) {
        const size_t size = GetItemSize(id);
        if (size == 0) continue;
        Put32(p, id);
        Put32(p + 4, kItems[id].type);
        Put32(p + 8, static_cast<DWORD>(size));
        std::memcpy(p + kSerialEntryHeaderSize, Slot(id), size);
        p += kSerialEntryHeaderSize + size;
        ++count;
    }
    // The header is written last because the number of entries is known only after the loop.
    Put32(out, kSerialMagic);
    Put32(out + 4, kSerialVersion);
    Put32(out + 8, count);
    Put32(out + 12, static_cast<DWORD>(total - kSerialHeaderSize));
    return total;
}

// Works in two passes: the first checks every entry and only remembers where its value lies, the
// second stores. A bad block therefore changes nothing. Items that the block does not mention keep
// their present values.
bool CJobInfo::Deserialize(std::span<const BYTE> block)
{
    if (!m_buffer) return false;
    CByteReader header(block);
    const DWORD magic = header.U32At(0);
    const DWORD version = header.U32At(4);
    const DWORD count = header.U32At(8);
    const UINT64 payloadSize = header.U32At(12);
    if (header.Failed() || magic != kSerialMagic || version != kSerialVersion) return false;
    // The limit on `count` also keeps entries[i] inside its array.
    if (count >= kDescriptorCount || payloadSize > block.size() - kSerialHeaderSize) return false;

    struct Entry
    {
        UINT id;
        std::span<const BYTE> value;
    };
    std::array<Entry, kDescriptorCount> entries{};
    CByteReader r(block.subspan(kSerialHeaderSize, static_cast<size_t>(payloadSize)));
    UINT previous = 0;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD id = r.ReadU32();
        const DWORD type = r.ReadU32();
        const DWORD size = r.ReadU32();
        // Ids must rise strictly, which rules out duplicates as well as disorder.
        if (r.Failed() || !KnownId(id) || id <= previous || type != kItems[id].type || size > kItems[id].size)
            return false;
        // Numbers and the record must have their exact size; only texts may be shorter than their
        // slot.
        if (type != TypeText && size != kItems[id].size) return false;
        const std::span<const BYTE> value = r.ReadBytes(size);
        if (r.Failed()) return false;
        // A text must end in a NUL inside its own value, so even an empty one has size 1.
        if (type == TypeText && (size == 0 || value[size - 1] != 0)) return false;
        entries[i] = {id, value};
        previous = id;
    }
    // The entries must use up the payload exactly; leftover bytes mean that count and size
    // disagree.
    if (r.Remaining() != 0) return false;

    for (DWORD i = 0; i < count; ++i)
        SetItemData(entries[i].id, entries[i].value.data(), entries[i].value.size());
    return true;
}

// Takes a fixed block: two bytes of flags, low byte first, then seven text fields of 65 bytes. The
// first six lie back to back (2 + 65 = 67 and so on up to 327), and the seventh stands apart at
// 588. They fill seven items in a row from JobOwnerNameOverride on.
bool CJobInfo::SetOverrides(std::span<const BYTE> block)
{
    if (!m_buffer || block.size() < kOverrideBlockSize) return false;
    constexpr size_t kField = 65;
    constexpr size_t kTextOffsets[] = {2, 67, 132, 197, 262, 327, 588};
    if (GetItemType(OverrideFlags) == TypeInt16) {
        const WORD flags = static_cast<WORD>(block[0] | block[1] << 8);
        SetItemData(OverrideFlags, &flags, sizeof flags);
    }
    UINT id = JobOwnerNameOverride;
    for (const size_t offset : kTextOffsets) {
        const BYTE* field = block.data() + offset;
        const void* nul = std::memchr(field, 0, kField);
        // A field without a NUL in its 65 bytes is skipped and its item keeps the old value. The
        // id moves on all the same, so later fields still reach their own items.
        if (nul) SetItemData(id, field, static_cast<size_t>(static_cast<const BYTE*>(nul) - field) + 1);
        ++id;
    }
    return true;
}

// An index beyond the fixed number of blocks is ignored. The blocks live outside the item buffer,
// so Serialize does not carry them.
void CJobInfo::SetDataBlock(size_t index, std::vector<BYTE> bytes)
{
    if (index < m_dataBlocks.size()) m_dataBlocks[index] = std::move(bytes);
}

const std::vector<BYTE>& CJobInfo::GetDataBlock(size_t index) const
{
    // Static so that the reference returned for a bad index stays valid after the call.
    static const std::vector<BYTE> kNone;
    return index < m_dataBlocks.size() ? m_dataBlocks[index] : kNone;
}

} // namespace Zqpf
