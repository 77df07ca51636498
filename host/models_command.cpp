/*
 * Builds device models of the sample printer over their different sources and lists the features
 * of each. RunModelsCommand opens the printer, lets the two core helpers read the installed GPD
 * and PPD, and gives each helper a DEVMODE buffer of its own for its options. The models are then
 * laid over these objects and handed to PrintModel, which reads them through the common
 * CDeviceModel interface; PrintFavourites adds a line for the GPD and PPD models. The models get
 * plain pointers to the helpers and buffers, so those are declared first and destroyed later.
 */
#include "host/models_command.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/strings.h"
#include "framework/model/devmodels/CDeviceModel_Gpd.h"
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"
#include "framework/model/devmodels/CDeviceModel_Ppd.h"
#include "framework/model/devmodels/CDeviceModel_public.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CDeviceModel;

// The pseudo feature that names the resource libraries; it is no setting.
constexpr const char* kResourceFeature = "RESDLL";
// Room for the plug-in's part of the DEVMODEs: its header and the value area.
constexpr WORD kPlugInPartSize = Zqpf::kPrivatePartHeaderSize + 4096;

// A narrow text of an attribute answer (wide or narrow), empty when there is none.
std::string AttributeText(CDeviceModel& model, const char* feature, const char* attribute)
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    if (model.GetFeatureAttribute(feature, attribute, &type, &data, &size) != S_OK || !data) return {};
    if (type == kADT_UNICODE) return Zqpf::WStringToUtf8(reinterpret_cast<const char16_t*>(data));
    // strnlen stops at the first null or after size bytes, so a narrow text without a terminator
    // is not read beyond its end.
    if (type == kADT_ASCII)
        return std::string(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    return {};
}

// The flag chooses where a feature's value comes from: the attribute "DefaultOption" when it is
// true, the model's GetOption when it is false.
void PrintModel(CDeviceModel& model, const std::string& heading, bool defaults)
{
    const char** features = nullptr;
    DWORD count = 0;
    // A failed enumeration is no error of the command: the line takes the place of the list and
    // the run goes on with the next model.
    if (model.EnumFeatures(&features, &count) != S_OK) {
        std::printf("%s: no features\n", heading.c_str());
        return;
    }
    // The heading states the number before the features are printed, so a pass of its own counts
    // them, leaving out the same pseudo feature as the printing loop.
    DWORD listed = 0;
    for (DWORD f = 0; f < count; ++f)
        if (std::strcmp(features[f], kResourceFeature) != 0) ++listed;
    std::printf("%s: %lu features\n", heading.c_str(), static_cast<unsigned long>(listed));
    for (DWORD f = 0; f < count; ++f) {
        const char* feature = features[f];
        if (std::strcmp(feature, kResourceFeature) == 0) continue;
        std::string line = std::string("  ") + feature;
        const std::string name = AttributeText(model, feature, "DisplayName");
        // The display name is shown just where it tells more than the keyword: an absent one, a
        // copy of the keyword and "unknown" are dropped.
        if (!name.empty() && name != feature && name != "unknown") line += " \"" + name + "\"";
        if (defaults) {
            const std::string option = AttributeText(model, feature, "DefaultOption");
            // An empty or unreadable default is printed as a pair of quotes, so the line does not
            // end in a bare "default".
            line += ", default " + (option.empty() ? std::string("\"\"") : option);
        } else {
            // GetOption may succeed and still leave the pointer null; both that and a failure are
            // printed as "no current option".
            const char* option = nullptr;
            line += model.GetOption(feature, &option) == S_OK && option ? std::string(", current ") + option
                                                                        : std::string(", no current option");
        }
        const char** options = nullptr;
        DWORD n = 0;
        if (model.EnumOptions(feature, &options, &n) == S_OK && n > 0) {
            line += ":";
            // The first option follows the colon after a blank, later ones after a comma: options
            // A and B give ": A, B".
            for (DWORD o = 0; o < n; ++o) line += std::string(o ? ", " : " ") + options[o];
        }
        std::printf("%s\n", line.c_str());
    }
}

