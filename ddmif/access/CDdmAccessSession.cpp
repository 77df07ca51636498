/*
 * Keeps an open session on a printer driver's settings: it loads the access library that belongs
 * to the driver, gathers the DEVMODE and the stored blocks and lists, and hands the library
 * pointers to them through a handle image. Open fills the session step by step and gives up at the
 * first part that does not fit. The vectors in CAccessObjects own the bytes, while m_image holds
 * bare pointers into them, so code that resizes or replaces a vector must run Publish before the
 * library is called again. Getters and setters mostly pass through the library's entry points, and
 * Save writes the session's state back to the printer or the user's registry key.
 */
#include "ddmif/access/CDdmAccessSession.h"

#include "ddmif/access/access_blocks.h"
#include "ddmif/access/access_stores.h"
#include "ddmif/plvddm.h"
#include "ddmif/printer_reads.h"
#include "ddmif/strings/ddm_strings.h"

#include "platform/codepage.h"
#include "platform/document_properties.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/ini.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace plvddm {

namespace {

// Open measures names with strnlen up to 260 and refuses more than 259 bytes, which leaves room
// for the terminator in a 260-byte field.
constexpr size_t kMaxPrinterName = 259;
constexpr UINT kAccessLibraryString = 32766;
// Twelve characters are a name of eight, a dot and an extension of three. The buffers have one
// more place for the terminator, and a longer name is cut there by the read.
constexpr int kMaxLibraryName = 12;
constexpr WORD kIdDmVersion = 3;
constexpr WORD kIdDocPropFile = 374;
constexpr WORD kIdUserBlocks = 439;
constexpr WORD kIdMarginsInRegistry = 4110;
// ExtractDevmode compares the value of setting 3 with this as a WORD: 0x5200 and above pass the
// SPInfo block on, 0x51FF does not.
constexpr DWORD kDmVersionWithSp = 0x5200;
// Offsets at which the driver's private part begins, right behind the public DEVMODE. 220 is the
// size of a full DEVMODEW and 156 of a full DEVMODEA, 64 bytes less because its two 32-character
// names take one byte a character. 148 is a DEVMODEA without its last two DWORDs.
constexpr DWORD kWidePrivatePart = 220;
constexpr DWORD kAnsiPrivatePart = 156;
constexpr DWORD kOldAnsiPrivatePart = 148;
constexpr const char16_t* kSenderPath =
    u"Software\\Tamsa Ordell\\ZQ KVL Printer Driver\\DirectFax\\SenderInfo";
constexpr const char16_t* kSender2Path =
    u"Software\\Tamsa Ordell\\ZQ KVL Printer Driver\\DirectFax\\SenderInfo2";
constexpr const char16_t* kMachinePrinters = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";

// The configuration module's answer for the printer's data: ERROR_SUCCESS with the data, or
// another value with the size needed in *size for a null or small buffer.
using PFN_GetUpgradedPrinterData = DWORD (*)(HANDLE printer, BYTE* buffer, DWORD* size, DWORD reserved);

// Converts with two calls, one for the length and one for the text. The explicit length means that
// no terminator is converted or counted. Empty input and a failed conversion both give an empty
// string, which is why Open treats an empty result as an error.
std::u16string Widen(std::string_view text)
{
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(size_t(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

// The reverse of Widen with the same rules: code page CP_ACP, no terminator in the result, and
// empty both for empty input and on failure.
std::string Narrow(std::u16string_view text)
{
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string narrow(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), narrow.data(), n, nullptr, nullptr);
    return narrow;
}

// Owns a registry key and closes it at the end of the scope. A null key is allowed, so a failed
// open can be wrapped as it is and tested afterwards through key. Copying is disabled because two
// owners would close the same key twice.
struct CKey
{
    HKEY key = nullptr;
    explicit CKey(HKEY k) : key(k) {}
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    ~CKey()
    {
        if (key) RegCloseKey(key);
    }
};

// Reads a WORD through memcpy, as the offset need not be aligned. A read that would pass the end
// gives 0: with 4 bytes, offset 2 is read and offset 3 gives 0.
WORD U16(const std::vector<BYTE>& bytes, size_t at)
{
    WORD v = 0;
    if (at + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

// The index of a list kind among the session's lists; -1 for another kind.
int ListIndex(INT32 kind)
{
    // The numbers must follow the order of the descriptors array in Publish, which pairs lists[i]
    // with descriptors[i]. A new kind needs a place here, there and in the two arrays of five.
    switch (kind) {
    case kDdmKindFaxAddress:
        return 0;
    case kDdmKindPaperMargin:
        return 1;
    case kDdmKindStamp:
        return 2;
    case kDdmKindFaxSender:
        return 3;
    case kDdmKindFaxSender2:
        return 4;
    default:
        return -1;
    }
}

// The size-query convention with the size stored when the buffer is too small.
INT32 CopyOut(const void* data, DWORD need, DWORD* size, void* buffer)
{
    // A null buffer counts as a size query only with *size set to 0, and is answered with the need
    // and kDdmTooSmall. A null buffer with another size is a caller's error and leaves *size as it
    // was.
    if (!size) return kDdmFailed;
    if (!buffer) {
        if (*size != 0) return kDdmFailed;
        *size = need;
        return kDdmTooSmall;
    }
    if (*size < need) {
        *size = need;
        return kDdmTooSmall;
    }
    // On success *size is not touched, so a caller with a larger buffer does not learn here how
    // many bytes were written.
    if (need) std::memcpy(buffer, data, need);
    return kDdmOk;
}

} // namespace

// One list of fixed-size records: flags has one byte for each record, and record i begins at i *
// recordSize in records. The two vectors must grow and shrink together, because the record count
// is taken from flags.size() and records are then addressed without a further check. A recordSize
// of 0 means that the library gave no size for the kind.
struct CList
{
    std::vector<BYTE> flags;
    std::vector<BYTE> records;
    DWORD recordSize = 0;
};

// Owns what the handle image points to: the library, the blocks, the lists and the temporary file.
// It lives as long as the session and is deleted by Close, or by Open's unique_ptr when opening
// fails.
struct CAccessObjects
{
    HMODULE library = nullptr;
    std::u16string printer;
    std::vector<BYTE> devmode; // the DEVMODE and the N_Dev block's data
    // userSettingAtOpen keeps the user setting block as the library gave it at opening. SaveTo
    // compares the current block with it to decide whether a block that was never stored needs
    // writing.
    std::vector<BYTE> printerData, nDev, nqd, sp, fontTable, userSetting, userSettingAtOpen, faxHeader;
    // These tell a block that exists from one that does not. Publish gives the library a null
    // pointer and size 0 while the flag is false, and SaveTo then leaves the stored value alone.
    bool haveNqd = false, haveSp = false;
    CList lists[5];
    std::vector<char> docPropFile; // empty until made
    bool docPropMade = false;

    // The kind must be one of the five that ListIndex knows. For another kind the index is -1, so
    // callers with a kind from outside check it first, as ApplyEntry and GetNameList do.
    CList& List(INT32 kind) { return lists[ListIndex(kind)]; }

    // What the session's setters change: a settings block that fails part of the way is taken
    // back whole.
    struct CEditable
    {
        std::vector<BYTE> devmode, nqd, sp, faxHeader;
        bool haveNqd = false, haveSp = false;
        CList lists[5];
    };
    CEditable Editable() const
    {
        // The values are matched to the members by position, so they must stay in the order in
        // which CEditable declares them. The lists are copied on their own because an array cannot
        // be copied by an initializer.
        CEditable e{devmode, nqd, sp, faxHeader, haveNqd, haveSp, {}};
        std::copy(std::begin(lists), std::end(lists), std::begin(e.lists));
        return e;
    }
    void Restore(const CEditable& e)
    {
        // The assignments may move the vectors' storage, which leaves the pointers in the handle
        // image behind. The caller must run Publish afterwards, as the undo in SetSettings does.
        devmode = e.devmode;
        nqd = e.nqd;
        sp = e.sp;
        faxHeader = e.faxHeader;
        haveNqd = e.haveNqd;
        haveSp = e.haveSp;
        std::copy(std::begin(e.lists), std::end(e.lists), std::begin(lists));
    }

    ~CAccessObjects()
    {
        // The temporary file lives until here, not just for the extraction that made it, because
        // its name stays in the image and later extractions use it again.
        if (docPropMade) DeleteFileW(Widen(docPropFile.data()).c_str());
        if (library) FreeLibrary(library);
    }
};

// In a standard-layout class the address of an object is also the address of its first member.
// Is() depends on plain offsets of this sort when it reads image fields from a bare handle
// address.
static_assert(std::is_standard_layout_v<CDdmAccessSession>);

// Rewrites the pointers and sizes in the handle image from the vectors that own the bytes. It
// copies no block data, so it is cheap to repeat. It must run after any change that can move or
// resize a vector and before the next library call, or the library would work on freed memory or
// with an old length.
void CDdmAccessSession::Publish()
{
    CAccessObjects& o = *m_objects;
    // data() of an empty vector may be any pointer, so an empty block is published as a plain
    // null.
    auto data = [](std::vector<BYTE>& v) { return v.empty() ? nullptr : v.data(); };
    m_image.Devmode = data(o.devmode);
    m_image.PrinterData = data(o.printerData);
    m_image.PrinterDataSize = static_cast<DWORD>(o.printerData.size());
    m_image.NDevBlock = data(o.nDev);
    m_image.NDevBlockSize = static_cast<DWORD>(o.nDev.size());
    m_image.NqdBlock = o.haveNqd ? data(o.nqd) : nullptr;
    m_image.NqdBlockSize = o.haveNqd ? static_cast<DWORD>(o.nqd.size()) : 0;
    m_image.SpBlock = o.haveSp ? data(o.sp) : nullptr;
    m_image.SpBlockSize = o.haveSp ? static_cast<DWORD>(o.sp.size()) : 0;
    m_image.FontTable = data(o.fontTable);
    m_image.FontTableSize = static_cast<DWORD>(o.fontTable.size());
    m_image.UserSettingInfo = data(o.userSetting);
    m_image.UserSettingInfoSize = static_cast<DWORD>(o.userSetting.size());
    m_image.FaxAddressHeader = data(o.faxHeader);
    m_image.DocPropFile = o.docPropFile.empty() ? nullptr : o.docPropFile.data();
    m_image.AccessLibrary = o.library;
    // The order is that of ListIndex: addresses, margins, stamps, senders, second senders.
    // Swapping two entries would give the library the records of one kind under the descriptor of
    // another.
    DdmListDescriptor* descriptors[5] = {&m_image.FaxAddressList, &m_image.PaperMarginList,
                                         &m_image.StampList, &m_image.FaxSenderList, &m_image.FaxSender2List};
    for (int i = 0; i < 5; ++i) {
        descriptors[i]->Count = static_cast<DWORD>(o.lists[i].flags.size());
        descriptors[i]->RecordSize = o.lists[i].recordSize;
        descriptors[i]->Flags = data(o.lists[i].flags);
        descriptors[i]->Records = data(o.lists[i].records);
    }
}

// --- opening ----------------------------------------------------------------------------------

namespace {

struct CDriverFacts
{
    DWORD version = 0;
    std::u16string name, config, environment, tbl;
};

// Reads the level 3 driver record and copies the needed strings out, since the pointers in it lead
// into the local buffer. The driver version 1024 is folded into 0. Versions other than 0, 2 and 3
// are refused, because the offsets, block shapes and folders used later are chosen by those three.
bool ReadDriverFacts(HANDLE printer, CDriverFacts* facts)
{
    const std::vector<BYTE> info = ReadLevel([&](BYTE* buffer, DWORD size, DWORD* needed) {
        return GetPrinterDriverW(printer, nullptr, 3, buffer, size, needed);
    });
    if (info.size() < sizeof(DRIVER_INFO_3W)) return false;
    const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
    DWORD version = d->cVersion == 1024 ? 0 : d->cVersion;
    if (version != 0 && version != 2 && version != 3) return false;
    if (!d->pName || !d->pConfigFile) return false;
    facts->version = version;
    facts->name = d->pName;
    facts->config = d->pConfigFile;
    facts->environment = d->pEnvironment ? d->pEnvironment : PLV_SPOOLER_ENVIRONMENT;
    // The dependent files are one run of terminated strings ended by an empty one, so each step
    // passes the string and its terminator. The walk stops at the first file with the extension
    // TBL in any case of letters: for a.dll, b.tbl, c.TBL it takes b.tbl. Without one, tbl stays
    // empty.
    for (LPCWSTR p = d->pDependentFiles; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
        const std::u16string file = p;
        const auto dot = file.find_last_of(u'.');
        if (dot == std::u16string::npos) continue;
        std::u16string ext = file.substr(dot + 1);
        for (auto& c : ext)
            if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        if (ext != u"TBL") continue;
        facts->tbl = file;
        break;
    }
    return true;
}

std::u16string DriverDirectory()
{
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    // The size is given in bytes, not characters. An empty result means failure, and Open then
    // stops, because the library must be loaded by its full path.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder),
                                    &needed))
        return {};
    return folder;
}

} // namespace

// Finds the file name of the access library and returns an empty string when there is none. A
// driver of version 2 or 3 for an environment other than the spooler's carries the name as a
// string resource in its configuration module. For version 0, or the spooler's own environment, it
// stands in the driver's TBL file under the driver's name.
std::string AccessLibraryName(DWORD version, const std::u16string& environment, const std::u16string& config,
                              const std::u16string& tbl, const std::u16string& driverName)
{
    WCHAR name[kMaxLibraryName + 1] = {};
    if (version != 0 && environment != PLV_SPOOLER_ENVIRONMENT) {
        // Loaded as a data file, the module only serves its resources and none of its code is run.
        HMODULE module = LoadLibraryExW(config.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module) return {};
        const int n = LoadStringW(module, kAccessLibraryString, name, kMaxLibraryName + 1);
        FreeLibrary(module);
        if (n <= 0) return {};
    } else {
        if (tbl.empty()) return {};
        std::u16string path = tbl;
        // A TBL path without a separator is a bare name and is looked for in the driver directory.
        // This matters because GetPrivateProfileString searches the Windows directory when the
        // file name has no path.
        if (path.find_first_of(u"\\/") == std::u16string::npos) path = DriverDirectory() + u"\\" + tbl;
        std::u16string key = driverName;
        // Spaces become underscores in the key: a driver named "AB 12 X" is looked up as AB_12_X
        // in the section DMAccessDLL.
        std::replace(key.begin(), key.end(), u' ', u'_');
        GetPrivateProfileStringW(u"DMAccessDLL", key.c_str(), u"NotFound", name, kMaxLibraryName + 1,
                                 path.c_str());
        if (std::u16string_view(name) == u"NotFound") return {};
    }
    const std::string narrow = Narrow(name);
    // The name comes from a resource or a text file and is about to be joined to the driver
    // folder, so a name that is not a bare file name is dropped and counts as not found.
    return IsBareFileName(narrow) ? narrow : std::string();
}

namespace {

// Fills the table of entry points and tells whether the library can be used. The six getters and
// setters for values, strings and fonts are required. The others may be missing and stay null, so
// each method that needs one tests it and answers kDdmNotSupported or goes without.
bool BindEntryPoints(HMODULE library, DdmAccessEntryPoints* entry)
{
    auto bind = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
        return slot != nullptr;
    };
    bool required = bind(entry->GetValue, "DMA_GetValue");
    // The plain &= does not short-circuit as && would, so the later slots are filled even after
    // one is missing.
    required &= bind(entry->GetStringData, "DMA_GetStringData");
    required &= bind(entry->GetLogFontData, "DMA_GetLogFontData");
    required &= bind(entry->SetValue, "DMA_SetValue");
    required &= bind(entry->SetStringData, "DMA_SetStringData");
    required &= bind(entry->SetLogFontData, "DMA_SetLogFontData");
    const bool getUser = bind(entry->GetUserSettingInfo, "DMA_GetUserSettingInfo");
    const bool setUser = bind(entry->SetUserSettingInfo, "DMA_SetUserSettingInfo");
    // A library that can read the user setting block but not take it back is refused. The reverse
    // is accepted: Open then gives it the stored block and does not read one back.
    if (getUser && !setUser) required = false;
    bind(entry->ReplaceDocProp, "DMA_ReplaceDocProp");
    bind(entry->ExtractDocProp, "DMA_ExtractDocProp");
    bind(entry->ExtractOneTime, "DMA_ExtractOneTime");
    bind(entry->QueryStructSize, "DMA_QueryStructSize");
    bind(entry->GetNameFromInfo, "DMA_GetNameFromInfo");
    bind(entry->AccessibleData, "DMA_AccessibleData");
    bind(entry->ApplyData, "DMA_ApplyData");
    bind(entry->DeleteData, "DMA_DeleteData");
    bind(entry->SetFaxAddressNum, "DMA_SetFaxAddressNum");
    bind(entry->GetFaxAddressNum, "DMA_GetFaxAddressNum");
    bind(entry->EnumIds, "DMA_EnumDMAID_ByTargetInfo");
    bind(entry->GetStringDataStrLength, "DMA_GetStringData_StrLength");
    bind(entry->SetStringDataStrLength, "DMA_SetStringData_StrLength");
    bind(entry->ExtractDocPropEx, "DMA_ExtractDocPropEx");
    bind(entry->ExtractOneTimeEx, "DMA_ExtractOneTimeEx");
    return required;
}

// The printer's data from the configuration module, when it answers.
std::vector<BYTE> UpgradedPrinterData(HANDLE printer, const std::u16string& config)
{
    // Here the module's code is run, so it is loaded in full, and the altered search path lets its
    // own dependent modules be found in its folder.
    HMODULE module = LoadLibraryExW(config.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return {};
    std::vector<BYTE> data;
    const auto get = reinterpret_cast<PFN_GetUpgradedPrinterData>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "GetUpgradedPrinterData")));
    DWORD size = 0;
    // The first call asks for the size and is expected to fail with a size above 0. Success
    // without a buffer, or a size of 0, counts as no data.
    if (get && get(printer, nullptr, &size, 0) != ERROR_SUCCESS && size > 0) {
        data.assign(size, 0);
        DWORD got = size;
        // The second call may use less than it asked for, and the data is cut to that. A claim
        // larger than the buffer is discarded whole. Open then falls back to the stored
        // PrinterData.
        if (get(printer, data.data(), &got, 0) != ERROR_SUCCESS || got > size)
            data.clear();
        else
            data.resize(got);
    }
    FreeLibrary(module);
    return data;
}

} // namespace

