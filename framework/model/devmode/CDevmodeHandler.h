#pragma once
// CDevmodeHandler: the plug-in's private DEVMODE part and the core's four DEVMODE requests.
//
// The part is a 32-byte header and the value area (little-endian):
//   0 size (header included)  4 signature 0x5A515046  8 version  12, 16, 20 copies of the three
//   24 model identifier (the number of "*ModelID:"; since version 6.5.0.0)
//   28 fresh-default flag (a part built from defaults, not yet adjusted by the first modify pass)
//   29 letter-locale flag (the user's default paper was Letter when the defaults were built)
//   30 two bytes not written   32 the value area of the private DEVMODE store (CPreservation_Devmode)
// The version is the text "6.9.0.4" packed by VersionStringToDword: 0x69000000.
//
// The handler answers OEMDM_SIZE, OEMDM_DEFAULT, OEMDM_CONVERT and OEMDM_MERGE for one printer,
// and keeps a ready-made default part in the printer's data ("Default OEM DevMode") and in the
// driver's ".dxdm" file, so that defaults need not be rebuilt from the description each time.
//
// Outside input. A private part handed in (the input of CONVERT and MERGE, a stored default)
// comes from any application or file and is read field by field: never beyond the smaller of its
// size and its size copy, and, when it lies inside the public DEVMODE handed in with it, never
// beyond that DEVMODE's dmSize + dmDriverExtra. A part is ours only when its signature and
// signature copy are ours; a part that does not even hold the header counts as foreign. Output
// parts are written only inside the output buffer (cbBufSize of the request). A stored default
// is used only when it holds more than the header, its version has the current first three
// components, and its size (both copies and the bytes stored) and model identifier are those the
// description gives now; anything else is ignored and the next source is tried.
//
// Writes of a default, only by a user who may change the printer (who can open it with every
// right; another user's default is only cached): the printer's data through such a handle; the
// default file replaced whole (written beside it, then
// renamed over it, its former last-write time kept), so a reader in another process sees the old
// part or the new one, never a mixture. Failed writes do not fail the request.
//
// The trace log. The first handler of the process finds the printer's log enabler
// (CheckLogEnabler) and reads the "Log" key of the driver's configuration file; when either
// switch exists it hands the enabler's findings and the configuration file's path to the trace
// log (CLog::SetConfig, CLog::SetConfigFilePath) before any log object is made. Without a switch
// the log is not touched at all: its process-wide settings live in the module that holds this
// handler, and are never configured for nothing.
//
// Synchronisation with the core (ModifyDevmode, ApplyCustomizedDefaults). The handler keeps one
// light accessor (CDMLiteAccess) over the DEVMODE it is given, made at the first call and then
// only pointed at each new DEVMODE. A customised driver's features are carried into the core's
// GPD or PPD options (SetOptions over the whole DEVMODE, conflicts resolved) and, where the core
// refuses them, into the public DEVMODE through the accessor; the public fields that follow the
// features are then written through CModifyDevmode. Public dmFields bits that the core changes
// while the customised defaults are carried over are put back.
//
// No lock of its own: the UI plug-in object serialises its DevMode calls;
// no exception leaves an operation. The virtual operations keep their declaration order.

#include "framework/settings/CPreservation_Devmode.h"
#include "framework/settings/devmode_merge_policy.h"

#include "platform/devmode.h"
#include "platform/printoem.h"
#include "platform/types.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct IPrintCoreHelper;

