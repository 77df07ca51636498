/*
 * Creates, converts and merges the plug-in's private part of a DEVMODE for one printer, and
 * carries customised defaults into the core driver. A ready default is looked for in memory, then
 * in the printer's data, then in a file of the driver, and a stored one counts only after
 * IsAcceptedDefault has checked it; BuildDefaultDevmode makes a new one from the description.
 * ConvertDevmode brings an input part into the output, MergeDevmode adds the header and the paper
 * fields, and ModifyDevmode applies first-use values while the part's fresh flag is 1.
 * Description, store, accessor and cached default are made on first use and then kept in the
 * object. Before code reads the part at the layout's offsets, the size in its header is compared
 * with the room there is.
 */
#include "framework/model/devmode/CDevmodeHandler.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CLog.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/log_enabler.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/devmode/CDMLiteAccess.h"
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"
#include "framework/model/manager/CDriverCustomizeInfo.h"
#include "framework/model/devmode/CModifyDevmode.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/manager/ILiteCustomizeAccess.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "platform/byte_reader.h"
#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/locale.h"
#include "platform/printcore.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/spooler.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>

namespace Zqpf {

namespace {

// The trace log's set-up, once per process (reset with the process state in tests).
std::mutex g_traceLogLock;
// Says that the set-up was tried, while g_traceLogConfigured says how it ended. With one flag a
// process without a log would repeat the search for each new handler. Both are read and written
// under g_traceLogLock.
bool g_traceLogSetUp = false;
bool g_traceLogConfigured = false;

void ForgetTraceLogSetUp()
{
    const std::lock_guard guard(g_traceLogLock);
    g_traceLogSetUp = false;
    g_traceLogConfigured = false;
}

// The constant exists so that the hook is registered while the program's static objects are
// initialised. The comma operator drops the call's result and yields true.
const bool kTraceLogResetRegistered = (PlvAddResetHook(&ForgetTraceLogSetUp), true);

// The storage classes whose values live in the printer's data or the user's key, each loaded
// and saved there whole.
bool IsKeptOutsideDevmode(const std::string& storageClass)
{
    // The comparison is exact. Classes such as "OEMDM_MUST", "PUBDM" or "TEMPORARY" give false,
    // and BuildDefaultDevmode then sets their defaults in the new part.
    return storageClass == "PRINTERDATA" || storageClass == "EXTERNAL" || storageClass == "EXTERNAL_PRINTERDATA";
}

// The customisation records' reads of the handler's light accessor.
class CLiteCustomizeOwner : public ILiteCustomizeAccess
{
public:
    // Keeps a reference, so the adapter must not outlive the accessor. The callers here make it on
    // the stack for the length of one method.
    explicit CLiteCustomizeOwner(CDMLiteAccess& lite) : m_lite(lite) {}
    HRESULT GetTopLevelValue(const std::string& keyword, std::string& value) override
    {
        return m_lite.GetTopLevelValue(keyword, value);
    }
    HRESULT GetFeatureValue(const std::string& feature, const std::string& keyword,
                            std::list<std::string>& values) override
    {
        return m_lite.GetFeatureValue(feature, keyword, values);
    }

private:
    CDMLiteAccess& m_lite;
};

// The customised defaults carried into the core: on a fresh part, then on later passes.
constexpr const char* kFreshCustomizedFeatures[] = {
    "PaperSize", "PaperType",    "Resolution", "Duplex", "Collate",   "Orientation", "ColorMode",
    "InputBin",  "AppZoomValue", "TTOption",   "Copies", "ICMMethod", "ICMIntent"};
// A subset of the list above. On a pass that is not fresh, features such as Copies, Duplex or
// PaperSize are not offered to the core again, so the user's later choice stays.
constexpr const char* kLaterCustomizedFeatures[] = {"InputBin", "ColorMode", "TTOption", "PaperType"};
// The PostScript document features.
constexpr const char* kPostScriptDocumentFeatures[] = {"MetafileSpool",    "MirroringImage", "NegativeImage",
                                                       "Orientation",      "OutputPSFormat", "OutputPSLevel",
                                                       "PageOrder",        "MultipleUp",     "PSErrorHandler",
                                                       "TTDownloadFormat", "ImageOrder"};

// The dots per inch of a resolution option: 0 for "Auto" (nothing to set), -1 for a text
// without a number.
int ResolutionDpi(const std::string& option, bool postScript)
{
    // The names are compared exactly and the two cores spell them differently: "dpi600" is known
    // under Unidrv, "DPI600" under PostScript. "Auto" under PostScript is in no row and gives -1,
    // which SyncResolution reports as a failure.
    struct Row
    {
        const char* option;
        int dpi;
    };
    static constexpr Row kPostScript[] = {{"DPI600", 600}, {"DPI1200", 1200}};
    static constexpr Row kUnidrv[] = {
        {"dpi200", 200}, {"dpi300", 300}, {"dpi600", 600}, {"dpi1200", 1200}, {"Auto", 0}};
    for (const Row& row : postScript ? std::span<const Row>(kPostScript) : std::span<const Row>(kUnidrv))
        if (option == row.option) return row.dpi;
    return -1;
}

// The number of a "*DdmMap:" text (decimal, or "0x" and hexadecimal digits).
bool MapNumber(const std::string& text, UINT32* number)
{
    // An entry that is missing arrives here as an empty text from FirstOf and counts as no number.
    // "0x102" gives 258, "257" gives 257.
    return !text.empty() && ParseUInt(text.c_str(), number);
}

// The first value of a list read through the accessor, or empty.
std::string FirstOf(HRESULT hr, const std::list<std::string>& values)
{
    // Callers put the reading call and the list it fills into one argument list. This works
    // because the list comes by reference and is looked at here, after the call has returned;
    // taken by value, it might be copied before it was filled.
    return hr == S_OK && !values.empty() ? values.front() : std::string();
}

DWORD LoadDword(const BYTE* p)
{
    DWORD v = 0;
    // Copies the bytes instead of casting the pointer, since a part may start at an address that
    // is not a multiple of four. The length is not checked: the caller has to know that four bytes
    // are there.
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void StoreDword(BYTE* p, DWORD v)
{
    std::memcpy(p, &v, sizeof(v));
}

WORD LoadWord(const BYTE* p)
{
    WORD v = 0;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The public DEVMODE fields the handler reads and writes, each only when dmSize covers it.
template <typename T> bool HasField(const DEVMODEW* dm, size_t offset)
{
    // A null DEVMODE has no fields, so callers can test a pointer and a field in one step.
    if (!dm) return false;
    const WORD size = LoadWord(reinterpret_cast<const BYTE*>(dm) + offsetof(DEVMODEW, dmSize));
    // The whole field has to lie within dmSize. dmFields takes four bytes at offset 72, so it
    // counts from a dmSize of 76 on. A DEVMODE of an older, shorter form is therefore never read
    // past its end.
    return offset + sizeof(T) <= size;
}
// Takes the type and the offset from one field name, so the two cannot get out of step.
#define PLV_HAS_FIELD(dm, field) HasField<decltype(DEVMODEW::field)>(dm, offsetof(DEVMODEW, field))

// The size word of the core's own part at the start of the driver data: at offset 8 under
// Unidrv (read when the driver data holds at least 11 bytes), at 114 under PostScript (at least
// 117); 0 otherwise.
DWORD CorePartSize(const DEVMODEW* dm, LONG coreKind)
{
    const DWORD extra = dm->dmDriverExtra;
    // The driver data starts directly behind the public part, and the core's own part comes first
    // in it. `dm` must not be null. The size returned is whatever the data says, so
    // BuildDefaultDevmode limits it to dmDriverExtra before it copies.
    const BYTE* core = reinterpret_cast<const BYTE*>(dm) + dm->dmSize;
    if (coreKind == kCoreDriverUnidrv && extra >= 11) return LoadWord(core + 8);
    if (coreKind == kCoreDriverPostScript && extra >= 117) return LoadWord(core + 114);
    return 0;
}

constexpr DWORD RoundUp4(DWORD value)
{
    // 93 becomes 96, and 96 stays 96. The addition wraps for values above 0xFFFFFFFC.
    return (value + 3u) & ~3u;
}

// The decimal number at the start of `text` (its leading digits), saturating.
DWORD LeadingNumber(std::string_view text)
{
    // "257 tray" gives 257, and a text without a leading digit gives 0. A caller that has to tell
    // "0" from no number must test the text itself.
    DWORD value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Stops before the multiplication could overflow: the largest value let through,
        // 0x0FFFFFFF, still fits after times ten plus nine. The bound is a little early, so
        // 2684354560 saturates although it would fit. Once saturated, the value stays so for the
        // digits that follow.
        value = value > 0x0FFFFFFF ? 0xFFFFFFFF : value * 10 + DWORD(c - '0');
    }
    return value;
}

// A printer handle with every right on the same printer, closed with the object.
class CAdministerHandle
{
public:
    // Reopens the printer by name, because the handle given may carry fewer rights. Any failure
    // leaves the handle null, and the callers take that as the sign that this user may not change
    // the printer.
    explicit CAdministerHandle(HANDLE printer)
    {
        CPrinterInfo info(printer, 4);
        if (!info.Update() || !info.GetInfo4() || !info.GetInfo4()->pPrinterName) return;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(info.GetInfo4()->pPrinterName, &m_handle, &all)) m_handle = nullptr;
    }
    // A copy would close the same handle a second time.
    CAdministerHandle(const CAdministerHandle&) = delete;
    CAdministerHandle& operator=(const CAdministerHandle&) = delete;
    ~CAdministerHandle()
    {
        if (m_handle) ClosePrinter(m_handle);
    }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

} // namespace

// --- the part's format -------------------------------------------------------------------

DWORD VersionStringToDword(std::string_view text)
{
    static constexpr int kShifts[3] = {28, 24, 16};
    static constexpr DWORD kMasks[3] = {0xF, 0xF, 0xFF};
    DWORD version = 0;
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        // A number counts only when a dot follows it, so "3.12" yields just the 3, and whatever
        // stands behind the third dot is ignored.
        const size_t dot = text.find('.', pos);
        if (dot == std::string_view::npos) break;
        // The mask keeps a number that is too large out of its neighbour's bits: 17 in the first
        // place becomes 1.
        version |= (LeadingNumber(text.substr(pos, dot - pos)) & kMasks[i]) << kShifts[i];
        pos = dot + 1;
    }
    return version;
}

DWORD CurrentPartVersion()
{
    return VersionStringToDword(kPartVersionText);
}

std::span<const BYTE> ReadablePart(const BYTE* part, UINT64 room)
{
    // Both size words have to be inside the room before they may be read. A null or too short part
    // gives an empty span, on which the readers below fail in an orderly way.
    if (!part || room < kPartSizeCopyAt + 4) return {};
    // The smallest of the three wins, so a header cannot claim more than there is. Sizes of 300
    // and 280 in a room of 512 give 280 bytes.
    const UINT64 limit =
        std::min<UINT64>({LoadDword(part + kPartSizeAt), LoadDword(part + kPartSizeCopyAt), room});
    return {part, size_t(limit)};
}

UINT64 RoomInDevmode(const BYTE* part, const DEVMODEW* devmode, UINT64 otherwise)
{
    // Without a DEVMODE to measure against, the caller's own figure holds. Callers pass either a
    // known size or the largest number, which means that this test sets no limit.
    if (!part || !devmode) return otherwise;
    const BYTE* begin = reinterpret_cast<const BYTE*>(devmode);
    const UINT64 length = UINT64(LoadWord(begin + offsetof(DEVMODEW, dmSize))) +
                          LoadWord(begin + offsetof(DEVMODEW, dmDriverExtra));
    // Compares addresses as integers, since ordering pointers into unrelated buffers is not
    // defined by the language. With a dmSize of 220 and 600 bytes of driver data, a part at offset
    // 320 has 820 - 320 = 500 bytes. A part outside this range belongs to another buffer and gets
    // `otherwise`.
    const auto at = reinterpret_cast<std::uintptr_t>(part);
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    if (at < start || at - start >= length) return otherwise;
    return length - (at - start);
}

DWORD EffectiveVersion(std::span<const BYTE> part)
{
    // The reader remembers a failed read, so one test after the three reads is enough. A part too
    // short for them has version 0.
    CByteReader reader(part);
    const DWORD signature = reader.U32At(kPartSignatureAt);
    const DWORD signatureCopy = reader.U32At(kPartSignatureCopyAt);
    const DWORD versionCopy = reader.U32At(kPartVersionCopyAt);
    if (reader.Failed()) return 0;
    // Asks only whether the two signatures agree with each other, not whether they are this
    // plug-in's; IsOwnPart answers that. When they differ, the second version word cannot be
    // relied on and a fixed version is assumed.
    return signature == signatureCopy ? versionCopy : kVersionAssumedForeign;
}

bool IsOwnPart(std::span<const BYTE> part)
{
    CByteReader reader(part);
    const DWORD signature = reader.U32At(kPartSignatureAt);
    const DWORD signatureCopy = reader.U32At(kPartSignatureCopyAt);
    return !reader.Failed() && signature == kPrivatePartSignature && signatureCopy == kPrivatePartSignature;
}

bool UpgradePrivatePart(std::span<const BYTE> input, BYTE* output, DWORD outputSize)
{
    // Copies the input from the model identifier on into an output that already has a header and
    // defaults. Each refusal comes before the copy, so on false the output is exactly as it was.
    if (!output || outputSize < kPrivatePartHeaderSize) return false;
    const DWORD version = EffectiveVersion(input);
    if (version < kVersionFirstKept || input.size() <= kPartModelIdAt) return false;
    // The output's own header limits the room too, so it has to be written before this call.
    const UINT64 room = std::min<UINT64>(outputSize, LoadDword(output + kPartSizeAt));
    const std::span<const BYTE> settings = input.subspan(kPartModelIdAt);
    UINT64 target = kPartModelIdAt;
    if (version >= kVersionWithModelId) {
        CByteReader reader(input);
        const DWORD model = reader.U32At(kPartModelIdAt);
        // Settings of another model are not taken over, as the same offsets could mean something
        // else there.
        if (reader.Failed() || model != LoadDword(output + kPartModelIdAt)) return false;
    } else {
        // In the old form the fresh flag stands where the identifier is now. The copied bytes
        // therefore move up behind the identifier, and the output keeps its own.
        target = kPartFreshDefaultAt; // the old form had no model identifier
    }
    // The first test guards the second, since the subtraction is unsigned and would wrap if the
    // settings were larger than the room. With a room of 320 and 290 bytes of settings, 30 are
    // left, so a target of 32 is refused.
    if (settings.size() > room || target > room - settings.size()) return false;
    std::memcpy(output + target, settings.data(), settings.size());
    return true;
}

bool ReadModelId(const CDeviceDescription_PlugIn* description, DWORD* id)
{
    // `id` is written just on success, so callers set it to 0 beforehand and treat a missing
    // identifier as 0.
    if (!description || !id) return false;
    std::string text;
    if (!CDXDAccess(description).GetValue(nullptr, "*ModelID:", 0, text)) return false;
    std::string_view digits = text;
    int base = 10;
    // from_chars does not take the prefix itself, so it is removed here. "0x1F" gives 31. A bare
    // "0x" is too short for this branch and then fails as a decimal number.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    if (digits.empty()) return false;
    DWORD value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The whole text has to be used up: "12 " or "12a" is refused rather than read as 12, and so
    // is a number too large for a DWORD.
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    *id = value;
    return true;
}

bool IsLetterLocale()
{
    // Windows answers with a short number text, in which "1" stands for US Letter. Anything else,
    // a failed call or a longer text included, counts as not Letter, and the default paper is then
    // A4.
    WCHAR text[3] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE, text, 3) <= 0) return false;
    return std::u16string_view(text) == u"1";
}

