/*
 * Gives a set of printer features their own answers where the stored option is not enough: from
 * the devmode, the registry, the user's locale, administrator presets, COM or the current options
 * of other features. A typical override picks out the case it handles, often the attribute
 * "DefaultOption", and passes the rest to CFeature_PlugIn. Answers go out as bare pointers, so the
 * text or bytes behind them live in literals, in members of the feature or in its option map.
 * Several defaults are worked out on the first request and kept in a member, and later requests
 * then skip the lookup. Some getters also write: the input bin brings itself and "InputSlot" into
 * line while being read, and the warning feature copies the registry's answer into the stored
 * option.
 */
#include "framework/model/features/CFeature_Special.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CFeatureDataCache.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/description/CResourceHandler.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/outside/CDefaultFolder.h"
#include "framework/model/devmodels/CDeviceModelContainer.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/features/feature_text.h"
#include "framework/model/paper/regional_paper.h"
#include "framework/settings/user_registry.h"

#include "platform/combase.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <list>
#include <stdexcept>
#include <string_view>

namespace Zqpf {

namespace {

// Type code that goes with the raw-byte defaults; text defaults carry CFeature::kTypeText instead.
constexpr DWORD kTypeBinary = 7;

// Compares contents, not pointers. A null text equals nothing, so callers may pass an attribute
// name or option without checking it first.
bool Is(const char* text, std::string_view expected)
{
    return text && expected == text;
}

// The manager's current option of `feature`; false when it cannot be read.
bool OptionOf(IDeviceModelMgr* owner, const char* feature, const char** option)
{
    // The order of the tests matters: the owner is checked before it is called, and the option is
    // looked at after the call has succeeded. S_OK with a null option still counts as not
    // readable.
    return owner && owner->GetOption(feature, option) == S_OK && *option;
}

// The option of `feature` reads and is `expected`.
bool OptionIs(IDeviceModelMgr* owner, const char* feature, std::string_view expected)
{
    const char* option = nullptr;
    return OptionOf(owner, feature, &option) && expected == option;
}

// The option of `feature` reads and is not `other`.
bool OptionIsNot(IDeviceModelMgr* owner, const char* feature, std::string_view other)
{
    // Not the negation of OptionIs: an option that cannot be read makes both false. A printer
    // without "PunchHoleInMenu" is therefore not taken to be punching just because the option is
    // not "None".
    const char* option = nullptr;
    return OptionOf(owner, feature, &option) && other != option;
}

// Hands out the address of `bytes` without copying, so the storage must outlive the caller's use
// of it; a local buffer must not be passed here. The const is cast away only to fit the PBYTE out
// parameter.
HRESULT AnswerBytes(DWORD typeCode, const void* bytes, DWORD length, DWORD* type, PBYTE* data, DWORD* size)
{
    // Checked before anything is written, so a call without a data pointer leaves type and size
    // untouched. Those two are optional, the data pointer is not.
    if (!data) return E_FAIL;
    if (type) *type = typeCode;
    *data = static_cast<PBYTE>(const_cast<void*>(bytes));
    if (size) *size = length;
    return S_OK;
}

HRESULT AnswerText(const char* text, DWORD* type, PBYTE* data, DWORD* size)
{
    // The size counts the terminating zero: "Off" is reported as 4 bytes.
    return AnswerBytes(CFeature::kTypeText, text, static_cast<DWORD>(std::strlen(text) + 1), type, data,
                       size);
}

// An option text that stands for no value: empty, or zero digits only.
bool IsZeroText(const char* text)
{
    // Null is no text at all and so not a zero text, which lets DefaultForZero pass a null on
    // unchanged. As examples, "" and "0000" are zero texts, "0010" is not.
    if (!text) return false;
    for (const char* p = text; *p; ++p)
        if (*p != '0') return false;
    return true;
}

// Needs `length` readable bytes at `bytes`; callers compare the buffer size with the length before
// they call.
bool IsAllZero(const void* bytes, size_t length)
{
    const BYTE* p = static_cast<const BYTE*>(bytes);
    return std::all_of(p, p + length, [](BYTE b) { return b == 0; });
}

// True when the paper source of `devmode` (a buffer of `size` bytes; 0: not known) is 15, the
// source of the form.
bool IsFormSource(const DEVMODEW* devmode, DWORD size)
{
    // One past the last byte of dmDefaultSource: in the Windows layout the field starts at 88, so
    // this is 90. A known buffer size is compared first, because dmSize itself may be read only
    // when the buffer reaches that far. dmSize must then cover the field too, otherwise the
    // structure does not claim to contain a source.
    constexpr DWORD kEnd = offsetof(DEVMODEW, dmDefaultSource) + sizeof(SHORT);
    if (!devmode || (size != 0 && size < kEnd) || devmode->dmSize < kEnd) return false;
    return devmode->dmDefaultSource == 15;
}

// True when the value `name` exists under HKEY_CURRENT_USER\`keyPath`.
bool UserValueExists(const std::u16string& keyPath, const std::u16string& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD size = 0;
    // With a null data pointer the query reports just type and size, so a value of whatever type
    // or length counts as existing. The contents are not looked at.
    const bool found = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

// True when the printer's own per-user key exists (nothing is created).
bool PrinterUserKeyExists(HANDLE printer)
{
    std::u16string path;
    try {
        if (!GetPrinterUserKey(printer, path)) return false;
    } catch (const std::exception&) {
        // The printer's description cannot be loaded: it has no per-user store.
        return false;
    }
    return CCurrentUserRegAccess(path).IsKeyExist();
}

} // namespace

// ---- CFeature_InputBin ----------------------------------------------------------------------

CFeature_InputBin::CFeature_InputBin(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                     const char* keyword, const CDxdEntryHandle& entry, bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
    // The bins name their slots even when the feature itself maps no core feature.
    if (!IsMapped()) LoadOptionKeywordMap(container);
}

// Judged by the container not being a Unidrv one. The owner is part of the test so that code
// behind it may use m_owner without a check of its own; the getters and setters below rely on
// that.
bool CFeature_InputBin::IsPostScript() const
{
    return m_container && !m_container->IsUnidrv() && m_owner;
}

// Goes from a core slot back to a bin, the reverse of MapOptionToCore. Returns null when no bin
// maps to the slot or when those that do are barred. The pointer refers to a key in m_optionMap
// and holds as long as that entry does. m_owner must not be null, which the callers ensure through
// IsPostScript.
const char* CFeature_InputBin::BinForSlot(const char* slot)
{
    if (!slot) return nullptr;
    // Copied because the macro below is evaluated against the same manager the slot text was read
    // from; the comparison then does not depend on that pointer staying valid.
    const std::string wanted = slot;
    std::list<std::string> barred;
    (void)EvaluateConstraintMacro(m_owner->GetPlugInDescription(), m_owner,
                                  "@CM_InputBin_CannotSelectWhen_HCFTray", "InputBin", &barred);
    // Several bins may share one slot, and the first one not barred wins. If bins A and B both map
    // to slot S and the macro bars A, the answer for S is B. If the macro leaves the list empty,
    // nothing is excluded.
    for (const auto& [bin, core] : m_optionMap)
        if (core == wanted && std::find(barred.begin(), barred.end(), bin) == barred.end())
            return bin.c_str();
    return nullptr;
}

// Stores the bin first and then moves the core feature "InputSlot" along, so the two agree right
// after a change. If the base does not return S_OK, the slot is left alone.
HRESULT CFeature_InputBin::DoSetOption(const char* option, DWORD* result)
{
    const HRESULT hr = CFeature_PlugIn::DoSetOption(option, result);
    if (hr != S_OK || !IsPostScript()) return hr;
    const char* mapped = nullptr;
    // A bin without a core mapping leaves the slot as it is. The outcome of setting the slot is
    // dropped on purpose: the bin has already been stored, and the caller asked about the bin.
    if (MapOptionToCore(option, &mapped)) (void)m_owner->SetOption("InputSlot", mapped, nullptr);
    return S_OK;
}

// The devmode counterpart of DoSetOption: the bin goes into the given devmode first, then the
// matching slot into the same one.
HRESULT CFeature_InputBin::DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                 DWORD* written, DWORD* result)
{
    const HRESULT hr = CFeature_PlugIn::DoSetOptionsInDevmode(devmode, size, resolveConflicts, pairs, count,
                                                              written, result);
    if (hr != S_OK || !IsPostScript() || !pairs || count == 0) return hr;
    const char* mapped = nullptr;
    // Looks at the first pair alone. The slot is written with null for both counters, so `written`
    // and `result` keep reporting what the base did for the caller's own pairs.
    if (MapOptionToCore(pairs[0].pszOption, &mapped)) {
        const PRINT_FEATURE_OPTION slot{"InputSlot", mapped};
        (void)m_owner->SetOptionsInDevmode(devmode, size, resolveConflicts, &slot, 1, nullptr, nullptr);
    }
    return hr;
}

// Reading can change state here. The slot may have been set without going through this feature, so
// the bin is compared with it and one of the two is corrected before the answer is given.
HRESULT CFeature_InputBin::DoGetOption(const char** option)
{
    const HRESULT hr = CFeature_PlugIn::DoGetOption(option);
    if (hr != S_OK || !option || !*option || !IsPostScript()) return hr;
    const char* slot = nullptr;
    const char* mapped = nullptr;
    // Nothing is reconciled when the slot cannot be read, when the bin has no core mapping, or
    // when both already agree; the stored bin is then the answer.
    if (m_owner->GetOption("InputSlot", &slot) != S_OK || !slot || !MapOptionToCore(*option, &mapped) ||
        std::strcmp(mapped, slot) == 0)
        return hr;
    // The bin follows the slot when a bin may; otherwise the slot follows the bin.
    if (const char* bin = BinForSlot(slot)) {
        // Example: the stored bin maps to slot S1 but the manager reads S2. If a permitted bin B
        // maps to S2, B is stored and returned. DoSetOption also sets the slot again, to the S2 it
        // already holds. If no such bin exists, the slot is put back to S1 and the stored bin is
        // returned.
        DWORD result = 0;
        (void)DoSetOption(bin, &result);
        *option = bin;
        return S_OK;
    }
    (void)m_owner->SetOption("InputSlot", mapped, nullptr);
    // *option still holds the bin read by the base, which the slot has now been asked to follow.
    return hr;
}

// Same reconciliation as DoGetOption, but both values are read from and corrected in the given
// devmode, not in the manager's current options.
HRESULT CFeature_InputBin::DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    const HRESULT hr = CFeature_PlugIn::DoGetOptionFromDevmode(devmode, size, option);
    if (hr != S_OK || !option || !*option || !IsPostScript()) return hr;
    const char* slot = nullptr;
    const char* mapped = nullptr;
    if (m_owner->GetOptionFromDevmode(devmode, size, "InputSlot", &slot) != S_OK || !slot ||
        !MapOptionToCore(*option, &mapped) || std::strcmp(mapped, slot) == 0)
        return hr;
    if (const char* bin = BinForSlot(slot)) {
        // Calls the base version rather than this class's override, since the slot in the devmode
        // already has the value the bin is being fitted to and needs no second write. Conflict
        // resolution is off, so a plain read does not ask for other options to be rearranged.
        const PRINT_FEATURE_OPTION pair{m_keyword, bin};
        (void)CFeature_PlugIn::DoSetOptionsInDevmode(devmode, size, FALSE, &pair, 1, nullptr, nullptr);
        *option = bin;
        return S_OK;
    }
    // No usable bin for the slot: the slot in the devmode is set to match the bin instead, and the
    // bin read above stays the answer.
    const PRINT_FEATURE_OPTION pair{"InputSlot", mapped};
    (void)m_owner->SetOptionsInDevmode(devmode, size, FALSE, &pair, 1, nullptr, nullptr);
    return hr;
}