// Builds the session in an order that matters: the driver's facts, the library, the DEVMODE, the
// printer data, the blocks and the lists, since each later part needs the version, sizes or entry
// points from earlier ones. A null result means failure at any step; the reason is not reported.
CDdmAccessSession* CDdmAccessSession::Open(const char* printerName, DWORD mode)
{
    if (!printerName || strnlen(printerName, kMaxPrinterName + 1) > kMaxPrinterName) return nullptr;
    if (mode != kDdmModePrinter && mode != kDdmModeUser) return nullptr;
    const std::u16string wideName = Widen(printerName);
    if (wideName.empty()) return nullptr;
    CPrinter printer;
    if (!OpenPrinterW(wideName.c_str(), &printer.handle, nullptr)) {
        printer.handle = nullptr;
        return nullptr;
    }

    // Both objects stay in unique_ptrs until the last line, so each early return releases the
    // library and the memory. m_objects is only a borrowed pointer until then.
    std::unique_ptr<CAccessObjects> objects(new (std::nothrow) CAccessObjects);
    std::unique_ptr<CDdmAccessSession> session(new (std::nothrow) CDdmAccessSession);
    if (!objects || !session) return nullptr;
    // The image must be zero before anything is filled in. The names are copied below without
    // their terminators, which these zeros supply, and unset entry points and blocks must read as
    // null.
    std::memset(&session->m_image, 0, sizeof(session->m_image));
    session->m_objects = objects.get();
    CAccessObjects& o = *objects;
    DdmAccessHandle& h = session->m_image;
    std::memcpy(h.PrinterName, printerName, std::strlen(printerName));
    h.Mode = static_cast<WORD>(mode);
    o.printer = wideName;

    CDriverFacts facts;
    if (!ReadDriverFacts(printer.handle, &facts)) return nullptr;
    const std::string driverName = Narrow(facts.name);
    if (driverName.empty() || driverName.size() > kMaxPrinterName) return nullptr;
    h.DriverVersion = facts.version;
    std::memcpy(h.DriverName, driverName.data(), driverName.size());

    // The name is decided by the driver's facts, not by the mode: the printer and user sessions of
    // one driver use the same library.
    const std::string libraryName =
        AccessLibraryName(facts.version, facts.environment, facts.config, facts.tbl, facts.name);
    if (libraryName.empty()) return nullptr;
    const std::u16string folder = DriverDirectory();
    if (folder.empty()) return nullptr;
    // Version 2 and 3 files are looked for in the subfolders 2 and 3 of the driver directory, and
    // version 0 files in the directory itself.
    const std::u16string sub = facts.version == 2 ? u"\\2\\" : facts.version == 3 ? u"\\3\\" : u"\\";
    // By its full path only: the search path could find a module of the same name elsewhere.
    o.library =
        LoadLibraryExW((folder + sub + Widen(libraryName)).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!o.library) return nullptr;
    if (!BindEntryPoints(o.library, &h.Entry)) return nullptr;

    // The DEVMODE.
    const bool ansi = facts.version == 0;
    // With mode 0 DocumentProperties returns the size of the full DEVMODE, private part included.
    // Version 0 drivers use the ANSI record and the others the wide one, a difference that runs
    // through the whole class as DriverVersion == 0.
    const LONG size =
        ansi ? DocumentPropertiesA(nullptr, printer.handle, printerName, nullptr, nullptr, 0)
             : DocumentPropertiesW(nullptr, printer.handle, wideName.c_str(), nullptr, nullptr, 0);
    const DWORD privateAt = ansi ? kOldAnsiPrivatePart : kWidePrivatePart;
    // The private part must have at least the two bytes of the signature that is read from its
    // start below.
    if (size < LONG(privateAt + 2)) return nullptr;
    o.devmode.assign(size_t(size), 0);
    if (facts.version == 3 && mode == kDdmModePrinter) {
        // A printer session of a version 3 driver starts from the printer's global DEVMODE, which
        // is what level 8 holds, and not from the user's. SaveTo writes it back at the same level.
        const std::vector<BYTE> info = ReadLevel([&](BYTE* buffer, DWORD n, DWORD* needed) {
            return GetPrinterW(printer.handle, 8, buffer, n, needed);
        });
        if (info.size() < sizeof(PRINTER_INFO_8W)) return nullptr;
        const DEVMODEW* global = reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
        // The copy below takes size bytes from the record, so its own public and private sizes
        // must add up to exactly that. A global DEVMODE of another length ends the opening.
        if (!global || DWORD(global->dmSize) + global->dmDriverExtra != DWORD(size)) return nullptr;
        std::memcpy(o.devmode.data(), global, size_t(size));
    } else {
        const LONG done = ansi ? DocumentPropertiesA(nullptr, printer.handle, printerName, o.devmode.data(),
                                                     nullptr, DM_IN_BUFFER | DM_OUT_BUFFER)
                               : DocumentPropertiesW(nullptr, printer.handle, wideName.c_str(),
                                                     reinterpret_cast<DEVMODEW*>(o.devmode.data()), nullptr,
                                                     DM_IN_BUFFER | DM_OUT_BUFFER);
        if (done <= 0) return nullptr;
    }
    h.DevmodeSize = static_cast<DWORD>(size);
    // The first WORD of the private part identifies the driver's settings format. ReplaceDevmode
    // and the settings block use it later to refuse data from another driver.
    h.DriverSignature = U16(o.devmode, privateAt);

    // The printer data, whose signature must be the DEVMODE's.
    if (!ansi) o.printerData = UpgradedPrinterData(printer.handle, facts.config);
    // The stored PrinterData is read only if the configuration module gave nothing, which includes
    // each version 0 driver, as the module is not asked for those.
    if (o.printerData.empty() &&
        ReadChunkedData(printer.handle, u"PrinterData", &o.printerData) != EReadResult::Found)
        return nullptr;
    if (o.printerData.size() < 4) return nullptr;
    h.DataSignature = U16(o.printerData, 2);
    if (h.DataSignature != h.DriverSignature) return nullptr;
    // These two fields are what Is() recognises a handle by, so they are set only after the
    // signatures have matched.
    h.InterfaceVersion = kDdmInterfaceVersion;
    h.HandleSize = kDdmAccessImageSize;
    // The library is called for the first time just below and finds the DEVMODE and the printer
    // data through the image.
    session->Publish();

    // Where the stored blocks come from.
    bool fromUser = false;
    if (facts.version == 3) {
        INT32 value = 0;
        // Setting 439 must be read before the next line overwrites it. The old value tells where
        // the blocks were last saved; the new one records where this session will save them, 1 for
        // a user session and 0 for a printer session.
        fromUser = h.Entry.GetValue(&h, kIdUserBlocks, &value) == kDdmOk && value == 1;
        if (h.Entry.SetValue(&h, kIdUserBlocks, mode == kDdmModeUser ? 1 : 0) != kDdmOk) return nullptr;
    }
    // The key is null when the blocks come from the printer, and readBlock does not touch it in
    // that case.
    const CKey userKey(fromUser ? OpenUserKey(UserKeyPath(printer.handle)) : nullptr);
    auto readBlock = [&](const std::u16string& name, std::vector<BYTE>* block) {
        if (fromUser) {
            // Only a block missing from the user's key is looked for in the printer's data. A
            // broken one is returned as broken, so that damaged user settings are not quietly
            // replaced by the printer's.
            const EReadResult r = ReadUserBlock(userKey.key, name, block);
            if (r != EReadResult::Missing) return r;
        }
        return ReadChunkedData(printer.handle, name, block);
    };
    // N_Dev is the one block that must exist; NQDInfo and SPInfo below may be missing but not
    // broken.
    if (readBlock(u"N_Dev", &o.nDev) != EReadResult::Found) return nullptr;
    DWORD nDevData = 0;
    const CBlockShape nDevShape = NDevShape(facts.version);
    if (!BlockDataSize(o.nDev, nDevShape, &nDevData)) return nullptr;
    // Blocks from the user's key are first shown to the library, if it has an entry point for
    // that, which may update them in place. The buffer is not enlarged for it, so a size above the
    // old one is refused, and the block's shape is checked again because its data size may have
    // changed.
    if (fromUser && h.Entry.GetValue) {
        const auto check = reinterpret_cast<PFN_DMA_CheckAndUpdateNonDev>(
            reinterpret_cast<void (*)()>(GetProcAddress(o.library, "DMA_CheckAndUpdateNonDev")));
        if (check) {
            DWORD blockSize = static_cast<DWORD>(o.nDev.size());
            if (check(printer.handle, &h, o.nDev.data(), &blockSize) != kDdmOk || blockSize > o.nDev.size())
                return nullptr;
            o.nDev.resize(blockSize);
            if (!BlockDataSize(o.nDev, nDevShape, &nDevData)) return nullptr;
        }
    }
    // The block's data is appended behind the DEVMODE, and from here on this tail is the working
    // copy. ExtractDevmode and SaveTo copy it back into the N_Dev block. The insertion can move
    // the vector, so no entry point may be called before the next Publish.
    o.devmode.insert(o.devmode.end(), o.nDev.begin() + nDevShape.dataOffset,
                     o.nDev.begin() + nDevShape.dataOffset + nDevData);
    const CBlockShape infoShape = InfoShape(facts.version);
    DWORD ignored = 0;
    EReadResult r = readBlock(u"NQDInfo", &o.nqd);
    if (r == EReadResult::Broken || (r == EReadResult::Found && !BlockDataSize(o.nqd, infoShape, &ignored)))
        return nullptr;
    o.haveNqd = r == EReadResult::Found;
    r = readBlock(u"SPInfo", &o.sp);
    if (r == EReadResult::Broken || (r == EReadResult::Found && !BlockDataSize(o.sp, infoShape, &ignored)))
        return nullptr;
    o.haveSp = r == EReadResult::Found;
    session->Publish();

    // The user setting block.
    if (h.Entry.SetUserSettingInfo) {
        // The user setting block is read from the user's key in both modes. A missing one is no
        // error and leaves the library's own defaults, but a broken one, or one that the library
        // rejects, ends the opening.
        const CKey key(OpenUserKey(UserKeyPath(printer.handle)));
        std::vector<BYTE> stored;
        const EReadResult got = ReadBinaryValue(key.key, u"UserSettingInfo", &stored);
        if (got == EReadResult::Broken) return nullptr;
        if (got == EReadResult::Found &&
            h.Entry.SetUserSettingInfo(&h, stored.data(), static_cast<DWORD>(stored.size())) != kDdmOk)
            return nullptr;
        if (h.Entry.GetUserSettingInfo) {
            DWORD n = 0;
            // The library must answer the size query with kDdmTooSmall even when the size is 0;
            // with 0 the second call is skipped and the block stays empty.
            if (h.Entry.GetUserSettingInfo(&h, nullptr, &n) != kDdmTooSmall) return nullptr;
            o.userSetting.assign(n, 0);
            if (n && h.Entry.GetUserSettingInfo(&h, o.userSetting.data(), &n) != kDdmOk) return nullptr;
            o.userSetting.resize(std::min<size_t>(n, o.userSetting.size()));
            // Taken after the library has accepted and returned the block, so a mere change of
            // form made by the library at opening does not look like a user's change to SaveTo.
            o.userSettingAtOpen = o.userSetting;
        }
    }

    // The lists.
    auto structSize = [&](INT32 kind) { return h.Entry.QueryStructSize ? h.Entry.QueryStructSize(kind) : 0; };
    // Marks count records as present. The caller must pass exactly count * recordSize bytes, since
    // the list is later indexed by its flags alone.
    auto fill = [](CList& list, std::vector<BYTE> records, DWORD count) {
        list.records = std::move(records);
        list.flags.assign(count, kDdmRecordPresent);
    };
    {
        CList& margins = o.List(kDdmKindPaperMargin);
        margins.recordSize = structSize(kDdmKindPaperMargin);
        INT32 inRegistry = 0;
        // The margins come from the printer's data only for a version 3 driver whose setting 4110
        // can be read and is not 1. In the other cases, a failed read among them, they come from
        // the user's registry key.
        const bool registry = facts.version != 3 ||
                              h.Entry.GetValue(&h, kIdMarginsInRegistry, &inRegistry) != kDdmOk ||
                              inRegistry == 1;
        std::vector<BYTE> records;
        DWORD count = 0;
        if (registry) {
            ReadRegistryList(HKEY_CURRENT_USER, UserKeyPath(printer.handle, u"Paper Margin"),
                             margins.recordSize, &records, &count);
        } else if (margins.recordSize &&
                   ReadChunkedData(printer.handle, u"PaperMarginArray", &records) == EReadResult::Found &&
                   records.size() % margins.recordSize == 0 &&
                   records.size() / margins.recordSize <= 0xFFFF) {
            count = static_cast<DWORD>(records.size() / margins.recordSize);
        } else {
            records.clear();
        }
        fill(margins, std::move(records), count);
    }
    const std::pair<INT32, std::u16string> registryLists[] = {
        {kDdmKindStamp, UserKeyPath(printer.handle, u"Stamps")},
        {kDdmKindFaxSender, kSenderPath},
        {kDdmKindFaxSender2, kSender2Path},
    };
    for (const auto& [kind, path] : registryLists) {
        CList& list = o.List(kind);
        list.recordSize = structSize(kind);
        // Without a record size the values cannot be cut into records, so the list stays empty.
        // ApplyEntry asks for the size again when an entry is added.
        if (list.recordSize == 0) continue;
        std::vector<BYTE> records;
        DWORD count = 0;
        ReadRegistryList(HKEY_CURRENT_USER, path, list.recordSize, &records, &count);
        fill(list, std::move(records), count);
    }

    // The font table.
    if (facts.version == 0) {
        // Version 0 keeps the font table under the machine's printer key, the others in the
        // printer's data. The table is optional: when it is missing or broken the session has an
        // empty one.
        const CKey key([&]() -> HKEY {
            HKEY k = nullptr;
            const std::u16string path = kMachinePrinters + wideName + u"\\PrinterDriverData";
            return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS
                       ? k
                       : nullptr;
        }());
        if (ReadUserBlock(key.key, u"FontSubTable", &o.fontTable) == EReadResult::Broken) o.fontTable.clear();
    } else if (ReadChunkedData(printer.handle, u"FontSubTable", &o.fontTable) != EReadResult::Found) {
        o.fontTable.clear();
    }

    // The fax address list behind the N_Dev block's data.
    {
        CList& addresses = o.List(kDdmKindFaxAddress);
        addresses.recordSize = structSize(kDdmKindFaxAddress);
        const DWORD headerSize = structSize(kDdmKindFaxAddressHeader);
        // The stored N_Dev block is its header, its data, and then the fax header with the address
        // records. Both parts of the sum were checked by BlockDataSize, so the tail may be empty
        // but does not begin past the end.
        const size_t tailAt = nDevShape.dataOffset + size_t(nDevData);
        const std::span<const BYTE> tail(o.nDev.data() + tailAt, o.nDev.size() - tailAt);
        o.faxHeader.assign(headerSize, 0);
        DWORD count = 0;
        // The record count is read from the fax header by the library. A tail too short for the
        // header, or a library without GetFaxAddressNum, gives an empty list and, when nothing was
        // copied, a zeroed header. A count that the tail cannot hold ends the opening.
        if (!tail.empty() && headerSize > 0 && tail.size() >= headerSize && h.Entry.GetFaxAddressNum) {
            std::memcpy(o.faxHeader.data(), tail.data(), headerSize);
            if (h.Entry.GetFaxAddressNum(o.faxHeader.data(), &count) != kDdmOk) count = 0;
            if (count > 0xFFFF || !FaxAddressesFit(tail, headerSize, addresses.recordSize, count))
                return nullptr;
        }
        // The copy must be made before the block is cut below, since tail is only a view of it.
        // Both ends are clamped to the tail, so a tail shorter than the header gives no records.
        // With a header of 8 bytes and two records of 100, the bytes 8 to 208 are taken.
        std::vector<BYTE> records(
            tail.begin() + std::min<size_t>(headerSize, tail.size()),
            tail.begin() + std::min<size_t>(headerSize + size_t(addresses.recordSize) * count, tail.size()));
        fill(addresses, std::move(records), count);
        // The block keeps its header and data; the list lives in the session from now on.
        o.nDev.resize(tailAt);
    }
    // The lists are new and the N_Dev block has been cut, so the image is renewed once more. After
    // this the session takes over the objects through m_objects, and Close must delete both.
    session->Publish();
    objects.release();
    return session.release();
}

