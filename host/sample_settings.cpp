#include "host/sample_settings.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/model/devmode/CDevmodeHandler.h"
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "host/error_text.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <cstring>

namespace plvhost {

namespace {

// Room for the plug-in's part of the DEVMODE: its header and the value area.
constexpr WORD kPlugInPartSize = Zqpf::kPrivatePartHeaderSize + 4096;
// The transfer through which the user's printing preferences load.
constexpr INT kPrintingPreferences = 2;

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

// The header of the plug-in's part as the plug-in writes it: the size, signature and version
// with their copies and the model's identifier. A part that the host's settings wrote without
// them (a user's default DEVMODE stored by --set) would otherwise be taken by the rendering
// plug-in for a part of an old driver or of another model, whose values it does not take over.
void StampPartHeader(BYTE* part, const Zqpf::CDeviceDescription_PlugIn* description)
{
    DWORD size = 0, version = 0;
    std::memcpy(&size, part + Zqpf::kPartSizeAt, sizeof size);
    std::memcpy(&version, part + Zqpf::kPartVersionAt, sizeof version);
    if (version != 0) return;
    version = Zqpf::CurrentPartVersion();
    std::memcpy(part + Zqpf::kPartSizeCopyAt, &size, sizeof size);
    std::memcpy(part + Zqpf::kPartSignatureCopyAt, &Zqpf::kPrivatePartSignature, sizeof(Zqpf::kPrivatePartSignature));
    std::memcpy(part + Zqpf::kPartVersionAt, &version, sizeof version);
    std::memcpy(part + Zqpf::kPartVersionCopyAt, &version, sizeof version);
    DWORD model = 0;
    if (Zqpf::ReadModelId(description, &model)) std::memcpy(part + Zqpf::kPartModelIdAt, &model, sizeof model);
}

} // namespace

Zqpf::CPrinterDriverSettings* PlugInSettings(Zqpf::CDeviceModelMgr& manager)
{
    auto* plugIn = dynamic_cast<Zqpf::CDeviceModel_PlugIn*>(
        manager.GetModelContainer()->GetModel(Zqpf::CDeviceModelContainer::kPlugInModel));
    return plugIn ? plugIn->GetSettings() : nullptr;
}

CSampleSettings::~CSampleSettings()
{
    m_manager.reset();
    if (m_printer) ClosePrinter(m_printer);
}

bool CSampleSettings::Open(bool administer, std::string* error, std::unique_ptr<Zqpf::CDeviceModelMgr> manager)
{
    error->clear();
    if (!EnsureSamplePrinter()) return false;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    m_administering = administer && OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all);
    if (!m_administering && !OpenPrinterW(plvmodels::kSampleModelName, &m_printer, nullptr)) {
        *error = "the sample printer cannot be opened: " + ErrorText(GetLastError());
        return false;
    }

    const CDriverFile gpd = InstalledDriverFile(u"AURC4530.GPD");
    m_gpdPath = gpd.shown;
    m_uni.reset(plvcore::CPrintCoreHelperUni::Open(gpd.host, error));
    if (!m_uni) return false;

    // The DEVMODE the core owns: the public part, the core's part, the plug-in's part.
    m_devmode = plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, m_uni->Settings().PartSize(),
                                           kPlugInPartSize);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(m_devmode.data());
    (void)m_uni->Settings().WriteDefaultPart(dm, static_cast<DWORD>(m_devmode.size()));
    m_uni->Settings().BindCurrentDevmode(dm, static_cast<DWORD>(m_devmode.size()));
    BYTE* part = m_devmode.data() + sizeof(DEVMODEW) + m_uni->Settings().PartSize();
    const bool fresh = !CopyUserPart(m_printer, part, kPlugInPartSize);
    if (fresh) {
        const DWORD partSize = kPlugInPartSize;
        std::memcpy(part, &partSize, sizeof(partSize));
        std::memcpy(part + 4, &Zqpf::kPrivatePartSignature, sizeof(Zqpf::kPrivatePartSignature));
    }

    m_manager = manager ? std::move(manager) : std::make_unique<Zqpf::CDeviceModelMgr>();
    m_description = Zqpf::CDXDSingleton::GetInstance()->Get(m_printer);
    StampPartHeader(part, m_description);
    m_manager->SetPlugInDescription(m_description);
    m_manager->SetCoreHelperUni(m_uni.get());
    m_manager->SetPublicData(dm);
    m_manager->SetPlugInParameter(part);
    m_manager->SetContext(m_printer);
    if (m_manager->Initialize(1, 0, 0) != S_OK) {
        *error = "the settings model of the sample printer cannot be built";
        return false;
    }
    if (fresh) {
        // A new private part starts from the description's defaults, as a new DEVMODE does.
        Zqpf::CPrinterDriverSettings* settings = PlugInSettings(*m_manager);
        if (settings) {
            // The part is as long as its header and values, as the plug-in and the settings
            // store write it: the plug-in takes over the values only of a part of its own length.
            const DWORD used = Zqpf::kPrivatePartHeaderSize + settings->GetStore(0)->GetRequiredSize();
            if (used <= kPlugInPartSize)
                for (DWORD at : {Zqpf::kPartSizeAt, Zqpf::kPartSizeCopyAt}) std::memcpy(part + at, &used, sizeof used);
            for (const auto& [keyword, item] : settings->GetStore(0)->GetItems()) {
                std::string text;
                if (item->GetDefaultOption(&text))
                    (void)settings->SetValue(nullptr, 0, keyword.c_str(), text.c_str());
            }
        }
    }
    m_manager->TransferSettings(m_printer, kPrintingPreferences, false, false);
    // The administrator's presets joined the description; the lines refused are named.
    ReportRefusedPresets(Zqpf::CPreConfigInfo(m_printer, nullptr));
    return true;
}

} // namespace plvhost