// ---- CFeature_DefaultSource -----------------------------------------------------------------

CFeature_DefaultSource::CFeature_DefaultSource(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                               const char* keyword, const CDxdEntryHandle& entry,
                                               bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

// The form source in the manager's public devmode overrides whatever option is stored. Nothing is
// written back, so the stored option shows again once the source is no longer 15. Size 0 is passed
// because the buffer's length is not known here, leaving dmSize as the bound.
HRESULT CFeature_DefaultSource::DoGetOption(const char** option)
{
    if (option && m_owner && IsFormSource(m_owner->GetPublicData(), 0)) {
        *option = m_formSource;
        return S_OK;
    }
    return CFeature_PlugIn::DoGetOption(option);
}

HRESULT CFeature_DefaultSource::DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    // A given devmode is judged by itself, even when the manager's own one differs. The public
    // data is consulted only when no devmode is passed.
    const bool formSource =
        devmode ? IsFormSource(devmode, size) : m_owner && IsFormSource(m_owner->GetPublicData(), 0);
    if (option && formSource) {
        *option = m_formSource;
        return S_OK;
    }
    return CFeature_PlugIn::DoGetOptionFromDevmode(devmode, size, option);
}

// ---- CFeature_AccountingSystem --------------------------------------------------------------

CFeature_AccountingSystem::CFeature_AccountingSystem(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                                     const char* keyword, const CDxdEntryHandle& entry,
                                                     bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

// Finds out by making the object and letting it go again, so a tool that is registered but cannot
// be loaded or lacks the interface counts as not installed. Every call repeats the attempt.
bool CFeature_AccountingSystem::IsAccountingToolInstalled()
{
    static constexpr CLSID kTool = {
        0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
    static constexpr IID kToolInterface = {
        0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};
    // A thread already in the other apartment can still make the object; only an entry of our
    // own is paired with a CoUninitialize.
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE means COM is already running on this thread in another mode, so creation
    // can go ahead. With any other failure COM is not available and the question ends here.
    if (FAILED(entered) && entered != RPC_E_CHANGED_MODE) return false;
    IUnknown* tool = nullptr;
    const HRESULT made = CoCreateInstance(kTool, nullptr, CLSCTX_INPROC_SERVER, kToolInterface,
                                          reinterpret_cast<void**>(&tool));
    const bool installed = SUCCEEDED(made) && tool;
    // The object has to be released before CoUninitialize, which may unload the server that holds
    // its code.
    if (tool) tool->Release();
    // S_FALSE, meaning COM was already initialised in the same mode, also counts as success and
    // also needs its CoUninitialize. RPC_E_CHANGED_MODE does not, because that call added no
    // reference.
    if (SUCCEEDED(entered)) CoUninitialize();
    return installed;
}

// The base answers first; the default is then replaced by m_standard when the feature set can be
// read and the accounting tool cannot be used. Other attributes pass through as the base gave
// them.
HRESULT CFeature_AccountingSystem::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data,
                                                         DWORD* size)
{
    const HRESULT answer = CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    if (!Is(name, "DefaultOption") || !data) return answer;
    // "ZQ" with the tool installed keeps the base's default; "ZQ" without it, or another feature
    // set, gets m_standard. An unreadable feature set also keeps the base's default. The COM probe
    // comes last in the condition, so it runs only for "ZQ".
    const char* featureSet = nullptr;
    if (OptionOf(m_owner, "pfsst_FeatureSet", &featureSet) &&
        !(Is(featureSet, "ZQ") && IsAccountingToolInstalled()))
        (void)AnswerText(m_standard.c_str(), type, data, size);
    return answer;
}

// ---- CFeature_FormFolder --------------------------------------------------------------------

CFeature_FormFolder::CFeature_FormFolder(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                         const char* keyword, const CDxdEntryHandle& entry)
    : CFeature_PlugIn(owner, container, keyword, entry, false)
{
}

HRESULT CFeature_FormFolder::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size)
{
    if (!Is(name, "DefaultOption")) return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    // A separate flag, not a test for an empty string, marks the work as done, so an empty folder
    // is remembered as well and not looked up again.
    if (!m_folderKnown) {
        // The folder string of the form overlays.
        constexpr int kSubFolderString = 26105;
        CDefaultFolder folder(m_owner ? m_owner->GetPlugInDescription() : nullptr, kSubFolderString);
        // Kept in a member because AnswerText hands out a pointer to it. The lookup works in
        // UTF-16 while option texts are narrow, hence the conversion.
        m_folder = WStringToUtf8(folder.GetCommonFolder());
        m_folderKnown = true;
    }
    return AnswerText(m_folder.c_str(), type, data, size);
}