// Reads two DWORDs from the handle and compares them with what Open stored. The second is the size
// only because HandleSize directly follows InterfaceVersion. The handle must point to readable
// memory that reaches this far.
bool CDdmAccessSession::Is(const void* handle)
{
    if (!handle) return false;
    DWORD fields[2] = {};
    std::memcpy(fields, static_cast<const BYTE*>(handle) + offsetof(DdmAccessHandle, InterfaceVersion),
                sizeof(fields));
    return fields[0] == kDdmInterfaceVersion && fields[1] == kDdmAccessImageSize;
}

INT32 CDdmAccessSession::Close(CDdmAccessSession* session)
{
    if (!session) return kDdmFailed;
    // The objects are deleted separately because the session holds them by a bare pointer. Their
    // destructor removes the temporary file and unloads the library, so no entry point from the
    // image may be called after this.
    delete session->m_objects;
    std::memset(&session->m_image, 0, sizeof(session->m_image));
    delete session;
    return kDdmOk;
}

// --- settings by id ---------------------------------------------------------------------------

INT32 CDdmAccessSession::GetValue(WORD id, DWORD* value)
{
    if (!value) return kDdmFailed;
    // The library writes to a local value, so the caller's variable changes only on success.
    INT32 v = 0;
    const INT32 result = m_image.Entry.GetValue(&m_image, id, &v);
    if (result == kDdmOk) *value = static_cast<DWORD>(v);
    return result;
}

