#pragma once
// CJobInfo: the facts of one print job that are not plain feature options (who prints, from
// which host, the document name, the job type, the accounting record, the job-owner texts, fax
// lines and the overrides the rendering side receives), kept as 33 typed items.
//
// The record is filled when a job starts (Collect, or by the form registration job), read by
// the PJL items and the job-monitor record, and handed to the rendering plug-in in its
// serialised form, where the same class reads it back (Deserialize). That form is a format
// shared by two deliverables:
//
//   header  u32 magic 'I','J','q','Z' (0x5A714A49), u32 version 2, u32 entry count,
//           u32 payload size (the bytes after the header)
//   entry   u32 id, u32 type, u32 size, then `size` bytes; one entry per set item in ascending
//           id order; a text carries its characters and one NUL, the other types their
//           declared size
//
// All numbers are little-endian. Text items hold UTF-8 when the record's UTF-8 flag is set and
// the system's ANSI code page otherwise; the owner sets the flag (IsPJLUTF8) before filling the
// record. An item once set stays set. A record is used by one thread at a time. The record
// holds secrets (the job owner's and the accounting passwords, the secure-print pass code):
// nothing here logs or shows an item, and callers must not either.

#include "platform/types.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class IDeviceModelMgr;

// Where the record asks for the two texts of the job-owner library (named by the model's
// "*DHDLL:"): the job owner (item JobOwnerFromDll) and the library's host-address text, a
// prepared JOBATTR text (item JobOwnerAttribute). By default the record asks the library itself
// (CJobOwnerLibrarySource, job_owner_source.h); SetJobOwnerSource puts another source in its
// place.
class IJobOwnerSource
{
public:
    virtual ~IJobOwnerSource() = default;
    // The job owner text for the settings of `model`, at most `maxBytes` bytes including its
    // NUL. False when the library gives none.
    virtual bool GetJobOwnerText(IDeviceModelMgr* model, std::string& owner, size_t maxBytes) = 0;
    // The host-address text, at most `maxBytes` bytes including its NUL. False when the library
    // gives none.
    virtual bool GetJobOwnerAttribute(IDeviceModelMgr* model, std::string& attribute, size_t maxBytes) = 0;
    // The collection is over: what was loaded for it may go.
    virtual void Release() {}
};

// Where the accounting record (item AccountingRecord) keeps its fields: byte offset and room in
// UTF-16 units including the terminating zero. Passwords hold EncryptString of the option text,
// widened character by character. The settings block and the pop-up block keep the account id
// and the domain id in opposite order.
struct AccountingField
{
    size_t offset;
    size_t units;
};
namespace accounting {
inline constexpr size_t kRecordSize = 2092;
inline constexpr size_t kFlagsOffset = 0;
// Flags word bits. They are only ever added. A negative word (kFromTool) makes the overrides
// of the job owner and the account unusable.
inline constexpr DWORD kOwnerNameEntered = 0x1;
inline constexpr DWORD kPopupValues = 0x2;
inline constexpr DWORD kFromTool = 0x80000000;

inline constexpr AccountingField kSettingsJobOwnerName{4, 33};
inline constexpr AccountingField kSettingsAccountId{70, 33};
inline constexpr AccountingField kSettingsDomainId{136, 65};
inline constexpr AccountingField kSettingsJobOwnerPassword{266, 179};
inline constexpr AccountingField kSettingsBillingId{624, 33};
inline constexpr AccountingField kSettingsBillingPassword{690, 179};
inline constexpr AccountingField kPopupJobOwnerName{1048, 33};
inline constexpr AccountingField kPopupDomainId{1114, 65};
inline constexpr AccountingField kPopupAccountId{1244, 33};
inline constexpr AccountingField kPopupJobOwnerPassword{1310, 179};
inline constexpr AccountingField kPopupBillingId{1668, 33};
inline constexpr AccountingField kPopupBillingPassword{1734, 179};
static_assert(kPopupBillingPassword.offset + 2 * kPopupBillingPassword.units == kRecordSize);

using Record = std::array<BYTE, kRecordSize>;

// The field's text up to its first zero unit (all of the field when it has none).
std::u16string ReadText(const Record& record, AccountingField field);
// Writes `text` and its terminating zero into the field. A text that does not fit leaves the
// field empty (a cut name or password would name someone else) and answers false.
bool WriteText(Record& record, AccountingField field, std::u16string_view text);
DWORD ReadFlags(const Record& record);
} // namespace accounting