// --- the handler ---------------------------------------------------------------------------

bool ConfigureTraceLog(HANDLE printer, const std::u16string& configPath)
{
    // The first handler in the process decides. Later ones, even for another printer, get the same
    // answer, and their configuration path is not looked at.
    const std::lock_guard guard(g_traceLogLock);
    if (g_traceLogSetUp) return g_traceLogConfigured;
    // Is set before the work, so an attempt that ends without a log is not repeated.
    g_traceLogSetUp = true;
    std::u16string folder, enabler;
    DWORD mask = 0;
    LONG expiry = 0;
    (void)CheckLogEnabler(printer, folder, mask, expiry, enabler);
    const bool enablerExists =
        !enabler.empty() && GetFileAttributesW(enabler.c_str()) != INVALID_FILE_ATTRIBUTES;
    WCHAR value[32] = {};
    if (!configPath.empty()) GetPrivateProfileStringW(u"Log", u"Log", u"", value, 32, configPath.c_str());
    const std::u16string_view logKey(value);
    // One of two things turns the log on: an enabler file that exists, or a "Log" entry in the
    // configuration that is neither empty nor "0". The first works without a configuration file.
    if (!enablerExists && (logKey.empty() || logKey == u"0")) return false;
    CLog::SetConfigFilePath(configPath);
    CLog::SetConfig(folder, mask, expiry, enabler);
    g_traceLogConfigured = true;
    return true;
}