namespace Zqpf {

class CDMLiteAccess;
class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

// The header's fields.
inline constexpr DWORD kPartSizeAt = 0;
inline constexpr DWORD kPartSignatureAt = 4;
inline constexpr DWORD kPartVersionAt = 8;
inline constexpr DWORD kPartSizeCopyAt = 12;
inline constexpr DWORD kPartSignatureCopyAt = 16;
inline constexpr DWORD kPartVersionCopyAt = 20;
inline constexpr DWORD kPartModelIdAt = 24;
inline constexpr DWORD kPartFreshDefaultAt = 28;
inline constexpr DWORD kPartLetterLocaleAt = 29;
// The version text of this plug-in, and the versions that mark the part's history.
inline constexpr const char* kPartVersionText = "6.9.0.4";
inline constexpr DWORD kVersionAssumedForeign = 0x50000000; // 5.0.0.0: signature copies differ
inline constexpr DWORD kVersionFlagsOnly = 0x10000000;      // below: only the two flags are kept
inline constexpr DWORD kVersionFirstKept = 0x60000000;      // 6.0.0.0: the first upgraded
inline constexpr DWORD kVersionWithModelId = 0x65000000;    // 6.5.0.0: the model identifier
// The most a stored default may hold.
inline constexpr DWORD kMaxStoredDefault = 65536;
// Names of the stored default: read under the first, written under the second (the printer's
// data compares value names without regard to case).
inline constexpr const WCHAR* kStoredDefaultValue = u"Default OEM DevMode";
inline constexpr const WCHAR* kStoredDefaultValueWritten = u"Default OEM Devmode";
inline constexpr const WCHAR* kDefaultFileExtension = u".dxdm";

// The version text packed: the decimal number before each of the first three points goes to
// bits 28-31, 24-27 and 16-23 (each cut to its width); a component not followed by a point is
// not read, so the fourth never is. "6.9.0.4" gives 0x69000000, "6.5.0.0" 0x65000000.
DWORD VersionStringToDword(std::string_view text);
// This plug-in's version, VersionStringToDword(kPartVersionText).
DWORD CurrentPartVersion();

// The readable bytes of a private part handed in: the smaller of its size and size copy, cut to
// `room` (the bytes known to follow `part` in its buffer). An empty span for a null part or when
// the header's first 16 bytes do not fit `room`.
std::span<const BYTE> ReadablePart(const BYTE* part, UINT64 room);
// The room after `part` when it lies inside `devmode`'s dmSize + dmDriverExtra bytes, else
// `otherwise`.
UINT64 RoomInDevmode(const BYTE* part, const DEVMODEW* devmode, UINT64 otherwise);
// The version of a part as it counts: its version copy when the signature and signature copy
// are equal, else 5.0.0.0; a part too short for the header counts as 0.
DWORD EffectiveVersion(std::span<const BYTE> part);
// True when `part` carries this plug-in's signature in both places.
bool IsOwnPart(std::span<const BYTE> part);
// Carries the settings of an older part `input` forward into `output` (`outputSize` bytes,
// which already hold a current default): nothing below 6.0.0.0; from 6.5.0.0 on, and only when
// both model identifiers are equal, the input's bytes from offset 24 to its end at offset 24;
// from 6.0.0.0 up to 6.5.0.0 the same bytes at offset 28 (that form had no model identifier).
// The copy is made only when it fits inside `outputSize` and the output's own size; the output's
// bytes 0 to 23 are never written. True when something was copied.
bool UpgradePrivatePart(std::span<const BYTE> input, BYTE* output, DWORD outputSize);
// The number of the description's first top-level "*ModelID:" (decimal, or "0x" and hexadecimal
// digits, 32 bits) into *id; false when it has none or the text is no such number.
bool ReadModelId(const CDeviceDescription_PlugIn* description, DWORD* id);
// Whether the user's default paper is Letter (LOCALE_IPAPERSIZE read as at most two characters
// is "1").
bool IsLetterLocale();
// The trace log's set-up of the process (see the file comment), done by the first handler made:
// true when a switch of the log was found then and the log configured.
bool ConfigureTraceLog(HANDLE printer, const std::u16string& configPath);
// Whether the first handler of the process found a switch of the trace log (false before).
bool IsTraceLogConfigured();
// Test seam: the next handler made sets the trace log up again.
void ForgetTraceLogSetUpForTest();

class CDevmodeHandler
{
public:
    // Who made the handler.
    static constexpr DWORD kHostRenderPlugIn = 1;
    static constexpr DWORD kHostUiPlugIn = 2;