class CJobInfo
{
public:
    // Item ids; descriptor 0 stays empty.
    enum ItemId : UINT
    {
        JobId = 1,
        DocumentName,
        UserName,
        PrinterName,
        HostName,
        HostAddress,
        PortName,
        PagesPerSheet,
        Reserved9,
        ClientJobId,
        JobDestination,
        JobOwnerName,
        JobOwnerPassword,
        JobOwnerFromDll,
        JobOwnerAttribute,
        AccountingRecord,
        JobType,
        SecurePrintUserID,
        SecurePrintPasscode,
        Reserved20,
        EMailAddress,
        FaxCommands,
        FaxMonitorLine1,
        FaxMonitorLine2,
        DefaultOutputMethod,
        OverrideFlags,
        JobOwnerNameOverride,
        JobOwnerPasswordOverride,
        AccountIdOverride,
        AccountPasswordOverride,
        DepartmentIdOverride,
        LoginUserOverride,
        AccountNameOverride,
    };
    static constexpr UINT kDescriptorCount = 34;
    enum ItemType : UINT
    {
        TypeInt16 = 1,
        TypeInt32 = 2,
        TypeBinary = 3,
        TypeText = 4,
    };

    // Layout of the item buffer: u32 buffer size; 34 descriptors of 20 bytes (u32 id, u32 type,
    // u32 size, u32 offset of the value from kValuesOffset, one set byte, three zero bytes);
    // the values in id order, each in a slot of its declared size; 4 spare bytes.
    static constexpr size_t kDescriptorSize = 20;
    static constexpr size_t kValuesOffset = 4 + kDescriptorCount * kDescriptorSize;
    static const size_t kBufferSize;

    static constexpr DWORD kSerialMagic = 0x5A714A49; // 'I','J','q','Z'
    static constexpr DWORD kSerialVersion = 2;
    static constexpr size_t kSerialHeaderSize = 16;
    static constexpr size_t kSerialEntryHeaderSize = 12;

    // The texts written when the user or the computer cannot be named.
    static constexpr std::string_view kUnknownUser = "UnknownUser";
    static constexpr std::string_view kUnknownHost = "UnknownHost";

    // Allocates the buffer (without one every later call fails) and runs Reset.
    CJobInfo();
    ~CJobInfo();
    CJobInfo(const CJobInfo&) = delete;
    CJobInfo& operator=(const CJobInfo&) = delete;

    // The manager the Collect steps read options from (borrowed; may be null: no option reads).
    void SetDeviceModelMgr(IDeviceModelMgr* model) { m_model = model; }
    IDeviceModelMgr* GetDeviceModelMgr() const { return m_model; }
    // Texts are kept in UTF-8 when set, else in the ANSI code page. Set it before filling.
    void SetUtf8(bool utf8) { m_utf8 = utf8; }
    bool IsUtf8() const { return m_utf8; }
    // The source SetJobOwnerFromDll asks in place of the job-owner library (borrowed; null:
    // none, and neither item is set).
    void SetJobOwnerSource(IJobOwnerSource* source) { m_jobOwnerSource = source; }

    // Zeroes the buffer and writes the descriptors with every item unset; then the accounting
    // record is set to zeros, the user name to the process user's name ("UnknownUser" when it
    // cannot be read) and the host name to the computer's (at most 15 characters, else
    // "UnknownHost").
    void Reset();

    // 0 when the item is not set or the id unknown; a text's length plus 1; the declared size
    // of the other types.
    size_t GetItemSize(UINT id) const;
    // The declared type, 0 for an unknown id.
    UINT GetItemType(UINT id) const;
    // The stored text; "" when the item is not a text or not set.
    std::string GetItemString(UINT id) const;
    // A set 16-bit / 32-bit item's value; false (value unchanged) when the item has another type
    // or is not set.
    bool GetItemWord(UINT id, WORD& value) const;
    bool GetItemDword(UINT id, DWORD& value) const;