INT32 CDdmAccessSession::SetValue(WORD id, DWORD value)
{
    return m_image.Entry.SetValue(&m_image, id, static_cast<INT32>(value));
}

INT32 CDdmAccessSession::GetString(WORD id, char* buffer, DWORD* size)
{
    if (!size) return kDdmFailed;
    // Buffer and size go to the library unchanged. A size query is therefore answered by the
    // library's own rule and not by CopyOut.
    return m_image.Entry.GetStringData(&m_image, id, buffer, size);
}

INT32 CDdmAccessSession::GetLogFont(WORD id, void* buffer, DWORD* size)
{
    if (!size) return kDdmFailed;
    return m_image.Entry.GetLogFontData(&m_image, id, buffer, size);
}

INT32 CDdmAccessSession::SetString(WORD id, const char* data, DWORD size)
{
    if (!data) return kDdmFailed;
    return m_image.Entry.SetStringData(&m_image, id, data, size);
}

INT32 CDdmAccessSession::SetLogFont(WORD id, const void* data, DWORD size)
{
    if (!data) return kDdmFailed;
    return m_image.Entry.SetLogFontData(&m_image, id, data, size);
}

// --- the DEVMODE ------------------------------------------------------------------------------

INT32 CDdmAccessSession::BuildFaxAddressData(std::vector<BYTE>* data)
{
    const CList& list = m_objects->List(kDdmKindFaxAddress);
    // Puts the fax header in front of the records that are present, in list order, and leaves out
    // the others. With a header of 8 bytes and three records of 100, the second deleted, the
    // result is 208 bytes. An empty result is possible only when the header size is 0 and no
    // record is present.
    std::vector<BYTE> out(m_objects->faxHeader);
    for (size_t i = 0; i < list.flags.size(); ++i) {
        if (list.flags[i] != kDdmRecordPresent) continue;
        const BYTE* record = list.records.data() + i * list.recordSize;
        out.insert(out.end(), record, record + list.recordSize);
    }
    *data = std::move(out);
    return kDdmOk;
}

// Copies the DEVMODE out, and with ex also lets the library extract the blocks that go with it.
// The size checks come before any change, so a size query has no effect on the session. From the
// moment setting 374 is replaced, returns must pass through restore.
INT32 CDdmAccessSession::ExtractDevmode(DWORD* size, void* buffer, bool ex, DWORD flags)
{
    DdmAccessHandle& h = m_image;
    CAccessObjects& o = *m_objects;
    if (ex && (!h.Entry.ExtractDocProp || !h.Entry.ExtractOneTime)) return kDdmNotSupported;
    if (!size) return kDdmFailed;
    // The ANSI form is a conversion for version 2 and 3 drivers. A version 0 DEVMODE is ANSI
    // already, so the flag changes nothing there.
    const bool ansi = ex && (flags & kDdmDevmodeAnsi) && h.DriverVersion != 0;
    const DWORD need = ansi ? AnsiDevmodeSize(h.DevmodeSize) : h.DevmodeSize;
    if (!buffer) {
        if (*size != 0) return kDdmFailed;
        *size = need;
        return kDdmTooSmall;
    }
    if (need == 0) return kDdmTooSmall;
    if (*size < need) {
        // As the size query answers: the caller learns what to allocate.
        *size = need;
        return kDdmTooSmall;
    }

    // The document-properties file goes into setting 374 for the extraction, then back.
    std::vector<char> kept;
    bool changed = false;
    if (ex && (flags & kDdmDevmodeWithFile)) {
        DWORD n = 0;
        // Asks for the size of the current string first. The buffer kept is used twice, to put the
        // setting back afterwards and as the measure of how long the replacement may be.
        if (h.Entry.GetStringData(&h, kIdDocPropFile, nullptr, &n) != kDdmTooSmall || n == 0)
            return kDdmFailed;
        kept.assign(n, 0);
        if (h.Entry.GetStringData(&h, kIdDocPropFile, kept.data(), &n) != kDdmOk) return kDdmFailed;
        // The file is made once for each session and its name reused, and the destructor deletes
        // it.
        if (!o.docPropMade) {
            WCHAR folder[MAX_PATH] = {};
            WCHAR made[MAX_PATH] = {};
            if (GetTempPathW(MAX_PATH, folder) == 0) return kDdmFailed;
            // Made at once, exclusively, under a name no one can guess and for its owner only.
            const HANDLE file = PlvCreateTempFileW(folder, u"ddm", made);
            if (file == INVALID_HANDLE_VALUE) return kDdmFailed;
            CloseHandle(file);
            const std::string name = Narrow(made);
            // The setting has room for kept.size() bytes, terminator included. For a setting of
            // 260 bytes a name of 259 fits and one of 260 does not. The file is deleted at once in
            // that case, since docPropMade is still false and the destructor would not do it.
            if (name.empty() || name.size() + 1 > kept.size()) {
                DeleteFileW(made);
                return kDdmFailed;
            }
            o.docPropFile.assign(kept.size(), 0);
            std::memcpy(o.docPropFile.data(), name.data(), name.size());
            o.docPropMade = true;
            Publish();
        }
        if (h.Entry.SetStringData(&h, kIdDocPropFile, o.docPropFile.data(),
                                  static_cast<DWORD>(kept.size())) != kDdmOk)
            return kDdmFailed;
        changed = true;
    }
    const auto restore = [&](INT32 result) {
        // A setting that cannot be put back turns even a successful extraction into a failure,
        // because the session would otherwise go on with the temporary name in it.
        if (changed &&
            h.Entry.SetStringData(&h, kIdDocPropFile, kept.data(), static_cast<DWORD>(kept.size())) != kDdmOk)
            return kDdmFailed;
        return result;
    };

    if (ansi) {
        if (!DevmodeWideToAnsi(h.PrinterName, o.devmode.data(), static_cast<BYTE*>(buffer), h.DevmodeSize))
            return restore(kDdmFailed);
    } else {
        std::memcpy(buffer, o.devmode.data(), h.DevmodeSize);
    }
    // No restore is needed here: setting 374 is replaced only with ex.
    if (!ex) return kDdmOk;

    // The blocks as the DEVMODE now has them.
    const CBlockShape shape = NDevShape(h.DriverVersion);
    // The bytes behind the DEVMODE are the working copy of the N_Dev data, which the library may
    // have changed since opening. They go back into the block before it is handed over. The two
    // lengths must agree, or the copy would run past the block.
    const size_t nDevData = o.devmode.size() - h.DevmodeSize;
    if (o.nDev.size() != shape.dataOffset + nDevData) return restore(kDdmFailed);
    std::memcpy(o.nDev.data() + shape.dataOffset, o.devmode.data() + h.DevmodeSize, nDevData);
    std::vector<BYTE> fax;
    if (BuildFaxAddressData(&fax) != kDdmOk) return restore(kDdmFailed);
    INT32 dmVersion = 0;
    (void)h.Entry.GetValue(&h, kIdDmVersion, &dmVersion);
    // If the version cannot be read, dmVersion stays 0 and the SPInfo block is left out.
    const bool withSp = static_cast<WORD>(dmVersion) >= kDmVersionWithSp;
    Publish();
    DdmDocPropBlocks blocks{};
    blocks.NDev = {o.nDev.data(), static_cast<DWORD>(o.nDev.size())};
    // The pointers come from the image and not from the vectors, so a block that does not exist
    // arrives as null with size 0.
    blocks.Nqd = {h.NqdBlock, h.NqdBlockSize};
    blocks.FaxAddress = {fax.empty() ? nullptr : fax.data(), static_cast<DWORD>(fax.size())};
    if (withSp) blocks.Sp = {h.SpBlock, h.SpBlockSize};
    INT32 result = kDdmFailed;
    if (withSp && h.Entry.ExtractDocPropEx) {
        result = h.Entry.ExtractDocPropEx(&h, &blocks);
    } else {
        result = h.Entry.ExtractDocProp(&h, blocks.NDev.Data, blocks.NDev.Size, blocks.Nqd.Data,
                                        blocks.Nqd.Size, blocks.FaxAddress.Data, blocks.FaxAddress.Size,
                                        blocks.Sp.Data, blocks.Sp.Size);
    }
    // The fax addresses go to the library a second time as one-time data, but only after the first
    // extraction succeeded and only when there are any.
    if (result == kDdmOk && !fax.empty()) {
        DdmDocPropBlocks once{};
        once.FaxAddress = blocks.FaxAddress;
        if (withSp && h.Entry.ExtractOneTimeEx)
            result = h.Entry.ExtractOneTimeEx(&h, &once);
        else
            result = h.Entry.ExtractOneTime(&h, nullptr, 0, nullptr, 0, once.FaxAddress.Data,
                                            once.FaxAddress.Size, nullptr, 0);
    }
    return restore(result);
}