    // Keeps the printer (borrowed; it must stay open while the handler lives) and the host kind.
    CDevmodeHandler(HANDLE printer, DWORD hostKind);
    CDevmodeHandler(const CDevmodeHandler&) = delete;
    CDevmodeHandler& operator=(const CDevmodeHandler&) = delete;
    /* 0 */ virtual ~CDevmodeHandler();

    // The size of the private part: the cached default's, else a stored default's (printer data,
    // then the default file), else the value area of the description's layout plus the header,
    // rounded up to a multiple of 4. Only the header when the description cannot be had.
    /* 1 */ virtual DWORD GetDevmodeSize(const OEMDMPARAM* param);
    // Copies the cached or a stored default into the private output. E_FAIL when there is none,
    // or (with `checkLocale`) when it is a fresh default whose letter-locale flag no longer
    // matches the user's locale and the printer can be changed, so that the caller rebuilds it;
    // E_OUTOFMEMORY when the output buffer is smaller than the part.
    /* 2 */ virtual HRESULT GetDefaultDevmode(OEMDMPARAM* param, bool checkLocale);
    // Builds a default part in the private output: the header, the flags and the model
    // identifier, the description's default of every feature set through `manager` (which the
    // caller bound to the printer), then keeps it as the cached and stored default. E_FAIL
    // without a request, a public input or a manager that can list its features; E_OUTOFMEMORY
    // when the output buffer is too small.
    /* 3 */ virtual HRESULT BuildDefaultDevmode(OEMDMPARAM* param, IDeviceModelMgr* manager);
    // Turns the private input into a current part in the private output (which holds a current
    // default): a foreign input gives a fresh header and flags; an own part older than 1.0.0.0
    // gives only its two flags; a later one is upgraded (UpgradePrivatePart). A public output
    // with a negative dmPrintQuality and a positive dmYResolution takes the latter for the
    // former. E_FAIL without a request or a private output.
    /* 4 */ virtual HRESULT ConvertDevmode(OEMDMPARAM* param);
    // ConvertDevmode, the output header written again, and under the Unidrv core the paper of
    // the public input merged into the public output and DM_NUP cleared there. E_FAIL when the
    // conversion fails.
    /* 5 */ virtual HRESULT MergeDevmode(OEMDMPARAM* param);
    // The rendering plug-in's step after a merge: when the driver's configuration file has a
    // merge policy and the settings of the private output have "DevmodeEmulation" "On", the
    // public output's collation, paper source and media type are translated by it and its
    // dmFields recomputed; a resolution merge of 0 takes the printer's per-user default DEVMODE's
    // quality and resolution; a colour mode sets "OutputColor" from the public input's dmColor;
    // a media type given with a media merge picks the matching "BypassPaperType" option. S_OK,
    // also when there is nothing to do; E_FAIL without a request or when a step fails.
    /* 6 */ virtual HRESULT ApplyMergePolicy(OEMDMPARAM* param);
    // After a merge, over the light accessor (made with the user stores at the first call):
    // on a fresh part (its fresh-default flag 1) the core's paper ("PaperSize", "PageSize" under
    // PostScript) set to Letter or A4 by the part's letter-locale flag, the administrator's
    // duplex default set in the core, the TrueType default of a PCL model (ApplyTrueTypeDefault),
    // and under PostScript "%MetafileSpooling" "False" in the core, otherwise dmICMIntent 1 in
    // the public DEVMODE; on a customised driver its customised defaults carried into the core
    // (SyncCustomizedFeatures, and the paper source under Unidrv) with dmFields put back; then
    // the public fields that follow the features (CModifyDevmode::UpdateAfterMerge: the ICM and
    // zoom fields under Unidrv, the collation under PostScript); last the fresh flag is 0, so a
    // later pass does only the last two steps. Under the PostScript core `helper` must be the
    // PostScript core's (an IPrintCoreHelperPS).
    /* 7 */ virtual void ModifyDevmode(DEVMODEW* publicDevmode, PVOID privatePart, IPrintCoreHelper* helper);
    // True when the printer's data holds a current default; otherwise the default file's part,
    // when it has one, is written to the printer's data and the answer is that write's.
    /* 8 */ virtual bool EnsureStoredDefault();
    // The rendering plug-in's customised defaults after a merge: when the stored customisation
    // state of the printer says customised or cannot be read, and the description says so too,
    // SyncCustomizedFeatures (not fresh) and under Unidrv SyncPaperSource over the accessor
    // (made without the user stores at the first call); their answer. False otherwise.
    /* 9 */ virtual bool ApplyCustomizedDefaults(DEVMODEW* publicDevmode, PVOID privatePart,
                                                 IPrintCoreHelper* helper);
    // Under the PostScript core with a customised driver, every PostScript printer feature that
    // starts from its customised default gets it through `manager`; true when the last such set
    // succeeded or none was made (and always under another core).
    /* 10 */ virtual bool ApplyCustomizedPSDefaults(IDeviceModelMgr* manager);
    // The printer's data default read into the cache: the cached part (owned by the handler,
    // valid until the next read or build) when it is accepted, else null.
    /* 11 */ virtual const BYTE* ReadStoredDefault();