// ---- CFeature_LogFont -----------------------------------------------------------------------

CFeature_LogFont::CFeature_LogFont(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                   const char* keyword, const CDxdEntryHandle& entry)
    : CFeature_PlugIn(owner, container, keyword, entry, false)
{
}

// Defined here because CResourceHandler is a complete type at this point, which m_resources needs
// in order to destroy its object.
CFeature_LogFont::~CFeature_LogFont() = default;

// Builds the default font once, in two forms that must stay in step: the structure for the binary
// calls and its hex text for the option calls. Whatever hands out either form has to come through
// here first.
void CFeature_LogFont::MakeDefault()
{
    if (m_ready) return;
    // Set before the work starts, so strings that cannot be loaded are not asked for again; the
    // fixed height, weight and quality then still apply.
    m_ready = true;
    // The resource strings of the default: its character set and its face.
    constexpr UINT kCharSetString = 21090;
    constexpr UINT kFaceString = 50109;
    CDeviceDescription_PlugIn* description = m_owner ? m_owner->GetPlugInDescription() : nullptr;
    std::u16string charSet;
    std::u16string face;
    if (description) {
        m_resources = std::make_unique<CResourceHandler>(description->GetDescriptionFolder());
        (void)m_resources->GetString(description, kCharSetString, charSet);
        (void)m_resources->GetString(description, kFaceString, face);
    }
    // Clearing the whole structure also clears the part of the face name behind its terminator.
    // The hex text below covers those bytes, so the same font always yields the same text.
    m_default = LOGFONTW{};
    m_default.lfHeight = 72;
    m_default.lfWeight = 400;
    // The resource holds the character set as a decimal or similar number in text form; the result
    // is narrowed to the byte that lfCharSet can hold.
    m_default.lfCharSet = static_cast<BYTE>(StringToULong(WStringToUtf8(charSet)));
    m_default.lfQuality = 2;
    // LF_FACESIZE is 32 and includes the terminator, so 31 units of the name fit. A name of 40
    // units keeps its first 31, and the zero goes to index 31.
    const size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), length, m_default.lfFaceName);
    m_default.lfFaceName[length] = 0;
    // Must follow the last change to m_default, because the text is a snapshot of its bytes.
    m_defaultText = BytesToHex(reinterpret_cast<const BYTE*>(&m_default), m_size);
}

