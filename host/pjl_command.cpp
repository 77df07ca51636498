#include "host/pjl_command.h"

#include "host/sample_printer.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/CPjlMaker.h"
#include "framework/jobheader/pjl_trace.h"
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/printcore.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CDeviceModel_PlugIn;
using Zqpf::CPrinterDriverSettings;

// The settings model of the job header, over the plug-in device model alone: the device model
// manager that joins it with the core driver's and the public DEVMODE's models is not part of
// the main job yet. It answers what the job header reads (current options, option lists, the
// description's feature, option and global attributes) from the plug-in model and its settings
// store, sets options in that store, and answers every other operation as a manager that knows
// nothing (E_FAIL, false, nothing appended).
class CPlugInModelMgr final : public Zqpf::IDeviceModelMgr
{
public:
    CPlugInModelMgr(CDeviceModel_PlugIn* model, HANDLE printer) : m_model(model), m_printer(printer) {}

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        const char* text = nullptr;
        if (FAILED(m_model->GetOption(keyword.c_str(), &text)) || !text) {
            option.clear();
            return E_FAIL;
        }
        option = text;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& keyword, std::u16string& option) override
    {
        std::string text;
        if (FAILED(GetOptionString(keyword, text))) return E_FAIL;
        const std::u16string wide = Zqpf::Utf8ToWString(text);
        if (wide.empty()) return E_FAIL;
        option = wide;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& keyword, INT& value) override
    {
        value = 0;
        std::string text;
        if (FAILED(GetOptionString(keyword, text))) return E_FAIL;
        value = static_cast<INT>(std::strtol(text.c_str(), nullptr, 10));
        return S_OK;
    }
    HRESULT GetOption(const char* keyword, const char** option) override
    {
        if (!keyword || !option) return E_FAIL;
        return m_model->GetOption(keyword, option);
    }
    HRESULT SetOptionString(const std::string& keyword, const std::string& option) override
    {
        const PRINT_FEATURE_OPTION pair{keyword.c_str(), option.c_str()};
        DWORD result = 0;
        return m_model->SetOption(&pair, &result);
    }
    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& options, DWORD) override
    {
        const char** names = nullptr;
        DWORD count = 0;
        if (FAILED(m_model->EnumOptions(keyword.c_str(), &names, &count)) || !names) return E_FAIL;
        options.insert(options.end(), names, names + count);
        return S_OK;
    }
    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (FAILED(m_model->GetFeatureAttribute(keyword.c_str(), attribute.c_str(), &type, &data, &size)))
            return E_FAIL;
        return AppendText(type, data, size, values);
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& values) override
    {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (FAILED(m_model->GetOptionAttribute(keyword.c_str(), option.c_str(), attribute.c_str(), &type,
                                               &data, &size)))
            return E_FAIL;
        return AppendText(type, data, size, values);
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (FAILED(m_model->GetGlobalAttribute(attribute.c_str(), &type, &data, &size))) return E_FAIL;
        std::list<std::string> values;
        if (FAILED(AppendText(type, data, size, values))) return E_INVALIDARG;
        value = values.front();
        return S_OK;
    }
    HANDLE GetContext() override { return m_printer; }

    // Nothing else of the manager is needed here.
    void SetCoreHelperPS(IPrintCoreHelperPS*) override {}
    void SetCoreHelperUni(IPrintCoreHelperUni*) override {}
    void SetPlugInDescription(Zqpf::CDeviceDescription_PlugIn*) override {}
    void SetPublicData(DEVMODEW*) override {}
    void SetPlugInParameter(PVOID) override {}
    HRESULT Initialize(BYTE, DWORD_PTR, DWORD_PTR) override { return E_FAIL; }
    HRESULT GetFeatureData(const std::string&, PVOID, DWORD*) override { return E_FAIL; }
    HRESULT GetOptionFromDevmode(DEVMODEW*, DWORD, const char*, const char**) override { return E_FAIL; }
    HRESULT SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*,
                                DWORD*) override
    {
        return E_FAIL;
    }
    HRESULT SetFeatureData(const std::string&, const void*, DWORD) override { return E_FAIL; }
    HRESULT SetOptionW(const std::string&, const std::u16string&) override { return E_FAIL; }
    HRESULT SetOptionInt(const std::string&, INT) override { return E_FAIL; }
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION*, DWORD*) override { return E_FAIL; }
    HRESULT SetOption(const char*, const char*, DWORD*) override { return E_FAIL; }
    HRESULT SetOptionsInDevmodeEx(DEVMODEW*, DWORD, const char*, const char*) override { return E_FAIL; }
    HRESULT GetFeatureNames(std::vector<std::string>&) override { return E_FAIL; }
    HRESULT GetFeatureNameList(std::list<std::string>&) override { return E_FAIL; }
    HRESULT EnumFeatures(const char***, DWORD*) override { return E_FAIL; }
    HRESULT GetOptionNameList(const std::string&, std::list<std::string>&, DWORD) override { return E_FAIL; }
    HRESULT EnumOptions(const char*, const char***, DWORD*, DWORD) override { return E_FAIL; }
    HRESULT GetGlobalAttribute(const char*, DWORD*, PBYTE*, DWORD*) override { return E_FAIL; }
    HRESULT BindTopLevelAccessor(const char*, Zqpf::CDDAttribute*) override { return E_FAIL; }
    HRESULT GetFeatureAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*) override { return E_FAIL; }
    HRESULT GetOptionAttribute(const char*, const char*, const char*, DWORD*, PBYTE*, DWORD*) override
    {
        return E_FAIL;
    }
    INT GetFeatureTypeString(const std::string&) override { return 0; }
    INT GetFeatureType(const char*) override { return 0; }
    INT GetInputTypeString(const std::string&) override { return 11; }
    INT GetInputType(const char*) override { return 11; }
    INT GetOptionIndexString(const std::string&, const std::string&) override { return 0; }
    INT GetOptionIndex(const char*, const char*) override { return 0; }
    bool GetFeatureDisplayNameW(const std::string&, std::u16string&) override { return false; }
    HRESULT GetFeatureDisplayName(const char*, LPCWSTR*) override { return E_FAIL; }
    bool GetOptionDisplayNameW(const std::string&, const std::string&, std::u16string&) override
    {
        return false;
    }
    HRESULT GetOptionDisplayName(const char*, const char*, LPCWSTR*) override { return E_FAIL; }
    std::unique_ptr<Zqpf::CSettingsSnapshot> CreateSettingsSnapshot() override
    {
        return std::make_unique<Zqpf::CSettingsSnapshot>();
    }
    void RestoreSettingsSnapshot(const Zqpf::CSettingsSnapshot&) override {}
    HRESULT TransferSettings(HANDLE, INT) override { return E_FAIL; }
    void TransferSettings(HANDLE, INT, bool, bool) override {}
    void SetContext(HANDLE) override {}
    Zqpf::CDeviceDescription_PlugIn* GetPlugInDescription() override { return m_model->GetDescription(); }
    bool GetStateFlag() override { return false; }
    HRESULT GetFontSubstitution(LPCWSTR, LPCWSTR*) override { return E_FAIL; }
    HRESULT SetFontSubstitution(LPCWSTR, LPCWSTR) override { return E_FAIL; }
    DEVMODEW* GetPublicData() override { return nullptr; }
    HRESULT GetDeviceFontNames(std::vector<std::string>&) override { return E_FAIL; }
    HRESULT GetDeviceFontSubstitute(const std::string&, std::list<std::u16string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetDeviceFontAttributeString(const std::string&, const std::string&,
                                         std::vector<std::string>&) override
    {
        return E_FAIL;
    }
    HRESULT GetDeviceFontAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*) override
    {
        return E_FAIL;
    }
    INT GetTransferKind() override { return 10; }
    BYTE GetMode() override { return 0; }
    bool IsDevmodeEmulation() override { return false; }
    Zqpf::CNqdInfo* GetAuxObject() override { return nullptr; }
    bool IsCustomizeLoaded() override { return false; }