bool IsTraceLogConfigured()
{
    const std::lock_guard guard(g_traceLogLock);
    return g_traceLogConfigured;
}

void ForgetTraceLogSetUpForTest()
{
    ForgetTraceLogSetUp();
}

CDevmodeHandler::CDevmodeHandler(HANDLE printer, DWORD hostKind) : m_printer(printer), m_hostKind(hostKind)
{
    m_configPath = GetDependentFileByExt(printer, u".cfg");
    (void)ConfigureTraceLog(printer, m_configPath);
    // Without a configuration file there is no policy, and ApplyMergePolicy then succeeds without
    // a change.
    if (!m_configPath.empty()) m_mergePolicy.reset(LoadDevmodeMergePolicy(m_configPath.c_str()));
}

CDevmodeHandler::~CDevmodeHandler() = default;

const CDeviceDescription_PlugIn* CDevmodeHandler::GetDescription()
{
    // The pointer comes from the process-wide cache of descriptions, and this class does not free
    // it. Exceptions end here, so callers have to test for null instead.
    if (m_description) return m_description;
    try {
        m_description = CDXDSingleton::GetInstance()->Get(m_printer);
    } catch (...) {
        // A description that cannot be read: the next request tries again.
        m_description = nullptr;
    }
    return m_description;
}

CPreservation* CDevmodeHandler::Store()
{
    // The flag is set after a successful Initialize, so a call that fails now is tried again at
    // the next request.
    if (m_storeReady) return &m_store;
    const CDeviceDescription_PlugIn* description = GetDescription();
    if (!description) return nullptr;
    // The layout the settings store of the printer uses; the handler writes none of its own.
    if (!m_store.Initialize(description, m_printer, "OEMDM_MUST", nullptr, nullptr, false)) return nullptr;
    m_storeReady = true;
    return &m_store;
}

DWORD CDevmodeHandler::LayoutPartSize()
{
    CPreservation* store = Store();
    // Without a readable description the size is that of the header alone. IsAcceptedDefault
    // refuses a part of just that length, so such a state never yields a stored default.
    if (!store) return kPrivatePartHeaderSize;
    // The sum is rounded up to a multiple of four. The same figure is written to the header and
    // later compared with it, so a different rounding would make stored defaults invalid.
    return RoundUp4(store->GetRequiredSize() + kPrivatePartHeaderSize);
}

bool CDevmodeHandler::IsAcceptedDefault(std::span<const BYTE> bytes)
{
    // A stored default comes from outside the process, so its header is checked against its real
    // length and against the current description. If a test fails, the next source is tried.
    if (bytes.size() <= kPrivatePartHeaderSize || bytes.size() > kMaxStoredDefault) return false;
    CByteReader reader(bytes);
    const DWORD size = reader.U32At(kPartSizeAt);
    const DWORD sizeCopy = reader.U32At(kPartSizeCopyAt);
    const DWORD model = reader.U32At(kPartModelIdAt);
    if (reader.Failed() || !IsOwnPart(bytes) || size != bytes.size() || sizeCopy != size) return false;
    // Compares the upper 16 bits, which hold the three numbers VersionStringToDword reads.
    if ((EffectiveVersion(bytes) >> 16) != (CurrentPartVersion() >> 16)) return false;
    // A default made for another set of features has another size. Taking it would put values at
    // offsets that the present layout uses for something else.
    if (size != LayoutPartSize()) return false;
    // Stays 0 when the description names no identifier, which matches a part whose identifier was
    // left at zero.
    DWORD expectedModel = 0;
    (void)ReadModelId(GetDescription(), &expectedModel);
    return model == expectedModel;
}

void CDevmodeHandler::KeepCached(std::span<const BYTE> bytes)
{
    // Replaces the bytes that earlier calls returned pointers to, so a pointer from
    // ReadStoredDefault or ReadDefaultFile is good only until the next call of this method.
    m_cache.assign(bytes.begin(), bytes.end());
    m_cached = true;
}

const BYTE* CDevmodeHandler::ReadStoredDefault()
{
    std::vector<BYTE> bytes(kMaxStoredDefault);
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD status = GetPrinterDataExW(m_printer, u"PrinterDriverData", kStoredDefaultValue, &type,
                                           bytes.data(), kMaxStoredDefault, &needed);
    // The buffer already has the greatest size allowed, so a longer value is refused at once and
    // not fetched with a second call.
    if (status != ERROR_SUCCESS || type != REG_BINARY || needed > kMaxStoredDefault) return nullptr;
    bytes.resize(needed);
    if (!IsAcceptedDefault(bytes)) return nullptr;
    KeepCached(bytes);
    return m_cache.data();
}

std::u16string CDevmodeHandler::DefaultFilePath()
{
    return GetDependentFileByExt(m_printer, kDefaultFileExtension);
}

const BYTE* CDevmodeHandler::ReadDefaultFile()
{
    const std::u16string path = DefaultFilePath();
    if (path.empty()) return nullptr;
    // Lets others read and write the file at the same time, so a reader does not lock out another
    // process.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // One byte more than a default may hold, to tell a file that is too long.
    std::vector<BYTE> bytes(kMaxStoredDefault + 1);
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok) return nullptr;
    // A file that is too long fills the extra byte and fails the length test in IsAcceptedDefault.
    // One cut short fails because the size in its header no longer agrees.
    bytes.resize(read);
    if (!IsAcceptedDefault(bytes)) return nullptr;
    KeepCached(bytes);
    return m_cache.data();
}

bool CDevmodeHandler::WriteDefaultToPrinterData(std::span<const BYTE> part)
{
    // m_printer may have been opened just for use, so the write goes through a handle of its own
    // with full rights.
    CAdministerHandle printer(m_printer);
    if (!printer.Get()) return false;
    return SetPrinterDataExW(printer.Get(), u"PrinterDriverData", kStoredDefaultValueWritten, REG_BINARY,
                             part.data(), DWORD(part.size())) == ERROR_SUCCESS;
}

bool CDevmodeHandler::WriteDefaultFile(std::span<const BYTE> part)
{
    const std::u16string path = DefaultFilePath();
    const size_t slash = path.find_last_of(u'\\');
    if (path.empty() || slash == std::u16string::npos) return false;
    // The time is taken before the old file is replaced and is put on the new one further down, so
    // a replacement keeps the last write time.
    WIN32_FILE_ATTRIBUTE_DATA before{};
    const bool existed = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &before) != FALSE;

    // The new part goes into a file of its own beside the old one and is then renamed over it.
    const std::u16string folder = path.substr(0, slash);
    WCHAR temporary[MAX_PATH] = {};
    // This call creates the file to reserve its name. Each failure from here on has to delete it,
    // or empty files would pile up in the folder.
    if (GetTempFileNameW(folder.c_str(), u"DXM", 0, temporary) == 0) return false;
    HANDLE file =
        CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(temporary);
        return false;
    }
    DWORD written = 0;
    // A short write, as on a full disk, counts as a failure, and the old default stays in place.
    bool ok = WriteFile(file, part.data(), DWORD(part.size()), &written, nullptr) && written == part.size();
    if (ok && existed) ok = SetFileTime(file, nullptr, nullptr, &before.ftLastWriteTime) != FALSE;
    // The handle was opened without sharing, so the rename would fail while it is open.
    CloseHandle(file);
    // Both names are in one folder, so this is a plain rename. A reader finds either the old
    // default or the complete new one, not a half-written file.
    if (ok) ok = MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok) DeleteFileW(temporary);
    return ok;
}

