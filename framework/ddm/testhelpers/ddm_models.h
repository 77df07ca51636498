#pragma once
// Test support: settings-interface managers (CDeviceModelMgrDdm) built the way the rendering
// plug-in builds one for a PDEV, over
// - the sample printer, the PLV Aurora C4530 MFP (CSampleDdm): installed from the build's staged
//   model, its description from the process-wide description cache, a whole DEVMODE of its own
//   (the public part, a core part, the plug-in part with the description's defaults) and a
//   table core listing the GPD features the description maps; the constraint engine is
//   installed, so the description's macros are answered;
// - a description text of the test's own (CFixtureDdm), with the same kind of core, the model's
//   own settings standing for the DEVMODE.
// Both run Initialize, then the settings transfer of the user's printing preferences, which
// builds the adapters (unless a test asks to build them itself).

#include "framework/constraints/constraint_engine.h"
#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plvtest {

// The transfer through which the user's printing preferences load.
inline constexpr INT kPrintingPreferences = 2;

// The GPD features the sample description maps, with the GPD's options.
inline void AddSampleCore(CTableHelperUni& core)
{
    core.Add("PaperSize", {"A3", "A4", "A5", "B4", "B5", "LETTER", "LEGAL", "TABLOID"}, "A4");
    core.Add("Orientation", {"PORTRAIT", "LANDSCAPE_CC90"});
    core.Add("InputBin", {"AUTO", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "MANUAL"});
    core.Add("Duplex", {"NONE", "VERTICAL", "HORIZONTAL"});
    core.Add("Resolution", {"DPI600", "DPI1200"});
}

// Sets every feature of the plug-in model's DEVMODE store to its default, as a new DEVMODE holds.
inline void ApplyDescriptionDefaults(Zqpf::CDeviceModelMgr& manager)
{
    auto* plugIn = dynamic_cast<Zqpf::CDeviceModel_PlugIn*>(
        manager.GetModelContainer()->GetModel(Zqpf::CDeviceModelContainer::kPlugInModel));
    Zqpf::CPrinterDriverSettings* settings = plugIn ? plugIn->GetSettings() : nullptr;
    if (!settings) return;
    for (const auto& [keyword, item] : settings->GetStore(0)->GetItems()) {
        std::string text;
        if (item->GetDefaultOption(&text))
            (void)settings->SetValue(nullptr, 0, keyword.c_str(), text.c_str());
    }
}

class CSampleDdm
{
public:
    CSampleDdm() = default;
    CSampleDdm(const CSampleDdm&) = delete;
    CSampleDdm& operator=(const CSampleDdm&) = delete;
    ~CSampleDdm()
    {
        m_manager.reset();
        if (m_printer) ClosePrinter(m_printer);
    }

    // A variant of the sample: its installed main description with each text of `edits` (the
    // first) replaced by its second, read from the installed driver's folder (so that its
    // includes are the sample's), in place of the process's description. A model whose
    // device says what the sample's does not.
    using Edits = std::vector<std::pair<std::string, std::string>>;

