#pragma once
// The proxy of the optional fax library that the printer model's description names with
// "*DFaxDLL:".
//
// The library shows the fax address dialog, keeps the phone book and answers the addresses and
// options of a fax job. The proxy loads it by its full path beside the plug-in's own module:
// the description gives a bare file name, and a name with a path separator, a drive colon or
// ".." is refused (see framework/foundation/outside_library.h); the search path is never used.
// It binds the five entries "SetHelpFax", "uiPhonebook", "StartDocFax", "StartDocFaxEx" and
// "FreeAllocatedMemory_Fax" (each may be missing) and wraps the calls.
//
// A missing keyword, library or entry never raises an error and shows nothing: the calls
// answer 0 (GetFaxDataFolderKey an empty key) and the document events go on without fax
// addresses. The document events make one proxy for each fax job start; the fax tool button
// one for its life. A proxy is used by one thread at a time.

#include "platform/types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

// The record that the library fills in "StartDocFaxEx", with memory that the library owns
// until "FreeAllocatedMemory_Fax". The four single fields are copied as they are; the document
// events take a non-zero `filled` as a filled record.
struct FaxAddressRecord
{
    INT32 filled;
    BYTE fields[3];
    BYTE padding;
    const WCHAR* destinations; // a multi-string: strings each ended by a zero, then an empty one
    const WCHAR* texts[7];     // zero-terminated texts
};
static_assert(sizeof(FaxAddressRecord) == 72);
static_assert(offsetof(FaxAddressRecord, fields) == 4);
static_assert(offsetof(FaxAddressRecord, destinations) == 8);
static_assert(offsetof(FaxAddressRecord, texts) == 16);

// The packed copy of an address record that the document events keep for the job: the 72-byte
// head, each non-null pointer rewritten to point into the block, then the strings in pointer
// order (the multi-string with its closing empty string, each text with its terminator)
// without gaps. A null pointer stays null.
struct CFaxAddressBlock
{
    std::unique_ptr<BYTE[]> data;
    DWORD size = 0;

    void Reset()
    {
        data.reset();
        size = 0;
    }
};

// The longest texts taken from an address record, in UTF-16 units with the terminator: a text
// without its terminator within that many units makes the record unusable (no block is made).
inline constexpr size_t kMaxFaxTextUnits = 32768;
inline constexpr size_t kMaxFaxDestinationUnits = 1u << 20;

// Packs `record` into `block` (replacing what it held). False, with `block` empty, when a text
// has no terminator within its bound.
bool PackFaxAddressRecord(const FaxAddressRecord& record, CFaxAddressBlock& block);

// Clears `destinations` and appends each string of the block's destination list in order;
// false for an empty block or a null destination pointer. The walk stays inside the block.
bool MultiSzToVector(const CFaxAddressBlock& block, std::vector<std::u16string>& destinations);

class CDFaxHandlerProxy
{
public:
    // What the proxy asks of the sheet it serves (the sheet's UI information, built with its
    // printer): the help file, and the printer handle handed to "StartDocFaxEx".
    class IHelpProvider
    {
    public:
        virtual ~IHelpProvider() = default;
        // True with the path of the help file; false (empty path) when there is none.
        virtual bool GetHelpFile(std::u16string& path) = 0;
        virtual HANDLE GetPrinterHandle() = 0;
    };

    // Fax option bits of "StartDocFax" and "StartDocFaxEx".
    static constexpr UINT kPhonebookExpansion = 0x2;
    static constexpr UINT kExtendedStart = 0x4;
    static constexpr UINT kLetterDefaultPaper = 0x8;
    static constexpr UINT kPostScript = 0x10;
    static constexpr UINT kAlways20 = 0x20;
    static constexpr UINT kReentryFaxAddress = 0x10000;
    static constexpr UINT kRestrictMultiaddressSend = 0x20000;
    static constexpr UINT kSpeedDial = 0x40000;
    static constexpr UINT kAddressBook = 0x80000;
    static constexpr UINT kAlways100000 = 0x100000;
    static constexpr UINT kPjlUtf8 = 0x200000;