// Takes a DEVMODE from the caller, and with ex also the blocks that the library draws from it. The
// record is checked and converted in a local buffer first, and the blocks are collected aside, so
// the session's blocks change only in the commit at the end.
INT32 CDdmAccessSession::ReplaceDevmode(DWORD size, const void* buffer, bool ex, DWORD flags)
{
    DdmAccessHandle& h = m_image;
    CAccessObjects& o = *m_objects;
    if (ex && !h.Entry.ReplaceDocProp) return kDdmNotSupported;
    const bool ansi = ex && (flags & kDdmDevmodeAnsi) && h.DriverVersion != 0;
    const DWORD expected = ansi ? AnsiDevmodeSize(h.DevmodeSize) : h.DevmodeSize;
    // The size must match exactly. Unlike ExtractDevmode, a larger one is refused as well, since
    // the record's length is part of what identifies it.
    if (size != expected || expected == 0) return kDdmWrongSize;
    if (!buffer) return kDdmFailed;
    const BYTE* given = static_cast<const BYTE*>(buffer);
    const DWORD privateAt = h.DriverVersion == 0 ? kOldAnsiPrivatePart
                            : ansi               ? kAnsiPrivatePart
                                                 : kWidePrivatePart;
    WORD signature = 0;
    std::memcpy(&signature, given + privateAt, 2);
    // The signature is read from the bytes as given, at the offset for their form, before any
    // conversion. Another value means settings of another driver.
    if (signature != h.DriverSignature) return kDdmOtherSession;
    std::vector<BYTE> wide(h.DevmodeSize, 0);
    if (ansi) {
        if (!DevmodeAnsiToWide(h.PrinterName, given, wide.data(), h.DevmodeSize)) return kDdmFailed;
    } else {
        std::memcpy(wide.data(), given, h.DevmodeSize);
    }
    // The library finds the private part by the record's own sizes: they must be the session's.
    const WORD publicSize =
        U16(wide, h.DriverVersion == 0 ? offsetof(DEVMODEA, dmSize) : offsetof(DEVMODEW, dmSize));
    const WORD extra = U16(wide, h.DriverVersion == 0 ? offsetof(DEVMODEA, dmDriverExtra)
                                                      : offsetof(DEVMODEW, dmDriverExtra));
    if (DWORD(publicSize) + extra != h.DevmodeSize || publicSize != privateAt) return kDdmWrongSize;
    // ReplaceDocProp finds the new DEVMODE through the image, so it must be in place before the
    // call. The old bytes are kept for undo, which copies them into the same storage; the
    // published pointer stays valid and no Publish is needed.
    const std::vector<BYTE> before(o.devmode.begin(), o.devmode.begin() + h.DevmodeSize);
    std::memcpy(o.devmode.data(), wide.data(), h.DevmodeSize);
    if (!ex) return kDdmOk;

    const auto undo = [&]() {
        std::memcpy(o.devmode.data(), before.data(), before.size());
        return kDdmFailed;
    };
    DdmDocPropBlocks sizes{};
    // With all block pointers null the library is asked for the sizes only, so kDdmTooSmall is the
    // expected answer and even kDdmOk counts as a failure.
    if (h.Entry.ReplaceDocProp(&h, &sizes) != kDdmTooSmall) return undo();
    // Every block gets a buffer, an empty one too: a null one would ask for the sizes again.
    std::vector<BYTE> nDev(std::max<DWORD>(1, sizes.NDev.Size)), nqd(std::max<DWORD>(1, sizes.Nqd.Size)),
        fax(std::max<DWORD>(1, sizes.FaxAddress.Size)), sp(std::max<DWORD>(1, sizes.Sp.Size));
    DdmDocPropBlocks blocks{{nDev.data(), sizes.NDev.Size},
                            {nqd.data(), sizes.Nqd.Size},
                            {fax.data(), sizes.FaxAddress.Size},
                            {sp.data(), sizes.Sp.Size}};
    if (h.Entry.ReplaceDocProp(&h, &blocks) != kDdmOk) return undo();
    // What the library hands back is checked as a stored block is.
    const CBlockShape shape = NDevShape(h.DriverVersion);
    DWORD nDevData = 0, ignored = 0;
    if (blocks.NDev.Size > nDev.size() || blocks.Nqd.Size > nqd.size() ||
        blocks.FaxAddress.Size > fax.size() || blocks.Sp.Size > sp.size())
        return undo();
    // The buffers are cut to the sizes that were really written. A block of size 0 had a buffer of
    // one byte and becomes empty here, which the commit reads as not supplied.
    nDev.resize(blocks.NDev.Size);
    nqd.resize(blocks.Nqd.Size);
    fax.resize(blocks.FaxAddress.Size);
    sp.resize(blocks.Sp.Size);
    if (!BlockDataSize(nDev, shape, &nDevData)) return undo();
    if (!nqd.empty() && !BlockDataSize(nqd, InfoShape(h.DriverVersion), &ignored)) return undo();
    if (!sp.empty() && !BlockDataSize(sp, InfoShape(h.DriverVersion), &ignored)) return undo();
    CList& addresses = o.List(kDdmKindFaxAddress);
    const size_t headerSize = o.faxHeader.size();
    DWORD count = 0;
    // Behind the header there must be whole records. With a header of 8 bytes and records of 100,
    // 308 bytes give 3 addresses and 310 bytes are refused.
    if (!fax.empty()) {
        if (fax.size() < headerSize || addresses.recordSize == 0 ||
            (fax.size() - headerSize) % addresses.recordSize != 0)
            return undo();
        count = static_cast<DWORD>((fax.size() - headerSize) / addresses.recordSize);
    }
    // Commit.
    std::vector<BYTE> devmode(o.devmode.begin(), o.devmode.begin() + h.DevmodeSize);
    devmode.insert(devmode.end(), nDev.begin() + shape.dataOffset,
                   nDev.begin() + shape.dataOffset + nDevData);
    nDev.resize(shape.dataOffset + nDevData);
    o.devmode = std::move(devmode);
    o.nDev = std::move(nDev);
    // A block that the library did not supply leaves the session's present one in place instead of
    // removing it. The same holds for SPInfo and the fax addresses below.
    if (!nqd.empty()) {
        o.nqd = std::move(nqd);
        o.haveNqd = true;
    }
    if (!sp.empty()) {
        o.sp = std::move(sp);
        o.haveSp = true;
    }
    if (!fax.empty()) {
        if (headerSize) std::memcpy(o.faxHeader.data(), fax.data(), headerSize);
        addresses.records.assign(fax.begin() + headerSize, fax.end());
        addresses.flags.assign(count, kDdmRecordPresent);
    }
    Publish();
    return kDdmOk;
}

// --- the handle image -------------------------------------------------------------------------

INT32 CDdmAccessSession::ExtractData(DWORD* size, void* buffer) const
{
    if (!size) return kDdmFailed;
    // The same query rule as CopyOut, but the size is fixed, so a buffer that is too small gets
    // the answer without the size being stored.
    if (!buffer) {
        if (*size != 0) return kDdmFailed;
        *size = kDdmAccessImageSize;
        return kDdmTooSmall;
    }
    if (*size < kDdmAccessImageSize) return kDdmTooSmall;
    std::memcpy(buffer, &m_image, kDdmAccessImageSize);
    return kDdmOk;
}

INT32 CDdmAccessSession::ReplaceData(DWORD size, const void* buffer)
{
    if (size != kDdmAccessImageSize) return kDdmWrongSize;
    if (!buffer) return kDdmFailed;
    // Every field of the record names the session's own blocks, sizes and library: a record
    // that differs in any of them would hand the library a caller's pointers. Only the very
    // record of this session is taken, which changes nothing.
    if (std::memcmp(buffer, &m_image, kDdmAccessImageSize) != 0) return kDdmOtherSession;
    return kDdmOk;
}

// --- blocks: marking data, font table ---------------------------------------------------------

INT32 CDdmAccessSession::GetMarkingData(DWORD* size, void* buffer)
{
    CAccessObjects& o = *m_objects;
    if (!size) return kDdmFailed;
    // A missing block is a failure, while a block with no data has its own answer,
    // kDdmNoMarkingData. Callers can tell the two apart.
    if (!o.haveNqd) return kDdmFailed;
    const CBlockShape shape = InfoShape(m_image.DriverVersion);
    DWORD dataSize = 0;
    if (!BlockDataSize(o.nqd, shape, &dataSize)) return kDdmFailed;
    if (dataSize == 0) return kDdmNoMarkingData;
    return CopyOut(o.nqd.data() + shape.dataOffset, dataSize, size, buffer);
}

