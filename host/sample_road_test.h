#pragma once
// The road a job takes on the installed sample printer, in this process: the print core with the
// rendering plug-in attached, the UI plug-in's document events of the Unidrv kind, the job
// DEVMODE that the renderer makes for a DC of the printer, and a handle of the printer. Tests of
// whole jobs start from it and add their own settings.

#include "host/driver_in_process.h"
#include "host/print_core.h"
#include "host/render_plugin.h"
#include "host/sample_printer.h"

#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/gdi.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <vector>

namespace plvhosttest {

class CSampleRoadTest : public ::testing::Test
{
protected:
    // `access` opens the test's printer handle (nullptr: the default rights).
    void StartRoad(PRINTER_DEFAULTSW* access)
    {
        // Kept mapped to the end of the process, as the core keeps it (its caches live on).
        (void)dlopen(PLV_RENDER_MODULE, RTLD_NOW | RTLD_NODELETE);
        plvrendertest::InstallSamplePrinter();
        ASSERT_TRUE(PlvSetPrintCore(plvmodels::kSampleModelName, &m_core));
        m_plugin =
            std::make_unique<plvhost::CRenderPlugIn>(plvhost::InstalledDriverFile(u"AURC4530.GPD").host);
        ASSERT_TRUE(m_plugin->Load());
        m_core.Attach(
            [this](const CPlvPrinterDcInfo& dc, plvhost::CDriverDevice* enabled) {
                if (!m_plugin->Enable(dc, enabled)) return false;
                m_side = *enabled;
                return true;
            },
            [this](const DEVMODEW* dm, plvhost::CDriverDevice* reset) { return m_plugin->Reset(dm, reset); },
            [this](plvhost::CDriverDevice* disabled) { m_plugin->Disable(disabled); });
        // The job DEVMODE the renderer makes for a DC of the printer.
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const DEVMODEW* dm = m_plugin->JobDevmode(m_side);
        ASSERT_NE(dm, nullptr);
        m_job.assign(reinterpret_cast<const BYTE*>(dm),
                     reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
        DeleteDC(dc);
        ASSERT_TRUE(m_driver.Start(plvmodels::kSampleModelName, plvhost::ECoreDriver::Unidrv));
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, access));
    }
    void EndRoad()
    {
        if (m_printer) ClosePrinter(m_printer);
        m_printer = nullptr;
        PlvSetPrintCore(plvmodels::kSampleModelName, nullptr);
    }

    plvhost::CPrintCore m_core;
    std::unique_ptr<plvhost::CRenderPlugIn> m_plugin;
    plvhost::CDriverDevice m_side;
    plvhost::CDriverInProcess m_driver;
    std::vector<BYTE> m_job;
    HANDLE m_printer = nullptr;
};

} // namespace plvhosttest