private:
    // An attribute answer as one text: narrow (5) and wide (6) texts, integers (2, 4) in decimal.
    static HRESULT AppendText(DWORD type, const BYTE* data, DWORD size, std::list<std::string>& values)
    {
        if (!data) return E_FAIL;
        switch (type) {
        case 5:
            values.emplace_back(reinterpret_cast<const char*>(data),
                                ::strnlen(reinterpret_cast<const char*>(data), size));
            return S_OK;
        case 6: {
            std::u16string wide(size / 2, u'\0');
            std::memcpy(wide.data(), data, wide.size() * 2);
            values.push_back(Zqpf::WStringToUtf8(wide));
            return S_OK;
        }
        case 2:
        case 4:
            if (size < 4) return E_FAIL;
            INT32 number;
            std::memcpy(&number, data, 4);
            values.push_back(type == 2 ? std::to_string(number)
                                       : std::to_string(static_cast<UINT32>(number)));
            return S_OK;
        default:
            return E_FAIL;
        }
    }

    CDeviceModel_PlugIn* m_model;
    HANDLE m_printer;
};

struct CClosePrinter
{
    void operator()(HANDLE printer) const
    {
        if (printer) ClosePrinter(printer);
    }
};
using CPrinterHandle = std::unique_ptr<void, CClosePrinter>;

// The host plays the Unidrv core: its own part of the DEVMODE, before the plug-in's, holds its
// size in the 16-bit word at offset 8.
constexpr DWORD kCorePartSize = 16;