    ::testing::AssertionResult Build(const Edits& edits = {})
    {
        Zqpf::InstallConstraintEngine();
        m_manager.reset();
        m_variant.reset();
        if (auto installed = InstallStagedSamplePrinter(); !installed) return installed;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all))
            return ::testing::AssertionFailure() << "OpenPrinterW: " << GetLastError();
        Zqpf::CDeviceDescription_PlugIn* description = nullptr;
        if (edits.empty()) {
            description = Zqpf::CDXDSingleton::GetInstance()->Get(m_printer);
        } else {
            const std::u16string path = Zqpf::GetDependentFileByExt(m_printer, u".dxd");
            bool ok = false;
            std::string text = ReadHostFile(PlvMapPath(path), &ok);
            if (!ok) return ::testing::AssertionFailure() << "cannot read the sample's description";
            for (const auto& [from, to] : edits) {
                const size_t at = text.find(from);
                if (at == std::string::npos) return ::testing::AssertionFailure() << "the sample has no " << from;
                text.replace(at, from.size(), to);
            }
            m_variant = DescriptionFromText(text, path);
            // The variant's stores have the sample's layout, but a stamp of their own.
            m_variant->SetStamp(0x56415231);
            description = m_variant.get();
        }
        AddSampleCore(m_core);

        // The DEVMODE: the public part, a core part of 16 bytes (its size in its word at
        // offset 8, as the Unidrv core keeps it), the plug-in part.
        constexpr WORD kCorePart = 16;
        constexpr DWORD kPlugInPart = Zqpf::kPrivatePartHeaderSize + 4096;
        m_devmode.assign(sizeof(DEVMODEW) + kCorePart + kPlugInPart, 0);
        DEVMODEW* dm = Devmode();
        const std::u16string name = plvmodels::kSampleModelName;
        std::copy(name.begin(), name.end(), dm->dmDeviceName);
        dm->dmSpecVersion = 0x0401;
        dm->dmDriverVersion = 0x0690;
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = static_cast<WORD>(kCorePart + kPlugInPart);
        dm->dmCopies = 1;
        dm->dmPrintQuality = 600;
        dm->dmYResolution = 600;
        BYTE* core = m_devmode.data() + sizeof(DEVMODEW);
        std::memcpy(core + 8, &kCorePart, sizeof(kCorePart));
        BYTE* part = core + kCorePart;
        std::memcpy(part, &kPlugInPart, sizeof(kPlugInPart));
        std::memcpy(part + 4, &Zqpf::kPrivatePartSignature, sizeof(Zqpf::kPrivatePartSignature));

        m_manager = std::make_unique<Zqpf::CDeviceModelMgrDdm>();
        m_manager->SetPlugInDescription(description);
        m_manager->SetCoreHelperUni(&m_core);
        m_manager->SetPublicData(dm);
        m_manager->SetPlugInParameter(part);
        m_manager->SetContext(m_printer);
        if (m_manager->Initialize(1, 0, 0) != S_OK)
            return ::testing::AssertionFailure() << "Initialize failed";
        ApplyDescriptionDefaults(*m_manager);
        m_manager->TransferSettings(m_printer, kPrintingPreferences, false, false);
        return ::testing::AssertionSuccess();
    }

    Zqpf::CDeviceModelMgrDdm& Manager() { return *m_manager; }
    CTableHelperUni& Core() { return m_core; }
    HANDLE Printer() const { return m_printer; }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(m_devmode.data()); }
    DWORD Size() const { return static_cast<DWORD>(m_devmode.size()); }

    // The option of `feature` in the DEVMODE, or "(none)" when it cannot be read.
    std::string Option(const std::string& feature)
    {
        const char* option = nullptr;
        return m_manager->GetOptionFromDevmode(Devmode(), Size(), feature.c_str(), &option) == S_OK && option
                   ? option
                   : "(none)";
    }
    // Writes the option into the DEVMODE; a refusal fails the test.
    void Set(const std::string& feature, const std::string& option)
    {
        EXPECT_EQ(m_manager->SetOptionsInDevmodeEx(Devmode(), Size(), feature.c_str(), option.c_str()), S_OK)
            << feature << "=" << option;
    }

private:
    HANDLE m_printer = nullptr;
    CTableHelperUni m_core;
    std::vector<BYTE> m_devmode;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_variant;
    std::unique_ptr<Zqpf::CDeviceModelMgrDdm> m_manager;
};

class CFixtureDdm
{
public:
    CFixtureDdm() = default;
    CFixtureDdm(const CFixtureDdm&) = delete;
    CFixtureDdm& operator=(const CFixtureDdm&) = delete;
    ~CFixtureDdm()
    {
        m_manager.reset();
        if (m_printer) ClosePrinter(m_printer);
    }