const LOGFONTW& CFeature_LogFont::GetDefaultLogFont()
{
    MakeDefault();
    return m_default;
}

const std::string& CFeature_LogFont::GetDefaultLogFontText()
{
    MakeDefault();
    return m_defaultText;
}

// Swaps a zero text for the default's hex text and returns other options, null included, as the
// same pointer. The replacement lives in m_defaultText, so it stays usable after the call.
const char* CFeature_LogFont::DefaultForZero(const char* option)
{
    return IsZeroText(option) ? GetDefaultLogFontText().c_str() : option;
}

// The default goes out as the raw structure, not as hex text, so it carries the binary type code
// and m_size as its length.
HRESULT CFeature_LogFont::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size)
{
    if (!Is(name, "DefaultOption")) return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    MakeDefault();
    return AnswerBytes(kTypeBinary, &m_default, m_size, type, data, size);
}

HRESULT CFeature_LogFont::DoGetData(PVOID buffer, DWORD* size)
{
    const HRESULT hr = CFeature_PlugIn::DoGetData(buffer, size);
    // The size is compared before the bytes are read, so a buffer too short for the structure is
    // not touched. An all-zero structure stands for a font that was not chosen, and the caller
    // sees the default in its place.
    if (hr == S_OK && buffer && size && *size >= m_size && IsAllZero(buffer, m_size)) {
        MakeDefault();
        std::memcpy(buffer, &m_default, m_size);
    }
    return hr;
}

