#pragma once
// Test support: a device model manager over a description written in the test, for the sample
// printer installed in the test's machine root, with the Unidrv core's helper answering from a
// table (the core features "PageSize" and "Halftone") and a public DEVMODE of its own.
//
//   plvtest::CTextManager model;
//   ASSERT_TRUE(model.Build(kDescription));
//   model.manager->SetOptionString("Copies", "3");
//
// The printer handle is opened with full access and closed with the object; the description,
// the DEVMODE and the private part live as long as it.

#include "framework/description/testhelpers/test_models.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/testing/table_helpers.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plvtest {

class CTextManager
{
public:
    CTextManager()
    {
        uni.Add("PageSize", {"A4", "LETTER"});
        uni.Add("Halftone", {"Auto", "Fine"});
        devmode.dmSize = sizeof(DEVMODEW);
    }
    ~CTextManager()
    {
        manager.reset();
        if (printer) ClosePrinter(printer);
    }
    CTextManager(const CTextManager&) = delete;
    CTextManager& operator=(const CTextManager&) = delete;

    // Installs and opens the sample printer (once) and builds a new manager over `text`.
    ::testing::AssertionResult Build(std::string_view text)
    {
        if (!printer) {
            if (::testing::AssertionResult installed = InstallStagedSamplePrinter(); !installed)
                return installed;
            PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
            if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, &all))
                return ::testing::AssertionFailure() << "OpenPrinterW: " << GetLastError();
        }
        manager.reset();
        description = DescriptionFromText(text, u"C:\\m\\text.dxd");
        description->SetStamp(0x5445);
        part.assign(32 + 2048, 0);
        manager = std::make_unique<Zqpf::CDeviceModelMgr>();
        manager->SetPlugInDescription(description.get());
        manager->SetPublicData(&devmode);
        manager->SetPlugInParameter(part.data());
        manager->SetContext(printer);
        manager->SetCoreHelperUni(&uni);
        if (manager->Initialize(1, 0, 0) != S_OK) return ::testing::AssertionFailure() << "Initialize failed";
        return ::testing::AssertionSuccess();
    }

    // The feature's option, or "(failed)".
    std::string Option(const std::string& keyword)
    {
        std::string option;
        return manager->GetOptionString(keyword, option) == S_OK ? option : "(failed)";
    }

    HANDLE printer = nullptr;
    CTableHelperUni uni;
    DEVMODEW devmode{};
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> description;
    std::vector<BYTE> part;
    std::unique_ptr<Zqpf::CDeviceModelMgr> manager;
};

} // namespace plvtest