void PrintFavourites(Zqpf::CDeviceModel_GpdPpd& model)
{
    std::list<std::string> kept;
    if (!model.GetFavoriteFeatures(&kept)) return;
    std::string line = "  favourites keep:";
    // The last character picks the separator: right after the heading's colon a blank, then
    // commas, as in "favourites keep: A, B".
    for (const std::string& feature : kept) line += (line.back() == ':' ? " " : ", ") + feature;
    std::printf("%s\n", line.c_str());
}

} // namespace

int RunModelsCommand()
{
    if (!EnsureSamplePrinter()) return 1;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr)) {
        std::fprintf(stderr, "plvhost: the sample printer cannot be opened (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    // Closes the printer on each later return. It is declared before the helpers and models, so
    // the handle is still open while they are destroyed.
    struct CClose
    {
        HANDLE printer;
        ~CClose() { ClosePrinter(printer); }
    } close{printer};

    const CDriverFile gpdFile = InstalledDriverFile(u"AURC4530.GPD");
    const CDriverFile ppdFile = InstalledDriverFile(u"AURC4530.PPD");
    std::string error;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> uni(
        plvcore::CPrintCoreHelperUni::Open(gpdFile.host, &error));
    if (!uni) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperPS> ps(
        plvcore::CPrintCoreHelperPS::Open(ppdFile.host, &error));
    if (!ps) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }

    // The DEVMODE of the printer under the Unidrv core (public part, the core's part, the
    // plug-in's part), and one for the PostScript core's options.
    const std::u16string device = plvmodels::kSampleModelName;
    // The buffer holds three parts in a row: the public DEVMODEW, the core's part of PartSize()
    // bytes, and kPlugInPartSize bytes for the plug-in.
    std::vector<BYTE> devmode =
        plvcore::MakeDevmodeBuffer(device, uni->Settings().PartSize(), kPlugInPartSize);
    // This pointer and plugInPart below point into the vector's storage, so the vector must not be
    // resized while the helper and the models use them.
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    (void)uni->Settings().WriteDefaultPart(dm, static_cast<DWORD>(devmode.size()));
    // Bound after the default part is written, so the options the helper reports as current are
    // the fresh defaults.
    uni->Settings().BindCurrentDevmode(dm, static_cast<DWORD>(devmode.size()));
    BYTE* plugInPart = devmode.data() + sizeof(DEVMODEW) + uni->Settings().PartSize();
    // The signature stands at byte 4 of the plug-in's part, behind the four bytes of the size.
    std::memcpy(plugInPart + 4, &Zqpf::kPrivatePartSignature, sizeof(Zqpf::kPrivatePartSignature));
    // The second buffer keeps the PostScript options apart from the Unidrv ones. No model is laid
    // over its plug-in part, so that part gets no signature.
    std::vector<BYTE> psDevmode =
        plvcore::MakeDevmodeBuffer(device, ps->Settings().PartSize(), kPlugInPartSize);
    DEVMODEW* psDm = reinterpret_cast<DEVMODEW*>(psDevmode.data());
    (void)ps->Settings().WriteDefaultPart(psDm, static_cast<DWORD>(psDevmode.size()));
    ps->Settings().BindCurrentDevmode(psDm, static_cast<DWORD>(psDevmode.size()));

    // The core kind is set by a free function and not per model, so it goes before the description
    // is fetched and the models are built. It stays Unidrv for the PPD model too.
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    Zqpf::CDeviceDescription_PlugIn* description = Zqpf::CDXDSingleton::GetInstance()->Get(printer);
    Zqpf::CDeviceModel_PlugIn plugIn(description, plugInPart, printer);
    Zqpf::CDeviceModel_Gpd gpd(uni.get());
    Zqpf::CDeviceModel_Ppd ppd(ps.get());
    Zqpf::CDeviceModel_public publicModel(dm);

    const std::string name = Zqpf::WStringToUtf8(device);
    std::printf("Device models of the printer \"%s\"\n", name.c_str());
    PrintModel(plugIn, "Model 0, plug-in (the description of \"" + name + "\")", true);
    PrintModel(gpd, "Model 1, GPD (the Unidrv core's helper over " + gpdFile.shown + ")", false);
    PrintFavourites(gpd);
    PrintModel(ppd, "Model 1, PPD (the PostScript core's helper over " + ppdFile.shown + ")", false);
    PrintFavourites(ppd);
    PrintModel(publicModel, "Model 2, public (the public DEVMODE)", false);
    return 0;
}

} // namespace plvhost