// The storing side of the same rule: an all-zero font is turned into the default before it reaches
// the base. Data that is null, too short or not zero goes on unchanged.
HRESULT CFeature_LogFont::DoSetData(const void* data, DWORD size)
{
    if (!data || size < m_size || !IsAllZero(data, m_size)) return CFeature_PlugIn::DoSetData(data, size);
    // The caller's data is const, so the change is made in a copy of the full size. Bytes beyond
    // m_size are carried over as they came.
    std::vector<BYTE> bytes(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    MakeDefault();
    std::memcpy(bytes.data(), &m_default, m_size);
    return CFeature_PlugIn::DoSetData(bytes.data(), size);
}

HRESULT CFeature_LogFont::DoGetOption(const char** option)
{
    const HRESULT hr = CFeature_PlugIn::DoGetOption(option);
    // The stored text is left alone; only the answer is replaced. An empty option and one made up
    // of zero digits both come back as the default's hex text.
    if (hr == S_OK && option) *option = DefaultForZero(*option);
    return hr;
}

HRESULT CFeature_LogFont::DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    const HRESULT hr = CFeature_PlugIn::DoGetOptionFromDevmode(devmode, size, option);
    if (hr == S_OK && option) *option = DefaultForZero(*option);
    return hr;
}

HRESULT CFeature_LogFont::DoSetOption(const char* option, DWORD* result)
{
    return CFeature_PlugIn::DoSetOption(DefaultForZero(option), result);
}

HRESULT CFeature_LogFont::DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                DWORD* written, DWORD* result)
{
    // Handled apart because the code below uses the first element of the copy, which needs at
    // least one pair.
    if (!pairs || count == 0)
        return CFeature_PlugIn::DoSetOptionsInDevmode(devmode, size, resolveConflicts, pairs, count, written,
                                                      result);
    // The pairs are const, so the option is exchanged in a copy. It is a shallow one: the texts
    // still belong to the caller or to m_defaultText. Only the first pair is checked for a zero
    // text; the others pass as they are.
    std::vector<PRINT_FEATURE_OPTION> copy(pairs, pairs + count);
    copy[0].pszOption = DefaultForZero(copy[0].pszOption);
    return CFeature_PlugIn::DoSetOptionsInDevmode(devmode, size, resolveConflicts, copy.data(), count,
                                                  written, result);
}

// ---- CFeature_SpecialPageSummary ------------------------------------------------------------

CFeature_SpecialPageSummary::CFeature_SpecialPageSummary(IDeviceModelMgr* owner,
                                                         CDeviceModelContainer* container,
                                                         const char* keyword, const CDxdEntryHandle& entry)
    : CFeature_PlugIn(owner, container, keyword, entry, false), m_bufferSize(0)
{
    // The buffer length comes from the second item of the feature's "*DataType:" entry. A
    // description whose second item is 512 gives a buffer of 512 bytes.
    const CDeviceDescription_PlugIn* description = owner ? owner->GetPlugInDescription() : nullptr;
    const char* dataType = nullptr;
    std::list<std::string> items;
    if (description && description->GetNthValue(&m_entry, &dataType, nullptr, "*DataType:", 0) == S_OK &&
        description->SplitList(dataType, &items) && items.size() >= 2) {
        UINT32 count = 0;
        // A count that no store could hold names no buffer.
        if (StrToUInt(std::next(items.begin())->c_str(), &count) && count <= kMaxFeatureDataSize)
            m_bufferSize = count;
    }
    // Zero collects several cases: no description, no such entry, fewer than two items, text that
    // is not a number, a count above kMaxFeatureDataSize, or a written 0. They end in the default
    // size, so the buffer is not empty by accident.
    if (m_bufferSize == 0) m_bufferSize = kDefaultSize;
}

HRESULT CFeature_SpecialPageSummary::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data,
                                                           DWORD* size)
{
    if (!Is(name, "DefaultOption")) return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    // The default is a block of zeros, allocated on the first request. Once the size matches, the
    // same buffer is reused, so a pointer given out earlier is not invalidated by a later request.
    if (m_buffer.size() != m_bufferSize) m_buffer.assign(m_bufferSize, 0);
    return AnswerBytes(kTypeBinary, m_buffer.data(), m_bufferSize, type, data, size);
}

// ---- CFeature_WarningDisplaying -------------------------------------------------------------

