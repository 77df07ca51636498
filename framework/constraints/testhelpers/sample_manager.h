#pragma once
// Test support: the settings model of the sample printer, the PLV Aurora C4530 MFP, as the
// Unidrv core builds it, for the constraint engine's tests and the layers above it.
//
// The printer is installed from the build's staged model and its description read through the
// process-wide description cache; the device model manager is built over it, a public DEVMODE,
// a private part holding the description's defaults, and a table core that lists the GPD
// features the description maps (paper size, orientation, paper source, two-sided printing,
// resolution) with the GPD's options; the stored settings are loaded as for the user's printing
// preferences. The engine is installed, so macros are answered. Settings
// read and written through Manager() are the real manager's.

#include "framework/constraints/constraint_engine.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/manager/CDeviceModelMgr.h"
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
#include <vector>

namespace plvtest {

class CSampleModel
{
public:
    CSampleModel() = default;
    CSampleModel(const CSampleModel&) = delete;
    CSampleModel& operator=(const CSampleModel&) = delete;
    ~CSampleModel()
    {
        m_manager.reset();
        if (m_printer) ClosePrinter(m_printer);
    }

    ::testing::AssertionResult Build()
    {
        Zqpf::InstallConstraintEngine();
        if (auto installed = InstallStagedSamplePrinter(); !installed) return installed;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all))
            return ::testing::AssertionFailure() << "OpenPrinterW: " << GetLastError();
        m_description = Zqpf::CDXDSingleton::GetInstance()->Get(m_printer);

        m_core.Add("PaperSize", {"A3", "A4", "A5", "B4", "B5", "LETTER", "LEGAL", "TABLOID"}, "A4");
        m_core.Add("Orientation", {"PORTRAIT", "LANDSCAPE_CC90"});
        m_core.Add("InputBin", {"AUTO", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "MANUAL"});
        m_core.Add("Duplex", {"NONE", "VERTICAL", "HORIZONTAL"});
        m_core.Add("Resolution", {"DPI600", "DPI1200"});

        m_devmode.dmSize = sizeof(DEVMODEW);
        m_devmode.dmCopies = 1;
        m_part.assign(Zqpf::kPrivatePartHeaderSize + 4096, 0);
        const DWORD partSize = static_cast<DWORD>(m_part.size());
        std::memcpy(m_part.data(), &partSize, sizeof(partSize));
        std::memcpy(m_part.data() + 4, &Zqpf::kPrivatePartSignature, sizeof(Zqpf::kPrivatePartSignature));

        m_manager = std::make_unique<Zqpf::CDeviceModelMgr>();
        m_manager->SetPlugInDescription(m_description);
        m_manager->SetCoreHelperUni(&m_core);
        m_manager->SetPublicData(&m_devmode);
        m_manager->SetPlugInParameter(m_part.data());
        m_manager->SetContext(m_printer);
        if (m_manager->Initialize(1, 0, 0) != S_OK)
            return ::testing::AssertionFailure() << "Initialize failed";
        // A new private part starts from the description's defaults, as a new DEVMODE does.
        auto* plugIn = dynamic_cast<Zqpf::CDeviceModel_PlugIn*>(
            m_manager->GetModelContainer()->GetModel(Zqpf::CDeviceModelContainer::kPlugInModel));
        Zqpf::CPrinterDriverSettings* settings = plugIn ? plugIn->GetSettings() : nullptr;
        if (!settings) return ::testing::AssertionFailure() << "no plug-in settings";
        for (const auto& [keyword, item] : settings->GetStore(0)->GetItems()) {
            std::string text;
            if (item->GetDefaultOption(&text))
                (void)settings->SetValue(nullptr, 0, keyword.c_str(), text.c_str());
        }
        // The stored settings load as for the user's printing preferences (the defaults, on a
        // fresh machine root).
        m_manager->TransferSettings(m_printer, 2, false, false);
        return ::testing::AssertionSuccess();
    }

    Zqpf::CDeviceModelMgr& Manager() { return *m_manager; }
    Zqpf::CDeviceDescription_PlugIn* Description() { return m_description; }
    CTableHelperUni& Core() { return m_core; }

    // The current option, or "(none)" when it cannot be read.
    std::string Option(const std::string& feature)
    {
        std::string option;
        return m_manager->GetOptionString(feature, option) == S_OK ? option : "(none)";
    }
    // Sets the option; a failure fails the test.
    void Set(const std::string& feature, const std::string& option)
    {
        EXPECT_EQ(m_manager->SetOptionString(feature, option), S_OK) << feature << "=" << option;
    }

private:
    HANDLE m_printer = nullptr;
    Zqpf::CDeviceDescription_PlugIn* m_description = nullptr;
    CTableHelperUni m_core;
    DEVMODEW m_devmode{};
    std::vector<BYTE> m_part;
    std::unique_ptr<Zqpf::CDeviceModelMgr> m_manager;
};

} // namespace plvtest