    // The default file's part read into the cache, as ReadStoredDefault.
    const BYTE* ReadDefaultFile();
    // Whether `part` is a part of ours that holds the whole value area of this layout: both
    // signatures ours and a size field of at least LayoutPartSize that `room` (the bytes known
    // to follow it) covers. Every entry that builds a model or an accessor over a part the
    // caller gives checks it first: ApplyMergePolicy (E_FAIL), ModifyDevmode (nothing done),
    // ApplyCustomizedDefaults (false).
    bool HoldsWholeLayout(const void* part, UINT64 room);
    // The cached default, or null when none was read or built yet.
    const BYTE* CachedDefault() const { return m_cached ? m_cache.data() : nullptr; }
    // The description of the printer (loaded on first need through the process's description);
    // null when it cannot be loaded.
    const CDeviceDescription_PlugIn* GetDescription();
    // The part size of the description's layout (see GetDevmodeSize, step 4).
    DWORD LayoutPartSize();
    // The short and long edge of the printer's form `number` (from 1, in the order the spooler
    // lists its forms), in tenths of a millimetre; false when there is no such form.
    bool GetFormSize(DWORD number, LONG* shortEdge, LONG* longEdge);
    DWORD GetHostKind() const { return m_hostKind; }
    // The path of the driver's configuration file (empty when the driver lists none) and the
    // merge policy read from it at construction (null without one).
    const std::u16string& ConfigPath() const { return m_configPath; }
    const CDevmodeMergePolicy* MergePolicy() const { return m_mergePolicy.get(); }

protected:
    // Writes size, signature and version (and their copies) at the start of `part`.
    void WriteHeader(BYTE* part);
    // The fresh-default and letter-locale flags; with a description, the model identifier.
    void FillDefaults(BYTE* part, bool withModelId);
    // Whether a stored part of `bytes` bytes is a default this handler may use (see the file
    // comment).
    bool IsAcceptedDefault(std::span<const BYTE> bytes);
    // Keeps `bytes` as the cached default (it must fit the cache).
    void KeepCached(std::span<const BYTE> bytes);
    // Writes the cached default to the printer's data and the default file; false when neither
    // could be written.
    bool StoreDefault(std::span<const BYTE> part);
    bool WriteDefaultToPrinterData(std::span<const BYTE> part);
    bool WriteDefaultFile(std::span<const BYTE> part);
    // The path of the driver's ".dxdm" file; empty when the driver lists none.
    std::u16string DefaultFilePath();
    // A fresh default whose letter-locale flag differs from the user's locale, for a user who may
    // change the printer.
    bool LocaleChanged(std::span<const BYTE> part);
    // The private DEVMODE store, initialised on first need; null when the description cannot be
    // had.
    CPreservation* Store();
    // The paper of the public input carried into the public output (Unidrv, see MergeDevmode):
    // when the private input asks for it (InputTakesItsPaper) the input's paper as it is (a
    // user-defined size with its width and length, a form with the form's edges); otherwise a
    // custom size of the output within 1 mm of the form the input names becomes that form, and
    // any other custom size the user-defined paper.
    void MergePaper(OEMDMPARAM* param);
    // Whether the private input has "ChangePaperInfoHandling" "On". Read only from an own part
    // that holds the whole value area of this layout (within its bounds, see ReadablePart);
    // false for any other.
    bool InputTakesItsPaper(const OEMDMPARAM* param);
    // The administrator's default of "Duplex" set in the core (ModifyDevmode, fresh part):
    // S_OK when set or when there is none ("None" included), E_FAIL for an unknown value or core.
    HRESULT ApplyAdminDuplexDefault(DEVMODEW* publicDevmode, IPrintCoreHelper* helper);
    // The handler's light accessor pointed at the DEVMODE (made and initialised, with or without
    // the user stores, at the first call); null when the description cannot be had.
    CDMLiteAccess* Accessor(DEVMODEW* publicDevmode, PVOID privatePart, IPrintCoreHelper* helper,
                            bool withUserStores);
    // Whether the customisation of `feature` fixes its value: DefaultOption or NotChange on a
    // fresh part, otherwise NotChange only.
    bool IsCustomizedFeature(CDMLiteAccess& lite, const std::string& feature, bool fresh);
    // A PCL model's TrueType default of a fresh DEVMODE: unless the customised driver fixes
    // "TrueTypeFont" or the administrator gives it an enforced or default option, "TTOption" is
    // "Bitmap" in a Cyrillic or Greek user locale (country 7, 30, 359), else "SubDev".
    HRESULT ApplyTrueTypeDefault(CDMLiteAccess& lite);
    // The customised defaults carried into the core: the fresh or the later-pass features,
    // under Unidrv the resolution and the TrueType option, under PostScript the PostScript
    // document features and the resolution. True when every step succeeded.
    bool SyncCustomizedFeatures(CDMLiteAccess& lite, IPrintCoreHelper* helper, bool fresh);
    // One customised feature's default set in the core by the core's keywords; when the core
    // refuses it, set in the feature through the accessor (not for "PaperType", the PostScript
    // "InputSlot" or a PostScript document feature, `postScriptMark`). True when not
    // customised or set.
    bool SyncFeatureToCore(CDMLiteAccess& lite, const std::string& feature, IPrintCoreHelper* helper,
                           bool fresh, bool postScriptMark);
    // The customised resolution ("DriverResolution" under Unidrv, else "Resolution") in the
    // public dmPrintQuality and dmYResolution; false for a resolution text without a number.
    bool SyncResolution(CDMLiteAccess& lite, bool fresh);
    // Under Unidrv, while the application chooses the tray, the customised "InputBin" in the
    // core, else its number in the public dmDefaultSource. True under another core.
    bool SyncPaperSource(CDMLiteAccess& lite, IPrintCoreHelper* helper, bool fresh);

private:
    HANDLE m_printer;
    const CDeviceDescription_PlugIn* m_description = nullptr;
    bool m_descriptionTried = false;
    CPreservation_Devmode m_store;
    bool m_storeReady = false;
    bool m_cached = false;
    std::vector<BYTE> m_cache;
    DWORD m_hostKind;
    std::u16string m_configPath;
    CDevmodeMergePolicyPtr m_mergePolicy;
    std::unique_ptr<CDMLiteAccess> m_lite;
};

} // namespace Zqpf