CFeature_WarningDisplaying::CFeature_WarningDisplaying(IDeviceModelMgr* owner,
                                                       CDeviceModelContainer* container, const char* keyword,
                                                       const CDxdEntryHandle& entry, bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

// The user's choice lies in two registry values under kKeyPath, named after the printer's ID. For
// an ID "P", "PIsInitialized" tells that a choice was made, and the mere presence of "P" tells
// that it was "NotShow". Marker and "P" give "NotShow", the marker alone gives "Show", and no
// marker leads to the feature's default.
HRESULT CFeature_WarningDisplaying::DoGetOption(const char** option)
{
    if (!option) return E_INVALIDARG;
    HANDLE printer = m_owner ? m_owner->GetContext() : nullptr;
    std::u16string id;
    if (!printer || !GetPrinterID(printer, &id)) return E_FAIL;
    if (UserValueExists(kKeyPath, id + u"IsInitialized")) {
        const char* answer = UserValueExists(kKeyPath, id) ? "NotShow" : "Show";
        // The base's setter is called, not this class's own, which would write the registry again
        // during a read. The stored option is thereby brought in line with the registry.
        DWORD result = 0;
        (void)CFeature_PlugIn::DoSetOption(answer, &result);
        *option = answer;
        return S_OK;
    }
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    // No choice made yet. The default attribute is returned as the option itself, so it has to be
    // zero-terminated text; nothing is stored, and the question stays open for the next read.
    if (GetFeatureAttribute("DefaultOption", &type, &data, &size) != S_OK || !data) return E_FAIL;
    *option = reinterpret_cast<const char*>(data);
    return S_OK;
}

// The devmode plays no part: the setting belongs to the user and the printer, not to a document.
HRESULT CFeature_WarningDisplaying::DoGetOptionFromDevmode(DEVMODEW*, DWORD, const char** option)
{
    return DoGetOption(option);
}

// Writes the two registry values that DoGetOption reads, then stores the option through the base.
// The base is called even when the registry part is skipped for lack of an option, a printer, an
// ID or the printer's per-user key.
HRESULT CFeature_WarningDisplaying::DoSetOption(const char* option, DWORD* result)
{
    HANDLE printer = m_owner ? m_owner->GetContext() : nullptr;
    std::u16string id;
    if (option && printer && GetPrinterID(printer, &id) && PrinterUserKeyExists(printer)) {
        const CCurrentUserRegAccess key(kKeyPath);
        // "Show" is recorded by removing the value, and any other option by creating it. The text
        // "no" has no effect on DoGetOption, which tests only for existence.
        if (Is(option, "Show"))
            (void)key.DeleteValue(id);
        else
            (void)key.SetString(id, u"no");
        // Without this marker DoGetOption would ignore the choice and answer with the default. It
        // is written after the choice, so on a first change a reader that finds the marker finds
        // the choice already recorded. When it already reads "On" the write is spared.
        std::u16string initialized;
        if (!key.GetString(id + u"IsInitialized", initialized) || initialized != u"On")
            (void)key.SetString(id + u"IsInitialized", u"On");
    }
    return CFeature_PlugIn::DoSetOption(option, result);
}

// Sends the first pair's option through DoSetOption, so setting by devmode and setting directly
// end in the same registry values.
HRESULT CFeature_WarningDisplaying::DoSetOptionsInDevmode(DEVMODEW*, DWORD, BOOL,
                                                          const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                          DWORD*, DWORD* result)
{
    if (!pairs || count == 0) return E_FAIL;
    return DoSetOption(pairs[0].pszOption, result);
}

// ---- CFeature_FunctionSettings --------------------------------------------------------------

CFeature_FunctionSettings::CFeature_FunctionSettings(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                                     const char* keyword, const CDxdEntryHandle& entry,
                                                     bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

// Derived entirely from the current options of other features; nothing stored for this feature is
// read. The tests form a priority list in which the first match wins, so their order is part of
// the result. The answers are literals and need no storage.
HRESULT CFeature_FunctionSettings::DoGetOption(const char** option)
{
    if (!option) return E_FAIL;
    IDeviceModelMgr* m = m_owner;
    const bool punching = OptionIsNot(m, "PunchHoleInMenu", "None");
    const bool zFolding = OptionIs(m, "ZFoldHalfSheet", "On");
    // Offset stacking comes first because it is the one case reported together with punching and
    // Z-folding. With offset, punching and "ZFoldHalfSheet" at "On" the answer is
    // "FS_ZFold_Punch_Offset"; with offset alone it is "FS_Offset".
    if (OptionIsNot(m, "OffsetStacking", "None")) {
        if (punching)
            *option = zFolding ? "FS_ZFold_Punch_Offset" : "FS_Punch_Offset";
        else
            *option = zFolding ? "FS_ZFold_Offset" : "FS_Offset";
        return S_OK;
    }
    // True when the current folding type is among `kinds`. The option's text is compared by
    // content, and an unreadable type matches none of them.
    auto folding = [&](std::initializer_list<std::string_view> kinds) {
        const char* type = nullptr;
        return OptionOf(m, "FoldingType", &type) &&
               std::find(kinds.begin(), kinds.end(), type) != kinds.end();
    };
    // A tray setting counts only while its own switch is on: "FrontCoverTray" at "Interposer" has
    // no effect when "AddFrontCover" is "Off". One such pair out of the three is enough.
    const bool interposer =
        (OptionIs(m, "AddFrontCover", "On") && OptionIs(m, "FrontCoverTray", "Interposer")) ||
        (OptionIs(m, "AddBackCover", "On") && OptionIs(m, "BackCoverTray", "Interposer")) ||
        (OptionIs(m, "InsertSeparators", "True") && OptionIs(m, "SeparatorTray", "Interposer"));
    // Reached without offset stacking, where a single finishing is named. Punching together with
    // stapling gives "FS_Punch", since punching is tested first. An option that cannot be read
    // fails its test and lets the next one decide, down to "FS_Default".
    if (punching)
        *option = "FS_Punch";
    else if (OptionIsNot(m, "StapleInMenu", "Off"))
        *option = "FS_Staple";
    else if (folding({"BiFoldAndStapleMultiple"}))
        *option = "FS_SaddleStaple";
    else if (folding({"BiFoldSingleInside", "BiFoldSingleOutside", "BiFoldMutiple"}))
        *option = "FS_BiFold";
    else if (folding({"CTriFoldSingleInside", "CTriFoldSingleOutside", "ZTriFoldSingleInside",
                      "ZTriFoldSingleOutside"}))
        *option = "FS_CFold";
    else if (zFolding)
        *option = "FS_ZFold";
    else if (interposer)
        *option = "FS_Interposer";
    else if (OptionIsNot(m, "Stacker", "False"))
        *option = "FS_HCStacker";
    else
        *option = "FS_Default";
    return S_OK;
}

// ---- CFeature_TrueTypeFont ------------------------------------------------------------------

CFeature_TrueTypeFont::CFeature_TrueTypeFont(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                             const char* keyword, const CDxdEntryHandle& entry,
                                             bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

// The same choice has different option names depending on the keyword this feature was created
// for, so the keyword selects the set and the country selects within it. For a Cyrillic or Greek
// country "TTOption" gets "Bitmap", elsewhere "SubDev".
const char* CFeature_TrueTypeFont::GetLocaleDefault()
{
    const bool publicOption = Is(m_keyword, "TTOption");
    if (IsCyrillicGreekCountry()) return publicOption ? "Bitmap" : "UseTrueTypeFont";
    return publicOption ? "SubDev" : "UseTrueTypeFontReplacePrinterFont";
}

HRESULT CFeature_TrueTypeFont::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size)
{
    // Only the default under PCL is special. This is tested on each call, ahead of the cached
    // value, so a change of "PDLKind" takes effect at once. Passing the test also proves that
    // m_owner is not null for the code below.
    if (!Is(name, "DefaultOption") || !OptionIs(m_owner, "PDLKind", "PCL"))
        return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    if (m_default.empty()) {
        const CPreConfigInfo preConfig(m_owner->GetContext(), nullptr);
        std::string option;
        // An administrator's default is asked for before an enforced option, and the locale
        // decides when neither gives a text. The lookup uses the fixed name "TrueTypeFont",
        // whichever keyword the feature itself has.
        if ((preConfig.GetDefaultOption("TrueTypeFont", option) ||
             preConfig.GetEnforcedOption("TrueTypeFont", option)) &&
            !option.empty())
            m_default = option;
        else
            m_default = GetLocaleDefault();
    }
    return AnswerText(m_default.c_str(), type, data, size);
}

// ---- CFeature_SpecifyZoomValue --------------------------------------------------------------

CFeature_SpecifyZoomValue::CFeature_SpecifyZoomValue(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                                     const char* keyword, const CDxdEntryHandle& entry,
                                                     bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

// Works out the zoom that fits "PaperSize" onto "OutputPaperSize" and returns it as decimal text.
// Both sizes must be readable, otherwise the call fails and *option is not touched.
HRESULT CFeature_SpecifyZoomValue::FitZoom(const char** option)
{
    const char* paper = nullptr;
    const char* output = nullptr;
    if (!option || !OptionOf(m_owner, "PaperSize", &paper)) return E_FAIL;
    // Copied before the manager is asked for the second option, so the first text does not depend
    // on its pointer surviving that call.
    const std::string source = paper;
    if (!OptionOf(m_owner, "OutputPaperSize", &output)) return E_FAIL;
    // Four digits at most: the zoom control takes no more.
    const UINT zoom = std::min<UINT>(CalcFitToPaperZoom(m_owner, source, output), 9999);
    // Written to a member since the caller receives a pointer to it; the text lasts until the next
    // FitZoom overwrites it. A computed 12000 is limited above and appears as "9999".
    std::snprintf(m_zoom, sizeof m_zoom, "%u", zoom);
    *option = m_zoom;
    return S_OK;
}

// The stored zoom counts unless "ApplicationZoom" reads "Off"; then the fitted value takes its
// place without being stored. If the switch cannot be read, the stored value is used.
HRESULT CFeature_SpecifyZoomValue::DoGetOption(const char** option)
{
    if (OptionIs(m_owner, "ApplicationZoom", "Off")) return FitZoom(option);
    return CFeature_PlugIn::DoGetOption(option);
}

HRESULT CFeature_SpecifyZoomValue::DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    if (OptionIs(m_owner, "ApplicationZoom", "Off")) return FitZoom(option);
    return CFeature_PlugIn::DoGetOptionFromDevmode(devmode, size, option);
}

// ---- CFeature_RegionalPaperSetting, CFeature_SwitchPaperSize --------------------------------

namespace {

// The administrator's default or enforced option of `keyword`, else the regional table's answer
// for the user's country, else `fallback`.
std::string RegionalDefault(IDeviceModelMgr* owner, const char* keyword, bool regionalSetting,
                            const char* fallback)
{
    // Read anew on each call; the callers keep the result in m_default, so in practice this
    // happens on their first request for the default.
    const CPreConfigInfo preConfig(owner ? owner->GetContext() : nullptr, nullptr);
    std::string option;
    if ((preConfig.GetDefaultOption(keyword, option) || preConfig.GetEnforcedOption(keyword, option)) &&
        !option.empty())
        return option;
    // One table entry serves both paper features, and the flag picks the field. A country without
    // an entry gets the fallback: "Legal13" for the regional setting, "Taiwan" for the switch
    // size.
    if (const CRegionalPaperEntry* entry = FindRegionalPaperEntry())
        return regionalSetting ? entry->regionalSetting : entry->switchPaper;
    return fallback;
}

} // namespace

CFeature_RegionalPaperSetting::CFeature_RegionalPaperSetting(IDeviceModelMgr* owner,
                                                             CDeviceModelContainer* container,
                                                             const char* keyword,
                                                             const CDxdEntryHandle& entry)
    : CFeature_PlugIn(owner, container, keyword, entry, false)
{
}

HRESULT CFeature_RegionalPaperSetting::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data,
                                                             DWORD* size)
{
    if (!Is(name, "DefaultOption")) return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    // Filled on the first request and reused afterwards, so a later change of the user's country
    // or of the presets is not seen by this object.
    if (m_default.empty()) m_default = RegionalDefault(m_owner, "RegionalPaperSetting", true, "Legal13");
    return AnswerText(m_default.c_str(), type, data, size);
}

CFeature_SwitchPaperSize::CFeature_SwitchPaperSize(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                                   const char* keyword, const CDxdEntryHandle& entry)
    : CFeature_PlugIn(owner, container, keyword, entry, false)
{
}

HRESULT CFeature_SwitchPaperSize::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data,
                                                        DWORD* size)
{
    if (!Is(name, "DefaultOption")) return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    // Works like the regional setting above, but takes the switchPaper field of the entry.
    if (m_default.empty()) m_default = RegionalDefault(m_owner, "SwitchPaperSize", false, "Taiwan");
    return AnswerText(m_default.c_str(), type, data, size);
}

