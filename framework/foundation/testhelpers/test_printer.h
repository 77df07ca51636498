#pragma once
// Printers for the foundation's tests: a driver installed from files made in the test's own
// machine root, a printer on it, and handles that close themselves.

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plvtest {

// The folder into which the installer copies a driver's files, with its trailing backslash.
inline constexpr const char16_t* kInstalledDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// A printer handle closed at the end of its scope.
class CPrinterHandle
{
public:
    CPrinterHandle() = default;
    ~CPrinterHandle() { Close(); }
    CPrinterHandle(const CPrinterHandle&) = delete;
    CPrinterHandle& operator=(const CPrinterHandle&) = delete;
    HANDLE get() const { return m_h; }
    HANDLE* out() { return &m_h; }
    void Close()
    {
        if (m_h) ClosePrinter(m_h);
        m_h = nullptr;
    }

private:
    HANDLE m_h = nullptr;
};

// Installs `driver` with the dependent files `dependents` (bare names; each is made with some
// bytes in a source folder of the machine root) and the printer `printer` on "FILE:".
inline ::testing::AssertionResult InstallTestPrinter(const std::u16string& driver,
                                                     const std::u16string& printer,
                                                     const std::vector<std::u16string>& dependents)
{
    const std::string source = Root() + "/driver-source";
    if (!PlvCreateHostFolders(source)) return ::testing::AssertionFailure() << "no source folder";
    std::vector<std::u16string> files = {u"plvrend.dll", u"model.gpd", u"plvui.dll"};
    files.insert(files.end(), dependents.begin(), dependents.end());
    for (const std::u16string& f : files) WriteHostFile(source + "/" + PlvUtf16ToUtf8(f), "bytes of a file");
    PlvPrinterSetup s;
    s.sourceFolder = source;
    s.driverName = driver;
    s.driverFile = u"plvrend.dll";
    s.dataFile = u"model.gpd";
    s.configFile = u"plvui.dll";
    s.dependentFiles = dependents;
    s.port = PlvPortSetup{u"FILE:"};
    s.printerName = printer;
    const DWORD err = PlvInstallPrinter(s);
    if (err != ERROR_SUCCESS) return ::testing::AssertionFailure() << "PlvInstallPrinter: " << err;
    return ::testing::AssertionSuccess();
}

// Opens the printer with every right (admin) or with the use right only.
inline ::testing::AssertionResult OpenTestPrinter(const std::u16string& printer, bool admin,
                                                  CPrinterHandle* h)
{
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(printer.c_str(), h->out(), admin ? &defaults : nullptr))
        return ::testing::AssertionFailure() << "OpenPrinterW: " << GetLastError();
    return ::testing::AssertionSuccess();
}

} // namespace plvtest
