#include "host/features_command.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/CDeviceModelMgr.h"
#include "framework/model/CDeviceModel_PlugIn.h"
#include "framework/model/CFeature.h"
#include "framework/model/CFeature_PlugIn.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"
#include "host/trace_log.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CDeviceModelMgr;

// The pseudo feature that names the resource libraries; it is no setting.
constexpr const char* kResourceFeature = "RESDLL";
// Room for the plug-in's part of the DEVMODE: its header and the value area.
constexpr WORD kPlugInPartSize = Zqpf::kPrivatePartHeaderSize + 4096;
// The transfer through which the user's printing preferences load.
constexpr INT kPrintingPreferences = 2;

struct CClosePrinter
{
    void operator()(HANDLE printer) const
    {
        if (printer) ClosePrinter(printer);
    }
};
using CPrinterHandle = std::unique_ptr<void, CClosePrinter>;

// Copies the plug-in's part of the user's own default DEVMODE of the printer into `part` (room
// for `room` bytes) when the spooler keeps one whose part fits; false otherwise.
bool CopyUserPart(HANDLE printer, BYTE* part, DWORD room)
{
    Zqpf::CPrinterInfo info(printer, 9);
    if (!info.Update() || !info.GetInfo9() || !info.GetInfo9()->pDevMode) return false;
    const DEVMODEW* dm = info.GetInfo9()->pDevMode;
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(dm),
                            reinterpret_cast<const BYTE*>(dm) + size_t(dm->dmSize) + dm->dmDriverExtra);
    DEVMODEW* copy = reinterpret_cast<DEVMODEW*>(bytes.data());
    BYTE* user = Zqpf::GetPluginPrivatePart(copy, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv);
    if (!user) return false;
    const UINT64 length = UINT64(Zqpf::GetPrivatePartEnd(copy) - user);
    if (length > room) return false;
    std::memcpy(part, user, size_t(length));
    return true;
}

bool IsEncrypted(CDeviceModelMgr& manager, const char* keyword)
{
    std::list<std::string> security;
    return manager.GetFeatureAttributeString(keyword, "*Security:", security) == S_OK && !security.empty() &&
           security.front() == "Encrypt";
}

void PrintFeature(CDeviceModelMgr& manager, const char* keyword)
{
    std::string line = std::string("  ") + keyword + " = ";
    std::string option;
    if (manager.GetOptionString(keyword, option) != S_OK) {
        line += "(no value)";
    } else if (IsEncrypted(manager, keyword)) {
        line += "(hidden)";
    } else {
        line += option.empty() ? "\"\"" : option;
    }
    std::u16string name;
    if (manager.GetFeatureDisplayNameW(keyword, name) && name != u"unknown" &&
        name != Zqpf::Utf8ToWString(keyword))
        line += "  \"" + Zqpf::WStringToUtf8(name) + "\"";
    std::vector<std::string> notes;
    Zqpf::CFeature* feature = manager.FindFeature(keyword);
    if (auto* plugIn = dynamic_cast<Zqpf::CFeature_PlugIn*>(feature); plugIn && plugIn->IsMapped())
        notes.push_back(std::string("GPD ") + plugIn->GetCoreFeatureKeyword());
    if (feature && feature->GetModelKind() == Zqpf::CFeature::kCore) notes.push_back("GPD only");
    if (feature && feature->IsFixed()) notes.push_back("fixed");
    for (size_t i = 0; i < notes.size(); ++i) line += (i ? ", " : "  [") + notes[i];
    if (!notes.empty()) line += "]";
    std::printf("%s\n", line.c_str());
}

} // namespace

int RunFeaturesCommand()
{
    if (!EnsureSamplePrinter()) return 1;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(plvmodels::kSampleModelName, &handle, nullptr)) {
        std::fprintf(stderr, "plvhost: the sample printer cannot be opened (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    const CPrinterHandle printer(handle);
    BeginTrace(handle, "plvhost --features");

    const std::string gpdPath = plvmodels::SampleModelFolder() + "/AURC4530.GPD";
    std::string error;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> uni(
        plvcore::CPrintCoreHelperUni::Open(gpdPath, &error));
    if (!uni) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }

    // The DEVMODE the core owns: the public part, the core's part, the plug-in's part.
    const std::u16string device = plvmodels::kSampleModelName;
    std::vector<BYTE> devmode =
        plvcore::MakeDevmodeBuffer(device, uni->Settings().PartSize(), kPlugInPartSize);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    (void)uni->Settings().WriteDefaultPart(dm, static_cast<DWORD>(devmode.size()));
    uni->Settings().BindCurrentDevmode(dm, static_cast<DWORD>(devmode.size()));
    BYTE* part = devmode.data() + sizeof(DEVMODEW) + uni->Settings().PartSize();
    const bool fresh = !CopyUserPart(handle, part, kPlugInPartSize);
    if (fresh) {
        const DWORD partSize = kPlugInPartSize;
        std::memcpy(part, &partSize, sizeof(partSize));
        std::memcpy(part + 4, &Zqpf::kPrivatePartSignature, sizeof(Zqpf::kPrivatePartSignature));
    }

    Zqpf::CDeviceDescription_PlugIn* description = Zqpf::CDXDSingleton::GetInstance()->Get(handle);
    CDeviceModelMgr manager;
    manager.SetPlugInDescription(description);
    manager.SetCoreHelperUni(uni.get());
    manager.SetPublicData(dm);
    manager.SetPlugInParameter(part);
    manager.SetContext(handle);
    if (manager.Initialize(1, 0, 0) != S_OK) {
        std::fprintf(stderr, "plvhost: the settings model of the sample printer cannot be built\n");
        return 1;
    }
    if (fresh) {
        // A new private part starts from the description's defaults, as a new DEVMODE does.
        auto* plugIn = dynamic_cast<Zqpf::CDeviceModel_PlugIn*>(
            manager.GetModelContainer()->GetModel(Zqpf::CDeviceModelContainer::kPlugInModel));
        Zqpf::CPrinterDriverSettings* settings = plugIn ? plugIn->GetSettings() : nullptr;
        if (settings) {
            for (const auto& [keyword, item] : settings->GetStore(0)->GetItems()) {
                std::string text;
                if (item->GetDefaultOption(&text))
                    (void)settings->SetValue(nullptr, 0, keyword.c_str(), text.c_str());
            }
        }
    }
    manager.TransferSettings(handle, kPrintingPreferences, false, false);
    TraceDevmodes(dm, &manager);

    const char** keywords = nullptr;
    DWORD count = 0;
    (void)manager.EnumFeatures(&keywords, &count);
    const DWORD listed =
        static_cast<DWORD>(std::count_if(keywords, keywords + count, [](const char* keyword) {
            return std::strcmp(keyword, kResourceFeature) != 0;
        }));
    std::printf("Features of the printer \"%s\" (Unidrv core, GPD %s): %lu features\n",
                Zqpf::WStringToUtf8(device).c_str(), gpdPath.c_str(), static_cast<unsigned long>(listed));
    for (DWORD i = 0; i < count; ++i)
        if (std::strcmp(keywords[i], kResourceFeature) != 0) PrintFeature(manager, keywords[i]);
    EndTrace("plvhost --features");
    return 0;
}

} // namespace plvhost
