#pragma once
// The print core's part of a printer driver in this process, as the system has it for every
// program that creates a device context of the printer: the UI plug-in plvui loaded by path,
// its object given the core helper of the driver's core (the Unidrv core's over the sample
// model's GPD, or the PostScript core's over its PPD), the printer's global default DEVMODE
// built as the core builds it when the printer has none, and, for the printer's driver, the
// document-event entry (the plug-in object's DocumentEvent) and the core's DeviceCapabilities
// answers (DC_PERSONALITY: "PCLXL" on the Unidrv core, "PostScript" on the PostScript core)
// given to the platform. With that, a program of the settings-interface library that creates
// a device context of the printer reaches the plug-in's receiver.
//
// One driver of each core at a time in a process; Start again replaces the earlier one.

#include "host/ui_plugin.h"

#include "platform/com_ptr.h"
#include "platform/printoem.h"

#include <memory>
#include <string>


namespace plvhost {

enum class ECoreDriver
{
    Unidrv,
    PostScript,
};

class CDriverInProcess
{
public:
    CDriverInProcess() = default;
    CDriverInProcess(const CDriverInProcess&) = delete;
    CDriverInProcess& operator=(const CDriverInProcess&) = delete;
    // Takes the entries away from the platform and releases the plug-in.
    ~CDriverInProcess();

    // Serves the printer `printerName` (installed on the sample model's driver files) on the
    // core `core`. False with the reason on standard error.
    bool Start(const std::u16string& printerName, ECoreDriver core);

    // The driver's name, as the printer names it.
    const std::u16string& DriverName() const { return m_driver; }
    // The UI plug-in object given the core's helper (null before a start).
    IPrintOemUI2* Ui() const { return m_ui.Get(); }

private:
    // Takes the entries away from the platform and releases what a start holds.
    void Stop();

    ECoreDriver m_core = ECoreDriver::Unidrv;
    std::u16string m_driver;
    bool m_started = false;
    std::unique_ptr<CUiPlugIn> m_plugIn;
    IUnknown* m_helper = nullptr;
    CComPtr<IPrintOemUI2> m_ui;
};

// The PostScript test printer: the sample model's driver files under the driver and printer
// name "<sample name> PS" on the port "FILE:", installed when missing. ERROR_SUCCESS or the
// installer's error.
DWORD InstallPostScriptSamplePrinter(std::u16string* printerName);

} // namespace plvhost