    // A manager over `text`, whose stores take the layout of the first description of `stamp`
    // (each fixture its own). With `transfer` false the adapters are not built yet.
    ::testing::AssertionResult Build(const std::string& text, DWORD stamp, bool transfer = true)
    {
        Zqpf::InstallConstraintEngine();
        if (auto installed = InstallStagedSamplePrinter(); !installed) return installed;
        if (!m_printer && !OpenPrinterW(plvmodels::kSampleModelName, &m_printer, nullptr))
            return ::testing::AssertionFailure() << "OpenPrinterW: " << GetLastError();
        AddSampleCore(m_core);
        m_devmode.dmSize = sizeof(DEVMODEW);
        m_part.assign(Zqpf::kPrivatePartHeaderSize + 1024, 0);
        m_description = DescriptionFromText(text, u"C:\\m\\ddm.dxd");
        m_description->SetStamp(stamp);
        m_manager = std::make_unique<Zqpf::CDeviceModelMgrDdm>();
        m_manager->SetPlugInDescription(m_description.get());
        m_manager->SetCoreHelperUni(&m_core);
        m_manager->SetPublicData(&m_devmode);
        m_manager->SetPlugInParameter(m_part.data());
        m_manager->SetContext(m_printer);
        if (m_manager->Initialize(1, 0, 0) != S_OK)
            return ::testing::AssertionFailure() << "Initialize failed";
        if (transfer) m_manager->TransferSettings(m_printer, kPrintingPreferences, false, false);
        return ::testing::AssertionSuccess();
    }

    Zqpf::CDeviceModelMgrDdm& Manager() { return *m_manager; }
    HANDLE Printer() const { return m_printer; }
    // The model's own settings stand for the DEVMODE of the requests.
    DEVMODEW* Devmode() { return nullptr; }
    DWORD Size() const { return 0; }

    // The model's current option of `feature`, or "(none)".
    std::string Option(const std::string& feature)
    {
        std::string option;
        return m_manager->GetOptionString(feature, option) == S_OK ? option : "(none)";
    }
    // Sets the model's option; a refusal fails the test.
    void Set(const std::string& feature, const std::string& option)
    {
        EXPECT_EQ(m_manager->SetOptionString(feature, option), S_OK) << feature << "=" << option;
    }

private:
    HANDLE m_printer = nullptr;
    CTableHelperUni m_core;
    DEVMODEW m_devmode{};
    std::vector<BYTE> m_part;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    std::unique_ptr<Zqpf::CDeviceModelMgrDdm> m_manager;
};

} // namespace plvtest

namespace plvtest {

// A description of the tests' own, testdata/<file>, with each mark of `marks` (a word of
// capitals in the file) replaced by its text.
inline std::string DdmFixtureFile(const std::string& file,
                                  const std::vector<std::pair<std::string, std::string>>& marks)
{
    bool ok = false;
    std::string text = ReadHostFile(std::string(PLV_TESTDATA_DIR) + "/" + file, &ok);
    EXPECT_TRUE(ok) << file;
    for (const auto& [mark, with] : marks) {
        const size_t at = text.find(mark);
        EXPECT_NE(at, std::string::npos) << mark;
        if (at != std::string::npos) text.replace(at, mark.size(), with);
    }
    return text;
}

// testdata/fixture.dxd with the printer language `pdlKind` and the "*ModelID:" line `modelId`
// ("" leaves the attribute out).
inline std::string DdmFixtureText(const std::string& pdlKind, const std::string& modelId)
{
    return DdmFixtureFile("fixture.dxd",
                          {{"PDLKIND", pdlKind}, {"MODELID", modelId.empty() ? "" : "*ModelID: " + modelId}});
}

} // namespace plvtest

namespace plvtest {

// What testdata/catalogue_b.dxd is filled with: the printer language, the "*ModelID:" ("" none),
// the high-capacity feeder feature ("" none), the imager type and the declarations of the
// required settings ("" none).
struct CCatalogueB
{
    std::string pdlKind = "PCL";
    std::string modelId = "0x0C40";
    std::string hcfTray;
    std::string imager = "Color";
    std::string required;
};

inline std::string CatalogueBText(const CCatalogueB& with)
{
    return DdmFixtureFile("catalogue_b.dxd", {{"MODELID", with.modelId.empty() ? "" : "*ModelID: " + with.modelId},
                                              {"PDLKIND", with.pdlKind},
                                              {"HCFTRAY", with.hcfTray},
                                              {"IMAGER", with.imager},
                                              {"REQUIRED", with.required}});
}

} // namespace plvtest