INT32 CDdmAccessSession::SetMarkingData(DWORD size, const void* data)
{
    CAccessObjects& o = *m_objects;
    if (!data || !o.haveNqd) return kDdmFailed;
    const CBlockShape shape = InfoShape(m_image.DriverVersion);
    // The block's header is kept and only its data and size field change, so there must be a block
    // already; this method cannot create the first one. The new block is built aside because data
    // might point into the present one.
    std::vector<BYTE> block(o.nqd.begin(), o.nqd.begin() + shape.dataOffset);
    block.insert(block.end(), static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    std::memcpy(block.data() + shape.sizeField, &size, sizeof(size));
    o.nqd = std::move(block);
    Publish();
    return kDdmOk;
}

// Returns the table in one form whatever the driver version: ANSI strings, each terminated, with
// an empty string at the end. The stored table is ANSI for version 0 and UTF-16 for the others,
// where it is converted string by string.
INT32 CDdmAccessSession::GetFontTable(DWORD* size, void* buffer)
{
    if (!size) return kDdmFailed;
    const std::vector<BYTE>& table = m_objects->fontTable;
    std::string pairs;
    if (m_image.DriverVersion == 0) {
        // ANSI strings up to the empty one.
        size_t at = 0;
        while (at < table.size() && table[at] != 0) {
            const auto end = std::find(table.begin() + at, table.end(), BYTE(0));
            pairs.append(table.begin() + at, end);
            pairs.push_back('\0');
            at = size_t(end - table.begin()) + 1;
        }
    } else {
        // An odd last byte is left out by the division. A last string without a terminator is
        // still taken, up to the end of the table.
        std::u16string wide(table.size() / 2, u'\0');
        if (!wide.empty()) std::memcpy(wide.data(), table.data(), wide.size() * 2);
        size_t at = 0;
        while (at < wide.size() && wide[at] != 0) {
            const size_t end = std::min(wide.find(u'\0', at), wide.size());
            pairs += Narrow(std::u16string_view(wide).substr(at, end - at));
            pairs.push_back('\0');
            at = end + 1;
        }
    }
    // An empty table gives two zero bytes, so a reader that looks for the double terminator finds
    // it.
    if (pairs.empty()) pairs.push_back('\0');
    pairs.push_back('\0');
    return CopyOut(pairs.data(), static_cast<DWORD>(pairs.size()), size, buffer);
}

INT32 CDdmAccessSession::SetFontTable(DWORD size, const void* data)
{
    if (!data) return kDdmFailed;
    const char* text = static_cast<const char*>(data);
    std::vector<BYTE> table;
    size_t at = 0;
    for (;;) {
        // Finds the end of the next string within the given size. For the six bytes A B 0 C 0 0
        // the rounds have at and end as 0 and 2, 3 and 4, then 5 and 5, where the empty string
        // ends the loop. Bytes behind it are ignored.
        const void* nul = std::memchr(text + at, 0, size - at);
        if (at >= size || !nul) return kDdmFailed; // no empty string within the size
        const size_t end = size_t(static_cast<const char*>(nul) - text);
        if (end == at) break;
        const std::string_view piece(text + at, end - at);
        if (m_image.DriverVersion == 0) {
            table.insert(table.end(), piece.begin(), piece.end());
            table.push_back(0);
        } else {
            const std::u16string wide = Widen(piece) + u'\0';
            const BYTE* bytes = reinterpret_cast<const BYTE*>(wide.data());
            table.insert(table.end(), bytes, bytes + wide.size() * 2);
        }
        at = end + 1;
    }
    // Adds the empty string that ends the table, one byte for ANSI and two for UTF-16. The example
    // of six bytes is stored as 6 bytes for version 0 and as 12 for the others.
    table.insert(table.end(), m_image.DriverVersion == 0 ? 1 : 2, 0);
    m_objects->fontTable = std::move(table);
    Publish();
    return kDdmOk;
}

// --- lists and entries ------------------------------------------------------------------------

INT32 CDdmAccessSession::GetIdList(INT32 kind, DWORD* size, WORD* count, WORD* ids)
{
    if (kind != kDdmListIds) return kDdmUnknownKind;
    if (!size || !count) return kDdmFailed;
    DdmAccessHandle& h = m_image;
    std::vector<WORD> found;
    // There is no list to ask for, so the ids from 1 to 0xFFFF are tried one by one, as a value, a
    // string and a font. The counter is a DWORD because a WORD would wrap to 0 after 0xFFFF and
    // the loop would not end.
    for (DWORD id = 1; id <= 0xFFFF; ++id) {
        INT32 value = 0;
        DWORD n = 0;
        if (h.Entry.GetValue(&h, WORD(id), &value) == kDdmOk ||
            h.Entry.GetStringData(&h, WORD(id), nullptr, &n) == kDdmTooSmall ||
            (n = 0, h.Entry.GetLogFontData(&h, WORD(id), nullptr, &n) == kDdmTooSmall))
            found.push_back(WORD(id));
    }
    const DWORD need = static_cast<DWORD>(found.size() * 2);
    // Here a null ids pointer is a query whatever *size holds. The count is stored only on
    // success, so a caller gets just the byte size from the query.
    if (!ids || *size < need) {
        *size = need;
        return kDdmTooSmall;
    }
    *count = static_cast<WORD>(found.size());
    if (need) std::memcpy(ids, found.data(), need);
    return kDdmOk;
}

INT32 CDdmAccessSession::GetNameList(INT32 kind, DWORD* size, char* buffer)
{
    if (kind != kDdmKindStamp && kind != kDdmKindFaxSender && kind != kDdmKindPaperMargin &&
        kind != kDdmKindFaxAddress && kind != kDdmKindFaxSender2)
        return kDdmUnknownKind;
    if (!size) return kDdmFailed;
    std::string names;
    // Fax addresses are an accepted kind but have no names here, so the answer for them is the
    // empty list of two zero bytes.
    if (kind != kDdmKindFaxAddress) {
        if (!m_image.Entry.GetNameFromInfo) return kDdmNotSupported;
        const CList& list = m_objects->List(kind);
        for (size_t i = 0; i < list.flags.size(); ++i) {
            if (list.flags[i] != kDdmRecordPresent) continue;
            const BYTE* record = list.records.data() + i * list.recordSize;
            DWORD n = 0;
            // Each record's name is asked for twice, for the size and then the text. One record
            // without a name fails the whole call, since a list with a gap would not match the
            // records.
            if (m_image.Entry.GetNameFromInfo(record, kind, &n, nullptr) != kDdmTooSmall || n == 0)
                return kDdmFailed;
            std::vector<char> name(n, 0);
            if (m_image.Entry.GetNameFromInfo(record, kind, &n, name.data()) != kDdmOk) return kDdmFailed;
            // The name is cut at its first zero byte and gets one terminator. Further zero bytes
            // from the library would look like the end of the list.
            names.append(name.data(), strnlen(name.data(), name.size()));
            names.push_back('\0');
        }
    }
    if (names.empty()) names.push_back('\0');
    names.push_back('\0');
    return CopyOut(names.data(), static_cast<DWORD>(names.size()), size, buffer);
}

INT32 CDdmAccessSession::Access(INT32 kind, const void* name)
{
    if (!m_image.Entry.AccessibleData) return kDdmNotSupported;
    if (!name) return kDdmFailed;
    return m_image.Entry.AccessibleData(&m_image, kind, name);
}

INT32 CDdmAccessSession::Delete(INT32 kind, const void* name)
{
    if (!m_image.Entry.DeleteData) return kDdmNotSupported;
    if (!name) return kDdmFailed;
    return m_image.Entry.DeleteData(&m_image, kind, name);
}

// Stores the current settings as an entry of a list. It first asks the library to update an
// existing entry, and only when the answer is that there is none does it add an empty record and
// ask again. Apply calls it directly, and SetSettings calls it for each named section.
INT32 CDdmAccessSession::ApplyEntry(INT32 kind, const void* name)
{
    DdmAccessHandle& h = m_image;
    if (ListIndex(kind) < 0) return kDdmUnknownKind;
    if (!h.Entry.ApplyData || !h.Entry.QueryStructSize) return kDdmNotSupported;
    if (kind == kDdmKindFaxAddress && !h.Entry.SetFaxAddressNum) return kDdmNotSupported;
    if (!name) return kDdmFailed;
    WORD record = 0;
    // For fax addresses name is not text but points to a WORD with the record number. Number 0
    // asks for a new record, so the attempt to update an existing one is skipped.
    if (kind == kDdmKindFaxAddress) std::memcpy(&record, name, sizeof(record));
    if (kind != kDdmKindFaxAddress || record != 0) {
        const INT32 result = h.Entry.ApplyData(&h, kind, 0, name);
        // Any answer but these two is final, success and real errors alike. Only a missing margin
        // or stamp entry goes on to the adding below.
        if (result != kDdmNoMarginEntry && result != kDdmNoWatermark) return result;
    }
    CList& list = m_objects->List(kind);
    if (list.recordSize == 0) list.recordSize = h.Entry.QueryStructSize(kind);
    if (list.recordSize == 0 || list.flags.size() >= 0xFFFF) return kDdmFailed;
    // The copies are for taking the new record back. They are needed whole, as the library writes
    // into the records itself during the call.
    const std::vector<BYTE> flags = list.flags, records = list.records;
    list.records.resize(list.records.size() + list.recordSize, 0);
    list.flags.push_back(kDdmRecordPresent);
    // The library fills the new record through the image, so it must see the moved buffers and the
    // raised count before it is called.
    Publish();
    INT32 result = h.Entry.ApplyData(&h, kind, 1, name);
    // A new fax address must also be entered in the fax header, whose count is kept by the library
    // and not by the list's flags. If that fails, the record is taken back too.
    if (result == kDdmOk && kind == kDdmKindFaxAddress) result = h.Entry.SetFaxAddressNum(&h, 1, 1);
    if (result != kDdmOk) {
        list.flags = flags;
        list.records = records;
        Publish();
    }
    return result;
}

INT32 CDdmAccessSession::Apply(INT32 kind, const void* name)
{
    return ApplyEntry(kind, name);
}

INT32 CDdmAccessSession::DeleteAll(INT32 kind)
{
    if (kind != kDdmKindFaxAddress) return kDdmUnknownKind;
    if (!m_image.Entry.SetFaxAddressNum) return kDdmNotSupported;
    CList& list = m_objects->List(kind);
    list.flags.clear();
    list.records.clear();
    // The emptied list is published before the library resets the count in the fax header, so it
    // does not see the old pointers.
    Publish();
    return m_image.Entry.SetFaxAddressNum(&m_image, 0, 0) == kDdmOk ? kDdmOk : kDdmFailed;
}

// --- the settings block -----------------------------------------------------------------------

INT32 CDdmAccessSession::GetSettings(DWORD* size, void* buffer)
{
    DdmAccessHandle& h = m_image;
    CAccessObjects& o = *m_objects;
    if (!h.Entry.GetFaxAddressNum || !h.Entry.EnumIds || !h.Entry.AccessibleData ||
        !h.Entry.GetStringDataStrLength)
        return kDdmNotSupported;
    if (!size) return kDdmFailed;
    if (!buffer && *size != 0) return kDdmFailed;
    const std::vector<BYTE> kept = o.devmode;
    const auto write = [&](CSettingsBlockWriter& w) -> INT32 {
        w.Header(h.DriverName, h.DriverSignature);
        // The kinds are written with 1, the session's own settings, at the end. SetSettings
        // applies the sections in the order of the block, so those settings then overwrite what
        // the entries before them left in the DEVMODE.
        static constexpr INT32 kOrder[] = {2, 3, 7, 4, 5, 1};
        for (INT32 kind : kOrder) {
            // The entries of the kind: names, record numbers, or the one section of kind 1.
            std::vector<std::vector<BYTE>> names;
            if (kind == kDdmKindIds) {
                names.emplace_back();
            } else if (kind == kDdmKindFaxAddress) {
                DWORD count = 0;
                if (!o.faxHeader.empty() && h.Entry.GetFaxAddressNum(o.faxHeader.data(), &count) != kDdmOk)
                    count = 0;
                // The entries of this kind are named by their record number as two bytes, counted
                // from 1: a count of 2 gives the names 1 and 2. Number 0 is not written, since
                // ApplyEntry takes it for a new record.
                for (DWORD i = 1; i <= std::min<DWORD>(count, 0xFFFF); ++i) {
                    const WORD number = WORD(i);
                    names.emplace_back(reinterpret_cast<const BYTE*>(&number),
                                       reinterpret_cast<const BYTE*>(&number) + 2);
                }
            } else if (h.Entry.GetNameFromInfo) {
                const CList& list = o.List(kind);
                for (size_t i = 0; i < list.flags.size(); ++i) {
                    if (list.flags[i] != kDdmRecordPresent) continue;
                    const BYTE* record = list.records.data() + i * list.recordSize;
                    DWORD n = 0;
                    if (h.Entry.GetNameFromInfo(record, kind, &n, nullptr) != kDdmTooSmall || n == 0)
                        return kDdmFailed;
                    std::vector<BYTE> name(n, 0);
                    if (h.Entry.GetNameFromInfo(record, kind, &n, reinterpret_cast<char*>(name.data())) !=
                        kDdmOk)
                        return kDdmFailed;
                    name.resize(strnlen(reinterpret_cast<const char*>(name.data()), name.size()) + 1, 0);
                    names.push_back(std::move(name));
                }
            }
            // A kind without entries writes no section at all.
            if (names.empty()) continue;
            WORD count = 0;
            // If the library names no ids for the kind, the count is set to 0 and the sections are
            // written without values.
            if (h.Entry.EnumIds(&h, kind, &count, nullptr) != kDdmTooSmall) count = 0;
            std::vector<DdmIdItem> items(count);
            if (count && h.Entry.EnumIds(&h, kind, &count, items.data()) != kDdmOk) return kDdmFailed;
            items.resize(std::min<size_t>(count, items.size()));
            for (const auto& name : names) {
                w.SectionHead(WORD(kind), WORD(items.size()), name);
                if (kind == kDdmKindIds) {
                    // The entries before this one have been loaded over the DEVMODE. The session's
                    // own settings must be back before they are read, or the last entry's values
                    // would be written in their place.
                    std::memcpy(o.devmode.data(), kept.data(), std::min(kept.size(), o.devmode.size()));
                }
                const INT32 made =
                    h.Entry.AccessibleData(&h, kind, kind == kDdmKindIds ? nullptr : name.data());
                if (made != kDdmOk) return made;
                for (const DdmIdItem& item : items) {
                    std::vector<BYTE> value;
                    INT32 result = kDdmOk;
                    if (item.Flags & (kDdmValueString | kDdmValueLogFont)) {
                        const bool text = item.Flags & kDdmValueString;
                        DWORD n = 0;
                        result = text ? h.Entry.GetStringDataStrLength(&h, item.Id, nullptr, &n)
                                      : h.Entry.GetLogFontData(&h, item.Id, nullptr, &n);
                        // A size query must be answered with kDdmTooSmall. kDdmOk would give no
                        // usable size and is turned into a failure; other errors are returned as
                        // they are.
                        if (result != kDdmTooSmall) return result == kDdmOk ? kDdmFailed : result;
                        value.assign(n, 0);
                        result = text ? h.Entry.GetStringDataStrLength(
                                            &h, item.Id, reinterpret_cast<char*>(value.data()), &n)
                                      : h.Entry.GetLogFontData(&h, item.Id, value.data(), &n);
                        value.resize(std::min<size_t>(n, value.size()));
                    } else {
                        INT32 v = 0;
                        result = h.Entry.GetValue(&h, item.Id, &v);
                        value.assign(reinterpret_cast<const BYTE*>(&v),
                                     reinterpret_cast<const BYTE*>(&v) + 4);
                    }
                    if (result != kDdmOk) return result;
                    w.Value(item.Id, item.Flags & (kDdmValueString | kDdmValueLogFont), value);
                }
            }
        }
        // The two stored blocks go in whole, header included, each as a section with a single
        // value of id 0. SetSettings reads them back as the first value of the section.
        if (o.haveNqd && !o.nqd.empty()) {
            w.SectionHead(kSectionNqd, 0, {});
            w.Value(0, 0, o.nqd);
        }
        if (o.haveSp && !o.sp.empty()) {
            w.SectionHead(kSectionSp, 0, {});
            w.Value(0, 0, o.sp);
        }
        return kDdmOk;
    };
    CSettingsBlockWriter counter(nullptr, 0);
    INT32 result = write(counter);
    // Put back before the result is looked at, since write can return in the middle of an entry.
    std::memcpy(o.devmode.data(), kept.data(), kept.size());
    if (result != kDdmOk) return result;
    if (counter.Size() > 0xFFFFFFFFu) return kDdmFailed;
    const DWORD need = static_cast<DWORD>(counter.Size());
    // The size is known only after the full counting pass, so even a size query runs through all
    // entries.
    if (!buffer || *size < need) {
        *size = need;
        return kDdmTooSmall;
    }
    CSettingsBlockWriter writer(static_cast<BYTE*>(buffer), *size);
    result = write(writer);
    std::memcpy(o.devmode.data(), kept.data(), kept.size());
    if (result != kDdmOk) return result;
    // The second pass asks the library again. If it gives more than was counted and the buffer
    // does not hold it, Finish reports this and the caller gets kDdmTooSmall.
    return writer.Finish() ? kDdmOk : kDdmTooSmall;
}

// Applies a block made by GetSettings, section by section in the block's order. The fax addresses
// are replaced by those in the block, while entries of the other lists are updated or added and
// those not named in it remain.
INT32 CDdmAccessSession::SetSettings(DWORD size, const void* data)
{
    DdmAccessHandle& h = m_image;
    CAccessObjects& o = *m_objects;
    if (!h.Entry.ApplyData || !h.Entry.SetStringDataStrLength) return kDdmNotSupported;
    if (!data) return kDdmFailed;
    std::vector<CBlockSection> sections;
    // The driver's name and signature are passed along so that a block from another driver is
    // refused before anything is changed.
    const INT32 read =
        ReadSettingsBlock({static_cast<const BYTE*>(data), size}, h.DriverName, h.DriverSignature, &sections);
    if (read != kDdmOk) return read;
    // The blocks must hold together before anything changes.
    const CBlockShape shape = InfoShape(h.DriverVersion);
    for (const CBlockSection& section : sections) {
        DWORD ignored = 0;
        if ((section.kind == kSectionNqd || section.kind == kSectionSp) &&
            !BlockDataSize(section.values.front().bytes, shape, &ignored))
            return kDdmFailed;
    }
    if (!h.Entry.SetFaxAddressNum) return kDdmFailed;
    // A block applies whole or not at all: a value the library refuses half way takes back
    // the values, records and blocks applied before it, and the fax addresses cleared first.
    const CAccessObjects::CEditable before = o.Editable();
    const auto undo = [&](INT32 result) {
        // Restoring replaces the vectors, so the image must be renewed at once; the fax header
        // comes back with them and agrees with the restored address records again.
        o.Restore(before);
        Publish();
        return result;
    };
    CList& addresses = o.List(kDdmKindFaxAddress);
    addresses.flags.clear();
    addresses.records.clear();
    Publish();
    if (h.Entry.SetFaxAddressNum(&h, 0, 0) != kDdmOk) return undo(kDdmFailed);
    for (const CBlockSection& section : sections) {
        if (section.kind == kSectionNqd || section.kind == kSectionSp) {
            const auto bytes = section.values.front().bytes;
            (section.kind == kSectionNqd ? o.nqd : o.sp).assign(bytes.begin(), bytes.end());
            (section.kind == kSectionNqd ? o.haveNqd : o.haveSp) = true;
            Publish();
            continue;
        }
        // The values of a section are first set as the current settings, and ApplyEntry then
        // stores those under the section's name. Turning the two steps round would save the entry
        // with the values of the section before it.
        for (const CBlockValue& value : section.values) {
            INT32 result = kDdmOk;
            if (value.flags & kDdmValueString) {
                result = h.Entry.SetStringDataStrLength(&h, value.id,
                                                        reinterpret_cast<const char*>(value.bytes.data()),
                                                        static_cast<DWORD>(value.bytes.size()));
            } else if (value.flags & kDdmValueLogFont) {
                result = h.Entry.SetLogFontData(&h, value.id, value.bytes.data(),
                                                static_cast<DWORD>(value.bytes.size()));
            } else {
                INT32 v = 0;
                std::memcpy(&v, value.bytes.data(), 4);
                result = h.Entry.SetValue(&h, value.id, v);
            }
            if (result != kDdmOk) return undo(result);
        }
        // A section without a name is the session's own settings. They are already in place once
        // the values are set and belong to no list.
        if (section.name.empty()) continue;
        // A fax address is always a new record.
        const WORD newRecord = 0;
        const INT32 result = ApplyEntry(section.kind, section.kind == kDdmKindFaxAddress
                                                          ? static_cast<const void*>(&newRecord)
                                                          : static_cast<const void*>(section.name.data()));
        if (result != kDdmOk) return undo(result);
    }
    return kDdmOk;
}

// --- saving -----------------------------------------------------------------------------------

namespace {

bool SetBinary(HKEY key, const std::u16string& name, const std::vector<BYTE>& bytes)
{
    return RegSetValueExW(key, name.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
           ERROR_SUCCESS;
}

bool SetDword(HKEY key, const std::u16string& name, DWORD value)
{
    return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value)) == ERROR_SUCCESS;
}

bool DeleteAllValues(HKEY key)
{
    // Reads index 0 in each round, because deleting a value moves the others down and a rising
    // index would skip every second one. A name that does not fit in 255 characters makes the
    // enumeration fail, and so the whole call.
    for (;;) {
        WCHAR name[256] = {};
        DWORD length = 256;
        const LSTATUS err = RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (err == ERROR_NO_MORE_ITEMS) return true;
        if (err != ERROR_SUCCESS || RegDeleteValueW(key, name) != ERROR_SUCCESS) return false;
    }
}

DWORD PrinterAttributes(HANDLE printer)
{
    const std::vector<BYTE> info = ReadLevel([&](BYTE* buffer, DWORD size, DWORD* needed) {
        return GetPrinterW(printer, 2, buffer, size, needed);
    });
    // Attributes that cannot be read count as 0, and saving goes on with that.
    return info.size() >= sizeof(PRINTER_INFO_2W)
               ? reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->Attributes
               : 0;
}

} // namespace