// ---- CFeature_IndependentScaling ------------------------------------------------------------

CFeature_IndependentScaling::CFeature_IndependentScaling(IDeviceModelMgr* owner,
                                                         CDeviceModelContainer* container,
                                                         const char* keyword, const CDxdEntryHandle& entry,
                                                         bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

// Passes on without a devmode, so the visibility test is kept in one place for both getters.
HRESULT CFeature_IndependentScaling::DoGetOption(const char** option)
{
    return DoGetOptionFromDevmode(nullptr, 0, option);
}

HRESULT CFeature_IndependentScaling::DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size,
                                                            const char** option)
{
    if (!option) return E_FAIL;
    const CPreConfigInfo preConfig(m_owner ? m_owner->GetContext() : nullptr, nullptr);
    // When the administrator's configuration hides the control, the user could not switch the
    // feature off, so it reads "Off" whatever is stored. The stored option is not changed and
    // counts again when the control is shown.
    if (preConfig.IsDisplayShown(m_keyword))
        return CFeature_PlugIn::DoGetOptionFromDevmode(devmode, size, option);
    *option = "Off";
    return S_OK;
}

// ---- CFeature_PreviewInColor ----------------------------------------------------------------

CFeature_PreviewInColor::CFeature_PreviewInColor(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                                 const char* keyword, const CDxdEntryHandle& entry,
                                                 bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

HRESULT CFeature_PreviewInColor::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data,
                                                       DWORD* size)
{
    if (!Is(name, "DefaultOption")) return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    // Evaluated on each request instead of being kept, because the colour options can change while
    // the feature exists. Either option is enough for "Off"; if neither can be read the default is
    // "On".
    const bool mono = OptionIs(m_owner, "ColorSwitch", "Mono") || OptionIs(m_owner, "OutputColor", "Gray");
    return AnswerText(mono ? "Off" : "On", type, data, size);
}