bool CDevmodeHandler::StoreDefault(std::span<const BYTE> part)
{
    // The default of every user of the printer: only a user who may change the printer writes it,
    // in the printer's data and in the driver's folder alike.
    if (!CAdministerHandle(m_printer).Get()) return false;
    // Both writes are made before the results are combined. Written as one expression with ||, the
    // file would be skipped whenever the printer's data took the part. One success is enough,
    // since the readers try both places.
    const bool data = WriteDefaultToPrinterData(part);
    const bool file = WriteDefaultFile(part);
    return data || file;
}

DWORD CDevmodeHandler::GetDevmodeSize(const OEMDMPARAM*)
{
    // Goes from the cheapest source to the dearest. A hit in the second or third also fills the
    // cache, so the later calls of this method, which nearly each operation here makes, are cheap.
    const BYTE* part = CachedDefault();
    if (!part) part = ReadStoredDefault();
    if (!part) part = ReadDefaultFile();
    if (part) return LoadDword(part + kPartSizeAt);
    return LayoutPartSize();
}

bool CDevmodeHandler::LocaleChanged(std::span<const BYTE> part)
{
    // Looks only at a default whose fresh flag is still 1, since the paper is chosen from the
    // locale flag at that stage.
    if (part.size() <= kPartLetterLocaleAt || part[kPartFreshDefaultAt] != 1) return false;
    if (IsLetterLocale() == (part[kPartLetterLocaleAt] == 1)) return false;
    // Only a user who may change the printer rebuilds the printer's default.
    CAdministerHandle administer(m_printer);
    return administer.Get() != nullptr;
}

HRESULT CDevmodeHandler::GetDefaultDevmode(OEMDMPARAM* param, bool checkLocale)
{
    // The same order of sources as in GetDevmodeSize, so the size told to a caller belongs to the
    // part that is copied here.
    const BYTE* part = CachedDefault();
    if (!part) part = ReadStoredDefault();
    if (!part) part = ReadDefaultFile();
    if (!part) return E_FAIL;
    const std::span<const BYTE> bytes(part, LoadDword(part + kPartSizeAt));
    if (checkLocale && LocaleChanged(bytes)) return E_FAIL;
    if (!param || !param->pOEMDMOut) return E_FAIL;
    // A buffer that is too small has its own result, apart from E_FAIL for a default that is
    // missing or has to be made again.
    if (param->cbBufSize < bytes.size()) return E_OUTOFMEMORY;
    std::memcpy(param->pOEMDMOut, bytes.data(), bytes.size());
    return S_OK;
}

void CDevmodeHandler::WriteHeader(BYTE* part)
{
    // The size is that of the default in use, or of the layout when there is none. The caller must
    // have room for the whole header. Each of the three words is written twice, because the
    // readers compare the copies to recognise a damaged or foreign part.
    const DWORD size = GetDevmodeSize(nullptr);
    const DWORD version = CurrentPartVersion();
    for (DWORD at : {kPartSizeAt, kPartSizeCopyAt}) StoreDword(part + at, size);
    for (DWORD at : {kPartSignatureAt, kPartSignatureCopyAt}) StoreDword(part + at, kPrivatePartSignature);
    for (DWORD at : {kPartVersionAt, kPartVersionCopyAt}) StoreDword(part + at, version);
}

void CDevmodeHandler::FillDefaults(BYTE* part, bool withModelId)
{
    // Marks the part as unused, so the next ModifyDevmode applies the first-use values. The locale
    // flag beside it tells that call which paper to choose.
    part[kPartFreshDefaultAt] = 1;
    part[kPartLetterLocaleAt] = IsLetterLocale() ? 1 : 0;
    DWORD model = 0;
    if (withModelId && ReadModelId(GetDescription(), &model)) StoreDword(part + kPartModelIdAt, model);
}

HRESULT CDevmodeHandler::BuildDefaultDevmode(OEMDMPARAM* param, IDeviceModelMgr* manager)
{
    if (!param) return E_FAIL;
    const DWORD size = GetDevmodeSize(param);
    if (!param->pOEMDMOut) return E_FAIL;
    if (param->cbBufSize < size) return E_OUTOFMEMORY;
    BYTE* out = static_cast<BYTE*>(param->pOEMDMOut);
    // A default holds nothing the buffer held before: the unset values are zeros.
    std::memset(out, 0, size);
    WriteHeader(out);
    FillDefaults(out, manager != nullptr);

    const DEVMODEW* in = param->pPublicDMIn;
    // The buffer already holds a header, the flags and zeros at this point. Without a public
    // DEVMODE or a manager nothing more can be filled in, and nothing is cached or stored.
    if (!in || !manager) return E_FAIL;
    // A DEVMODE of the public input and the core's part, then the new part, where the settings
    // model finds the plug-in's part.
    const DWORD coreSize = std::min<DWORD>(CorePartSize(in, GetCoreDriverKind()), in->dmDriverExtra);
    const DWORD prefix = DWORD(in->dmSize) + coreSize;
    // dmDriverExtra is a WORD, so both parts together must not exceed 65535 bytes.
    if (coreSize + size > 0xFFFF) return E_FAIL;
    std::vector<BYTE> temporary(prefix + size);
    std::memcpy(temporary.data(), in, prefix);
    std::memcpy(temporary.data() + prefix, out, size);
    // The copied DEVMODE still states the input's driver data. With 1500 bytes of core part and a
    // new part of 600, the field has to say 2100, or the settings code would not see the new part
    // whole.
    const WORD extra = WORD(coreSize + size);
    std::memcpy(temporary.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, sizeof(extra));
    DEVMODEW* devmode = reinterpret_cast<DEVMODEW*>(temporary.data());

    // The description's default of every feature that has one as text (byte arrays keep zeros).
    const char** keywords = nullptr;
    DWORD count = 0;
    if (!Store() || manager->EnumFeatures(&keywords, &count) != S_OK) return E_FAIL;
    const CDeviceDescription_PlugIn* description = GetDescription();
    const CDXDAccess access(description);
    for (DWORD i = 0; i < count; ++i) {
        const char* keyword = keywords[i];
        if (!keyword) continue;
        CDxdEntryHandle feature;
        std::string dataType;
        if (access.FindEntryByValue(nullptr, "*Feature:", keyword, feature)) {
            if (access.GetValue(&feature, "*DataType:", 0, dataType)) {
                std::list<std::string> words;
                description->SplitList(dataType.c_str(), &words);
                // A type that splits into "BYTE" and a further word is an array and is left at
                // zero. A plain BYTE gives one word and goes on to its default.
                if (words.size() > 1 && words.front() == "BYTE") continue;
            }
            // A new DEVMODE carries none of the values kept in the printer's data or the user's
            // key: setting their defaults here would mark them changed in the bound settings, and
            // the next save would put the defaults over what the administrator or the user
            // stored there.
            std::string storage;
            if (access.GetValue(&feature, "*OEMDataType:", 0, storage) && IsKeptOutsideDevmode(storage))
                continue;
        }
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD length = 0;
        if (manager->GetFeatureAttribute(keyword, "DefaultOption", &type, &data, &length) != S_OK ||
            type != kADT_ASCII || !data)
            continue;
        // The length is an upper limit, and the text may end before it. The copy also supplies the
        // closing zero that c_str() needs.
        const std::string option(reinterpret_cast<const char*>(data),
                                 strnlen(reinterpret_cast<const char*>(data), length));
        const PRINT_FEATURE_OPTION pair{keyword, option.c_str()};
        // The result is not looked at: a default that is refused does not keep the remaining
        // features from getting theirs.
        DWORD written = 0;
        DWORD result = 0;
        (void)manager->SetOptionsInDevmode(devmode, DWORD(temporary.size()), FALSE, &pair, 1, &written,
                                           &result);
    }
    // Takes back the plug-in's part alone. What the calls changed in the copied public fields or
    // the core's part is dropped with the temporary buffer.
    std::memcpy(out, temporary.data() + prefix, size);
    // Cached before the attempt to store, so this handler has its default even for a user who may
    // not change the printer.
    KeepCached({out, size});
    (void)StoreDefault({out, size});
    return S_OK;
}

