/*
 * Runs one configuration pass: it collects parameters from the settings model and the printer,
 * opens the device through the outside library, reads its answers and writes the resulting options
 * back. Execute drives the steps in the order prepare, open and select, read the address, apply,
 * close; the mode decides which of them run. The answer methods need the handle in m_device, so
 * all reading happens before CloseDevice. ExecuteAndReport and RunForAddress wrap Execute, the
 * first adding report variables, the second lending the model another address and community for
 * the run.
 */
#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/outside_library.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <cstring>
#include <list>
#include <set>
#include <vector>

namespace Zqpf {

namespace {

constexpr INT32 kRunFailed = 1;
// The library's second success code: the device was accepted, nothing applied.
constexpr INT32 kAcceptedNothingApplied = 8;
// The text resource whose leading number becomes the language id passed to the library.
constexpr UINT kLanguageText = 8308;
constexpr UINT kSuccessText = 30107;
constexpr UINT kFailureText = 30108;
// Set to "On" after a run with result 0, by both ExecuteAndReport and RunForAddress.
constexpr const char* kCapsChanged[] = {"CapsOtherChanged", "CapsPapersChanged", "CapsInputBinsChanged",
                                        "CapsExtentChanged"};
// The room of "NetworkAddress" in the model's settings.
constexpr size_t kMaxAddress = 255;

// Only an address goes into "NetworkAddress": printable ASCII without blanks, within its room.
bool IsAddressText(const std::string& text)
{
    if (text.empty() || text.size() > kMaxAddress) return false;
    // The two comparisons together refuse bytes above 0x7F whether char is signed (they are
    // negative, so below the blank) or unsigned (they are above "~").
    for (const char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// The language id: the leading decimal digits of the text, kept to 16 bits.
WORD LeadingNumber(const std::u16string& text)
{
    // Dropping high bits at each step leaves the low 16 bits exact, as they depend only on lower
    // bits. "1033 x" gives 1033, "65537" gives 1, and a text without a leading digit gives 0.
    DWORD value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + DWORD(c - u'0');
        value &= 0xFFFFFFu; // the low 16 bits are kept; no overflow on long digit runs
    }
    return static_cast<WORD>(value & 0xFFFFu);
}

// The folder (with its separator) of the driver's first dependent file; empty without one.
std::u16string DriverFileFolder(HANDLE printer)
{
    CDriverInfo3 driver;
    driver.Load(printer, 3);
    const DRIVER_INFO_3W* info = driver.GetInfo();
    if (!info || !info->pDependentFiles || !*info->pDependentFiles) return {};
    // The dependent files form a list of null-terminated texts, so building a string from the
    // pointer takes just the first one.
    const std::u16string first = info->pDependentFiles;
    const size_t separator = first.find_last_of(u"\\/");
    // The separator stays on the folder, so a file name can be appended directly. A name without a
    // folder gives an empty text, and PrepareParameters then finds no library.
    return separator == std::u16string::npos ? std::u16string() : first.substr(0, separator + 1);
}

} // namespace

CADCInfomationControl::CADCInfomationControl(HWND owner, IDataMgr* dataMgr) : m_dataMgr(dataMgr), m_owner(owner)
{
}

CADCInfomationControl::~CADCInfomationControl() = default;

// A failed preparation leaves the result at 1. The address step still runs after a failed open in
// modes 1 and 3, so that the caller's address is emptied; in mode 2 it is left as it was. With
// result 8 the address is reported but no settings are applied.
INT32 CADCInfomationControl::Execute(WORD mode, std::string* address)
{
    m_mode = mode;
    INT32 result = kRunFailed;
    if (m_dataMgr && PrepareParameters()) result = OpenAndSelectDevice();
    // Mode 3 takes this branch only when RunForAddress set m_explicitRequest; otherwise it goes
    // straight to applying.
    if (m_dataMgr && !(m_mode == 3 && !m_explicitRequest)) {
        if (ReadDeviceAddress(result)) {
            if (address) *address = m_networkAddress;
            if (result == 0 && m_mode != 2 && !ApplyDeviceSettings()) result = kRunFailed;
        }
    } else if (m_dataMgr && result == 0) {
        // The quiet run of a display set-up reads no address back and applies what it read.
        if (!ApplyDeviceSettings()) result = kRunFailed;
    }
    // Closing comes last because both the address step and the settings step still ask the open
    // device.
    CloseDevice();
    return result;
}

void CADCInfomationControl::CloseDevice()
{
    if (!m_device) return;
    (void)AdcCloseDevice(m_device);
    // Clearing the handle makes a second call do nothing; OpenAndSelectDevice may already have
    // closed the device before Execute gets here.
    m_device = nullptr;
}

bool CADCInfomationControl::PrepareParameters()
{
    std::u16string modules;
    if (!m_dataMgr->GetDefaultResourceDLL("String", modules)) return false;
    if (m_dataMgr->GetOptionString("NetworkAddress", m_networkAddress) != S_OK) m_networkAddress.clear();
    std::u16string language;
    // 0 stands for no language, and OpenAndSelectDevice then sets no language attribute.
    m_languageId = m_dataMgr->LoadString(modules, kLanguageText, language) ? LeadingNumber(language) : 0;
    if (!ReadPrinterInfo()) return false;

    // Only a bare file name in the folder of the driver's files: nothing else is ever loaded.
    m_libraryPath.clear();
    std::string name;
    if (m_dataMgr->GetGlobalAttributeString("*DriverADCDLL:", name) == S_OK) {
        const std::u16string wide = Utf8ToWString(name);
        const std::u16string folder = DriverFileFolder(m_dataMgr->GetContext());
        // All three conditions must hold, or the path stays empty and the run ends with result 1
        // before the library is touched.
        if (IsBareLibraryName(wide) && wide != u"." && !folder.empty())
            m_libraryPath = WStringToUtf8(folder + wide);
    }
    if (m_libraryPath.empty()) return false;

    // These three entries and the community are optional: a missing one is passed on as an empty
    // text and does not stop the run.
    if (m_dataMgr->GetGlobalAttributeString("*AddResoDLL:", m_resourceLibrary) != S_OK) m_resourceLibrary.clear();
    if (m_dataMgr->GetGlobalAttributeString("*DeviceDLL:", m_deviceLibrary) != S_OK) m_deviceLibrary.clear();
    if (m_dataMgr->GetGlobalAttributeString("*SysObjectID:", m_objectId) != S_OK) m_objectId.clear();
    std::string community;
    if (m_dataMgr->GetOptionString("CommunityName", community) != S_OK) community.clear();
    // The model keeps the community in UTF-8 while the library takes ANSI; the way back in
    // ReadDeviceAddress converts the other way.
    m_community = Utf8ToAnsi(community);
    return true;
}

bool CADCInfomationControl::ReadPrinterInfo()
{
    CPrinterInfo printer(m_dataMgr->GetContext(), 2);
    if (!m_dataMgr->GetContext() || !printer.Update() || !printer.GetInfo2()) return false;
    const PRINTER_INFO_2W* info = printer.GetInfo2();
    // The names are converted into members because the info block belongs to the local printer
    // object and is gone after the return.
    m_driverName = info->pDriverName ? WStringToAnsi(info->pDriverName) : std::string();
    m_portName = info->pPortName ? WStringToAnsi(info->pPortName) : std::string();
    return true;
}

INT32 CADCInfomationControl::OpenAndSelectDevice()
{
    // Each step runs only while the previous one succeeded, and the attributes are set before the
    // device is selected. The result is that of the last call made, or 1 when no device could be
    // opened.
    m_device = nullptr;
    if (!AdcSetLibraryPath(m_libraryPath.c_str())) return kRunFailed;
    m_device = AdcOpenDevice(m_resourceLibrary.c_str(), m_deviceLibrary.c_str(), 0);
    if (!m_device) return kRunFailed;
    INT32 result = 0;
    if (m_languageId != 0) result = AdcSetAttribute(m_device, "_ZQZADC_LangId", &m_languageId);
    if (AdcSucceeded(result)) result = AdcSetAttribute(m_device, "_ZQZADC_Mode", &m_mode);
    // Modes 2 and 3 hand over the address known to the model as one to try; mode 1 does not.
    if (AdcSucceeded(result) && (m_mode == 2 || m_mode == 3) && !m_networkAddress.empty())
        result = AdcSetAttribute(m_device, "_ZQZADC_EWSTryAddress", m_networkAddress.c_str());
    if (AdcSucceeded(result) && m_mode == 3) {
        // A quiet run sets timeout 1 and no retries, while the other modes leave both attributes
        // alone.
        const INT32 timeout = 1, retries = 0;
        result = AdcSetAttribute(m_device, "_ZQZADC_RetrTimeout", &timeout);
        if (AdcSucceeded(result)) result = AdcSetAttribute(m_device, "_ZQZADC_RetrRetries", &retries);
    }
    if (AdcSucceeded(result)) result = AdcSetAttribute(m_device, "_ZQZADC_CommunityName", m_community.c_str());
    if (AdcSucceeded(result))
        result = AdcSelectDevice(m_device, m_owner, m_portName.c_str(), m_driverName.c_str(), m_objectId.c_str());
    // A failed selection leaves no handle behind, so later answer calls fail at once instead of
    // asking a half-prepared device.
    if (!AdcSucceeded(result)) CloseDevice();
    return result;
}

bool CADCInfomationControl::ReadDeviceAddress(INT32 openResult)
{
    // Mode 2 goes on only with a plain 0: even the second success code 8 ends the step here.
    if (m_mode == 2 && openResult != 0) return false;
    if (!AdcSucceeded(openResult)) {
        // The address the user configured stays in the model; the report tells the failure.
        m_networkAddress.clear();
        return true;
    }
    std::string address;
    if (!AnswerString("_ZQZADC_NetworkAddress", 0, address)) return false;
    if (m_mode == 1) {
        std::string community;
        // Both answers are fetched before anything is written, so a missing one leaves the model's
        // address and community unchanged.
        if (!AnswerString("_ZQZADC_CommunityName", 0, community)) return false;
        if (community != m_community) {
            m_community = community;
            (void)m_dataMgr->SetOptionString("CommunityName", AnsiToUtf8(community));
        }
        if (IsAddressText(address)) (void)m_dataMgr->SetOptionString("NetworkAddress", address);
    }
    // A text that is no address becomes empty for the caller, while in mode 1 the model keeps its
    // former entry.
    m_networkAddress = IsAddressText(address) ? address : std::string();
    return true;
}

bool CADCInfomationControl::ApplyDeviceSettings()
{
    // The answers are gathered first, then checked as a whole, and only then written, so a
    // conflict with a fixed feature leaves every gathered option unwritten.
    std::list<std::string> names;
    if (m_dataMgr->GetOptionNameList("InstallableOptionList", names, 0) != S_OK) names.clear();
    m_answers.clear();
    std::string pattern;
    // Must be settled before MapInstallableOptions, which picks the tray rules by m_patternB.
    if (m_dataMgr->GetOptionString("pfsst_ADCInputTrayPattern", pattern) == S_OK)
        m_patternB = pattern == "PatternB" ? 1 : 0;
    m_trayCount = 0;
    m_trayCountExStatus = AdcGetNumberOfInputTrayInfoEx(m_device, &m_trayCount);
    // The second call is only a fallback. Both status values are kept because the pattern B tray
    // rule uses the count only if one of the calls succeeded.
    if (!AdcSucceeded(m_trayCountExStatus)) m_trayCountStatus = AdcGetNumberOfInputTrayInfo(m_device, &m_trayCount);

    MapInstallableOptions(names);
    MapDualColorPrint();
    MapDiffusionValues();

    const CCustomizeInfo customize(m_dataMgr->GetDeviceModelMgr());
    for (const auto& [feature, option] : m_answers) {
        // A fixed feature is no conflict when the device reports the very option it is fixed to.
        if (!customize.IsNotChange(feature) || customize.IsFixedToOption(feature, option)) continue;
        std::u16string modules;
        if (m_dataMgr->GetDefaultResourceDLL("String", modules))
            (void)CCstMessage_116(*m_dataMgr, modules, m_owner).Show();
        // Emptied so that GetAnswers does not show options that were not applied.
        m_answers.clear();
        return false;
    }
    for (const auto& [feature, option] : m_answers) (void)m_dataMgr->SetOptionString(feature, option);

    std::map<std::string, std::string> trays;
    if (ReadTrayPaper(trays) == S_OK)
        for (const auto& [variable, text] : trays) (void)m_dataMgr->SetOptionString(variable, text);

    if (m_mode == 1) {
        // Runs after all options and tray texts are in the model, so the engine works out its
        // solutions from the new state.
        CFinalSolutionsInfo solutions;
        (void)m_dataMgr->ApplyChange(nullptr, 0, "AllProp", "OPEN", &solutions);
        std::vector<std::string> features;
        if (m_dataMgr->GetFeatureNames(features) != S_OK) features.clear();
        const std::set<std::string> real(features.begin(), features.end());
        // The engine can list its own event pair among the solutions: only real features are set.
        for (const CSolution& s : solutions.GetSolutions())
            if (real.count(s.feature)) (void)m_dataMgr->SetOptionString(s.feature, s.option);
    }
    return true;
}

INT32 CADCInfomationControl::ExecuteAndReport(std::string* address)
{
    const INT32 result = Execute(1, address);
    if (!m_dataMgr) return result;
    // Starts from the failure report. Result 8 changes only the state to "On" and keeps the
    // failure text, since nothing was applied.
    const char* state = "Off";
    UINT text = kFailureText;
    if (result == 0) {
        for (const char* caps : kCapsChanged) (void)m_dataMgr->SetOptionString(caps, "On");
        state = "On";
        text = kSuccessText;
    } else if (result == kAcceptedNothingApplied) {
        state = "On";
    }
    std::string feature;
    if (SUCCEEDED(GetTrayInfoFeatureName(m_dataMgr, feature))) (void)m_dataMgr->SetOptionString(feature, state);
    std::u16string message;
    if (m_dataMgr->GetPlugInString(text, message)) (void)m_dataMgr->SetOptionW("ADCResult", message);
    return result;
}

INT32 CADCInfomationControl::RunForAddress(const std::string& address, const std::string& community)
{
    if (!m_dataMgr) return kRunFailed;
    // Makes Execute take the address step although the mode is 3. It has to be reset at the end,
    // or a later mode 3 run would be treated the same way.
    m_explicitRequest = true;
    std::string formerAddress, formerCommunity;
    // The former values are read before being overwritten. The new ones must go into the model
    // because PrepareParameters takes address and community from there.
    const bool hadAddress = m_dataMgr->GetOptionString("NetworkAddress", formerAddress) == S_OK;
    const bool hadCommunity = m_dataMgr->GetOptionString("CommunityName", formerCommunity) == S_OK;
    (void)m_dataMgr->SetOptionString("NetworkAddress", address);
    (void)m_dataMgr->SetOptionString("CommunityName", AnsiToUtf8(community));

    std::string reported = address;
    const INT32 result = Execute(3, &reported);
    if (result == 0) {
        // If the library reports no usable address, the requested one, already in the model,
        // stays.
        if (IsAddressText(reported)) (void)m_dataMgr->SetOptionString("NetworkAddress", reported);
        for (const char* caps : kCapsChanged) (void)m_dataMgr->SetOptionString(caps, "On");
    } else if (hadAddress) {
        (void)m_dataMgr->SetOptionString("NetworkAddress", formerAddress);
    }
    if (hadCommunity) (void)m_dataMgr->SetOptionString("CommunityName", formerCommunity);
    m_explicitRequest = false;
    return result;
}

// --- answers ------------------------------------------------------------------------------------

bool CADCInfomationControl::AnswerBoolean(const char* key, WORD index, bool& value)
{
    // The caller's value is written only after a successful answer, so a default set beforehand
    // survives a failure or a missing device.
    WORD answer = 0;
    if (!m_device || !AdcSucceeded(AdcGetValueBoolean(m_device, key, index, &answer))) return false;
    value = answer != 0;
    return true;
}

bool CADCInfomationControl::AnswerInteger(const char* key, WORD index, INT32& value)
{
    INT32 answer = 0;
    if (!m_device || !AdcSucceeded(AdcGetValueInteger(m_device, key, index, &answer))) return false;
    value = answer;
    return true;
}

bool CADCInfomationControl::AnswerString(const char* key, WORD index, std::string& value, INT32* result)
{
    char buffer[kAdcStringSize] = {};
    // The raw code goes out through `result` even on failure, so a caller can tell one failure
    // from another.
    const INT32 r = m_device ? AdcGetValueString(m_device, key, index, buffer) : kRunFailed;
    if (result) *result = r;
    if (!AdcSucceeded(r)) return false;
    // The device's text ends within its buffer, whether or not it brought its terminator.
    buffer[kAdcStringSize - 1] = '\0';
    value = buffer;
    return true;
}

} // namespace Zqpf