// The user's own default DEVMODE of the printer when it carries a plug-in part with room for
// `values` bytes of values; else a new DEVMODE whose part is empty (its values then set from the
// description's defaults by the caller) and `*fresh` set.
std::vector<BYTE> JobDevmode(HANDLE printer, DWORD values, bool* fresh)
{
    *fresh = false;
    Zqpf::CPrinterInfo info(printer, 9);
    if (info.Update() && info.GetInfo9() && info.GetInfo9()->pDevMode) {
        const DEVMODEW* dm = info.GetInfo9()->pDevMode;
        std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(dm),
                                reinterpret_cast<const BYTE*>(dm) + size_t(dm->dmSize) + dm->dmDriverExtra);
        DEVMODEW* copy = reinterpret_cast<DEVMODEW*>(bytes.data());
        BYTE* part = Zqpf::GetPluginPrivatePart(copy, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv);
        if (part &&
            UINT64(Zqpf::GetPrivatePartEnd(copy) - part) >= UINT64(Zqpf::kPrivatePartHeaderSize) + values)
            return bytes;
    }
    *fresh = true;
    const DWORD extra = kCorePartSize + Zqpf::kPrivatePartHeaderSize + values;
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, 0);
    DEVMODEW dm{};
    const std::u16string name = std::u16string(plvmodels::kSampleModelName).substr(0, CCHDEVICENAME - 1);
    std::copy(name.begin(), name.end(), dm.dmDeviceName);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = static_cast<WORD>(extra);
    std::memcpy(bytes.data(), &dm, sizeof(dm));
    const WORD core = kCorePartSize;
    std::memcpy(bytes.data() + sizeof(DEVMODEW) + 8, &core, 2);
    BYTE* part = bytes.data() + sizeof(DEVMODEW) + kCorePartSize;
    const DWORD partSize = Zqpf::kPrivatePartHeaderSize + values;
    std::memcpy(part, &partSize, 4);
    std::memcpy(part + 4, &Zqpf::kPrivatePartSignature, 4);
    return bytes;
}

const char* KindName(INT kind)
{
    switch (kind) {
    case Zqpf::kPdlPostScript:
        return "PostScript";
    case Zqpf::kPdlKvl:
        return "KVL";
    default:
        return "PCL XL";
    }
}

// The PJL text line by line, the universal exit language made visible.
void PrintPjl(const std::string& pjl, const std::string& lineEnd)
{
    const std::string shown = Zqpf::HidePjlSecrets(pjl);
    size_t pos = 0;
    while (pos < shown.size()) {
        const size_t end = shown.find(lineEnd, pos);
        std::string line = shown.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? shown.size() : end + lineEnd.size();
        for (size_t esc = line.find('\x1B'); esc != std::string::npos; esc = line.find('\x1B', esc))
            line.replace(esc, 1, "<ESC>");
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

int RunPjlCommand(const std::string& pdlKind)
{
    if (!EnsureSamplePrinter()) return 1;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(plvmodels::kSampleModelName, &handle, nullptr)) {
        std::fprintf(stderr, "plvhost: the sample printer cannot be opened (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    const CPrinterHandle printer(handle);
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    Zqpf::CDeviceDescription_PlugIn* description = Zqpf::CDXDSingleton::GetInstance()->Get(handle);

    // The plug-in model over the user's DEVMODE, with every stored value of the user's printing
    // preferences.
    CDeviceModel_PlugIn model(description, nullptr, handle);
    CPrinterDriverSettings* settings = model.GetSettings();
    bool fresh = false;
    std::vector<BYTE> devmode = JobDevmode(handle, settings->GetStore(0)->GetRequiredSize(), &fresh);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    model.RebindPlugInParameter(
        Zqpf::GetPluginPrivatePart(dm, DWORD(devmode.size()), Zqpf::kCoreDriverUnidrv));
    if (fresh) {
        for (const auto& [keyword, item] : settings->GetStore(0)->GetItems()) {
            std::string text;
            if (item->GetDefaultOption(&text))
                (void)settings->SetValue(nullptr, 0, keyword.c_str(), text.c_str());
        }
    }
    model.TransferSettingsEx(handle, 2);

    CPlugInModelMgr manager(&model, handle);
    if (!pdlKind.empty() && FAILED(manager.SetOptionString("PDLKind", pdlKind))) {
        std::fprintf(stderr, "plvhost: the sample printer has no printer language %s\n", pdlKind.c_str());
        return 1;
    }

    Zqpf::CJobInfo info;
    info.SetDeviceModelMgr(&manager);
    info.SetUtf8(Zqpf::IsPJLUTF8(&manager));
    info.Reset();
    info.Collect(handle);

    Zqpf::CPjlMaker maker(&manager, &info);
    std::string header;
    std::string trailer;
    maker.MakeHeader(header);
    maker.MakeTrailer(trailer);
    const bool postScript = maker.GetPdlKind() == Zqpf::kPdlPostScript;
    const std::string lineEnd = postScript ? "\r\n" : "\n";
    std::printf("PJL header of a %s job (lines end in %s):\n", KindName(maker.GetPdlKind()),
                postScript ? "CR LF" : "LF");
    PrintPjl(header, lineEnd);
    std::printf("PJL trailer:\n");
    PrintPjl(trailer, lineEnd);
    return 0;
}

} // namespace plvhost