HRESULT CDevmodeHandler::ConvertDevmode(OEMDMPARAM* param)
{
    if (!param || !param->pOEMDMOut) return E_FAIL;
    const DWORD size = GetDevmodeSize(param);
    // The output has to hold a default already, since its signature decides below whether the
    // input is ours and its values stay where nothing is taken over.
    if (param->cbBufSize < size || size < kPrivatePartHeaderSize) return E_FAIL;
    BYTE* out = static_cast<BYTE*>(param->pOEMDMOut);
    // A part outside the public DEVMODE is a buffer of the core, of the size this handler gives.
    const BYTE* inPart = static_cast<const BYTE*>(param->pOEMDMIn);
    const std::span<const BYTE> in = ReadablePart(inPart, RoomInDevmode(inPart, param->pPublicDMIn, size));
    CByteReader reader(in);
    const DWORD inSignature = reader.U32At(kPartSignatureAt);
    // An input that is null or too short fails in the reader and is treated like a foreign one.
    if (reader.Failed() || inSignature != LoadDword(out + kPartSignatureAt)) {
        // Not ours: a fresh header and flags over the default the output holds.
        WriteHeader(out);
        FillDefaults(out, false);
    } else if (EffectiveVersion(in) < kVersionFlagsOnly) {
        // A part this old has just its two flags taken over; its settings are left out and the
        // output's defaults stay. In the newer case UpgradePrivatePart may refuse, which likewise
        // leaves the defaults.
        if (in.size() > kPartLetterLocaleAt) {
            out[kPartFreshDefaultAt] = in[kPartFreshDefaultAt];
            out[kPartLetterLocaleAt] = in[kPartLetterLocaleAt];
        }
    } else {
        (void)UpgradePrivatePart(in, out, std::min(param->cbBufSize, size));
    }

    DEVMODEW* pub = param->pPublicDMOut;
    // A negative print quality is one of the general levels of Windows, such as -4 for high, and
    // not a number of dots. With -4 and a vertical resolution of 600 the quality becomes 600, so
    // both fields name dots per inch.
    if (PLV_HAS_FIELD(pub, dmPrintQuality) && PLV_HAS_FIELD(pub, dmYResolution) && pub->dmPrintQuality < 0 &&
        pub->dmYResolution > 0)
        pub->dmPrintQuality = pub->dmYResolution;
    return S_OK;
}

HRESULT CDevmodeHandler::MergeDevmode(OEMDMPARAM* param)
{
    if (!param || FAILED(ConvertDevmode(param))) return E_FAIL;
    // Written again after the conversion, so that the output states the present size, signature
    // and version whatever the input brought.
    WriteHeader(static_cast<BYTE*>(param->pOEMDMOut));
    if (GetCoreDriverKind() != kCoreDriverUnidrv) return S_OK;
    MergePaper(param);
    DEVMODEW* pub = param->pPublicDMOut;
    // Drops the mark for pages per sheet. This step and the paper step above are for Unidrv alone;
    // a PostScript merge is done by now.
    if (PLV_HAS_FIELD(pub, dmFields)) pub->dmFields &= ~DM_NUP;
    return S_OK;
}

bool CDevmodeHandler::GetFormSize(DWORD number, LONG* shortEdge, LONG* longEdge)
{
    if (number == 0 || !shortEdge || !longEdge) return false;
    DWORD needed = 0;
    DWORD count = 0;
    // The first call has no buffer and is expected to fail; it is made to learn the size needed.
    // If a form is added before the second call, that one fails and the size counts as unknown.
    EnumFormsW(m_printer, 1, nullptr, 0, &needed, &count);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(m_printer, 1, buffer.data(), needed, &needed, &count) || count < number) return false;
    FORM_INFO_1W form;
    // The number counts from 1 in the order of the spooler's list, so form 1 is the entry at index
    // 0.
    std::memcpy(&form, buffer.data() + size_t(number - 1) * sizeof(FORM_INFO_1W), sizeof(form));
    // Forms are measured in thousandths of a millimetre and the DEVMODE in tenths, so the division
    // is by 100: A4 is 210000 by 297000 and becomes 2100 by 2970.
    const LONG width = form.Size.cx / 100;
    const LONG height = form.Size.cy / 100;
    *shortEdge = std::min(width, height);
    *longEdge = std::max(width, height);
    return true;
}

bool CDevmodeHandler::InputTakesItsPaper(const OEMDMPARAM* param)
{
    CPreservation* store = Store();
    if (!store) return false;
    const BYTE* inPart = static_cast<const BYTE*>(param->pOEMDMIn);
    const std::span<const BYTE> in =
        ReadablePart(inPart, RoomInDevmode(inPart, param->pPublicDMIn, GetDevmodeSize(param)));
    // Only an own part that holds the whole value area is read.
    if (!IsOwnPart(in) || in.size() < UINT64(kPrivatePartHeaderSize) + store->GetRequiredSize()) return false;
    const char* text = nullptr;
    // The cast removes const because GetValue takes a writable pointer. A part that is foreign, or
    // shorter than the layout, has been answered with false by now, and the merge then compares
    // sizes instead.
    return store->GetValue(const_cast<BYTE*>(in.data()) + kPrivatePartHeaderSize, "ChangePaperInfoHandling",
                           &text) == S_OK &&
           text && std::string_view(text) == "On";
}