    // Copies `length` bytes into the item's slot (the rest of the slot zeroed) and marks it set.
    // False, nothing changed, for a null pointer, an unknown id, a length above the declared
    // size, or a text that would leave no NUL in its slot.
    bool SetItemData(UINT id, const void* data, size_t length);
    // Text items only. The text is ANSI; in UTF-8 mode it is converted to UTF-8 first. False
    // when it does not fit (the item keeps its value) or cannot be converted.
    bool SetItemString(UINT id, std::string_view text);
    // Text items only: stored as UTF-8 or ANSI by the flag. False when the converted text and its
    // NUL exceed the item's size (the item keeps its value) or the conversion fails.
    bool SetItemW(UINT id, std::u16string_view text);
    // The text item as wide text, for a caller whose buffer holds `bufferBytes` bytes: in ANSI
    // mode it must hold 2 bytes per stored byte and NUL, in UTF-8 mode every converted character
    // and a NUL. False (`text` emptied) when it does not fit or the item is no text; an unset
    // item gives true and an empty text.
    bool GetItemW(UINT id, std::u16string& text, size_t bufferBytes) const;
    // The accounting record (zeros until set).
    bool GetBinaryItem(accounting::Record& record) const;
    // An override (ids 27 to 33) as wide text when OverrideFlags allows it: bit 0x1 for 27 up to
    // 0x40 for 33; ids 27 to 31 also need a non-negative accounting flags word. True when
    // allowed, also when the text does not fit `bufferBytes` (it is empty then).
    bool GetOverrideItemW(UINT id, std::u16string& text, size_t bufferBytes) const;

    // Fills the record for the job on `printer` whose id item JobId holds: printer and port
    // names, the spooler's document, user and machine names, then the process user's and the
    // computer's names, the host address (only when "Quenlia" is "On"), pages per sheet, the job
    // settings and the job-owner texts. Steps that fail leave their items; always true.
    bool Collect(HANDLE printer);
    // The spooler's document name (application prefix removed, cut to 261 characters in UTF-8
    // mode or 260 bytes in ANSI mode by whole characters), user name and machine name (without
    // its leading backslashes) of the job. False when the job cannot be read.
    bool CollectFromSpoolJob(HANDLE printer, DWORD jobId);
    // The accounting record, the job owner's name and password, the job type (unless one is set;
    // "NormalPrint" when unreadable), the secure-print user id and pass code, and the mail address
    // when "MailNotify" is "On". The password and the pass code are kept in their printable
    // scrambled form (EncryptString of the stored text), as the settings keep them.
    void CollectJobSettings();
    // Fills the accounting record from the options of `index` (0 "_User", 1 "_Admin") and, by
    // "AccountSpecify", the pop-up block; flags are only added.
    void CollectAccountRecord(int index);
    // Asks the job-owner source for the job owner (item JobOwnerFromDll) and then, whether or
    // not that gave a text, for its host-address text (item JobOwnerAttribute); each is stored
    // when the source gives it. Then the source releases the library.
    void SetJobOwnerFromDll();

    // The size Serialize needs.
    size_t GetSerializedSize() const;
    // Writes the serialised form into `out` and returns its size; 0, nothing written, when
    // `capacity` is smaller than that or the record has no buffer.
    size_t Serialize(BYTE* out, size_t capacity) const;
    // The rendering side: applies a serialised block. The block is checked whole before anything
    // is applied: magic and version; a payload within the block; exactly the announced number of
    // entries filling the payload; each entry's id known and above the one before, its type that
    // of the id, its size within the payload and at most the declared size (exactly it for the
    // types that are not text), a text ending in NUL. False, nothing applied, otherwise. Bytes
    // after the payload are ignored.
    bool Deserialize(std::span<const BYTE> block);
    // The rendering side: the application's overrides. `block` holds a 16-bit flags word
    // (stored as OverrideFlags), six texts in 65-byte fields at offsets 2, 67, 132, 197, 262 and
    // 327 (items 27 to 32) and one at 588 (item 33). A field without a NUL inside is not stored.
    // False, nothing applied, for a block shorter than 653 bytes.
    bool SetOverrides(std::span<const BYTE> block);
    static constexpr size_t kOverrideBlockSize = 588 + 65;

    // The four data blocks the rendering side attaches (index 0 to 3); empty unless set.
    void SetDataBlock(size_t index, std::vector<BYTE> bytes);
    const std::vector<BYTE>& GetDataBlock(size_t index) const;

private:
    BYTE* Slot(UINT id) const;
    bool IsSet(UINT id) const;
    void MarkSet(UINT id);
    bool ReadOption(const char* feature, std::string& value) const;
    bool ReadOptionW(const char* feature, std::u16string& value) const;

    IDeviceModelMgr* m_model = nullptr;
    std::unique_ptr<BYTE[]> m_buffer;
    std::array<std::vector<BYTE>, 4> m_dataBlocks;
    bool m_utf8 = false;
    std::unique_ptr<IJobOwnerSource> m_jobOwnerLibrary;
    IJobOwnerSource* m_jobOwnerSource = nullptr;
};

} // namespace Zqpf