INT32 CDdmAccessSession::Save(bool forPrinter)
{
    // A version 3 session opened for the printer holds the global DEVMODE, so it cannot be saved
    // for the user alone.
    if (!forPrinter && m_image.DriverVersion == 3 && m_image.Mode == kDdmModePrinter) return kDdmFailed;
    CPrinter printer;
    // Saving for the printer needs full access to it, and saving for the user only the right to
    // use it. Without that right the opening fails before anything is written.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, forPrinter ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
    if (!OpenPrinterW(m_objects->printer.c_str(), &printer.handle, &defaults)) {
        printer.handle = nullptr;
        return kDdmFailed;
    }
    return SaveTo(printer.handle, forPrinter);
}

// Writes the parts one after another: DEVMODE, blocks, user settings, lists and font table. The
// first failure ends the call, and parts already written stay as they are. Where the blocks go
// depends on the version and the mode of the session, not on forPrinter alone.
INT32 CDdmAccessSession::SaveTo(HANDLE printer, bool forPrinter)
{
    DdmAccessHandle& h = m_image;
    CAccessObjects& o = *m_objects;
    const bool toUserKey = h.DriverVersion == 3 && h.Mode == kDdmModeUser;
    const DWORD attributes = PrinterAttributes(printer);
    // For versions 0 and 2 the DEVMODE and the blocks belong to the printer, so a save for the
    // user passes over them and writes only the user settings and the lists.
    if (h.DriverVersion == 3 || forPrinter) {
        // The DEVMODE.
        std::vector<BYTE> devmode(o.devmode.begin(), o.devmode.begin() + h.DevmodeSize);
        if (h.DriverVersion == 3) {
            PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
            // Level 9 is the user's own DEVMODE and level 8 the printer's global one. Both records
            // consist of the one DEVMODE pointer, so the same structure serves for either.
            if (!SetPrinterW(printer, h.Mode == kDdmModeUser ? 9 : 8, reinterpret_cast<LPBYTE>(&info), 0))
                return kDdmFailed;
        } else {
            std::vector<BYTE> wide;
            if (h.DriverVersion == 0) {
                // The device and form names are 32 characters each and take one more byte a
                // character in the wide record: 32 + 32 gives the 64 bytes added.
                wide.assign(devmode.size() + 64, 0);
                if (!PlvDevmodeAnsiToWide(devmode.data(), static_cast<DWORD>(devmode.size()), wide.data()))
                    return kDdmFailed;
            } else {
                wide = devmode;
            }
            // Level 2 can be set only as a whole, so the present record is read, given the new
            // DEVMODE and written back. Its other pointers lead into info, and the new one into
            // wide, so both buffers must live until SetPrinter returns.
            std::vector<BYTE> info = ReadLevel([&](BYTE* buffer, DWORD size, DWORD* needed) {
                return GetPrinterW(printer, 2, buffer, size, needed);
            });
            if (info.size() < sizeof(PRINTER_INFO_2W)) return kDdmFailed;
            auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
            level2->pDevMode = reinterpret_cast<DEVMODEW*>(wide.data());
            // With a null descriptor SetPrinter leaves the printer's security settings as they
            // are.
            if (h.DriverVersion == 2) level2->pSecurityDescriptor = nullptr;
            if (!SetPrinterW(printer, 2, info.data(), 0)) return kDdmFailed;
        }
        // The N_Dev block from the DEVMODE's tail, with the fax addresses behind its data.
        const CBlockShape shape = NDevShape(h.DriverVersion);
        const size_t nDevData = o.devmode.size() - h.DevmodeSize;
        if (o.nDev.size() != shape.dataOffset + nDevData) return kDdmFailed;
        std::memcpy(o.nDev.data() + shape.dataOffset, o.devmode.data() + h.DevmodeSize, nDevData);
        // The fax data is added to a copy. The session's own block must stay header and data only,
        // because the size comparison above depends on it.
        std::vector<BYTE> nDev = o.nDev;
        if (h.Entry.GetFaxAddressNum && h.Entry.SetFaxAddressNum && !o.faxHeader.empty()) {
            std::vector<BYTE> fax;
            if (BuildFaxAddressData(&fax) != kDdmOk) return kDdmFailed;
            nDev.insert(nDev.end(), fax.begin(), fax.end());
        }
        const std::pair<std::u16string, const std::vector<BYTE>*> blocks[] = {
            {u"N_Dev", &nDev},
            {u"NQDInfo", o.haveNqd ? &o.nqd : nullptr},
            {u"SPInfo", o.haveSp ? &o.sp : nullptr},
        };
        if (toUserKey) {
            const CKey key(CreateUserKey(UserKeyPath(printer), attributes));
            if (!key.key) return kDdmFailed;
            for (const auto& [name, block] : blocks) {
                if (!block) continue;
                // In the user's key a block is one binary value with its length beside it: N_Dev
                // and N_DevSize. In the printer's data it is written in chunks without this second
                // value.
                if (!SetBinary(key.key, name, *block) ||
                    !SetDword(key.key, name + u"Size", DWORD(block->size())))
                    return kDdmFailed;
            }
        } else {
            for (const auto& [name, block] : blocks)
                if (block && WriteChunkedData(printer, name, *block) != ERROR_SUCCESS) return kDdmFailed;
        }
        if (forPrinter && WriteChunkedData(printer, u"PrinterData", o.printerData) != ERROR_SUCCESS)
            return kDdmFailed;
    }

    // The user setting block, when it is stored already or has changed.
    if (h.Entry.GetUserSettingInfo) {
        DWORD n = 0;
        if (h.Entry.GetUserSettingInfo(&h, nullptr, &n) != kDdmTooSmall) return kDdmFailed;
        std::vector<BYTE> block(n, 0);
        if (n && h.Entry.GetUserSettingInfo(&h, block.data(), &n) != kDdmOk) return kDdmFailed;
        block.resize(std::min<size_t>(n, block.size()));
        const CKey reader(OpenUserKey(UserKeyPath(printer)));
        std::vector<BYTE> stored;
        const bool exists = ReadBinaryValue(reader.key, u"UserSettingInfo", &stored) == EReadResult::Found;
        // A block that was not stored before and still equals the one seen at opening is not
        // written, so saving does not store the library's defaults as if the user had chosen them.
        // One that is stored already is written again even when it is unchanged.
        if (exists || block != o.userSettingAtOpen) {
            const CKey key(CreateUserKey(UserKeyPath(printer), attributes));
            if (!key.key || !SetBinary(key.key, u"UserSettingInfo", block)) return kDdmFailed;
        }
    }

    // The lists.
    if (h.Entry.GetNameFromInfo) {
        auto recordName = [&](INT32 kind, const BYTE* record, std::u16string* name) {
            DWORD n = 0;
            if (h.Entry.GetNameFromInfo(record, kind, &n, nullptr) != kDdmTooSmall || n == 0) return false;
            std::vector<char> text(n, 0);
            if (h.Entry.GetNameFromInfo(record, kind, &n, text.data()) != kDdmOk) return false;
            *name = Widen(std::string_view(text.data(), strnlen(text.data(), text.size())));
            return !name->empty();
        };
        auto writeNamed = [&](INT32 kind, HKEY key) {
            const CList& list = o.List(kind);
            for (size_t i = 0; i < list.flags.size(); ++i) {
                const BYTE* record = list.records.data() + i * list.recordSize;
                std::u16string name;
                // Deleted records stay in the list so that their names are still known here and
                // the stored values can be removed. Records with neither flag are passed over.
                if (!(list.flags[i] & (kDdmRecordPresent | kDdmRecordDeleted))) continue;
                if (!recordName(kind, record, &name)) return false;
                if (list.flags[i] & kDdmRecordDeleted) {
                    const LSTATUS err = RegDeleteValueW(key, name.c_str());
                    // A record added and deleted in the same session was never stored, so a value
                    // that is not found is no error.
                    if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) return false;
                } else if (RegSetValueExW(key, name.c_str(), 0, REG_BINARY, record, list.recordSize) !=
                           ERROR_SUCCESS) {
                    return false;
                }
            }
            return true;
        };
        const CList& margins = o.List(kDdmKindPaperMargin);
        if (h.DriverVersion != 3 || h.Mode == kDdmModeUser) {
            const CKey key(CreateUserKey(UserKeyPath(printer, u"Paper Margin"), attributes));
            if (!key.key || !writeNamed(kDdmKindPaperMargin, key.key)) return kDdmFailed;
        } else {
            // The packed array is rewritten whole, so a deleted margin disappears by being left
            // out and needs no step of its own. No names are stored in this form.
            std::vector<BYTE> packed;
            for (size_t i = 0; i < margins.flags.size(); ++i)
                if (margins.flags[i] == kDdmRecordPresent)
                    packed.insert(packed.end(), margins.records.begin() + i * margins.recordSize,
                                  margins.records.begin() + (i + 1) * margins.recordSize);
            if (WriteChunkedData(printer, u"PaperMarginArray", packed) != ERROR_SUCCESS) return kDdmFailed;
        }
        if (o.List(kDdmKindStamp).recordSize) {
            const CKey key(CreateUserKey(UserKeyPath(printer, u"Stamps"), attributes));
            if (!key.key || !writeNamed(kDdmKindStamp, key.key)) return kDdmFailed;
        }
        const std::pair<INT32, const char16_t*> senders[] = {{kDdmKindFaxSender, kSenderPath},
                                                             {kDdmKindFaxSender2, kSender2Path}};
        for (const auto& [kind, path] : senders) {
            const CList& list = o.List(kind);
            if (list.recordSize == 0) continue;
            HKEY made = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                                nullptr) != ERROR_SUCCESS)
                return kDdmFailed;
            const CKey key(made);
            // The senders are stored under numbers and not under their names, so the old values
            // are removed first. Otherwise a list that became shorter would leave its last numbers
            // behind.
            if (!DeleteAllValues(key.key)) return kDdmFailed;
            DWORD position = 0;
            for (size_t i = 0; i < list.flags.size(); ++i) {
                if (list.flags[i] != kDdmRecordPresent) continue;
                // The number counts the records written and not their place in the list: of three
                // records with the second deleted, the first and third are stored as 1 and 2.
                const std::u16string name = u"KVL_FAX_SENDER" + Widen(std::to_string(++position));
                if (RegSetValueExW(key.key, name.c_str(), 0, REG_BINARY,
                                   list.records.data() + i * list.recordSize,
                                   list.recordSize) != ERROR_SUCCESS)
                    return kDdmFailed;
            }
        }
    }

    // The font table.
    if (forPrinter) {
        // The same split as at opening: version 0 uses the machine's registry key, with the length
        // in a second value, and the others the printer's data.
        if (h.DriverVersion == 0) {
            HKEY made = nullptr;
            const std::u16string path = kMachinePrinters + o.printer + u"\\PrinterDriverData";
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &made, nullptr) != ERROR_SUCCESS)
                return kDdmFailed;
            const CKey key(made);
            if (!SetBinary(key.key, u"FontSubTable", o.fontTable) ||
                !SetDword(key.key, u"FontSubTableSize", DWORD(o.fontTable.size())))
                return kDdmFailed;
        } else if (WriteChunkedData(printer, u"FontSubTable", o.fontTable) != ERROR_SUCCESS) {
            return kDdmFailed;
        }
    }
    return kDdmOk;
}

} // namespace plvddm