void CDevmodeHandler::MergePaper(OEMDMPARAM* param)
{
    const DEVMODEW* in = param->pPublicDMIn;
    DEVMODEW* out = param->pPublicDMOut;
    // Both public parts must hold the paper fields; a private input must be given.
    if (!m_printer || !param->pOEMDMIn || !PLV_HAS_FIELD(in, dmPaperWidth) ||
        !PLV_HAS_FIELD(out, dmPaperWidth))
        return;
    // The test for dmPaperWidth also covers dmFields, dmPaperSize and dmPaperLength, which stand
    // before it in the structure.
    const DWORD inFields = in->dmFields;
    // The flag alone is not enough: a paper size of 0 names no form.
    const bool inNamesForm = (inFields & DM_PAPERSIZE) && in->dmPaperSize != 0;

    const DWORD outFields = out->dmFields;
    if (inNamesForm && InputTakesItsPaper(param)) {
        // The application's paper as it is: a user-defined size with its width and length, a
        // form with the form's edges.
        out->dmPaperSize = in->dmPaperSize;
        out->dmFields |= DM_PAPERSIZE;
        LONG shortEdge = 0;
        LONG longEdge = 0;
        if (in->dmPaperSize == DMPAPER_USER) {
            // A user-defined paper with a missing edge brings its number, but the output keeps its
            // own width and length.
            if (in->dmPaperWidth != 0 && in->dmPaperLength != 0) {
                out->dmPaperWidth = in->dmPaperWidth;
                out->dmPaperLength = in->dmPaperLength;
                out->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
            }
        } else if (in->dmPaperSize > 0 && GetFormSize(DWORD(in->dmPaperSize), &shortEdge, &longEdge)) {
            out->dmPaperWidth = SHORT(shortEdge);
            out->dmPaperLength = SHORT(longEdge);
            out->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        }
    } else if (!(outFields & DM_PAPERLENGTH) || !(outFields & DM_PAPERWIDTH) || (outFields & DM_PAPERSIZE)) {
        // A custom size of the output that lies within 1 mm of the form the input names takes
        // that form; otherwise it stays a user-defined size.
        // Nothing to match.
    } else {
        LONG shortEdge = 0;
        LONG longEdge = 0;
        // The fields are in tenths of a millimetre, so 10 is 1 mm. A width of 2095 matches the
        // 2100 of A4, and 2085 does not.
        const auto near = [](LONG a, LONG b) { return a - b <= 10 && b - a <= 10; };
        const LONG width = out->dmPaperWidth;
        const LONG length = out->dmPaperLength;
        // The output may lie either way round, so 2970 by 2100 also matches A4. It then gets the
        // form's edges with the shorter one as the width.
        if (inNamesForm && in->dmPaperSize > 0 &&
            GetFormSize(DWORD(in->dmPaperSize), &shortEdge, &longEdge) &&
            ((near(shortEdge, width) && near(longEdge, length)) ||
             (near(shortEdge, length) && near(longEdge, width)))) {
            out->dmPaperSize = in->dmPaperSize;
            out->dmPaperWidth = SHORT(shortEdge);
            out->dmPaperLength = SHORT(longEdge);
            out->dmFields |= DM_PAPERSIZE;
            // A form's number says it all, so the marks for width and length go. They stay for a
            // user-defined size, which is nothing without them.
            if (out->dmPaperSize != DMPAPER_USER) out->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
        } else {
            out->dmPaperSize = DMPAPER_USER;
            out->dmFields |= DM_PAPERSIZE;
        }
    }

    // The rendering plug-in turns a user-defined size wider than long.
    if (m_hostKind == kHostRenderPlugIn && out->dmPaperSize == DMPAPER_USER &&
        out->dmPaperLength < out->dmPaperWidth) {
        // A sheet of 2970 by 2100 becomes 2100 by 2970. The orientation changes with it, so the
        // page still lies on the sheet as before.
        std::swap(out->dmPaperLength, out->dmPaperWidth);
        if (PLV_HAS_FIELD(out, dmOrientation))
            out->dmOrientation =
                out->dmOrientation == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
}

bool CDevmodeHandler::HoldsWholeLayout(const void* part, UINT64 room)
{
    // The header has to fit first, as its signatures and size are read next. Callers use this test
    // before they hand the part to code that goes by the layout.
    if (!part || room < kPrivatePartHeaderSize) return false;
    const std::span<const BYTE> header(static_cast<const BYTE*>(part), kPrivatePartHeaderSize);
    if (!IsOwnPart(header)) return false;
    const DWORD size = LoadDword(header.data() + kPartSizeAt);
    // A part larger than the layout is accepted, one smaller is not. The upper bound keeps the
    // header from claiming bytes behind the buffer.
    return size >= LayoutPartSize() && size <= room;
}

HRESULT CDevmodeHandler::ApplyMergePolicy(OEMDMPARAM* param)
{
    if (!param) return E_FAIL;
    const CDevmodeMergePolicy* policy = m_mergePolicy.get();
    if (!policy || !policy->sectionPresent) return S_OK;
    // The model below reads the output at every offset of the layout: a merge that refused the
    // output leaves it as it was, however small or foreign.
    const BYTE* part = static_cast<const BYTE*>(param->pOEMDMOut);
    // When the part lies inside the public DEVMODE, the end of that DEVMODE limits it as well as
    // the caller's buffer size. Otherwise the buffer size alone counts.
    const UINT64 room = std::min<UINT64>(param->cbBufSize, RoomInDevmode(part, param->pPublicDMOut, ~UINT64(0)));
    if (!HoldsWholeLayout(part, room)) return E_FAIL;
    // The settings of the private output, read through a plug-in model of their own.
    const CDeviceDescription_PlugIn* description = GetDescription();
    if (!description) return E_FAIL;
    CDeviceModel_PlugIn model(const_cast<CDeviceDescription_PlugIn*>(description), param->pOEMDMOut,
                              m_printer);
    model.TransferSettingsEx(m_printer, 0);
    const char* emulation = nullptr;
    std::string emulationText;
    // The setting in the part comes first, and the description's default steps in when it cannot
    // be read. With anything but "On" the output stays as it is and the call succeeds.
    if (model.GetOption("DevmodeEmulation", &emulation) == S_OK && emulation) {
        emulationText = emulation;
    } else {
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        if (model.GetFeatureAttribute("DevmodeEmulation", "DefaultOption", &type, &data, &size) == S_OK &&
            type == kADT_ASCII && data)
            emulationText.assign(reinterpret_cast<const char*>(data),
                                 strnlen(reinterpret_cast<const char*>(data), size));
    }
    if (emulationText != "On") return S_OK;

    DEVMODEW* out = param->pPublicDMOut;
    // dmMediaType stands behind the other public fields this method uses, so one test covers them.
    if (!PLV_HAS_FIELD(out, dmMediaType)) return E_FAIL;
    DWORD fields = 0;
    if (MapDevmodeValues(policy, out) != kPolicyOk ||
        ComputeFieldsMask(policy, out->dmFields, out->dmCollate, &fields) != kPolicyOk)
        return E_FAIL;
    // Set after both policy steps have succeeded. The mask is worked out from the old dmFields, so
    // it has to be read before it is replaced.
    out->dmFields = fields;

    // Quality: a resolution merge of 0 takes the user's default DEVMODE of the printer.
    WORD merge = 0;
    if (GetMergeFlag(policy, kPolicyResolution, &merge) != kPolicyOk) return E_FAIL;
    if (merge == 0) {
        // Level 9 is the current user's own default for the printer. The DEVMODE it points to
        // belongs to `info`, so the two values are copied out before that object goes.
        CPrinterInfo info(m_printer, 9);
        const DEVMODEW* user = info.Update() && info.GetInfo9() ? info.GetInfo9()->pDevMode : nullptr;
        if (!PLV_HAS_FIELD(user, dmYResolution)) return E_FAIL;
        out->dmPrintQuality = user->dmPrintQuality;
        out->dmYResolution = user->dmYResolution;
    }

    // Colour.
    const WORD colorMode =
        policy->entries.size() > size_t(kPolicyColor) ? policy->entries[kPolicyColor].mode : 0;
    // Mode 0 leaves the colour setting alone. Otherwise an input in colour gives "Auto" for mode 2
    // and "Color" for other modes. An input that is not in colour, or has no colour field, gives
    // "Gray".
    if (colorMode != 0) {
        const DEVMODEW* in = param->pPublicDMIn;
        const bool color = PLV_HAS_FIELD(in, dmColor) && in->dmColor == DMCOLOR_COLOR;
        const PRINT_FEATURE_OPTION pair{"OutputColor", color ? (colorMode == 2 ? "Auto" : "Color") : "Gray"};
        DWORD result = 0;
        if (FAILED(model.SetOption(&pair, &result))) return E_FAIL;
    }

    // Media: the option of "BypassPaperType" whose number plus 513 is the media type.
    if (out->dmFields & DM_MEDIATYPE) {
        if (GetMergeFlag(policy, kPolicyMedia, &merge) != kPolicyOk) return E_FAIL;
        if (merge != 0) {
            const char** options = nullptr;
            DWORD count = 0;
            if (model.EnumOptions("BypassPaperType", &options, &count) != S_OK) return S_OK;
            for (DWORD i = 0; i < count; ++i) {
                DWORD type = 0;
                PBYTE data = nullptr;
                DWORD size = 0;
                if (!options[i] ||
                    model.GetOptionAttribute("BypassPaperType", options[i], "*DdmMap:", &type, &data,
                                             &size) != S_OK ||
                    type != kADT_ASCII || !data)
                    continue;
                const std::string number(reinterpret_cast<const char*>(data),
                                         strnlen(reinterpret_cast<const char*>(data), size));
                // With "7" in the description the media type has to be 7 + 513 = 520. The sum is
                // made in 64 bits, so a saturated number cannot wrap round to a match. The empty
                // text is excluded because it reads as 0 and would match 513.
                if (UINT64(LeadingNumber(number)) + 513 != out->dmMediaType || number.empty()) continue;
                const PRINT_FEATURE_OPTION pair{"BypassPaperType", options[i]};
                DWORD result = 0;
                // The first option that matches ends the search. If none does, the setting stays
                // and the call still succeeds.
                return SUCCEEDED(model.SetOption(&pair, &result)) ? S_OK : E_FAIL;
            }
        }
    }
    return S_OK;
}

HRESULT CDevmodeHandler::ApplyAdminDuplexDefault(DEVMODEW* publicDevmode, IPrintCoreHelper* helper)
{
    CPreConfigInfo preConfig(m_printer, m_configPath.empty() ? nullptr : m_configPath.c_str());
    std::string duplex;
    // No default from the administrator, or "None", leaves the core's duplex setting untouched and
    // is no error. The core and the pointers are therefore tested after this line.
    if (!preConfig.GetDefaultOption("Duplex", duplex) || duplex == "None") return S_OK;
    const LONG core = GetCoreDriverKind();
    if (core == kCoreDriverUnknown || !helper || !publicDevmode) return E_FAIL;
    // The cores name the same choice differently: binding on the long edge is "DuplexNoTumble" for
    // PostScript and "VERTICAL" for Unidrv. A value other than the two edges is refused.
    const bool ps = core == kCoreDriverPostScript;
    const char* option = nullptr;
    if (duplex == "DuplexLongEdge")
        option = ps ? "DuplexNoTumble" : "VERTICAL";
    else if (duplex == "DuplexShortEdge")
        option = ps ? "DuplexTumble" : "HORIZONTAL";
    else
        return E_FAIL;
    const PRINT_FEATURE_OPTION pair{"Duplex", option};
    DWORD written = 0;
    DWORD result = 0;
    // The size covers the public part and the driver data, since the core keeps its options behind
    // the public fields.
    return helper->SetOptions(publicDevmode, DWORD(publicDevmode->dmSize) + publicDevmode->dmDriverExtra,
                              TRUE, &pair, 1, &written, &result);
}

CDMLiteAccess* CDevmodeHandler::Accessor(DEVMODEW* publicDevmode, PVOID privatePart, IPrintCoreHelper* helper,
                                         bool withUserStores)
{
    if (m_lite) {
        // An accessor that exists is just pointed at the new DEVMODE and part. `helper` and
        // `withUserStores` take effect on the call that creates it, so the first successful call
        // settles them for this handler.
        m_lite->SetDevmode(publicDevmode, privatePart);
        return m_lite.get();
    }
    const CDeviceDescription_PlugIn* description = GetDescription();
    if (!description) return nullptr;
    auto lite = std::make_unique<CDMLiteAccess>(m_printer, description, publicDevmode, privatePart, helper);
    if (!lite->Initialize(withUserStores)) return nullptr;
    // Kept after Initialize has succeeded, so a failed attempt leaves nothing behind and the next
    // call starts anew.
    m_lite = std::move(lite);
    return m_lite.get();
}

bool CDevmodeHandler::IsCustomizedFeature(CDMLiteAccess& lite, const std::string& feature, bool fresh)
{
    CLiteCustomizeOwner owner(lite);
    const CCustomizeInfo customize(&owner);
    // A feature marked as not changeable is enforced on each pass. One that merely has a
    // customised default gets it on a fresh part and may be changed by the user afterwards.
    if (customize.IsNotChange(feature)) return true;
    return fresh && customize.IsUseDefaultOption(feature);
}

HRESULT CDevmodeHandler::ApplyTrueTypeDefault(CDMLiteAccess& lite)
{
    std::string language;
    // The default is chosen for PCL alone. The steps then go by rank: a customised font setting
    // wins, next a value the administrator set, and only without both does the country decide
    // between "Bitmap" and "SubDev".
    if (lite.GetValue("PDLKind", language) != S_OK || language != "PCL") return S_OK;
    if (lite.IsCustomized() && IsCustomizedFeature(lite, "TrueTypeFont", true)) return S_OK;
    CPreConfigInfo preConfig(m_printer, m_configPath.empty() ? nullptr : m_configPath.c_str());
    std::string option;
    if (preConfig.GetEnforcedOption("TrueTypeFont", option) ||
        preConfig.GetDefaultOption("TrueTypeFont", option))
        return S_OK;
    return lite.SetValue("TTOption", IsCyrillicGreekCountry() ? "Bitmap" : "SubDev");
}

bool CDevmodeHandler::SyncFeatureToCore(CDMLiteAccess& lite, const std::string& name,
                                        IPrintCoreHelper* helper, bool fresh, bool postScriptMark)
{
    const bool postScript = GetCoreDriverKind() == kCoreDriverPostScript;
    // The description's name for the tray feature differs from the list's when the core is not
    // PostScript. SyncPaperSource handles "InputBin" under its own name.
    const std::string feature = !postScript && name == "InputBin" ? std::string("DefaultSource") : name;
    // True here means that there is nothing to do, so a feature without customisation does not
    // spoil the result collected by SyncCustomizedFeatures.
    if (!IsCustomizedFeature(lite, feature, fresh)) return true;
    CLiteCustomizeOwner owner(lite);
    std::string option;
    if (!CCustomizeInfo(&owner).GetDefaultOption(feature, option)) return false;

    // The pair in the core's own keywords.
    const char* map = postScript ? "*PPDKeywordMap:" : "*GPDKeywordMap:";
    std::list<std::string> values;
    std::string coreFeature = FirstOf(lite.GetFeatureValue(feature, map, values), values);
    values.clear();
    std::string coreOption = FirstOf(lite.GetOptionValue(feature, option, map, values), values);
    if (postScript) {
        if (feature == "MultipleUp") {
            values.clear();
            UINT32 number = 0;
            const std::string text =
                FirstOf(lite.GetOptionValue(feature, option, "*DdmMap:", values), values);
            coreFeature = "%PagePerSheet";
            // A "*DdmMap:" of "0x4" gives the option "4", as the core expects a plain decimal
            // number of pages. Without a number the text is empty and the option's own name is
            // used further down.
            coreOption = MapNumber(text, &number) ? std::to_string(number) : std::string();
        } else if (feature == "InputBin") {
            coreFeature = "InputSlot";
        }
    }
    // PostScript options often need no map, as the name in the description can serve for the core
    // too. Under Unidrv an option without a map stays empty.
    if (postScript && coreOption.empty()) coreOption = option;

    // A feature the core has no keyword for is not offered to it.
    DEVMODEW* devmode = lite.GetPublicDevmode();
    if (helper && devmode && !coreFeature.empty()) {
        const PRINT_FEATURE_OPTION pair{coreFeature.c_str(), coreOption.c_str()};
        DWORD written = 0;
        DWORD result = 0;
        if (helper->SetOptions(devmode, DWORD(devmode->dmSize) + devmode->dmDriverExtra, TRUE, &pair, 1,
                               &written, &result) == S_OK)
            return true;
    }
    // The core refused it: the feature itself takes it (a tray by its number).
    std::string value = option;
    // A tray is written as a number: with "0x102" in the description the value becomes "258".
    // Without a readable number the option's name is used.
    if (coreFeature == "InputBin") {
        values.clear();
        UINT32 number = 0;
        const std::string text = FirstOf(lite.GetOptionValue(feature, option, "*DdmMap:", values), values);
        if (MapNumber(text, &number)) value = std::to_string(number);
    }
    // For these features nothing is written in place of the core's setting, so the refusal itself
    // is reported.
    if (feature == "PaperType" || coreFeature == "InputSlot" || postScriptMark) return false;
    return lite.SetValue(feature, value) == S_OK;
}

bool CDevmodeHandler::SyncResolution(CDMLiteAccess& lite, bool fresh)
{
    const bool postScript = GetCoreDriverKind() == kCoreDriverPostScript;
    const std::string feature = GetCoreDriverKind() == kCoreDriverUnidrv ? "DriverResolution" : "Resolution";
    std::string option;
    // Nothing to do when the resolution is not customised or cannot be read, and that counts as
    // success.
    if (!IsCustomizedFeature(lite, feature, fresh) || lite.GetValue(feature, option) != S_OK) return true;
    const int dpi = ResolutionDpi(option, postScript);
    if (dpi < 0) return false;
    if (dpi == 0) return true;
    // Both fields are set before the results are combined, so a refused quality does not keep the
    // vertical resolution from being written.
    const bool quality = lite.SetIntValue("PrintQuality", dpi) == S_OK;
    const bool y = lite.SetIntValue("YResolution", dpi) == S_OK;
    return quality && y;
}

bool CDevmodeHandler::SyncPaperSource(CDMLiteAccess& lite, IPrintCoreHelper* helper, bool fresh)
{
    if (GetCoreDriverKind() != kCoreDriverUnidrv) return true;
    std::string method;
    // The tray is carried over just when the application is to choose it. With another method, or
    // when the method cannot be read, the paper source stays as it is.
    if (lite.GetValue("PaperTraySelectionMethod", method) != S_OK || method != "Application") return true;
    CLiteCustomizeOwner owner(lite);
    const CCustomizeInfo customize(&owner);
    std::string option;
    if (!IsCustomizedFeature(lite, "InputBin", fresh) || !customize.GetDefaultOption("InputBin", option))
        return true;
    DEVMODEW* devmode = lite.GetPublicDevmode();
    if (helper && devmode) {
        const PRINT_FEATURE_OPTION pair{"InputBin", option.c_str()};
        DWORD written = 0;
        DWORD result = 0;
        if (helper->SetOptions(devmode, DWORD(devmode->dmSize) + devmode->dmDriverExtra, TRUE, &pair, 1,
                               &written, &result) == S_OK)
            return true;
    }
    // The core refused it: the public paper source takes the tray's number.
    std::list<std::string> values;
    UINT32 number = 0;
    const std::string text = FirstOf(lite.GetOptionValue("InputBin", option, "*DdmMap:", values), values);
    // SetIntValue takes a signed number, so a larger one would turn negative in the cast.
    if (!MapNumber(text, &number) || number > 0x7FFFFFFF) return false;
    return lite.SetIntValue("InputBin", INT(number)) == S_OK;
}

bool CDevmodeHandler::SyncCustomizedFeatures(CDMLiteAccess& lite, IPrintCoreHelper* helper, bool fresh)
{
    bool all = true;
    const std::span<const char* const> features =
        fresh ? std::span<const char* const>(kFreshCustomizedFeatures)
              : std::span<const char* const>(kLaterCustomizedFeatures);
    // `&=` evaluates the call on its right each time, so a feature the core refuses does not stop
    // those after it. The result is false if one of them failed.
    for (const char* feature : features) all &= SyncFeatureToCore(lite, feature, helper, fresh, false);
    const LONG core = GetCoreDriverKind();
    if (core == kCoreDriverUnidrv) {
        all &= SyncResolution(lite, fresh);
        if (IsCustomizedFeature(lite, "TrueTypeFont", fresh))
            all &= CModifyDevmode(nullptr, &lite).SyncTrueTypeOption("TTOption");
    } else if (core == kCoreDriverPostScript) {
        for (const char* feature : kPostScriptDocumentFeatures)
            all &= SyncFeatureToCore(lite, feature, helper, fresh, true);
        all &= SyncResolution(lite, fresh);
    }
    return all;
}

void CDevmodeHandler::ModifyDevmode(DEVMODEW* publicDevmode, PVOID privatePart, IPrintCoreHelper* helper)
{
    BYTE* part = static_cast<BYTE*>(privatePart);
    // The accessor reads and writes the part at every offset of the layout.
    if (!HoldsWholeLayout(part, RoomInDevmode(part, publicDevmode, ~UINT64(0)))) return;
    CDMLiteAccess* lite = Accessor(publicDevmode, part, helper, true);
    const LONG core = GetCoreDriverKind();
    // Read once at the start. The steps below see the same answer, although the flag itself is
    // cleared at the end.
    const bool fresh = part[kPartFreshDefaultAt] == 1;
    if (fresh) {
        if (helper && core != kCoreDriverUnknown && publicDevmode) {
            // The locale flag was stored when the default was made, so the paper follows the
            // locale of that moment and not the present one. The cores use different names for the
            // feature.
            const PRINT_FEATURE_OPTION paper{core == kCoreDriverPostScript ? "PageSize" : "PaperSize",
                                             part[kPartLetterLocaleAt] == 1 ? "Letter" : "A4"};
            const DWORD size = DWORD(publicDevmode->dmSize) + publicDevmode->dmDriverExtra;
            DWORD written = 0;
            DWORD result = 0;
            (void)helper->SetOptions(publicDevmode, size, TRUE, &paper, 1, &written, &result);
        }
        (void)ApplyAdminDuplexDefault(publicDevmode, helper);
        if (lite) (void)ApplyTrueTypeDefault(*lite);
        if (helper && core == kCoreDriverPostScript && publicDevmode) {
            const PRINT_FEATURE_OPTION spool{"%MetafileSpooling", "False"};
            DWORD written = 0;
            DWORD result = 0;
            (void)helper->SetOptions(publicDevmode,
                                     DWORD(publicDevmode->dmSize) + publicDevmode->dmDriverExtra, TRUE,
                                     &spool, 1, &written, &result);
        }
        // The field is set when the DEVMODE is long enough for it; PostScript keeps the value it
        // came with.
        if (core != kCoreDriverPostScript && PLV_HAS_FIELD(publicDevmode, dmICMIntent))
            publicDevmode->dmICMIntent = DMICM_SATURATE;
    }
    // Comes after the first-use values, so a customised default replaces what the steps above have
    // set.
    if (lite && lite->IsCustomized()) {
        // The core may change dmFields while it takes the customised defaults: they are put back.
        const bool hasFields = PLV_HAS_FIELD(publicDevmode, dmFields);
        const DWORD fields = hasFields ? publicDevmode->dmFields : 0;
        (void)SyncCustomizedFeatures(*lite, helper, fresh);
        // Runs after the list, so for "InputBin" its result is the one that stays. It has to come
        // before dmFields is put back, since the core may change that field here too.
        if (core == kCoreDriverUnidrv) (void)SyncPaperSource(*lite, helper, fresh);
        if (hasFields) publicDevmode->dmFields = fields;
    }
    if (lite && publicDevmode && core != kCoreDriverUnknown) {
        // Under PostScript the helper given is the PostScript core's.
        IPrintCoreHelperPS* postScript =
            core == kCoreDriverPostScript ? static_cast<IPrintCoreHelperPS*>(helper) : nullptr;
        (void)CModifyDevmode(nullptr, lite)
            .UpdateAfterMerge(core == kCoreDriverPostScript, postScript, m_printer);
    }
    // Cleared last, so the first-use steps run once per part. When the part was refused at the
    // top, the flag has not been touched.
    part[kPartFreshDefaultAt] = 0;
}

bool CDevmodeHandler::EnsureStoredDefault()
{
    // A default that exists only as a file is copied into the printer's data. The file has passed
    // the same check by then, and the write fails for a user without the right to change the
    // printer.
    if (ReadStoredDefault()) return true;
    const BYTE* part = ReadDefaultFile();
    if (!part) return false;
    return WriteDefaultToPrinterData({part, LoadDword(part + kPartSizeAt)});
}

bool CDevmodeHandler::ApplyCustomizedDefaults(DEVMODEW* publicDevmode, PVOID privatePart,
                                              IPrintCoreHelper* helper)
{
    const BYTE* part = static_cast<const BYTE*>(privatePart);
    if (!HoldsWholeLayout(part, RoomInDevmode(part, publicDevmode, ~UINT64(0)))) return false;
    bool loaded = false;
    const bool customized = CDriverCustomizeInfo(nullptr, m_printer).IsCustomized(&loaded);
    // A record that was loaded and says no ends the call early. When none could be loaded, the
    // description behind the accessor decides.
    if (loaded && !customized) return false;
    CDMLiteAccess* lite = Accessor(publicDevmode, privatePart, helper, false);
    if (!lite || !lite->IsCustomized()) return false;
    // The pass counts as not fresh, so just the features marked as not changeable are enforced,
    // and the user's choices for the others stay.
    const bool features = SyncCustomizedFeatures(*lite, helper, false);
    // The tray step runs whatever the features returned, because its result is taken into a
    // variable before the two are combined.
    const bool source = GetCoreDriverKind() != kCoreDriverUnidrv || SyncPaperSource(*lite, helper, false);
    return features && source;
}

bool CDevmodeHandler::ApplyCustomizedPSDefaults(IDeviceModelMgr* manager)
{
    static constexpr const char* kPrinterFeatures[] = {
        "AddEuro",         "SendCtrlDAfter", "SendCtrlDBefore",     "ConvertGraphicsTrueGray",
        "InstalledMemory", "JobTimeOut",     "MaxFontSizeAsBitmap", "MinFontSizeAsOutline",
        "OutputProtocol",  "UsedPSMemory",   "ConvertTextTrueGray", "WaitTimeOut"};
    // True also stands for nothing to do: another core, no manager, or a driver that is not
    // customised.
    if (GetCoreDriverKind() != kCoreDriverPostScript || !manager) return true;
    if (!CDriverCustomizeInfo(manager, m_printer).IsCustomized()) return true;
    const CCustomizeInfo customize(manager);
    bool last = true;
    for (const char* feature : kPrinterFeatures) {
        std::string option;
        // Takes just the features marked to use their customised default and skips one for which
        // no default can be read.
        if (!customize.IsUseDefaultOption(feature) || !customize.GetDefaultOption(feature, option)) continue;
        last = manager->SetOptionString(feature, option) == S_OK;
    }
    // The result is that of the last feature set, or true when none was.
    return last;
}

} // namespace Zqpf