// ---- CFeature_Units -------------------------------------------------------------------------

CFeature_Units::CFeature_Units(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                               const CDxdEntryHandle& entry)
    : CFeature_PlugIn(owner, container, keyword, entry, false)
{
}

HRESULT CFeature_Units::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size)
{
    if (!Is(name, "DefaultOption")) return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    if (m_default.empty()) {
        // Room for one digit and its terminator, which is what LOCALE_IMEASURE returns: "0" for
        // metric, "1" for the U.S. system.
        WCHAR measure[2] = {};
        // A failed call returns 0 and counts as not metric, so the default is then "Inches". The
        // result is kept, and the locale is not asked again by this object.
        const bool metric =
            GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 2) > 0 && measure[0] == u'0';
        m_default = metric ? "Millimeter" : "Inches";
    }
    return AnswerText(m_default.c_str(), type, data, size);
}

// ---- CFeature_MarginShiftPosition -----------------------------------------------------------

CFeature_MarginShiftPosition::CFeature_MarginShiftPosition(IDeviceModelMgr* owner,
                                                           CDeviceModelContainer* container,
                                                           const char* keyword, const CDxdEntryHandle& entry,
                                                           bool needOptionUpdate)
    : CFeature_PlugIn(owner, container, keyword, entry, needOptionUpdate)
{
}

// Leads straight to DoGetOption with no further step around it, and SetOption does the same with
// DoSetOption. Behaviour added to the base's public pair would therefore not reach this feature.
HRESULT CFeature_MarginShiftPosition::GetOption(const char** option)
{
    return DoGetOption(option);
}

HRESULT CFeature_MarginShiftPosition::SetOption(const char* option, DWORD* result)
{
    return DoSetOption(option, result);
}

} // namespace Zqpf