    // The size of the buffer the library reads the data key from and writes its text into.
    static constexpr size_t kFaxBufferSize = 25712;
    // Plug-in strings: the per-user key of the fax data, and the data folder's name.
    static constexpr UINT kDataKeyString = 20835;
    static constexpr int kDataFolderString = 26107;

    // Loads the library (see above); neither argument is owned, either may be null (a null
    // data manager loads nothing). A failed load leaves a proxy whose calls answer 0.
    CDFaxHandlerProxy(IHelpProvider* help, IDataMgr* dataMgr);
    CDFaxHandlerProxy(const CDFaxHandlerProxy&) = delete;
    CDFaxHandlerProxy& operator=(const CDFaxHandlerProxy&) = delete;
    // Releases the library.
    virtual ~CDFaxHandlerProxy();

    // True when the library was loaded.
    bool IsLibraryLoaded() const;

    // Passes the help file path to "SetHelpFax" and answers its result; 0 without the library,
    // the entry, a help provider or a non-empty path.
    int SetHelpFax();

    // Prepares the per-user fax data folder and answers the registry key (relative to the
    // user's root) that names it: the folder is the shared documents folder with the product
    // folder name and plug-in string 26107 (CDefaultFolder), created with its parents, and is
    // stored as the default value of the key named by plug-in string 20835. Empty when the
    // folder is empty or cannot be made, the key string is missing or the value cannot be
    // written.
    void GetFaxDataFolderKey(std::u16string& key);

    // Calls "uiPhonebook" (parent, key): the fax tool button opens the phone book with the key
    // of GetFaxDataFolderKey. False when the entry is missing (nothing called); its result is
    // not used.
    bool CallPhonebook(HWND parent, const std::u16string& key);

    // Starts a fax job: "StartDocFax" (0, parent, buffer, GetFaxFlags()) with the data key in
    // the 25712-byte buffer. Answers the library's result: 1 to proceed, with the text it left
    // in the buffer (read no further than the buffer) in `text`; 0 sets `*cancelled` (may be
    // null), and so does a library that lacks the entry. 0 without a call, `*cancelled` and
    // `text` unchanged, when the library is missing or SetHelpFax answers 0.
    int StartDocFax(HWND parent, std::string& text, BOOL* cancelled);

    // As StartDocFax with "StartDocFaxEx" (0, parent, buffer, GetFaxFlagsEx(), the help
    // provider's printer, address record). On 1 the packed address block replaces what
    // `block` held (the old block is freed; the new one stays empty when the record cannot be
    // packed) and the library's memory is given back with "FreeAllocatedMemory_Fax". 0 without
    // a call when the library is missing, SetHelpFax answers 0 or the data key is empty;
    // `block` is untouched unless the library answered 1.
    int StartDocFaxEx(HWND parent, std::string& text, CFaxAddressBlock& block, BOOL* cancelled);

    // The option bits from the settings (unreadable options set no bit): 0x2 "PhonebookExpansion"
    // "True", 0x10 "PDLKind" "PS", 0x20 always, 0x10000 "ReentryFaxAddress" "On", 0x20000
    // "RestrictMultiaddressSend" "On", 0x40000 / 0x80000 "AddressSpecifyingMethod" "Speeddial" /
    // "Addressbook", 0x100000 always, 0x200000 for UTF-8 job texts (IsPJLUTF8Model). The extended
    // form adds 0x4, and 0x8 when the PaperSize feature's "DefaultOption" is "Letter".
    UINT GetFaxFlags();
    UINT GetFaxFlagsEx();

private:
    struct FaxLibrary;

    void Load();
    // The 25712-byte buffer holding the data key as wide text (no terminator of its own).
    std::vector<BYTE> MakeBuffer(const std::u16string& key) const;

    IHelpProvider* m_help;
    IDataMgr* m_dataMgr;
    std::unique_ptr<FaxLibrary> m_library;
};

} // namespace Zqpf
